/*
 * Splits a selection into accounts a change applies to and accounts it skips, builds the rows
 * shown to confirm it, and words the outcomes of a run. The two lists of a status plan fit the
 * apply and skipped arguments of the Status rows. The run itself is RunAsync in the header;
 * Summary puts its outcomes on one line and Line spreads them over several. Nothing here keeps
 * state between calls.
 */
#include "shared/backoffice/accounts/BulkRun.h"

#include "shared/backoffice/accounts/AccountStatus.h"
#include "shared/trading/positions/ResultLine.h"

#include <algorithm>

namespace ondel::backoffice {

namespace {

// Both bool overloads go through here, so false means activate and closing needs the overload that
// takes a target.
QString TargetOf(bool suspend) { return suspend ? AccountStatus::Suspended : AccountStatus::Active; }

// One account is shown with its name, several as a count and at most six numbers: 8 accounts give
// the 8, six numbers and "+2 more".
ImpactRow WhoRow(const QList<ManageAccount>& apply) {
    if (apply.size() == 1)
        return {QStringLiteral("Account"), apply[0].AccountNumber + QStringLiteral(" \u00B7 ") + apply[0].FullName, {}};
    return {QStringLiteral("Accounts"), QString::number(apply.size()) + QStringLiteral(" \u00B7 ") + BulkRun::Numbers(apply, 6), {}};
}

}  // namespace

BulkRun::Plan BulkRun::StatusPlan(const QList<ManageAccount>& accounts, const QString& target) {
    Plan plan;
    // Each account lands in exactly one list. For the target SUSPENDED, an active, a closed and a
    // suspended account give one to apply and two to skip.
    for (const ManageAccount& a : accounts)
        (AccountStatus::Applies(a, target) ? plan.first : plan.second).append(a);
    return plan;
}

BulkRun::Plan BulkRun::StatusPlan(const QList<ManageAccount>& accounts, bool suspend) { return StatusPlan(accounts, TargetOf(suspend)); }

QString BulkRun::Numbers(const QList<ManageAccount>& accounts, int max) {
    QStringList numbers;
    // Clamped at both ends: a negative max counts as 0, and a max beyond the list shows all of it,
    // so the loop stays in range.
    const int shown = int(std::min<qsizetype>(std::max(max, 0), accounts.size()));
    for (int i = 0; i < shown; ++i)
        numbers.append(accounts[i].AccountNumber);
    QString text = numbers.join(QStringLiteral(", "));
    if (accounts.size() > shown)
        text += QStringLiteral(" +") + QString::number(accounts.size() - shown) + QStringLiteral(" more");
    return text;
}

QString BulkRun::Summary(const QList<Outcome>& outcomes, int skipped) {
    const auto ok = std::count_if(outcomes.cbegin(), outcomes.cend(), [](const Outcome& o) { return o.Ok; });
    // The total counts outcomes only. Skipped accounts were not called and have none, so they are
    // added as a separate figure at the end.
    QString text = QString::number(ok) + QStringLiteral(" of ") + QString::number(outcomes.size()) + QStringLiteral(" done");
    for (const Outcome& o : outcomes)
        if (!o.Ok)
            text += QStringLiteral(" \u00B7 ") + o.Label + QStringLiteral(": ") + (o.Error.isEmpty() ? QStringLiteral("failed") : o.Error);
    if (skipped > 0)
        text += QStringLiteral(" \u00B7 ") + QString::number(skipped) + QStringLiteral(" skipped");
    return text;
}

QString BulkRun::Line(const QString& verb, const QList<Outcome>& outcomes, int skipped) {
    // Each pair is the reason first and the label second, the order in which WhyWithLabels is
    // handed them. An empty error becomes "failed", so no failure goes without a reason.
    QList<std::pair<QString, QString>> failures;
    for (const Outcome& o : outcomes)
        if (!o.Ok)
            failures.append({o.Error.isEmpty() ? QStringLiteral("failed") : o.Error, o.Label});
    const int failed = int(failures.size());
    const int ok = int(outcomes.size()) - failed;
    QString reasons = trading::ResultLine::WhyWithLabels(failures, 3);
    // The newline goes in only when failure reasons stand before it, so a run with skips alone
    // gets no blank line.
    if (skipped > 0)
        reasons = (reasons.isEmpty() ? QString() : reasons + u'\n') + QString::number(skipped) + QStringLiteral(" \u00D7 not applicable, left alone");
    const QString head = trading::ResultLine::Done(verb, ok, failed, skipped);
    return reasons.isEmpty() ? head : head + u'\n' + reasons;
}

QList<ImpactRow> ConfirmImpact::Status(const QList<ManageAccount>& apply, const QList<ManageAccount>& skipped, const QString& target) {
    QList<ImpactRow> rows{WhoRow(apply)};
    // The empty test also guards the next row: all_of holds for no accounts, and apply[0] would
    // then be read from an empty list.
    const bool same = !apply.isEmpty() &&
                      std::all_of(apply.cbegin(), apply.cend(), [&apply](const ManageAccount& a) { return a.Status == apply[0].Status; });
    rows.append({QStringLiteral("Status now"), same ? apply[0].Status : QStringLiteral("mixed"), QStringLiteral("mu")});
    rows.append({QStringLiteral("Status after"), target, target == AccountStatus::Active ? QStringLiteral("ok") : QStringLiteral("dn")});
    if (!skipped.isEmpty())
        rows.append({QStringLiteral("Skipped"),
                     QString::number(skipped.size()) + QStringLiteral(" already ") + AccountStatus::Already(target) + QStringLiteral(" \u00B7 ") +
                         BulkRun::Numbers(skipped, 3),
                     QStringLiteral("am")});
    return rows;
}

QList<ImpactRow> ConfirmImpact::Status(const QList<ManageAccount>& apply, const QList<ManageAccount>& skipped, bool suspend) {
    return Status(apply, skipped, TargetOf(suspend));
}

QList<ImpactRow> ConfirmImpact::Group(const QList<ManageAccount>& apply, const ManageGroup& group, const QList<ManageAccount>& skipped) {
    // Distinct group names in the order they are first met. Accounts in A, B and A show "2
    // groups", while a single name is shown itself. An account without a group name counts under
    // "default".
    QStringList names;
    for (const ManageAccount& a : apply) {
        const QString name = a.GroupName.isEmpty() ? QStringLiteral("default") : a.GroupName;
        if (!names.contains(name))
            names.append(name);
    }
    QList<ImpactRow> rows{WhoRow(apply)};
    rows.append({QStringLiteral("Group now"), names.size() == 1 ? names[0] : QString::number(names.size()) + QStringLiteral(" groups"),
                 QStringLiteral("mu")});
    rows.append({QStringLiteral("Group after"), group.Name, QStringLiteral("or")});
    rows.append({QStringLiteral("Leverage after"), QStringLiteral("1:") + QString::number(group.Leverage) + QStringLiteral(" (the group's)"), {}});
    if (!skipped.isEmpty())
        rows.append({QStringLiteral("Skipped"), QString::number(skipped.size()) + QStringLiteral(" already in ") + group.Name, QStringLiteral("am")});
    return rows;
}

}  // namespace ondel::backoffice
