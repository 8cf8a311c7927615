/*
 * Backs the deposit and withdrawal queue: it supplies the chips and tabs, shortens staff names,
 * filters rows by date and account scope, and turns requests into CSV. The filter is the stateful
 * part: SetAccounts fills an index that InScope and GroupNames read, so it has to run before a
 * scope other than "ALL" can match a row. Passes joins the date test and the scope test for one
 * row, and the date test keeps its last resolved window between calls. The CSV part keeps no state
 * beyond its constant header.
 */
#include "shared/backoffice/money/FundsQueue.h"

#include "shared/backoffice/framework/ListFilters.h"
#include "shared/backoffice/money/FundsFlow.h"
#include "shared/backoffice/statements/ReportRange.h"

#include "shared/core/FormulaGuard.h"
#include "shared/core/TimeText.h"
#include "shared/core/NumberFormat.h"

#include <QTimeZone>

#include <cmath>

namespace ondel::backoffice {

const QList<std::pair<QString, QString>>& DepText::Chips() {
    static const QList<std::pair<QString, QString>> chips{
        {QStringLiteral("ALL"), QStringLiteral("ALL")},
        {QStringLiteral("PENDING"), QStringLiteral("WAITING")},
        {QStringLiteral("DEPOSITS"), QStringLiteral("DEPOSITS")},
        {QStringLiteral("WITHDRAWALS"), QStringLiteral("WITHDRAWALS")},
        {QStringLiteral("MARKED"), QStringLiteral("APPROVED BY FIRST ADMIN")},
        {QStringLiteral("COMPLETED"), QStringLiteral("COMPLETED")},
        {QStringLiteral("REJECTED"), QStringLiteral("REJECTED")},
    };
    return chips;
}

// Adjustments hang on the funds right but come after transfers, hence the second test of
// fundsAllowed. With both rights the order is DEPOSIT, WITHDRAWAL, TRANSFER, ADJUSTMENT; with
// neither the list is empty.
QList<std::pair<QString, QString>> DepTabs::For(bool fundsAllowed, bool transfersAllowed) {
    QList<std::pair<QString, QString>> tabs;
    if (fundsAllowed)
        tabs << std::pair{Deposit, QStringLiteral("DEPOSITS")} << std::pair{Withdrawal, QStringLiteral("WITHDRAWALS")};
    if (transfersAllowed)
        tabs << std::pair{Transfer, QStringLiteral("TRANSFERS")};
    if (fundsAllowed)
        tabs << std::pair{Adjustment, QStringLiteral("ADJUSTMENTS")};
    return tabs;
}

QString DepTabs::Label(const QString& key, const QString& label, int count) {
    return (key == Deposit || key == Withdrawal) && count > 0 ? label + u' ' + QString::number(count) : label;
}

QString StepText95::ShortName(const QString& emailOrName) {
    QString text = emailOrName.trimmed();
    // A leading "@" is not cut, because cutting at 0 would leave no name at all: "@desk" stays
    // "@desk".
    if (const qsizetype at = text.indexOf(u'@'); at > 0)
        text.truncate(at);
    text.replace(u'.', u' ').replace(u'_', u' ');
    const QStringList pieces = text.split(u' ', Qt::SkipEmptyParts);
    // Raises the first letter and leaves the rest as typed, so "mcKay" becomes "McKay".
    const auto capital = [](const QString& piece) { return piece.left(1).toUpper() + piece.mid(1); };
    if (pieces.isEmpty())
        return {};
    if (pieces.size() == 1)
        return capital(pieces.front());
    // Middle pieces are dropped: "anna.maria.lee@x" gives "Anna L.".
    return capital(pieces.front()) + u' ' + pieces.back().left(1).toUpper() + u'.';
}

// Text that yields no name, such as a blank or "._", gives plain "Recorded" without a dangling
// separator.
QString StepText95::Recorded(const QString& emailOrName) {
    const QString name = ShortName(emailOrName);
    return name.isEmpty() ? QStringLiteral("Recorded") : QStringLiteral("Recorded \u00B7 ") + name;
}

void FundsFilter95::SetAccounts(const QList<ManageAccount>& accounts) {
    _byKey.clear();
    _order.clear();
    // A repeated key keeps its first place in _order while its group is replaced, so _order never
    // holds a key twice.
    const auto put = [this](const QString& key, const ManageAccount& a) {
        if (!_byKey.contains(key))
            _order.append(key);
        _byKey.insert(key, Group{a.GroupName, a.GroupCategory});
    };
    // Ids and numbers share one map, so a number equal to another account's id replaces that entry
    // too.
    for (const ManageAccount& a : accounts) {
        put(a.Id, a);
        if (!a.AccountNumber.isEmpty())
            put(a.AccountNumber, a);
    }
}

QStringList FundsFilter95::GroupNames() const {
    QStringList names;
    // Walks _order because a QHash has no dependable order. The const lookup returns a Group by
    // value, and binding its Name to a const reference keeps that temporary alive through the if.
    for (const QString& key : _order)
        if (const QString& name = _byKey[key].Name; !name.isEmpty() && !names.contains(name))
            names.append(name);
    return names;
}

bool FundsFilter95::InScope(const QString& accountKey) const {
    if (ScopeKey == u"ALL")
        return true;
    const auto it = _byKey.constFind(accountKey);
    return it != _byKey.cend() && ScopeFilter::Matches(ScopeKey, it->Name, it->Category);
}

// Writes the cached span although it is const, so two threads must not call it on one filter at
// once.
bool FundsFilter95::InRange(const QString& at, const std::optional<QDateTime>& now) const {
    const auto ms = core::TimeText::ParseUtcMs(at);
    if (!ms)
        return true;
    const qint64 nowMs = now ? now->toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    // The range fields are public and can change without notice, so they are part of the cache key
    // along with the clock. The initial NowMs of -1 forces a resolve on the first call at a
    // present-day time.
    if (_span.NowMs != nowMs || _span.Range != RangeKey || _span.From != From || _span.To != To) {
        const HistoryRange::Window w = HistoryRange::Resolve(RangeKey, QDateTime::fromMSecsSinceEpoch(nowMs, QTimeZone::utc()), From, To);
        _span = Span{RangeKey, From, To, nowMs, w.Ok, w.Ok ? w.From.toMSecsSinceEpoch() : 0, w.Ok ? w.To.toMSecsSinceEpoch() : 0};
    }
    // A range that does not resolve filters nothing out. Both ends count as inside: with a window
    // of 1000 to 2000, a time of 2000 passes and 2001 does not.
    return !_span.Ok || (_span.FirstMs <= *ms && *ms <= _span.LastMs);
}

// A match on either the id or the number is enough, since the index holds both.
bool FundsFilter95::Passes(const QString& at, const QString& accountId, const QString& accountNumber) const {
    return InRange(at) && (InScope(accountId) || InScope(accountNumber));
}

// Build fills its cells by position, so a column added or moved here must change there as well.
const QStringList& FundsCsv::Header() {
    static const QStringList header{QStringLiteral("Request ID"), QStringLiteral("Client"),  QStringLiteral("Account"),
                                    QStringLiteral("Type"),       QStringLiteral("Status"),  QStringLiteral("Currency"),
                                    QStringLiteral("Amount"),     QStringLiteral("Balance"), QStringLiteral("Approved by (first admin)"),
                                    QStringLiteral("Note"),       QStringLiteral("Requested (UTC)")};
    return header;
}

QString FundsCsv::G(const QString& cell) { return core::FormulaGuard::Cell(cell); }

QString FundsCsv::Build(const QList<FundsRequest>& requests, const std::function<QString(const FundsRequest&)>& currencyOf) {
    QList<QStringList> rows;
    rows.reserve(requests.size());
    // Every cell of server or typed text is guarded; the numbers we write go out bare.
    for (const FundsRequest& r : requests)
        rows.append({G(r.Id), G(r.AccountFullName), G(r.AccountNumber), G(r.Type), G(FundsText::Status(r.Status)),
                     G(currencyOf ? currencyOf(r) : r.Currency), core::NumberFormat::Csv(std::fabs(r.Amount), 2),
                     core::NumberFormat::Csv(r.CurrentBalance, 2), G(r.MarkedByAdminEmail), G(r.Note), G(r.CreatedAt)});
    return ReportRange::Csv(Header(), rows);
}

}  // namespace ondel::backoffice
