/*
 * Splits a closed trade into an opening leg and its closing legs, then presents them in two forms:
 * labelled text rows and blocks of toned cells. LegsOf does the splitting for both, so they agree
 * on numbering and on which leg owns the execution details. Leg reads those details by key and,
 * for price and time, falls back to the figures of the history row. Missing values leave out their
 * row or cell instead of showing a blank.
 */
#include "shared/trading/history/FillDetails.h"

#include "shared/api/records/PositionInfo.h"
#include "shared/io/Json.h"
#include "shared/core/Decimal.h"
#include "shared/core/NumberFormat.h"
#include "shared/core/PriceRounding.h"
#include "shared/core/TimeText.h"

#include <cmath>
#include <optional>

namespace ondel::trading {

namespace {

using ExecMap = api::ExecutionMap;

// One side of a trade: its opening, or one of its closes.
struct Leg {
    int Number = 0;                 // 0 for the open leg and a single close; 1.. when several closes
    bool IsOpen = false;
    bool Buying = false;
    // Points into the history row that LegsOf was given, so a leg must not outlive that row.
    const ExecMap* Map = nullptr;   // the execution details, when the leg has them
    // Marks the leg that stands for the row's close execution, even when the row has none and Map
    // is null.
    bool UsesCloseExecution = false;
    std::optional<double> FallbackPrice;
    QString FallbackTime;
    double Volume = 0;

