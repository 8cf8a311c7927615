/*
 * Reads the server's preview and result of applying a group's leverage to its accounts, and turns
 * both into text for the user. The preview holds one row per affected account, and Detail lists
 * those rows by risk with a warning about stop-out. The result holds three lists of strings, which
 * Message counts and partly names. The FromJson readers start from default values and return them
 * unchanged when the answer is not a JSON object.
 */
#include "shared/backoffice/accounts/LeverageApply.h"

#include "shared/backoffice/records/BoFields.h"
#include "shared/core/Decimal.h"

#include <algorithm>

namespace ondel::backoffice {

using io::JsonElement;

// Keeps an absent level apart from zero: the two margin levels are optional, and Level words an
// absent one differently from 0%.
std::optional<double> LeverageApplyRow::Num(const JsonElement& row, QStringView name) {
    if (!row.IsObject())
        return std::nullopt;
    return bo::NumOrText(row.Get(name));
}

LeverageApplyRow LeverageApplyRow::FromJson(const JsonElement& row) {
    LeverageApplyRow r;
    if (!row.IsObject())
        return r;
    r.AccountId = bo::Str(row.Get(u"accountId"));
    r.AccountNumber = bo::Str(row.Get(u"accountNumber"));
    r.FullName = bo::Str(row.Get(u"fullName"));
    r.Leverage = bo::Int(row.Get(u"leverage"));
    r.NewLeverage = bo::Int(row.Get(u"newLeverage"));
    r.MarginLevel = Num(row, u"marginLevel");
    r.MarginLevelAfter = Num(row, u"marginLevelAfter");
    r.MarginCallLevel = bo::Num(row.Get(u"marginCallLevel"));
    r.StopOutLevel = bo::Num(row.Get(u"stopOutLevel"));
    r.BelowMarginCall = bo::Flag(row.Get(u"belowMarginCall"));
    r.BelowStopOut = bo::Flag(row.Get(u"belowStopOut"));
    return r;
}

int LeverageApplyPreview::BelowStopOutCount() const {
    return int(std::count_if(Rows.cbegin(), Rows.cend(), [](const LeverageApplyRow& r) { return r.BelowStopOut; }));
}

// With 5 rows, 2 of them below stop-out, this gives 5 when those are included and 3 when they are
// not.
int LeverageApplyPreview::WillChange(bool includeBelowStopOut) const {
    return includeBelowStopOut ? int(Rows.size()) : int(Rows.size()) - BelowStopOutCount();
}

QString LeverageApplyPreview::Level(const std::optional<double>& level) {
    return level ? core::Decimal::Format(*level, u"#,##0") + u'%' : QStringLiteral("no margin used");
}

namespace {

QString AccountsWord(qsizetype n) { return QString::number(n) + (n == 1 ? QStringLiteral(" account") : QStringLiteral(" accounts")); }

}  // namespace

// Builds the text in order: heading, up to max rows, a count of the rows left over, then the
// stop-out note. Without rows it returns a single sentence saying there is nothing to apply.
QString LeverageApplyPreview::Detail(int max) const {
    const QString lev = QString::number(GroupLeverage);
    if (Rows.isEmpty())
        return QStringLiteral("Every account in ") + GroupName + QStringLiteral(" already has 1:") + lev + QStringLiteral(". Nothing to apply.");
    const qsizetype n = Rows.size();
    QString text = QStringLiteral("Set 1:") + lev + QStringLiteral(" on ") + AccountsWord(n) + QStringLiteral(" of ") + GroupName +
                   QStringLiteral(" whose leverage differs. Margin level now \u2192 after:\n");
    // Sorting works on a copy, so Rows keeps the order in which the server sent it.
    QList<LeverageApplyRow> ordered = Rows;
    // Rows below stop-out come first, then those below margin call, then the rest. Within a level
    // account numbers compare as text, so "10" comes before "9".
    std::stable_sort(ordered.begin(), ordered.end(), [](const LeverageApplyRow& a, const LeverageApplyRow& b) {
        if (a.BelowStopOut != b.BelowStopOut)
            return a.BelowStopOut;
        if (a.BelowMarginCall != b.BelowMarginCall)
            return a.BelowMarginCall;
        return a.AccountNumber < b.AccountNumber;
    });
    // A negative max counts as zero, which leaves the heading and the "more" line. With 12 rows
    // and a max of 10, ten are listed and "2 more" follows.
    const qsizetype shown = std::min<qsizetype>(std::max(max, 0), n);
    for (qsizetype i = 0; i < shown; ++i) {
        const LeverageApplyRow& r = ordered[i];
        text += u'\n' + r.AccountNumber + QStringLiteral("  1:") + QString::number(r.Leverage) + QStringLiteral(" \u2192 1:") +
                QString::number(r.NewLeverage) + QStringLiteral("  \u00B7  ") + Level(r.MarginLevel) + QStringLiteral(" \u2192 ") +
                Level(r.MarginLevelAfter);
        // Stop-out is tested first, so a row with both flags set shows just the graver one.
        if (r.BelowStopOut)
            text += QStringLiteral("  \u00B7 UNDER STOP-OUT");
        else if (r.BelowMarginCall)
            text += QStringLiteral("  \u00B7 under margin call");
    }
    if (n > shown)
        text += QStringLiteral("\n\u2026 and ") + QString::number(n - shown) + QStringLiteral(" more");
    // Counts over all rows and not just the listed ones, so the warning appears even when max cuts
    // such rows off.
    if (const int k = BelowStopOutCount(); k > 0)
        text += QStringLiteral("\n\n") + AccountsWord(k) +
                QStringLiteral(" would fall under stop-out (their positions could be closed at once). They are LEFT OUT unless you "
                               "tick the box below.");
    return text;
}

LeverageApplyPreview LeverageApplyPreview::FromJson(const JsonElement& answer) {
    LeverageApplyPreview p;
    if (!answer.IsObject())
        return p;
    p.GroupId = bo::Str(answer.Get(u"groupId"));
    p.GroupName = bo::Str(answer.Get(u"groupName"));
    p.GroupLeverage = bo::Int(answer.Get(u"groupLeverage"));
    // Each array item goes through the row reader, which yields a default row for an item that is
    // not an object.
    p.Rows = bo::ItemsOf<LeverageApplyRow>(answer.Get(u"rows"), &LeverageApplyRow::FromJson);
    return p;
}

// An answer that is not an object gives an empty list, which Message then treats as nothing to
// report for that group of accounts.
QList<QString> LeverageApplyResult::Strings(const JsonElement& answer, QStringView name) {
    QList<QString> out;
    if (!answer.IsObject())
        return out;
    for (const JsonElement& item : answer.Get(name).Items())
        if (item.IsString())
            out.append(item.String());
    return out;
}

// The first part is always present, even with no account applied; the other two appear only when
// their lists have entries. Each count covers the whole list, while at most eight entries are
// named: with 10 skipped accounts the text says 10, names the first eight and ends in an ellipsis.
QString LeverageApplyResult::Message(const QString& groupName) const {
    QStringList parts{groupName + QStringLiteral(" \u00B7 1:") + QString::number(GroupLeverage) + QStringLiteral(" applied to ") +
                      AccountsWord(Applied.size())};
    if (!SkippedBelowStopOut.isEmpty())
        parts.append(QString::number(SkippedBelowStopOut.size()) + QStringLiteral(" left out (would fall under stop-out): ") +
                     QStringList(SkippedBelowStopOut.mid(0, 8)).join(QStringLiteral(", ")) +
                     (SkippedBelowStopOut.size() > 8 ? QStringLiteral("\u2026") : QString()));
    if (!ChangedMeanwhile.isEmpty())
        parts.append(QString::number(ChangedMeanwhile.size()) + QStringLiteral(" changed by someone else meanwhile, not touched: ") +
                     QStringList(ChangedMeanwhile.mid(0, 8)).join(QStringLiteral(", ")));
    return parts.join(QStringLiteral(" \u00B7 "));
}

LeverageApplyResult LeverageApplyResult::FromJson(const JsonElement& answer) {
    LeverageApplyResult r;
    if (!answer.IsObject())
        return r;
    r.GroupLeverage = bo::Int(answer.Get(u"groupLeverage"));
    r.Applied = Strings(answer, u"applied");
    r.SkippedBelowStopOut = Strings(answer, u"skippedBelowStopOut");
    r.ChangedMeanwhile = Strings(answer, u"changedMeanwhile");
    return r;
}

}  // namespace ondel::backoffice
