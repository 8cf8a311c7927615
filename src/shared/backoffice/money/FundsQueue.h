#pragma once

#include "shared/backoffice/records/FundsRequest.h"
#include "shared/backoffice/records/ManageAccount.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace ondel::backoffice {

// The texts of the deposit and withdrawal queue.
class DepText {
public:
    static inline const QString Title = QStringLiteral("DEPOSITS & WITHDRAWALS");
    static inline const QString Search = QStringLiteral("Search account or client");
    static inline const QString NotDone = QStringLiteral("Not done");
    static inline const QString Client = QStringLiteral("CLIENT");
    static inline const QString Account = QStringLiteral("ACCOUNT");
    static inline const QString Type = QStringLiteral("TYPE");
    static inline const QString Status = QStringLiteral("STATUS");
    static inline const QString Step = QStringLiteral("APPROVAL STEP");
    static inline const QString Amount = QStringLiteral("AMOUNT");
    static inline const QString Balance = QStringLiteral("BALANCE");
    static inline const QString MarkedBy = QStringLiteral("APPROVED BY (FIRST ADMIN)");
    static inline const QString Note = QStringLiteral("NOTE");
    static inline const QString Requested = QStringLiteral("REQUESTED (UTC)");
    static inline const QString DefaultFilter = QStringLiteral("ALL");
    static inline const QString KpiDeposits = QStringLiteral("DEPOSITS WAITING");
    static inline const QString KpiWithdrawals = QStringLiteral("WITHDRAWALS WAITING");
    static inline const QString KpiSecond = QStringLiteral("NEEDS A SECOND ADMIN");
    static inline const QString KpiDep30 = QStringLiteral("DEPOSITS, 30 DAYS");
    static inline const QString KpiWdr30 = QStringLiteral("WITHDRAWALS, 30 DAYS");
    static inline const QString KpiAvg = QStringLiteral("AVERAGE, 30 DAYS");
    static inline const QString KpiRejected = QStringLiteral("REJECTED");
    static inline const QString KpiPsp = QStringLiteral("FEES (INFO ONLY)");
    static inline const QString ApproveDepositTitle = QStringLiteral("APPROVE DEPOSIT");
    static inline const QString PayOutTitle = QStringLiteral("APPROVE & PAY OUT WITHDRAWAL");
    static inline const QString PayOutButton = QStringLiteral("APPROVE & PAY OUT");
    static inline const QString NeutralTitle = QStringLiteral("APPROVE WITHDRAWAL");
    static inline const QString MarkTitle = QStringLiteral("APPROVE WITHDRAWAL (FIRST ADMIN)");
    static inline const QString ConfirmTitle = QStringLiteral("CONFIRM WITHDRAWAL (SECOND ADMIN)");
    static inline const QString CancelMarkTitle = QStringLiteral("CANCEL YOUR APPROVAL");
    static inline const QString RejectTitle = QStringLiteral("REJECT REQUEST");
    static inline const QString NoteField = QStringLiteral("NOTE (OPTIONAL)");

    static const QList<std::pair<QString, QString>>& Chips();
    static QString TitleFor(const QString& type) { return type == u"WITHDRAWAL" ? QStringLiteral("WITHDRAWALS") : QStringLiteral("DEPOSITS"); }
    static QString Stat(int count) { return count == 0 ? QString() : QString::number(count) + QStringLiteral(" WAITING"); }
    static QString RejectManyTitle(int count) {
        return count == 1 ? RejectTitle : QStringLiteral("REJECT ") + QString::number(count) + QStringLiteral(" REQUESTS");
    }
};

// The queue's kind tabs.
class DepTabs {
public:
    static inline const QString Deposit = QStringLiteral("DEPOSIT");
    static inline const QString Withdrawal = QStringLiteral("WITHDRAWAL");
    static inline const QString Transfer = QStringLiteral("TRANSFER");
    static inline const QString Adjustment = QStringLiteral("ADJUSTMENT");

    static QList<std::pair<QString, QString>> For(bool fundsAllowed, bool transfersAllowed);
    // Only the deposit and withdrawal tabs show a count, and only above 0.
    static QString Label(const QString& key, const QString& label, int count);
    static QString TabOf(const QString& type) { return type == u"WITHDRAWAL" ? Withdrawal : Deposit; }
};

// A staff member as a row shows them: "jane.doe@x" → "Jane D.".
class StepText95 {
public:
    static QString ShortName(const QString& emailOrName);
    static QString Recorded(const QString& emailOrName);
};

// The queue's date range and book or group scope; one per screen, used on its thread.
class FundsFilter95 {
public:
    QString RangeKey = QStringLiteral("30D");
    QString From;
    QString To;
    QString ScopeKey = QStringLiteral("ALL");

    // Indexes each account by id and by number; a later account with the same key wins.
    void SetAccounts(const QList<ManageAccount>& accounts);
    QStringList GroupNames() const;
    bool IsDefault() const { return RangeKey == u"30D" && ScopeKey == u"ALL"; }
    // An account the index does not know is out of every scope but "ALL".
    bool InScope(const QString& accountKey) const;
    // A time that does not read passes.
    bool InRange(const QString& at, const std::optional<QDateTime>& now = std::nullopt) const;
    bool Passes(const QString& at, const QString& accountId, const QString& accountNumber) const;
    QString Suffix() const { return RangeKey; }

private:
    struct Group {
        QString Name;
        QString Category;
    };
    QHash<QString, Group> _byKey;
    QStringList _order;   // keys in the order first added
    // The window of the last millisecond asked about: a list filters thousands of rows within one.
    struct Span {
        QString Range, From, To;
        qint64 NowMs = -1;
        bool Ok = false;
        qint64 FirstMs = 0, LastMs = 0;
    };
    mutable Span _span;
};

// The queue as CSV.
class FundsCsv {
public:
    static const QStringList& Header();
    static QString G(const QString& cell);
    static QString Build(const QList<FundsRequest>& requests, const std::function<QString(const FundsRequest&)>& currencyOf);
};

}  // namespace ondel::backoffice
