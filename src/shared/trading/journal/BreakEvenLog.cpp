/*
 * Words the outcome of the break-even command for single journal lines, batch summaries and
 * results, and gives a closed market its own short text. The closing question and the account key
 * below are independent helpers without state.
 */
#include "shared/trading/journal/BreakEvenLog.h"

#include "shared/trading/positions/ResultLine.h"

#include <QStringList>
#include <algorithm>

namespace ondel::trading {

// The time part is left out when nothing was measured, and a negative duration is shown as 0 ms.
QString BreakEvenLog::Line(const QString& label, const QString& stopLossText, std::optional<qint64> elapsedMs) {
    QString line = QStringLiteral("Break-even ") + label + QStringLiteral(" · SL → ") + stopLossText;
    if (elapsedMs)
        line += QStringLiteral(" · ") + QString::number(std::max<qint64>(*elapsedMs, 0)) + QStringLiteral(" ms");
    return line;
}

// A batch of at most one position gets no summary unless the market was closed and nothing moved.
// For larger batches zero counts are dropped: 2 moved and 1 failed read "Break-even: 2 moved, 1
// failed", and all zeros give nothing.
std::optional<QString> BreakEvenLog::Summary(int positions, int moved, int notInProfit, int failed, int marketClosed) {
    if (positions <= 1) {
        if (marketClosed > 0 && moved == 0)
            return QStringLiteral("Break-even: ") + MarketClosed;
        return std::nullopt;
    }
    QStringList parts;
    if (moved > 0)
        parts << QString::number(moved) + QStringLiteral(" moved");
    if (marketClosed > 0)
        parts << QString::number(marketClosed) + QStringLiteral(" market closed");
    if (notInProfit > 0)
        parts << QString::number(notInProfit) + QStringLiteral(" not in profit");
    if (failed > 0)
        parts << QString::number(failed) + QStringLiteral(" failed");
    if (parts.isEmpty())
        return std::nullopt;
    return QStringLiteral("Break-even: ") + parts.join(QStringLiteral(", "));
}

// The short text is used only if a closed market accounts for every skip. With none moved, 2
// skipped and 2 closed it applies; with 3 skipped the counts are shown and the closed market is
// appended.
QString BreakEvenLog::Result(int moved, int skipped, int marketClosed) {
    if (marketClosed > 0 && moved == 0 && skipped <= marketClosed)
        return QStringLiteral("Break-even: ") + MarketClosed;
    QString line = ResultLine::Counts(QStringLiteral("Break-even"), moved, QStringLiteral("set"), skipped,
                                      QStringLiteral("skipped"));
    if (marketClosed > 0)
        line += QStringLiteral(" · ") + MarketClosed;
    return line;
}

// Surrounding spaces, trailing full stops and letter case are ignored, so "market closed."
// matches. The whole text must match, not just a part of it.
bool BreakEvenLog::IsMarketClosed(const QString& refusal) {
    QString t = refusal.trimmed();
    while (t.endsWith(u'.'))
        t.chop(1);
    return t.compare(MarketClosed, Qt::CaseInsensitive) == 0;
}

// A system shutdown skips the question, as does a manager that is off or has no armed rules.
bool ArmedRulesClose::NeedsConfirm(bool managerOn, int armedRules, bool systemShutdown) {
    return managerOn && armedRules > 0 && !systemShutdown;
}

QString ArmedRulesClose::Text(int armedRules) {
    return QString::number(armedRules) + QStringLiteral(" smart rule") +
           (armedRules == 1 ? QStringLiteral(" is") : QStringLiteral("s are")) +
           QStringLiteral(" armed (break-even / partial close / trailing stop). They run in this terminal, not on the "
                          "server: after closing, none of them fires until you open the terminal and arm them again.");
}

// The account keeps its letter case: " HOST " with " A1 " gives "host|A1", which differs from
// "host|a1".
QString AccountSettingsKey::For(const QString& host, const QString& account) {
    return host.trimmed().toLower() + u'|' + account.trimmed();
}

}  // namespace ondel::trading
