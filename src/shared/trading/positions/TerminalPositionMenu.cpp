/*
 * Builds the menu of one open position and the texts for closing many at once, as plain data
 * without running any action. Build works out why an entry cannot be used and passes the reason to
 * Make, which disables the entry if there is one. Groups then arranges the flat list into sections
 * for display, with Heading naming them. The BulkCloseMenu functions all word their filter through
 * FilterWord, so button, title, options and question agree.
 */
#include "shared/trading/positions/TerminalPositionMenu.h"

#include "shared/api/records/Tickets.h"
#include "shared/trading/positions/CloseBy.h"
#include "shared/core/Decimal.h"

#include <cmath>

namespace ondel::trading {

using Item = TerminalPositionMenu::Item;
using Section = TerminalPositionMenu::Section;

namespace {

// Enabled follows from the reason being empty, so a disabled item always has a reason to show.
Item Make(const QString& id, const QString& label, Section section, const QString& disabledReason, bool danger = false) {
    return {id, label, section, disabledReason.isEmpty(), disabledReason, danger, {}, std::nullopt};
}

// The comparison is case-sensitive, and any other text, empty included, reads as "all".
QString FilterWord(const QString& filter) {
    if (filter == QLatin1String("profitable"))
        return QStringLiteral("profitable");
    if (filter == QLatin1String("losing"))
        return QStringLiteral("losing");
    return QStringLiteral("all");
}

}  // namespace

QList<Item> TerminalPositionMenu::Build(const api::PositionInfo& position, const QList<api::PositionInfo>& positions,
                                        double minimum, bool profit) {
    const QString ticket = api::Tickets::Label(position.Ticket);
    const QString head = (ticket.isEmpty() ? QString() : ticket + u' ') + position.Symbol;
    const QString lots = Decimal::Format(position.Volume, 2);
    // A pending close order blocks every action that would change the position; sharing and
    // withdrawing the close stay available.
    const bool pending = !position.ClosePendingOrderId.isEmpty();
    const QString ifPending = pending ? PendingReason : QString();
    const QString ellipsis = QStringLiteral("\u2026");

    QList<Item> items;
    items.append(Make(QStringLiteral("modify"), QStringLiteral("Modify or close ") + head + ellipsis, Section::Top, ifPending));
    items.append(Make(QStringLiteral("rules"), QStringLiteral("Smart rules ") + head + ellipsis, Section::Top, ifPending));
    items.append(Make(QStringLiteral("share"), QStringLiteral("Share ") + head + ellipsis, Section::Top, QString()));
    items.append(Make(QStringLiteral("be"), QStringLiteral("Break-even"), Section::StopLoss, BreakEvenReason(position, profit)));

    // Splitting needs at least two minimum lots: with a minimum of 0.01, a volume of 0.02 passes
    // and 0.01 does not. The small tolerance keeps floating-point noise from refusing a volume of
    // exactly twice the minimum.
    const QString partialReason = pending ? PendingReason
        : position.Volume < 2 * minimum - 1e-9 ? MinLotReason : QString();
    Item part = Make(QStringLiteral("part"), QStringLiteral("Close partial") + ellipsis, Section::Close, partialReason);
    part.Children = QList<Item>();
    // The percentage is carried in the id, as in "part:25", and the children share the parent's
    // reason.
    for (int pct : {25, 50, 75})
        part.Children->append(Make(QStringLiteral("part:%1").arg(pct), QStringLiteral("Close %1%").arg(pct), Section::Close, partialReason));
    items.append(part);

    const QList<api::PositionInfo> candidates = CloseBy::Candidates(positions, position);
    const QString closeByReason = pending ? PendingReason
        : candidates.isEmpty() ? QStringLiteral("no opposite ") + position.Symbol + QStringLiteral(" position") : QString();
    Item closeBy = Make(QStringLiteral("closeby"), QStringLiteral("Close by"), Section::Close, closeByReason);
    // An empty list is set even without candidates, so the entry remains a submenu rather than a
    // plain item.
    closeBy.Children = QList<Item>();
    for (const api::PositionInfo& c : candidates)
        closeBy.Children->append(Make(QStringLiteral("closeby:") + c.Id, CloseBy::MenuLabel(c), Section::Close, QString()));
    items.append(closeBy);

    const QString side = position.IsBuy ? QStringLiteral("Buy") : QStringLiteral("Sell");
    const QString other = position.IsBuy ? QStringLiteral("Sell") : QStringLiteral("Buy");
    items.append(Make(QStringLiteral("reverse"), QStringLiteral("Reverse (") + side + QStringLiteral(" \u2192 ") + other + u')' + ellipsis,
                      Section::Close, ifPending));
    // While a close is pending, this is the only enabled top-level entry of the Close section.
    if (pending)
        items.append(Make(QStringLiteral("withdraw"), QStringLiteral("Withdraw close") + ellipsis, Section::Close, QString()));
    items.append(Make(QStringLiteral("close"), QStringLiteral("Close ") + position.Symbol + u' ' + lots + QStringLiteral(" lots"),
                      Section::Close, ifPending, true));
    return items;
}

QList<std::pair<Section, QList<Item>>> TerminalPositionMenu::Groups(const QList<Item>& items) {
    QList<std::pair<Section, QList<Item>>> groups;
    // This list fixes the section order whatever the order of the items. A section missing from it
    // would not be shown at all.
    for (Section section : {Section::Top, Section::StopLoss, Section::Close}) {
        QList<Item> plain, danger;
        for (const Item& item : items) {
            if (item.InSection == section)
                (item.Danger ? danger : plain).append(item);
        }
        // Dangerous items go last in their section, while both halves keep the order in which they
        // were built.
        plain.append(danger);
        if (!plain.isEmpty())
            groups.append({section, plain});
    }
    return groups;
}

QString TerminalPositionMenu::Heading(Section section) {
    switch (section) {
    case Section::StopLoss: return QStringLiteral("STOP LOSS");
    case Section::Close: return QStringLiteral("CLOSE");
    default: return QString();
    }
}

// The first reason that applies wins: a pending close, then a stop already at the open price, then
// lack of profit. An empty result means break-even is possible.
QString TerminalPositionMenu::BreakEvenReason(const api::PositionInfo& position, bool profit) {
    if (!position.ClosePendingOrderId.isEmpty())
        return PendingReason;
    // Half of the last price digit is the tolerance for equal prices: 2 digits give 0.01 / 2 =
    // 0.005. Negative digits count as 0, which gives 0.5.
    const double halfPoint = std::pow(10.0, -std::max(0, position.Digits)) / 2;
    if (position.SlPrice && std::abs(*position.SlPrice - position.OpenPrice) < halfPoint)
        return AtOpenReason;
    if (!profit)
        return NotInProfitReason;
    return QString();
}

QString TerminalPositionMenu::BreakEvenTip(const QString& reason) {
    return reason.isEmpty() ? QStringLiteral("Break-even: move the stop loss to the open price")
                            : QStringLiteral("Break-even not possible: ") + reason;
}

QString BulkCloseMenu::ButtonText(const QString& filter) {
    const QString w = FilterWord(filter);
    return w == QLatin1String("all") ? QStringLiteral("CLOSE ALL") : QStringLiteral("CLOSE ") + w.toUpper();
}

QString BulkCloseMenu::ConfirmTitle(const QString& filter) {
    return QStringLiteral("CLOSE ") + FilterWord(filter).toUpper() + QStringLiteral(" POSITIONS");
}

QList<BulkCloseMenu::Option> BulkCloseMenu::Options(const QString& filter, const QString& symbol) {
    const QString prefix = QStringLiteral("Close ") + FilterWord(filter) + QStringLiteral(": ");
    // The first three options leave the symbol unset and differ in direction; the last keeps both
    // directions and narrows to one symbol.
    return {
        {prefix + QStringLiteral("every symbol"), QStringLiteral("ALL"), std::nullopt},
        {prefix + QStringLiteral("Buy only"), QStringLiteral("BUY"), std::nullopt},
        {prefix + QStringLiteral("Sell only"), QStringLiteral("SELL"), std::nullopt},
        {prefix + symbol + QStringLiteral(" only"), QStringLiteral("ALL"), symbol},
    };
}

// For "losing", "BUY", EURUSD and 3 this gives "Close every losing Buy position on EURUSD (3)?".
// The filter "all" and any direction other than BUY or SELL add no word.
QString BulkCloseMenu::Describe(const QString& filter, const QString& direction, const std::optional<QString>& symbol, int count) {
    QString s = QStringLiteral("Close every");
    const QString w = FilterWord(filter);
    if (w != QLatin1String("all"))
        s += u' ' + w;
    if (direction == QLatin1String("BUY"))
        s += QStringLiteral(" Buy");
    else if (direction == QLatin1String("SELL"))
        s += QStringLiteral(" Sell");
    s += QStringLiteral(" position");
    if (symbol)
        s += QStringLiteral(" on ") + *symbol;
    return s + QStringLiteral(" (") + QString::number(count) + QStringLiteral(")?");
}

}  // namespace ondel::trading
