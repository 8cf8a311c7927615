#pragma once

#include "shared/backoffice/records/ManageAccount.h"
#include "shared/backoffice/records/ManagePosition.h"
#include "shared/core/ExactDecimal.h"

#include <optional>

namespace ondel::backoffice {

// An account's equity and free margin: from its live margin row when the screen has one, else balance + credit.
class AccountMoney {
public:
    static double Equity(const ManageAccount& account, const std::optional<MarginRow>& row) {
        return row ? row->Equity : Sum(account.Balance, account.Credit);
    }
    static double FreeMargin(const ManageAccount& account, const std::optional<MarginRow>& row) {
        return row ? Sum(row->Equity, -row->UsedMargin) : Sum(account.Balance, account.Credit);
    }

private:
    // Added as decimals, so 0.1 + 0.2 is the 0.3 a reader expects.
    static double Sum(double a, double b) {
        const auto x = core::ExactDecimal::FromDouble(a), y = core::ExactDecimal::FromDouble(b);
        return x && y ? (*x + *y).ToDouble() : a + b;
    }
};

}  // namespace ondel::backoffice
