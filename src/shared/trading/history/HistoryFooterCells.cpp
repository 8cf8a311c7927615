/*
 * Builds the label and value cells of the history footer from two lists of parts, one for the
 * trades and one for the funds. Ordered joins the cells of the three helpers, moves a fixed set of
 * labels to the front and marks the dividers last.
 */
#include "shared/trading/history/HistoryFooterCells.h"

namespace ondel::trading {

bool HistoryFooterCells::IsResultLabel(const QString& label) {
    return label == QLatin1String("P/L") || label == QLatin1String("COMMISSION") || label == QLatin1String("SWAP");
}

QList<FooterCell> HistoryFooterCells::Trades(const QList<FooterPart>& parts) {
    QList<FooterCell> cells;
    for (const FooterPart& p : parts) {
        if (!p.Label.isEmpty())
            continue;
        // The value holds number and word together: "12 trades" gives blank = 2, so the value is
        // "12" and the label "trades". A text with no space, or one that starts with a space, has
        // no number to split off and is skipped.
        const qsizetype blank = p.Value.indexOf(u' ');
        if (blank < 1)
            continue;
        cells.append({p.Value.mid(blank + 1).trimmed(), p.Value.left(blank), p.Tone, false});
    }
    return cells;
}

QList<FooterCell> HistoryFooterCells::Result(const QList<FooterPart>& parts) {
    QList<FooterCell> cells;
    for (const FooterPart& p : parts) {
        if (IsResultLabel(p.Label))
            cells.append({p.Label, p.Value, p.Tone, false});
    }
    return cells;
}

QList<FooterCell> HistoryFooterCells::Funds(const QList<FooterPart>& parts) {
    QList<FooterCell> cells;
    for (const FooterPart& p : parts)
        cells.append({p.Label == QLatin1String("NET") ? QStringLiteral("NET CHANGE") : p.Label, p.Value, p.Tone, false});
    return cells;
}

QList<FooterCell> HistoryFooterCells::Ordered(const QList<FooterPart>& tradeParts, const QList<FooterPart>& fundsParts) {
    QList<FooterCell> collected = Trades(tradeParts);
    // The trades' own P/L is left out here; the funds' PROFIT, renamed below, is the result cell.
    for (const FooterCell& c : Result(tradeParts)) {
        if (c.Label != QLatin1String("P/L"))
            collected.append(c);
    }
    for (FooterCell c : Funds(fundsParts)) {
        if (c.Label == QLatin1String("PROFIT"))
            c.Label = NetProfit;
        collected.append(c);
    }
    QList<FooterCell> ordered;
    for (const QString& label : {NetProfit, QStringLiteral("CREDIT"), QStringLiteral("DEPOSITS"), QStringLiteral("WITHDRAWALS"),
                                QStringLiteral("BALANCE")}) {
        // Takes the first match only and stops, as takeAt shifts the later indexes. A label that
        // isn't there leaves no gap.
        for (qsizetype i = 0; i < collected.size(); ++i) {
            if (collected[i].Label == label) {
                ordered.append(collected.takeAt(i));
                break;
            }
        }
    }
    // The rest keeps its collected order: trade counts, commission, swap, then the other funds
    // cells.
    ordered.append(collected);
    for (qsizetype i = 0; i < ordered.size(); ++i)
        ordered[i].Divider = i > 0;
    return ordered;
}
}  // namespace ondel::trading
