/*
 * Turns a closed deal or an open position into labelled figures and execution rows for display.
 * Compact and OpenCompact build the figures and leave out most rows whose data is missing.
 * Execution merges what was recorded at the open and at the close into one list, and ExecutionOpen
 * dresses a position up as a deal to go through the same path, so both read alike. Times are shown
 * in UTC, and input that does not read gives empty text or a missing row, not an error.
 */
#include "shared/backoffice/dealing/TradeInspector.h"

#include "shared/backoffice/accounts/ClientPage.h"
#include "shared/backoffice/dealing/ClosedTrades.h"
#include "shared/backoffice/dealing/ExposureScreen.h"
#include "shared/core/Decimal.h"
#include "shared/core/ExactDecimal.h"
#include "shared/core/NumberFormat.h"

#include <QLocale>

#include <cmath>

namespace ondel::backoffice {

namespace {

const QString kMinus = QString(QChar(core::Decimal::TrueMinus));

// Zero counts as "up", so a flat result has the same tone as a profit.
QString Tone(double amount) { return amount >= 0 ? QStringLiteral("up") : QStringLiteral("dn"); }

// The C locale keeps month names in English whatever the machine's language.
QString UtcAt(const QDateTime& at, const QString& format) { return QLocale::c().toString(at.toUTC(), format); }

}  // namespace

QString ClosedTradeInspector::Span(const ManageDeal& d) {
    const auto open = ExecutionCard::Time(d.OpenedAt);
    const auto close = ExecutionCard::Time(d.ClosedAt);
    if (!open || !close)
        return {};
    // The day is compared in UTC. A trade from 23:59:50 to 00:00:10 lasts 20 seconds but crosses a
    // date, so both ends show day and month.
    const bool sameDay = open->toUTC().date() == close->toUTC().date();
    const QString format = sameDay ? QStringLiteral("HH:mm:ss") : QStringLiteral("dd MMM HH:mm:ss");
    // A close stamped before its open counts as zero and reads "<1m".
    const qint64 ms = std::max<qint64>(0, open->msecsTo(*close));
    return UtcAt(*open, format) + QStringLiteral(" \u2192 ") + UtcAt(*close, format) + QStringLiteral(" \u00B7 ") +
           TradeDuration::Text(std::chrono::milliseconds(ms));
}

// Works in exact decimals so that a small price difference has no binary rounding noise. A buy
// requested at 1.105 and filled at 1.10482 gives +0.00018; the same prices on a sell give the
// negative.
QString ClosedTradeInspector::Diff(const QString& requested, const QString& filled, bool buy) {
    const auto req = core::ExactDecimal::Parse(requested);
    const auto fill = core::ExactDecimal::Parse(filled);
    if (!req || !fill)
        return {};
    // The finer of the two prices sets the precision, so no digit of either is lost below the cap
    // of 28.
    const int digits = std::min(std::max(ExecutionCard::Dec(requested), ExecutionCard::Dec(filled)), 28);
    const core::ExactDecimal diff = (buy ? *req - *fill : *fill - *req).Round(digits, core::ExactDecimal::Rounding::HalfEven);
    if (!diff.IsValid())
        return {};
    // With no decimals the pattern must be a bare "0", without a decimal point.
    const QString size = diff.Abs().Format(digits > 0 ? QStringLiteral("0.") + QString(digits, u'0') : QStringLiteral("0"));
    // Equal prices show a plain zero, with neither plus nor minus.
    if (diff.IsZero())
        return size;
    return (diff.IsNegative() ? kMinus : QStringLiteral("+")) + size;
}

QList<Figure> ClosedTradeInspector::Compact(const ManageDeal& d) {
    QList<Figure> figures{{QStringLiteral("Volume (lots)"), core::Decimal::Format(d.Volume, u"0.00"), {}, {}}};
    if (!d.OpenPrice.isEmpty() || !d.ClosePrice.isEmpty()) {
        // Deal prices are text and are shown as received. When only one is known it stands alone,
        // without the arrow.
        const QString prices = !d.OpenPrice.isEmpty() && !d.ClosePrice.isEmpty()
                                   ? d.OpenPrice + QStringLiteral(" \u2192 ") + d.ClosePrice
                                   : (d.OpenPrice.isEmpty() ? d.ClosePrice : d.OpenPrice);
        figures.append({QStringLiteral("Open \u2192 close"), prices, {}, {}});
    }
    figures.append({QStringLiteral("Commission \u00B7 swap"),
                    DealsText::Cost(d.Commission) + QStringLiteral(" \u00B7 ") + core::NumberFormat::Unsigned(DealsText::BrokerSwap(d), 2, true),
                    {}, {}});
    // A missing result drops the row, while a result of exactly zero is still shown.
    if (d.RealizedPnl)
        figures.append({QStringLiteral("Closed P/L"), TradeDetailCard::Signed(*d.RealizedPnl, d.Currency), Tone(*d.RealizedPnl), {}});
    if (const QString span = Span(d); !span.isEmpty())
        figures.append({QStringLiteral("Opened \u2192 closed"), span, {}, {}});
    if (const QString handling = ClientPage::Handling(d); !handling.isEmpty())
        figures.append({QStringLiteral("Trade handling"), handling, {}, {}});
    return figures;
}

QList<Figure> ClosedTradeInspector::OpenCompact(const ManagePosition& p, const QDateTime& nowUtc) {
    // A negative digit count is treated as 0 to keep the format valid.
    const auto price = [&p](double v) { return core::Decimal::Format(v, std::max(0, p.Digits)); };
    QList<Figure> figures{{QStringLiteral("Volume (lots)"), core::Decimal::Format(p.Volume, u"0.00"), {}, {}}};
    // Without a current price the row stays and shows the open price alone.
    figures.append({QStringLiteral("Open \u2192 current"),
                    p.CurrentPrice ? price(p.OpenPrice) + QStringLiteral(" \u2192 ") + price(*p.CurrentPrice) : price(p.OpenPrice), {}, {}});
    QStringList stops;
    if (p.SlPrice)
        stops << QStringLiteral("SL ") + price(*p.SlPrice);
    if (p.TpPrice)
        stops << QStringLiteral("TP ") + price(*p.TpPrice);
    if (!stops.isEmpty())
        figures.append({QStringLiteral("Stop loss \u00B7 take profit"), stops.join(QStringLiteral(" \u00B7 ")), {}, {}});
    if (p.FloatingPnl)
        figures.append({QStringLiteral("Floating P/L"), TradeDetailCard::Signed(*p.FloatingPnl, p.PnlCurrency()), Tone(*p.FloatingPnl), {}});
    if (const auto opened = ExecutionCard::Time(p.OpenedAt)) {
        QString text = UtcAt(*opened, QStringLiteral("dd MMM HH:mm:ss"));
        // The empty close time makes TradeDuration measure up to nowUtc, so the held time is only
        // as fresh as the value passed in.
        if (const auto held = TradeDuration::Of(p.OpenedAt, QString(), nowUtc))
            text += QStringLiteral(" \u00B7 ") + TradeDuration::Text(*held);
        figures.append({QStringLiteral("Opened"), text, {}, {}});
    }
    if (const QString handling = ClientPage::Handling(p); !handling.isEmpty())
        figures.append({QStringLiteral("Trade handling"), handling, {}, {}});
    return figures;
}

ClosedTradeInspector::Exec ClosedTradeInspector::Execution(const ManageDeal& d) {
    // A missing execution record becomes an empty field set, so the row builders below need no
    // separate case for it.
    const ExecFields open = ExecutionCard::FieldsOf(d.OpenExecution).value_or(ExecFields());
    const ExecFields close = ExecutionCard::FieldsOf(d.CloseExecution).value_or(ExecFields());
    const bool buy = d.Side == u"BUY";
    QList<ExecutionCard::Row> rows = ExecutionCard::PriceRows(open, buy, d.Digits, QStringLiteral("Open \u00B7 "));
    rows += ExecutionCard::TimeRows(open, QStringLiteral("Open \u00B7 "));
    // Closing a buy is itself a sell, so the side is flipped for the close rows. Passing buy here
    // would judge the close fill in the wrong direction.
    rows += ExecutionCard::PriceRows(close, !buy, d.Digits, QStringLiteral("Close \u00B7 "));
    rows += ExecutionCard::TimeRows(close, QStringLiteral("Close \u00B7 "));
    // A reason stored as "take_profit" is shown as "TAKE PROFIT".
    if (const auto reason = ExecutionCard::Field(close, QStringLiteral("reason")))
        rows.append({QStringLiteral("Close reason"), reason->toUpper().replace(u'_', u' '), {}});
    // Route rows come from one side only: the open record if it has any field, else the close
    // record. The two are not mixed, unlike the address and platform, which fall back field by
    // field.
    rows += ExecutionCard::RouteRows(open.isEmpty() ? close : open);
    auto ip = ExecutionCard::Field(open, QStringLiteral("clientIp"));
    if (!ip)
        ip = ExecutionCard::Field(close, QStringLiteral("clientIp"));
    if (ip)
        rows.append({QStringLiteral("IP"), *ip, {}});
    Exec exec;
    for (const ExecutionCard::Row& r : rows)
        exec.Rows.append({r.Label, r.Value, r.Tone});
    auto platform = ExecutionCard::Field(open, QStringLiteral("platform"));
    if (!platform)
        platform = ExecutionCard::Field(close, QStringLiteral("platform"));
    // The platform is returned beside the rows, not as one of them, and is empty when neither side
    // recorded it.
    exec.Platform = platform.value_or(QString());
    return exec;
}

// Execution reads just the side, the digits and the two execution records; the other fields only
// make the deal complete. CloseExecution is not filled in, as the position has no close yet.
ClosedTradeInspector::Exec ClosedTradeInspector::ExecutionOpen(const ManagePosition& p,
                                                               const std::optional<api::ExecutionMap>& openExecution) {
    ManageDeal d;
    d.Id = p.Id;
    d.AccountNumber = p.AccountNumber;
    d.AccountFullName = p.AccountFullName;
    d.Symbol = p.SymbolName;
    d.Digits = p.Digits;
    d.Side = p.Side;
    d.Volume = p.Volume;
    d.Status = QStringLiteral("OPEN");
    d.OpenExecution = openExecution;
    return Execution(d);
}

}  // namespace ondel::backoffice
