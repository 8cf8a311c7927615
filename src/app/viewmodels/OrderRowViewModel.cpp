/*
 * Turns one stored order record into the texts and flags of a table row, computed afresh on each
 * call with nothing cached. A price that is absent comes back as an empty string, and the composed
 * texts build on that: AcceptLabel tests OfferedPrice for emptiness and Tooltip does the same with
 * Price. Status questions compare the record's raw status string.
 */
#include "app/viewmodels/OrderRowViewModel.h"

#include "app/viewmodels/PositionRowViewModel.h"
#include "shared/api/records/Tickets.h"
#include "shared/core/NumberFormat.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/journal/OrderStatusText.h"
#include "shared/trading/ticket/AmountSlTp.h"

namespace ondel::app {

using core::NumberFormat;
using core::PriceRounding;
using trading::AmountSlTp;

// A null layout is replaced by TableLayout::Pending(), so callers that don't share a layout can
// omit the argument.
OrderRowViewModel::OrderRowViewModel(const api::OrderInfo& info, std::shared_ptr<TableLayout> layout, QObject* parent)
    : QObject(parent), _info(info), _layout(layout ? std::move(layout) : TableLayout::Pending()) {}

QString OrderRowViewModel::ShortId() const { return api::Tickets::Label(_info.Ticket); }
QString OrderRowViewModel::Lots() const { return NumberFormat::Unsigned(_info.Volume, 2, false); }

QString OrderRowViewModel::Price() const {
    return _info.Price > 0 ? PriceRounding::Format(_info.Price, _info.Digits) : QString();
}

// A stored price wins. Without one, the level is worked out from the money amount, the entry price
// and the volume; if that gives nothing, the cell stays empty. A leg kept as an amount therefore
// still shows a price here, while SlAmt and TpAmt show the amount itself.
QString OrderRowViewModel::Level(bool isSl) const {
    const std::optional<double> price = isSl ? _info.SlPrice : _info.TpPrice;
    if (price)
        return PriceRounding::Format(*price, _info.Digits);
    const auto level = AmountSlTp::LevelOf(_info.Symbol, _info.IsBuy, isSl, _info.Price, _info.Volume,
                                           (isSl ? _info.SlAmount : _info.TpAmount).value_or(QString()), _info.Digits);
    return level ? PriceRounding::Format(*level, _info.Digits) : QString();
}

QString OrderRowViewModel::SlAmt() const { return AmountSlTp::Format(_info.SlAmount.value_or(QString())); }
QString OrderRowViewModel::TpAmt() const { return AmountSlTp::Format(_info.TpAmount.value_or(QString())); }

QString OrderRowViewModel::SlTip() const {
    return AmountSlTp::LegTip(true, _info.SlAmount.value_or(QString()), AmountSlTp::DisplayCurrency());
}

QString OrderRowViewModel::TpTip() const {
    return AmountSlTp::LegTip(false, _info.TpAmount.value_or(QString()), AmountSlTp::DisplayCurrency());
}

// The record and the layout pointer are compared first, so the texts are built only when both
// match. Layouts compare by identity, not by content.
bool OrderRowViewModel::SameFace(const OrderRowViewModel& other) const {
    return _info == other._info && _layout == other._layout && Created() == other.Created() && Sl() == other.Sl() &&
           Tp() == other.Tp() && SlTip() == other.SlTip() && TpTip() == other.TpTip();
}

QString OrderRowViewModel::StatusText() const { return trading::OrderStatusText::Of(_info.Type, _info.Status); }

QString OrderRowViewModel::Filled() const {
    return _info.FilledPrice ? PriceRounding::Format(*_info.FilledPrice, _info.Digits) : QString();
}

QString OrderRowViewModel::Created() const { return PositionRowViewModel::FormatTime(_info.CreatedAt); }

// REQUOTED counts as pending too, so such a row answers true here and in IsRequoted. A status
// outside the list, even one differing only in case, is not pending.
bool OrderRowViewModel::IsPending() const {
    static const QStringList waiting = {QStringLiteral("PENDING"), QStringLiteral("OPEN"), QStringLiteral("ACCEPTED"),
                                        QStringLiteral("DEALING"), QStringLiteral("REQUOTED")};
    return waiting.contains(_info.Status);
}

bool OrderRowViewModel::IsRequoted() const { return _info.Status == QLatin1String("REQUOTED"); }

bool OrderRowViewModel::CanModify() const {
    // A market order still pending sits in the dealer's queue: there is nothing of it to modify.
    return _info.Status == QLatin1String("PENDING") && StatusText() != trading::OrderStatusText::AtDealer;
}

QString OrderRowViewModel::OfferedPrice() const {
    return _info.RequotedPrice ? PriceRounding::Format(*_info.RequotedPrice, _info.Digits) : QString();
}

// Falls back to the plain word when the record carries no requoted price, so the button is never
// left with a bare tick.
QString OrderRowViewModel::AcceptLabel() const {
    const QString offered = OfferedPrice();
    return offered.isEmpty() ? QStringLiteral("\u2713 ACCEPT") : QStringLiteral("\u2713 ") + offered;
}

QString OrderRowViewModel::Tooltip() const {
    if (!IsRequoted())
        return {};
    // A market order has no price of its own: it asked for the market.
    const QString requested = Price().isEmpty() ? QStringLiteral("market") : Price();
    return QStringLiteral("Dealer offered ") + OfferedPrice() + QStringLiteral(", you requested ") + requested +
           QStringLiteral(". Accept or reject.");
}

}  // namespace ondel::app
