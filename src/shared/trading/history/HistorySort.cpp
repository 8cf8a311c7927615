/*
 * Sorts history rows by one column, chosen by a text key such as "lots:desc", and handles the key
 * itself for the column headers. Next gives the key after a click and Mark the arrow to show, both
 * reading the current key through Parse. Apply takes one Value per row, orders the rows with
 * Compare and returns a new list that shares them. The given list is left as it was.
 */
#include "shared/trading/history/HistorySort.h"

#include "shared/core/TimeText.h"
#include "shared/trading/history/HistoryReasons.h"

#include <algorithm>

namespace ondel::trading {

namespace {

std::optional<qint64> InstantMs(const QString& text) {
    return TimeText::ParseUtcMs(text);
}

// Both values must hold the same type, or std::get throws. Value keeps to one type per column, and
// Apply removes the empty values first.
int Compare(const HistorySort::SortValue& a, const HistorySort::SortValue& b) {
    if (const auto* x = std::get_if<double>(&a)) {
        const double y = std::get<double>(b);
        return *x < y ? -1 : *x > y ? 1 : 0;
    }
    if (const auto* x = std::get_if<qint64>(&a)) {
        const qint64 y = std::get<qint64>(b);
        return *x < y ? -1 : *x > y ? 1 : 0;
    }
    if (const auto* x = std::get_if<QString>(&a))
        return x->localeAwareCompare(std::get<QString>(b));
    return 0;
}

}  // namespace

// Parse and Next accept only these names, and Value has a branch for each. A new column needs
// both: without a branch its values are all empty and the order doesn't change.
const QStringList& HistorySort::Keys() {
    static const QStringList keys = {"ticket", "symbol", "side", "lots", "opened", "open", "sl", "tp",
                                     "closed", "close", "comm", "swap", "reason", "duration", "pl"};
    return keys;
}

std::optional<std::pair<QString, bool>> HistorySort::Parse(const QString& sortKey) {
    if (sortKey.trimmed().isEmpty())
        return std::nullopt;
    // Position 0 means an empty column name and -1 no colon, and neither is a key. "lots:desc"
    // splits into "lots" and "desc", which gives the pair (lots, true), where true stands for
    // descending.
    const qsizetype colon = sortKey.indexOf(u':');
    if (colon <= 0)
        return std::nullopt;
    const QString column = sortKey.left(colon);
    const QString direction = sortKey.mid(colon + 1);
    if (!Keys().contains(column))
        return std::nullopt;
    if (direction == QLatin1String("asc"))
        return std::make_pair(column, false);
    if (direction == QLatin1String("desc"))
        return std::make_pair(column, true);
    return std::nullopt;
}

QString HistorySort::Next(const QString& currentKey, const QString& column) {
    if (!Keys().contains(column))
        return currentKey;
    // Clicks on one column go round: "lots:asc", then "lots:desc", then Default. Another column
    // starts again at ascending, and an unknown one leaves the key alone.
    const auto parsed = Parse(currentKey);
    if (parsed && parsed->first == column)
        return parsed->second ? Default : column + QStringLiteral(":desc");
    return column + QStringLiteral(":asc");
}

QString HistorySort::Mark(const QString& currentKey, const QString& column) {
    const auto parsed = Parse(currentKey);
    // An unreadable key marks no column, just as Apply sorts by none.
    if (!parsed || parsed->first != column)
        return QString();
    return parsed->second ? Down : Up;
}

HistorySort::SortValue HistorySort::Value(const api::HistoryRow& row, const QString& column) {
    // A default SortValue holds monostate, the sign for "no value". A missing price thus stays
    // apart from a price of 0.
    auto opt = [](const std::optional<double>& v) -> SortValue { return v ? SortValue(*v) : SortValue(); };
    auto instant = [](const QString& text) -> SortValue {
        const auto ms = InstantMs(text);
        return ms ? SortValue(*ms) : SortValue();
    };
    if (column == QLatin1String("ticket"))
        return static_cast<qint64>(row.Ticket);
    // Upper case on both sides, so the spelling of a symbol doesn't split its rows.
    if (column == QLatin1String("symbol"))
        return row.Symbol.toUpper();
    // Sells are 0 and buys 1, so ascending puts sells first.
    if (column == QLatin1String("side"))
        return static_cast<qint64>(row.IsBuy ? 1 : 0);
    if (column == QLatin1String("lots"))
        return row.Volume;
    if (column == QLatin1String("opened"))
        return instant(row.OpenedAt);
    if (column == QLatin1String("open"))
        return row.OpenPrice;
    if (column == QLatin1String("sl"))
        return opt(row.SlPrice);
    if (column == QLatin1String("tp"))
        return opt(row.TpPrice);
    if (column == QLatin1String("closed"))
        return instant(row.ClosedAt);
    if (column == QLatin1String("close"))
        return opt(row.ClosePrice);
    if (column == QLatin1String("comm"))
        return row.Commission;
    if (column == QLatin1String("swap"))
        return row.Swap;
    if (column == QLatin1String("reason")) {
        // The column shows the close reason ("VOIDED" for a voided trade), so it sorts by that text.
        const api::HistoryClose* deal = row.Deal ? &*row.Deal : nullptr;
        // For a row that is a deal, the reason is that of its own close; a null pointer asks for
        // the row as a whole.
        return row.IsVoided() ? QStringLiteral("VOIDED") : HistoryReasons::Text(row, deal);
    }
    if (column == QLatin1String("duration")) {
        const auto open = InstantMs(row.OpenedAt);
        const auto close = InstantMs(row.ClosedAt);
        // In milliseconds: 10:00:00 to 10:01:30 gives 90000. If either time can't be read there is
        // no duration.
        return open && close ? SortValue(*close - *open) : SortValue();
    }
    if (column == QLatin1String("pl"))
        return opt(row.RealizedPnl);
    return {};
}

HistoryRows HistorySort::Apply(const HistoryRows& rows, const QString& sortKey) {
    const auto parsed = Parse(sortKey);
    // Without a valid key the rows keep the order they came in.
    if (!parsed)
        return rows;
    const auto& [column, descending] = *parsed;
    struct Item {
        qsizetype Index;
        SortValue Value;
    };
    // Values are worked out once per row here, not at each comparison, which matters for time
    // parsing and reason texts. Rows without a value are set aside by index.
    QList<Item> present;
    QList<qsizetype> absent;
    present.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SortValue v = Value(rows[i], column);
        if (std::holds_alternative<std::monostate>(v))
            absent.append(i);
        else
            present.append({i, std::move(v)});
    }
    const bool desc = descending;
    // Rows with equal values keep their incoming order in both directions, because descending
    // turns the comparison round instead of reversing the result. Lots 1, 2, 1 from rows A, B, C
    // give B, A, C descending and A, C, B ascending.
    std::stable_sort(present.begin(), present.end(), [desc](const Item& a, const Item& b) {
        const int c = Compare(a.Value, b.Value);
        return desc ? c > 0 : c < 0;
    });
    HistoryRows out;
    out.reserve(rows.size());
    for (const Item& item : present)
        out.append(rows.SharedAt(item.Index));
    // Rows without a value come last whichever way the column is sorted, in their incoming order.
    for (qsizetype i : absent)
        out.append(rows.SharedAt(i));
    return out;
}

}  // namespace ondel::trading
