#pragma once

#include "shared/backoffice/client/BackOfficeClient.h"
#include "shared/backoffice/framework/SendOnce.h"
#include "shared/backoffice/money/StaffFundsRequest.h"

#include "shared/core/ExactDecimal.h"

#include <QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace ondel::backoffice {

struct HeldMoney;

// What pressing a money button did.
using MoneyRun = DecisionRun;

// One press of a balance, credit, transfer, deposit or withdrawal button: what it sends and on which account.
struct MoneyPress {
    QString Kind;            // MoneyDecisions::Adjustment, Credit, Transfer, or the funds type "DEPOSIT" / "WITHDRAWAL"
    QString AccountId;       // the account changed; for a transfer the one the money leaves
    QString AccountNumber;   // how lists name that account
    QString ToAccountId;     // a transfer's other account
    core::ExactDecimal Amount;
    QString Text;            // the amount as it leaves
    QString Currency;
    QString Note;
    StaffFundsRequest Funds;   // a deposit's or withdrawal's whole request

    bool operator==(const MoneyPress&) const = default;
};

// What the server shows of changes like a press: booked ledger entries or transfer legs, and the rows that hold or
// record such a change (approval requests, staff funds entries) by id with their status. A read made after another
// counts only what the server lists after what that one saw: its order, never a clock, tells what is newer.
struct MoneySeen {
    struct Row {
        QString Status;
        bool Mine = false;   // the server shows this staff member made it
        bool operator==(const Row&) const = default;
    };
    // Ledger lines or transfer legs like the press: those after the earlier read's mark, or all shown without one.
    int Booked = 0;
    QHash<QString, Row> Rows;
    // The marks in the server's order: the newest ledger line or transfer leg the read showed (empty: none), and
    // the newest entry of the account's audit log (empty: none; absent: the log was not read).
    QString Line;
    std::optional<QString> Audit;
    bool operator==(const MoneySeen&) const = default;
};

// A press whose answer was lost, and what the server showed before it left. Told once the press after it told
// that the change on the account names no author this press can be told apart by.
struct MoneyLost {
    MoneyPress Press;
    MoneySeen Before;
    bool Told = false;
    bool operator==(const MoneyLost&) const = default;
};

// The guard of the money buttons: one send in flight per account and kind, and a send whose outcome is unknown
// stays unknown, per account and kind, until a read settles it. A second press of the same change within the
// double-click interval of the last press is that press: nothing is sent, and it says so (JustSent). Funds decisions
// and approval reviews are guarded the same way per item. Outlives every call made with it.
// The unknown outcomes are the signed-in staff member's on the client's server: kept in their file of the data folder
// (HeldMoney) from the moment a change or decision leaves until a read settles it, and read again before each press,
// so that a client made again (a restart, a sign-out and in, a second window) reads the server before it sends. With
// no folder, or no staff member known from the client's own sign-in, they live in this guard alone.
class MoneyOnce : public QObject, public SettleOnce<MoneyLost> {
    Q_OBJECT
public:
    // The platform's double-click interval: the style hints' where a GUI runs, else 400 ms.
    static int PlatformDoubleClickMs();
    // The application's data folder.
    static QString DataFolder();
    explicit MoneyOnce(int doubleClickMs = PlatformDoubleClickMs(), QString folder = DataFolder())
        : DoubleClickMs(doubleClickMs), _folder(std::move(folder)) {}

    using SettleOnce::Busy;
    using SettleOnce::Unsettled;
    bool Busy(const QString& accountId, const QString& kind) const { return Busy(Key(accountId, kind)); }
    bool Unsettled(const QString& accountId, const QString& kind) const { return Unsettled(Key(accountId, kind)); }
    static QString Key(const QString& accountId, const QString& kind) { return kind + u'\n' + accountId; }

    // Before a press: the holds of the client's server and staff member, as their file has them now.
    void UseHoldsOf(BackOfficeClient& client);
    // A change or a decision held until a read settles it, and settled: in memory and in the file at once.
    void Keep(const QString& key, const MoneyLost& lost);
    void Settle(const QString& key);
    void KeepDecision(const QString& key, const QString& action);
    void SettleDecision(const QString& key);
    // The file could not be read in full: the next change pressed reads the server and sends nothing.
    bool ReadFirst() const { return _readFirst; }
    // That read was made: the file is written anew from what this guard holds.
    void ReadMade();

    // The last press of each key, from when it was pressed.
    struct Sent {
        MoneyPress Press;
        QElapsedTimer Since;
        // The press ended without sending, and without finding its change booked: a click after it is a press of its own.
        bool NothingSent = false;
    };
    int DoubleClickMs;
    QHash<QString, Sent> Pressed;
    // Decisions and reviews sent whose outcome is unknown, by item key: the action asked.
    QHash<QString, QString> Undecided;

private:
    // What this guard holds with the change made, written over the file as it is now (the changes other clients of
    // the staff member made to it kept), and held here as written.
    void Write(const std::function<void(HeldMoney&)>& change);

    QString _folder;
    QString _file;
    bool _readFirst = false;
    bool _readMade = false;   // this guard read the server for a file not read in full: once per file
    bool _unsaved = false;    // the last write failed: this guard may hold more than the file has
};

