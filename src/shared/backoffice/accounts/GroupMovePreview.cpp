/*
 * Reads the answer to a group move into Figures, then words them as confirmation rows or as a
 * refusal. FromJson runs first; Rows and Refusal do not depend on each other, so a refused move
 * can still have rows.
 */
#include "shared/backoffice/accounts/GroupMovePreview.h"

#include "shared/backoffice/records/BoFields.h"

namespace ondel::backoffice {

GroupMovePreview::Figures GroupMovePreview::FromJson(const io::JsonElement& answer) {
    Figures f;
    // Default figures give no rows and no refusal.
    if (!answer.IsObject())
        return f;
    f.NewLeverage = bo::WholeInt32(answer.Get(u"newLeverage"));
    f.NewMarginUsed = bo::Str(answer.Get(u"newMarginUsed"));
    f.NewMarginLevel = bo::Str(answer.Get(u"newMarginLevel"));
    f.BelowStopOut = bo::Flag(answer.Get(u"belowStopOut"));
    // A refusal body can carry the code without the flag, so the code raises the flag too; it
    // never lowers one already set.
    if (!f.BelowStopOut)
        f.BelowStopOut = answer.Get(u"code").IsString() && answer.Get(u"code").String() == BelowStopOutCode;
    f.Reason = bo::Str(answer.Get(u"reason"));
    return f;
}

QList<ImpactRow> GroupMovePreview::Rows(const Figures& f, int currentLeverage) {
    QList<ImpactRow> rows;
    // From 1:100 to 50 reads "1:100 → 1:50" in amber; a rise or an unchanged value has no tone.
    if (f.NewLeverage) {
        const int l = *f.NewLeverage;
        rows.append({QStringLiteral("Leverage"),
                     l == currentLeverage ? QStringLiteral("1:") + QString::number(l) + QStringLiteral(" (unchanged)")
                                          : QStringLiteral("1:") + QString::number(currentLeverage) + QStringLiteral(" \u2192 1:") + QString::number(l),
                     l < currentLeverage ? QStringLiteral("am") : QString()});
    }
    if (!f.NewMarginUsed.isEmpty())
        rows.append({QStringLiteral("Margin used after"), f.NewMarginUsed, {}});
    if (!f.NewMarginLevel.isEmpty())
        rows.append({QStringLiteral("Margin level after"), f.NewMarginLevel, {}});
    return rows;
}

QString GroupMovePreview::Refusal(const Figures& f) {
    if (!f.BelowStopOut)
        return {};
    return f.Reason.isEmpty() ? QStringLiteral("Margin level would be below the stop-out level. Reduce positions first.") : f.Reason;
}

}  // namespace ondel::backoffice
