/*
 * Cuts a footer value into coloured runs by walking from one "BUY" or "SELL" to the next and
 * giving a lot figure directly before the word that word's colour. Blanks stay inside the runs, so
 * joining the texts in order gives back the value unchanged.
 */
#include "shared/trading/positions/FooterValueRuns.h"

namespace ondel::trading {

namespace {

// A lot figure such as "1.20" or "1,000.00".
bool IsLotFigure(const QString& word) {
    // The last character must be a digit, which rules out "1." and lone punctuation.
    if (word.isEmpty() || !(word.back() >= u'0' && word.back() <= u'9'))
        return false;
    for (QChar c : word) {
        if (!(c >= u'0' && c <= u'9') && c != u',' && c != u'.')
            return false;
    }
    return true;
}

}  // namespace

QList<FooterSeg> FooterValueRuns::Segments(const QString& value) {
    QList<FooterSeg> segs;
    const QString def = QStringLiteral("default");
    qsizetype pos = 0;
    while (pos < value.size()) {
        const qsizetype buy = value.indexOf(QLatin1String("BUY"), pos);
        const qsizetype sell = value.indexOf(QLatin1String("SELL"), pos);
        if (buy < 0 && sell < 0) {
            segs.append({value.mid(pos), def});
            break;
        }
        // The nearer word wins. A word not found has index -1, so it is excluded before the
        // positions are compared.
        const bool isSell = sell >= 0 && (buy < 0 || sell <= buy);
        const qsizetype at = isSell ? sell : buy;
        const QString token = isSell ? QStringLiteral("SELL") : QStringLiteral("BUY");
        const QString key = isSell ? QStringLiteral("sell") : QStringLiteral("buy");
        if (at > pos) {
            const QString between = value.mid(pos, at - pos);
            qsizetype end = between.size();
            while (end > 0 && between[end - 1] == u' ')
                --end;
            const qsizetype lastBlank = between.left(end).lastIndexOf(u' ');
            // Without a blank lastBlank is -1 and the word starts at 0. "Net 1.20 BUY" becomes
            // "Net " in default, then "1.20 " and "BUY" in buy.
            const QString word = between.mid(lastBlank + 1, end - lastBlank - 1);
            if (IsLotFigure(word)) {
                if (lastBlank >= 0)
                    segs.append({between.left(lastBlank + 1), def});
                segs.append({between.mid(lastBlank + 1), key});
            } else {
                segs.append({between, def});
            }
        }
        segs.append({token, key});
        pos = at + token.size();
    }
    return segs;
}
}  // namespace ondel::trading