// Funds decisions, approval reviews, balance and credit changes, transfers, deposits and withdrawals: one send in
// flight per item, and an answer lost on the way (or one that says nothing) is settled by reading the server
// again, never by sending again. The client and the guard outlive the call.
class MoneyDecisions {
public:
    static inline const QString Adjustment = QStringLiteral("ADJUSTMENT");
    static inline const QString Credit = QStringLiteral("CREDIT");
    static inline const QString Transfer = QStringLiteral("TRANSFER");
    // A press while the last change of its account and kind is unknown, and the read that would settle it failed.
    static inline const QString StillChecking = QStringLiteral(
        "The last change is still being checked: its answer was lost and the account could not be read yet. Nothing new was sent.");
    // The read before a send failed: without it a lost answer could not be told apart from an earlier change.
    static inline const QString NotRead =
        QStringLiteral("The account could not be read before sending, so nothing was sent. Try again.");
    // The holds left unknown before could not be read in full, so this press read the server and sent nothing.
    static inline const QString HoldsUnread = QStringLiteral(
        "Changes left unknown before could not be read, so nothing was sent: check the account's ledger, then press again to send.");
    // The last change, unknown until this press read it, went through; this press, another change, was not sent.
    static inline const QString EarlierWentThrough = QStringLiteral("The last change went through after all. Nothing new was sent.");
    // A held change whose answer was lost, rejected by another staff member before it could be told.
    static inline const QString RejectedMeanwhile = QStringLiteral("Rejected by another staff member on review: nothing was booked.");
    // A second press of the change just pressed, within the double-click interval: taken as that press.
    static inline const QString JustSent = JustSentText;
    // A press while another of its account and kind (or the same one, after the double-click interval) is on its way.
    static inline const QString StillSending =
        QStringLiteral("The last change here is still on its way, so this one was not sent. Press again once it is answered.");
    // A decision or review on an item that another staff member decided first.
    static inline const QString ReviewedMeanwhile = QStringLiteral("Someone else reviewed it first, so this decision was not applied.");
    // A decision whose answer was lost on an item that has left the waiting list, which does not show how it ended.
    static inline const QString DecidedUnseen =
        QStringLiteral("It is no longer waiting, but the list does not show how it was decided. Nothing more was sent.");
    // A booking like the press is on the account, but nothing the server shows tells whose it is, or it names this
    // staff member, whose sessions (another window, another desk signed in as the same person) it does not tell apart.
    static inline const QString NotTellable = QStringLiteral(
        "A change of this amount and note is on the account, but the server does not show whose it is: it may be another desk's. Check the ledger before pressing again.");
    // The press after a NotTellable: it read the account again, which still shows that change, and sent nothing. The
    // account's state is told; whose the change is still is not, so only a press after this one books another.
    static inline const QString ShownOnAccount = QStringLiteral(
        "Nothing new was sent: the account shows a change of this amount and note since the earlier press, and the server does not show whose it is. Press again only to book another.");
    // What a press that booked is told while a like change of unknown author was on the account: how many the
    // account now shows.
    static QString BookedAgain(int changes, const core::ExactDecimal& amount, const QString& note);

    // A decision ("APPROVE", "UNMARK", "REJECT") on a funds request and a review of an approval request. An item whose
    // last decision is unknown is read before anything is sent again; one decided by someone else is Overtaken.
    static QCoro::Task<MoneyRun> DecideAsync(BackOfficeClient& client, MoneyOnce& once, QString requestId, QString action, QString note);
    static QCoro::Task<MoneyRun> ReviewAsync(BackOfficeClient& client, MoneyOnce& once, QString requestId, bool approve, QString note);
    // The review of a request for a change to a position, on the same approvals screen.
    static QCoro::Task<MoneyRun> ReviewPositionActionAsync(BackOfficeClient& client, MoneyOnce& once, QString requestId, bool approve,
                                                           QString note);
    // The review of a partner's payout that another staff member asked for.
    static QCoro::Task<MoneyRun> ReviewIbPayoutAsync(BackOfficeClient& client, MoneyOnce& once, QString requestId, bool approve);
    // A balance adjustment (kind Adjustment) or a credit change (kind Credit) of the typed amount. Done with status
    // "COMPLETED" once booked, "PENDING" with the holding request's id once a second staff member must approve it.
    static QCoro::Task<MoneyRun> AdjustAsync(BackOfficeClient& client, MoneyOnce& once, QString accountId, QString kind, QString amount,
                                             QString currency, QString note);
    // Guarded by the from account; the typed amount leaves as plain decimal text, and one with more decimals than
    // the from account's currency has never leaves.
    static QCoro::Task<MoneyRun> TransferAsync(BackOfficeClient& client, MoneyOnce& once, QString fromAccountId, QString fromAccountNumber,
                                               QString toAccountId, QString amount, QString currency, QString note);
    // A staff deposit or withdrawal, guarded by the account and the request's type. Done with the entry's status
    // and, for one that waits for a second staff member ("PENDING"), its id as RequestId.
    static QCoro::Task<MoneyRun> RecordFundsAsync(BackOfficeClient& client, MoneyOnce& once, QString accountId, QString accountNumber,
                                                  StaffFundsRequest request);
};

}  // namespace ondel::backoffice
