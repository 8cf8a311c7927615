/*
 * Rebuilds the card's label and value rows from the account answer, clearing the old ones first so
 * that repeated calls don't pile up.
 */
#include "app/viewmodels/AccountDetailsViewModel.h"

#include "shared/api/records/AccountDetails.h"

namespace ondel::app {

void AccountDetailsViewModel::Set(const io::JsonElement& profile, const QString& accountNumber, const QString& server) {
    _rows.Clear();
    for (const auto& row : api::AccountDetails::Rows(profile, accountNumber, server))
        _rows.Append({row.Label, row.Value});
}

}  // namespace ondel::app
