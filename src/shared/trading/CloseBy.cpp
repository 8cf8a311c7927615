/*
 * Pairs opposite positions so that one can be closed by the other, and prepares the volume and
 * messages for reversing a position. Candidates finds the partners, Net splits the two volumes,
 * and Describe turns that split into the confirmation question, using the same leg text as the
 * menu. The reverse half stands apart: it rounds a volume, validates it and words the outcome.
 * Everything here computes and returns; no order is sent.
 */
#include "shared/trading/CloseBy.h"

#include "shared/api/Tickets.h"
#include "shared/trading/Decimal.h"
#include "shared/trading/OrderValidation.h"
#include "shared/trading/PriceRounding.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace ondel::trading {

using api::PositionInfo;

namespace {

QString Lots(double v) { return Decimal::Format(v, u"0.00"); }

QString Side(bool isBuy) { return isBuy ? QStringLiteral("BUY") : QStringLiteral("SELL"); }

// Writes the fewest digits that read back as the same double, so a raw 0.30000000000000004 stays
// visible in the log line instead of showing as 0.30.
QString RoundTrip(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

}  // namespace

QList<PositionInfo> CloseBy::Candidates(const QList<PositionInfo>& positions, const PositionInfo& position) {
    QList<PositionInfo> out;
    for (const PositionInfo& x : positions)
        if (x.Id != position.Id && x.Symbol.compare(position.Symbol, Qt::CaseInsensitive) == 0 &&
            x.IsBuy != position.IsBuy && !x.ClosePending())
            out.append(x);
    // Lowest ticket first. Equal tickets fall back to the opening time, compared as text, which is
    // chronological only while both use one format; full ties keep the input order.
    std::stable_sort(out.begin(), out.end(), [](const PositionInfo& a, const PositionInfo& b) {
        if (a.Ticket != b.Ticket)
            return a.Ticket < b.Ticket;
        return QString::compare(a.OpenedAt, b.OpenedAt, Qt::CaseSensitive) < 0;
    });
    return out;
}

// Unlike the overload above, this one also matches the account, and it does not look at pending
// closes.
QList<ManagePosition> CloseBy::Candidates(const QList<ManagePosition>& positions, const ManagePosition& position) {
    QList<ManagePosition> out;
    for (const ManagePosition& x : positions)
        if (x.Id != position.Id && x.AccountId == position.AccountId &&
            x.SymbolName.compare(position.SymbolName, Qt::CaseInsensitive) == 0 && x.Side != position.Side)
            out.append(x);
    std::stable_sort(out.begin(), out.end(), [](const ManagePosition& a, const ManagePosition& b) {
        if (a.Ticket != b.Ticket)
            return a.Ticket < b.Ticket;
        return QString::compare(a.OpenedAt, b.OpenedAt, Qt::CaseSensitive) < 0;
    });
    return out;
}

CloseBy::Netting CloseBy::Net(const PositionInfo& a, const PositionInfo& b) {
    Netting n;
    n.Closing = std::min(a.Volume, b.Volume);
    // Subtracting doubles leaves noise: 0.3 - 0.1 gives 0.19999999999999998, which the eight
    // decimals turn back into 0.2.
    n.Remaining = Decimal::RoundHalfEven(std::abs(a.Volume - b.Volume), 8);
    // With 0.50 against 0.20, Closing is 0.20, Remaining 0.30 and StaysOpen the first position.
    // StaysOpen keeps its full original Volume, so the open rest must be read from Remaining.
    // Equal volumes leave it unset, which Describe words as both closing fully.
    if (n.Remaining > 1e-9)
        n.StaysOpen = a.Volume > b.Volume ? a : b;
    return n;
}

QString CloseBy::Leg(const PositionInfo& position) {
    // A ticket of zero or less is left out together with its space.
    const QString ticket = position.Ticket > 0 ? api::Tickets::Label(position.Ticket) + u' ' : QString();
    return ticket + Side(position.IsBuy) + u' ' + Lots(position.Volume);
}

QString CloseBy::MenuLabel(const PositionInfo& position) {
    return Leg(position) + QStringLiteral(" @ ") + PriceRounding::Format(position.OpenPrice, position.Digits);
}

QString CloseBy::Describe(const PositionInfo& a, const PositionInfo& b) {
    const Netting n = Net(a, b);
    QString text = QStringLiteral("Close ") + a.Symbol + u' ' + Leg(a) + QStringLiteral(" by ") + Leg(b) +
                   QStringLiteral("? ") + Lots(n.Closing) +
                   QStringLiteral(" lots close on both at one price (mid), the spread is paid once.");
    if (!n.StaysOpen)
        return text + QStringLiteral(" Both positions close fully.");
    return text + u' ' + Lots(n.Remaining) + u' ' + Side(n.StaysOpen->IsBuy) + QStringLiteral(" stays open.");
}

ReverseVolume::Plan ReverseVolume::For(double volume, double minLot, double maxLot, double lotStep) {
    // Two decimals, or the lot step's own when it is finer, so the new order keeps the position's size.
    const int decimals = std::max(2, Decimal::DecimalsOf(lotStep));
    Plan plan;
    // With a step of 0.01 a volume of 0.125 becomes 0.13; with a step of 0.001 it keeps its three
    // decimals.
    plan.Volume = Decimal::RoundHalfAway(volume, decimals);
    plan.Wire = Decimal::Format(plan.Volume, decimals);
    // Checks the rounded volume, not the one passed in, so the verdict applies to the same number
    // that Wire spells out.
    plan.Refusal = OrderValidation::ValidateVolume(plan.Volume, minLot, maxLot, lotStep);
    return plan;
}

QString ReverseVolume::NotReversed(const QString& refusal, const QString& side, const QString& wire) {
    return QStringLiteral("Not reversed: ") + refusal + QStringLiteral(" (new ") + side + u' ' + wire + u')';
}

QString ReverseVolume::RawLine(const QString& label, double volume, const QString& side, const QString& wire,
                               double minLot, double lotStep, double maxLot) {
    return QStringLiteral("reverse ") + label + QStringLiteral(": position volume raw=") + RoundTrip(volume) +
           QStringLiteral("; close sends no volume (full close); opposite ") + side + QStringLiteral(" volume sent \"") +
           wire + QStringLiteral("\" (new-order terms min ") + RoundTrip(minLot) + QStringLiteral(" step ") +
           RoundTrip(lotStep) + QStringLiteral(" max ") + RoundTrip(maxLot) + u')';
}

}  // namespace ondel::trading
