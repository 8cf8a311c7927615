/*
 * Builds the title and the label and value rows of a symbol's details from one Inputs value. The
 * record, rate and account leverage are optional; rows that depend on them are still added, with
 * an empty or fallback value, so the card keeps its main labels for an unlisted symbol.
 */
#include "shared/trading/market/SymbolSpecRows.h"

#include "shared/core/Decimal.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/numbers/MoneyText.h"
#include "shared/trading/quotes/FxMoney.h"
#include "shared/trading/quotes/VurizeQuoteRows.h"
#include "shared/trading/schedule/MarketSchedule.h"

namespace ondel::trading {

QString SymbolSpecRows::Title(const Inputs& in) {
    return in.Record ? in.Symbol + QStringLiteral("  \u00B7  ") + in.Record->Category.toUpper() : in.Symbol;
}

QList<std::pair<QString, QString>> SymbolSpecRows::Rows(const Inputs& in) {
    using core::Decimal;
    const auto& r = in.Record;
    // Five digits stand in when there is no record, and the tick size and quote rows follow from
    // them.
    const int digits = r ? r->Digits : 5;
    const double tick = core::PriceRounding::TickSize(digits);
    const QString unit = MoneyText::Unit(in.AccountCurrency);
    QList<std::pair<QString, QString>> rows;
    rows.append({QStringLiteral("Digits"), QString::number(digits)});
    rows.append({QStringLiteral("Tick size"), Decimal::Format(tick, u"0.#####")});
    rows.append({QStringLiteral("Contract size"), r ? Decimal::Format(r->ContractSize, u"#,0.##") : QString()});
    rows.append({QStringLiteral("Quote currency"), in.QuoteCurrency});
    std::optional<double> point;
    if (r)
        point = FxMoney::PointValue(1, r->ContractSize, digits, in.Rate);
    rows.append({QStringLiteral("Point value (") + unit + QStringLiteral(" per lot)"), point ? Decimal::Format(*point, u"0.00##") : QString()});
    // A missing stop level counts as 0 and reads "none". Otherwise ticks are also shown as a price
    // distance: 20 ticks of 0.00001 are 0.0002.
    const int stop = r && r->StopLevel ? *r->StopLevel : 0;
    rows.append({QStringLiteral("Stop level"), stop > 0 ? QString::number(stop) + QStringLiteral(" ticks (") +
                                                            core::PriceRounding::Format(stop * tick, digits) + u')'
                                                      : QStringLiteral("none")});
    rows.append({QStringLiteral("Min lot"), r ? Decimal::Format(r->MinLot, u"0.##") : QString()});
    rows.append({QStringLiteral("Max lot"), r ? Decimal::Format(r->MaxLot, u"0.##") : QString()});
    rows.append({QStringLiteral("Lot step"), r ? Decimal::Format(r->LotStep, u"0.##") : QString()});
    rows.append(VurizeQuoteRows::Rows(in.Bid, in.Ask, digits, in.Spread));
    // The closed flag wins over a quote, so a leftover bid can't show the market as open. Without
    // a positive bid the state is unknown.
    rows.append({QStringLiteral("Market"), in.MarketClosed ? QStringLiteral("CLOSED")
                                           : in.Bid > 0    ? QStringLiteral("OPEN (live quote)")
                                                           : QStringLiteral("unknown")});
    // The 100 only fills the label; without an account's leverage no margin is computed and the
    // value stays empty.
    const int leverage = in.AccountLeverage.value_or(100);
    std::optional<double> margin;
    if (r && in.Bid > 0 && in.AccountLeverage)
        margin = FxMoney::NewOrderMargin(true, 1, r->ContractSize, in.Bid, in.Ask, leverage, in.Rate);
    rows.append({QStringLiteral("Margin for 1 lot (") + unit + QStringLiteral("), 1:") + QString::number(leverage),
                 margin ? Decimal::Format(*margin, u"#,0.00") : QString()});
    const QStringList hours = TradingHoursText::Lines(r ? r->Category : QString(), r ? r->Sessions : TradingWindows());
    // Only the first line carries the label, so the others read as its continuation.
    for (qsizetype i = 0; i < hours.size(); ++i)
        rows.append({i == 0 ? QStringLiteral("Trading hours") : QString(), hours[i]});
    return rows;
}

}  // namespace ondel::trading
