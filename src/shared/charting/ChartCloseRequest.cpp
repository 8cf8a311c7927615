/*
 * Words the confirmation of a close and turns the request into a call that runs later. The texts
 * follow the Group flag while the route follows the number of ids, so whoever builds a request
 * keeps the two in agreement.
 */
#include "shared/charting/ChartCloseRequest.h"

#include "shared/core/Decimal.h"
#include "shared/trading/numbers/MoneyText.h"

#include <QLocale>

namespace ondel::charting {

QString ChartCloseRequest::Title() const {
    return Group ? QStringLiteral("CLOSE ALL ") + Side() + u' ' + Symbol : QStringLiteral("CLOSE POSITION");
}

QString ChartCloseRequest::Detail() const {
    if (!Group)
        return QStringLiteral("Close this ") + Side() + u' ' + Symbol + QStringLiteral(" position?");
    QString text = QStringLiteral("Close ") + QString::number(Ids.size()) + u' ' + Side() + QStringLiteral(" positions in ")
        + Symbol + u'?';
    if (TotalPnl)
        text += QStringLiteral(" Total P/L ")
            + trading::MoneyText::SignedWithCurrency(*TotalPnl, Currency, QStringLiteral("#,##0.00")) + u'.';
    return text;
}

ChartCloseRouter::Action ChartCloseRouter::ActionFor(const ChartCloseRequest& r) const {
    if (r.Ids.size() == 1) {
        // The action holds copies of the function and the id, so it may outlive both router and
        // request.
        const QString id = r.Ids.first();
        CloseOne one = _one;
        return [one, id]() { return one(id); };
    }
    // An empty list takes this route as well.
    const QStringList ids = r.Ids;
    CloseMany many = _many;
    return [many, ids]() { return many(QStringList(ids)); };
}

QString ChartLegMenu::Describe(const PositionOverlay& p) {
    // The C locale keeps a dot as decimal point whatever the user's language.
    const QLocale inv = QLocale::c();
    const QString volume = core::Decimal::Format(p.Volume, u"0.##");
    const QString who = p.Ticket > 0 ? u'#' + QString::number(p.Ticket) : QStringLiteral("position");
    return who + u' ' + (p.IsBuy ? QStringLiteral("BUY") : QStringLiteral("SELL")) + u' ' + volume + QStringLiteral(" @ ")
        + inv.toString(p.OpenPrice, 'f', std::max(p.Digits, 0));
}

}  // namespace ondel::charting
