/*
 * Turns a transaction record into the texts and the credit flag of a table row, computed on each
 * call from the stored copy.
 */
#include "app/viewmodels/TransactionRowViewModel.h"

#include "shared/core/DisplayTime.h"
#include "shared/core/NumberFormat.h"

namespace ondel::app {

using core::DisplayTime;
using core::NumberFormat;

TransactionRowViewModel::TransactionRowViewModel(const api::TransactionRow& info, std::shared_ptr<TableLayout> layout, QObject* parent)
    : QObject(parent), _info(info), _layout(layout ? std::move(layout) : TableLayout::Balance()) {}

QString TransactionRowViewModel::DateText() const {
    const auto t = DisplayTime::ParseUtc(_info.CreatedAt);
    // A time that cannot be parsed is shown as it arrived.
    return t ? DisplayTime::Format(DisplayTime::Of(*t), QStringLiteral("yyyy-MM-dd HH:mm")) : _info.CreatedAt;
}

QString TransactionRowViewModel::AmountText() const { return NumberFormat::Unsigned(_info.Amount, 2, true); }

// Uses 2 decimals like AmountText, so direction and text rest on the same precision.
std::optional<bool> TransactionRowViewModel::CreditUp() const { return NumberFormat::Direction(_info.Amount, 2); }

QVariant TransactionRowViewModel::CreditUpValue() const {
    const auto up = CreditUp();
    // No direction becomes an invalid QVariant, which QML sees as undefined rather than false.
    return up ? QVariant(*up) : QVariant();
}

}  // namespace ondel::app
