/*
 * Sorts a journal line into Network, Trade or Terminal by fixed word lists and its source. The
 * first match wins, so the order of the checks is part of the rule.
 */
#include "shared/trading/journal/LogSource.h"

#include <QStringList>

namespace ondel::trading {

QString LogSource::Label(const QString& source, const QString& message) {
    static const QStringList networkWords = {"Live prices", "Account updates", "Signed in", "Signed out", "connected",
                                             "disconnected", "reconnect", "connecting", "offline", "Price stream"};
    // These must open the message in this exact case. The trailing space in "SL " keeps a word
    // such as "SLOW" from matching.
    static const QStringList tradeStarts = {"Close", "Closed", "Modif", "Hotkey", "REJECTED", "Smart rule", "BUY",
                                            "SELL", "Buy", "Sell", "Order", "Filled", "Partial", "Reverse", "Break",
                                            "SL ", "TP ", "Pending", "Cancel"};
    static const QStringList tradeWords = {"slippage", "price stale", "not sent", "no response", "closed",
                                           "filled", "order", "position", "requote"};
    // Runs before the source check, so even a line from "order" is Network if it mentions
    // "disconnected".
    for (const QString& w : networkWords) {
        if (message.contains(w, Qt::CaseInsensitive))
            return Network;
    }
    if (source == QLatin1String("order") || source == QLatin1String("event") || source == QLatin1String("server")
        || source == QLatin1String("trade"))
        return Trade;
    for (const QString& w : tradeStarts) {
        if (message.startsWith(w))
            return Trade;
    }
    // The widest net comes last: these words count anywhere and in any case, and only lines
    // without them fall through to Terminal.
    for (const QString& w : tradeWords) {
        if (message.contains(w, Qt::CaseInsensitive))
            return Trade;
    }
    return Terminal;
}

}  // namespace ondel::trading
