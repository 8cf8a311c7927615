/*
 * Prepares the figures and sentences for closing a position against an opposite one, and for
 * reversing a position. Describe takes its lots from Net and its position texts from Leg, which
 * MenuLabel uses too. ReverseVolume::For puts the volume, its wire text and a possible refusal
 * into one plan, while NotReversed and RawLine only word values passed to them.
 */
#include "shared/trading/positions/CloseBy.h"

#include "shared/api/records/JsonExt.h"
#include "shared/api/records/Tickets.h"
#include "shared/core/Decimal.h"
#include "shared/trading/ticket/OrderValidation.h"
#include "shared/core/PriceRounding.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace ondel::trading {

using api::PositionInfo;

namespace {

QString CloseByLots(double v) { return Decimal::Format(v, u"0.00"); }

QString Side(bool isBuy) { return isBuy ? QStringLiteral("BUY") : QStringLiteral("SELL"); }

// Gives the fewest digits that read back as the same double, so noise such as 0.30000000000000004
// stays visible instead of being shown as 0.3.
QString RoundTrip(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

}  // namespace

// A partner has the same symbol in whatever letter case, the other side, another Id and no close
// pending.
QList<PositionInfo> CloseBy::Candidates(const QList<PositionInfo>& positions, const PositionInfo& position) {
    QList<PositionInfo> out;
    for (const PositionInfo& x : positions)
        if (x.Id != position.Id && x.Symbol.compare(position.Symbol, Qt::CaseInsensitive) == 0 &&
            x.IsBuy != position.IsBuy && !x.ClosePending())
            out.append(x);
    // Lower tickets come first. Equal tickets fall back to OpenedAt compared as text, and the
    // stable sort leaves complete ties in their input order.
    std::stable_sort(out.begin(), out.end(), [](const PositionInfo& a, const PositionInfo& b) {
        if (a.Ticket != b.Ticket)
            return a.Ticket < b.Ticket;
        return QString::compare(a.OpenedAt, b.OpenedAt, Qt::CaseSensitive) < 0;
    });
    return out;
}

// 0.50 against 0.30 closes 0.30 on both and leaves 0.20 of the first. StaysOpen is a copy of the
// larger position and still carries its whole Volume, so the part left open must be read from
// Remaining.
CloseBy::Netting CloseBy::Net(const PositionInfo& a, const PositionInfo& b) {
    Netting n;
    n.Closing = std::min(a.Volume, b.Volume);
    // Subtracting doubles leaves noise: 0.3 - 0.1 is slightly below 0.2. Rounding to 8 places
    // removes it before the test for a remainder.
    n.Remaining = Decimal::RoundHalfEven(std::abs(a.Volume - b.Volume), 8);
    if (n.Remaining > 1e-9)
        n.StaysOpen = a.Volume > b.Volume ? a : b;
    return n;
}

QString CloseBy::Leg(const PositionInfo& position) {
    // A ticket of zero or less is left out together with its blank, so the text then starts with
    // the side.
    const QString ticket = position.Ticket > 0 ? api::Tickets::Label(position.Ticket) + u' ' : QString();
    return ticket + Side(position.IsBuy) + u' ' + CloseByLots(position.Volume);
}

QString CloseBy::MenuLabel(const PositionInfo& position) {
    return Leg(position) + QStringLiteral(" @ ") + PriceRounding::Format(position.OpenPrice, position.Digits);
}

QString CloseBy::Describe(const PositionInfo& a, const PositionInfo& b) {
    const Netting n = Net(a, b);
    QString text = QStringLiteral("Close ") + a.Symbol + u' ' + Leg(a) + QStringLiteral(" by ") + Leg(b) +
                   QStringLiteral("? ") + CloseByLots(n.Closing) +
                   QStringLiteral(" lots close on both at one price (mid), the spread is paid once.");
    if (!n.StaysOpen)
        return text + QStringLiteral(" Both positions close fully.");
    return text + u' ' + CloseByLots(n.Remaining) + u' ' + Side(n.StaysOpen->IsBuy) + QStringLiteral(" stays open.");
}

ReverseVolume::Plan ReverseVolume::For(double volume, double minLot, double maxLot, double lotStep) {
    // The new order opens what was closed: the position's own volume is checked, never a rounded one, so an
    // off-grid volume is refused instead of reversing into another size.
    Plan plan;
    plan.Volume = api::JsonExt::Lots(volume);
    plan.Refusal = OrderValidation::ValidateVolume(plan.Volume, minLot, maxLot, lotStep);
    // A refused volume stays as it was checked, and without a positive finite step there is no
    // grid to divide by.
    if (!plan.Refusal && lotStep > 0 && std::isfinite(lotStep)) {
        // On the grid within its tolerance: send the grid's own value, without the noise.
        const double base = minLot > 0 ? minLot : 0;
        // The grid starts at the minimum lot, not at zero: with minimum 0.01 and step 0.1, 0.31 is
        // three steps up and stays 0.31, where a grid from zero would give 0.3.
        plan.Volume = api::JsonExt::Lots(base + std::round((plan.Volume - base) / lotStep) * lotStep);
    }
    // Filled for a refused plan as well, from the volume that was checked.
    plan.Wire = Decimal::Format(plan.Volume, u"0.00######");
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