    QString Get(const char* key) const {
        return Map ? Map->value(QString::fromLatin1(key)) : QString();
    }
    std::optional<double> Requested() const {
        const QString t = Get("requestedPrice");
        return t.isEmpty() ? std::nullopt : io::ParseInvariantDouble(t);
    }
    std::optional<double> Filled() const {
        const QString t = Get("filledPrice");
        const auto v = t.isEmpty() ? std::nullopt : io::ParseInvariantDouble(t);
        // A missing or unreadable execution price both end in the fallback, so a leg without
        // details can still show its fill.
        return v ? v : FallbackPrice;
    }
    // Positive means a better price than requested, whichever the direction. With 2 digits, buying
    // at 100.03 after requesting 100.00 gives about -3 points, and selling at that price gives
    // about +3.
    std::optional<double> SlippagePoints(int digits) const {
        const auto requested = Requested();
        const auto filled = Filled();
        if (!requested || !filled)
            return std::nullopt;
        // Negative digits count as 0, which makes a point one whole price unit.
        const double point = std::pow(10.0, -std::max(0, digits));
        return (Buying ? *requested - *filled : *filled - *requested) / point;
    }
    QString Time() const {
        const QString executed = Get("executedAt");
        return executed.isEmpty() ? FallbackTime : executed;
    }
};

QList<Leg> LegsOf(const api::HistoryRow& row) {
    const ExecMap* open = row.OpenExecution ? &*row.OpenExecution : nullptr;
    const ExecMap* close = row.CloseExecution ? &*row.CloseExecution : nullptr;
    QList<Leg> legs;
    legs.append({0, true, row.IsBuy, open, false, row.OpenPrice, row.OpenedAt, row.Volume});
    // A buy is closed by selling.
    const bool closeBuying = !row.IsBuy;
    if (row.Closes.size() > 1) {
        for (qsizetype i = 0; i < row.Closes.size(); ++i) {
            const api::HistoryClose& c = row.Closes[i];
            // The row carries a single close execution, and it is given to the last close in the
            // list. Earlier closes get a null Map and are left with just their own price, time and
            // volume.
            const bool last = i == row.Closes.size() - 1;
            legs.append({static_cast<int>(i + 1), false, closeBuying, last ? close : nullptr, last, c.Price, c.At, c.Volume});
        }
    } else if (row.Closes.size() == 1) {
        const api::HistoryClose& c = row.Closes.first();
        legs.append({0, false, closeBuying, close, true, c.Price, c.At, c.Volume});
    } else {
        // Without a list of closes, the row's own closing price, time and full volume stand in for
        // one close.
        legs.append({0, false, closeBuying, close, true, row.ClosePrice, row.ClosedAt, row.Volume});
    }
    return legs;
}

QString Signed(double value, const QString& pattern) {
    // Callers round before calling, so a slippage of -0.3 rounded to whole points arrives as zero
    // and shows without a sign.
    if (value == 0)
        return QStringLiteral("0");
    // The sign is put in front by hand, so the number itself is formatted from its absolute value.
    return (value > 0 ? QStringLiteral("+") : NumberFormat::MinusText) + Decimal::Format(std::abs(value), pattern);
}

}  // namespace

const QStringList& FillDetails::StaffSources() {
    // Entries must stay in upper case, because Rows raises the source to upper case before the
    // exact lookup.
    static const QStringList sources = {"ADMIN", "DEALER", "STAFF", "MANAGER", "BACKOFFICE"};
    return sources;
}

QList<FillDetails::Row> FillDetails::Rows(const api::HistoryRow& row, const std::function<QString(const QString&)>& format) {
    QList<Row> rows;
    for (const Leg& leg : LegsOf(row)) {
        const QString title = leg.IsOpen ? QStringLiteral("Open")
            : leg.Number == 0           ? QStringLiteral("Close")
                                        : QStringLiteral("Close %1 (%2 lots)").arg(leg.Number).arg(NumberFormat::Unsigned(leg.Volume, 2, false));
        // Drops empty values, which lets the platform and IP lines below pass a detail without
        // testing it first.
        auto add = [&](const char* suffix, const QString& value) {
            if (!value.isEmpty())
                rows.append({title + QString::fromLatin1(suffix), value});
        };
        if (const auto requested = leg.Requested())
            add(" requested", PriceRounding::Format(*requested, row.Digits));
        if (const auto filled = leg.Filled())
            add(" filled", PriceRounding::Format(*filled, row.Digits));
        if (const auto slippage = leg.SlippagePoints(row.Digits))
            add(" slippage", Signed(Decimal::RoundHalfEven(*slippage, 0), QStringLiteral("#,##0")) + QStringLiteral(" pt"));
        const QString time = leg.Time();
        if (!time.isEmpty())
            add(" time", format ? format(time) : time);
        const QString latency = leg.Get("latencyMs");
        if (!latency.isEmpty())
            add(" latency", latency + QStringLiteral(" ms"));
        add(" platform", leg.Get("platform"));
        // The address is shown just for actions of the client. An opening counts as the client's
        // unless its source is a staff one; a close counts when it owns the close execution and
        // its reason is CLIENT in any case.
        const bool clientActed = leg.IsOpen
            ? !StaffSources().contains(row.Source.toUpper())
            : leg.UsesCloseExecution && leg.Get("reason").compare(QLatin1String("CLIENT"), Qt::CaseInsensitive) == 0;
        if (clientActed)
            add(" IP", leg.Get("clientIp"));
        // Without opening details there is no platform to show, so the row's source text tells
        // where the trade came from.
        if (leg.IsOpen && !row.OpenExecution) {
            const QString source = row.SourceText();
            if (!source.isEmpty())
                rows.append({QStringLiteral("Open source"), source});
        }
    }
    return rows;
}

QList<ExecLeg> ExecutionStrip::Legs(const api::HistoryRow& row) {
    QList<ExecLeg> out;
    for (const Leg& leg : LegsOf(row)) {
        ExecLeg block{leg.IsOpen ? QStringLiteral("OPEN") : leg.Number == 0 ? QStringLiteral("CLOSE") : QStringLiteral("CLOSE %1").arg(leg.Number), {}};
        if (const auto slippage = leg.SlippagePoints(row.Digits)) {
            // The tone follows the rounded figure, so a slippage of 0.004 shows as 0 in the dim
            // tone and not as a gain.
            const double shown = Decimal::RoundHalfEven(*slippage, 2);
            const QString tone = shown > 0 ? QStringLiteral("up") : shown < 0 ? QStringLiteral("down") : QStringLiteral("dim");
            block.Cells.append({QStringLiteral("Slippage"), Signed(shown, QStringLiteral("#,##0.##")) + QStringLiteral(" pt"), tone});
        }
        const QString requestedAt = leg.Get("requestedAt");
        if (!requestedAt.isEmpty())
            block.Cells.append({QStringLiteral("Requested at"), Utc(requestedAt), {}});
        // Time falls back to the row's time, so Map is checked first; otherwise a leg without
        // execution details would still get a block holding nothing but that time.
        if (leg.Map && !leg.Time().isEmpty())
            block.Cells.append({QStringLiteral("Executed at"), Utc(leg.Time()), {}});
        const QString latency = leg.Get("latencyMs");
        if (!latency.isEmpty())
            block.Cells.append({QStringLiteral("Execution time"), latency + QStringLiteral(" ms"), {}});
        const QString platform = leg.Get("platform");
        if (!platform.isEmpty())
            block.Cells.append({QStringLiteral("Platform"), platform, {}});
        // Legs without cells are left out: of three closes, the first two have no details, so at
        // most OPEN and CLOSE 3 remain.
        if (!block.Cells.isEmpty())
            out.append(block);
    }
    return out;
}

QString ExecutionStrip::Utc(const QString& text) {
    const auto at = TimeText::ParseUtc(text);
    if (!at)
        return text;
    return at->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral(" UTC");
}

}  // namespace ondel::trading
