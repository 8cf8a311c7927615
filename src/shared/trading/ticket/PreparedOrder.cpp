/*
 * Writes an order as text in two forms: ToString gives the complete record, and SummaryOf a single
 * line whose head depends on the kind and whose tail lists the stops that are set. SummaryOf is
 * static and works from its arguments, so it can run before a PreparedOrder exists.
 */
#include "shared/trading/ticket/PreparedOrder.h"

#include "shared/core/Decimal.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/ticket/AmountSlTp.h"

namespace ondel::trading {

namespace {

QString Opt(const std::optional<double>& v) {
    return v ? core::Decimal::ToText(*v) : QStringLiteral("null");
}

QString Opt(const std::optional<QString>& v) {
    return v ? *v : QStringLiteral("null");
}

}  // namespace

QString PreparedOrder::ToString() const {
    // The first arg call fills %1 to %9 and the second %10 to %13. Values go to the lowest markers
    // left, so their order must follow the numbering.
    return QStringLiteral("PreparedOrder { Symbol = %1, Side = %2, Type = %3, Volume = %4, Price = %5, Sl = %6, Tp = %7, Reference = %8, "
                          "Digits = %9, Summary = %10, Source = %11, SlAmount = %12, TpAmount = %13 }")
        .arg(Symbol, Side, Type, core::Decimal::ToText(Volume), core::Decimal::ToText(Price), Opt(Sl), Opt(Tp),
             core::Decimal::ToText(Reference), QString::number(Digits))
        .arg(Summary, Opt(Source), Opt(SlAmount), Opt(TpAmount));
}

QString PreparedOrder::SummaryOf(Kind kind, const QString& side, const QString& orderType, double volume, const QString& symbol, double price,
                                 int digits, std::optional<double> sl, std::optional<double> tp, const std::optional<QString>& slAmount,
                                 const std::optional<QString>& tpAmount, const QString& currency) {
    const QString lots = core::Decimal::Format(volume, u"0.00");
    const QString px = core::PriceRounding::Format(price, digits);
    QString s;
    // Market puts the symbol before the lots and shows no price, as in "BUY EURUSD 0.10"; AtMarket
    // puts the lots first and adds the reference price.
    switch (kind) {
    case Kind::AtMarket:
        s = side + u' ' + lots + u' ' + symbol + QStringLiteral(" @ market (ref ") + px + u')';
        break;
    case Kind::Market:
        s = side + u' ' + symbol + u' ' + lots;
        break;
    case Kind::Pending:
        s = side + u' ' + orderType + u' ' + lots + u' ' + symbol + QStringLiteral(" @ ") + px;
        break;
    case Kind::Manual:
        s = side + QStringLiteral(" MANUAL ") + lots + u' ' + symbol + QStringLiteral(" @ ") + px;
        break;
    }
    if (sl)
        s += QStringLiteral(" \u00B7 SL ") + core::PriceRounding::Format(*sl, digits);
    if (tp)
        s += QStringLiteral(" \u00B7 TP ") + core::PriceRounding::Format(*tp, digits);
    // Amounts carry the same SL and TP labels as levels, so a leg given in both forms would be
    // listed twice.
    if (slAmount)
        s += QStringLiteral(" \u00B7 SL ") + AmountSlTp::Cell(*slAmount, currency);
    if (tpAmount)
        s += QStringLiteral(" \u00B7 TP ") + AmountSlTp::Cell(*tpAmount, currency);
    return s;
}

}  // namespace ondel::trading
