#pragma once

#include "Broker.h"
#include "StaffGate.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace ondel::io {
class JsonElement;
class JsonWriter;
}  // namespace ondel::io

// What the staff routes over client accounts, positions and the dealing desk keep beside the trading book:
// account fields the book has no place for, requests waiting for a second staff member, deleted deals and the
// desk's switches. One per process, like the broker.
struct StaffOps {
    struct AccountExtra {
        QString Status = QStringLiteral("ACTIVE");
        QString TradingRights = QStringLiteral("FULL");
        bool IsInternal = false;
        QString Email;
        QString Country;
        QString Phone;
        QString GroupId = QStringLiteral("grp-std");
        qint64 CreatedMs = 0;
    };
    // A change that waits for a second staff member: who asked, and how it was reviewed.
    struct Review {
        QString Id;
        QString Account;
        QString RequesterId;
        QString RequesterEmail;
        QString Status = QStringLiteral("PENDING");
        QString ReviewedBy;
        QString ReviewNote;
        qint64 CreatedMs = 0;
    };
    // A balance or credit change.
    struct MoneyRequest : Review {
        QString Kind;            // "ADJUSTMENT", "CREDIT", "INITIAL_BALANCE" or "TRANSFER"
        double Amount = 0;
        QString Note;
        QString ToAccount;       // a transfer's receiving account
    };
    // A delete, void or reverse of a position.
    struct ActionRequest : Review {
        QString PositionId;
        QString Type;            // "DELETE", "VOID", "REVERSE"
        QString Reason;
        QString Mode;
    };
    struct Deleted {
        qint64 AtMs = 0;
        QString By;
        QString Reason;
    };
    // An order waiting for the dealer.
    struct QueuedOrder {
        QString Id;
        QString Account;
        QString Symbol;
        bool IsBuy = true;
        double Volume = 0;
        double Price = 0;
        std::optional<double> Requoted;
        qint64 CreatedMs = 0;
        qint64 ExpiresMs = 0;        // when a requote runs out
        bool FromClient = false;     // a client's market order in the trading book, under its order id
    };
    struct FeedEntry {
        QString Id;
        qint64 AtMs = 0;
        QString Account;
        QString Action;
        QString Symbol;
        QString Side;
        double Volume = 0;
    };

    QHash<QString, AccountExtra> Extras;     // by account number
    QList<MoneyRequest> MoneyRequests;
    QList<ActionRequest> ActionRequests;
    QHash<QString, Deleted> DeletedDeals;    // by position id
    QSet<QString> BookedA;                   // positions moved to the A book
    QList<QueuedOrder> Queue;
    QList<FeedEntry> Feed;                   // newest first
    bool DealerOn = true;
    bool AutoHedge = false;
    int NextId = 1;

    QString NewId(const char* prefix) { return QString::fromLatin1(prefix) + QString::number(NextId++); }
    // A new pending request of the caller on an account.
    template <class R>
    R NewRequest(const char* prefix, const StaffCall& call, const QString& account) {
        R r;
        r.Id = NewId(prefix);
        r.Account = account;
        r.RequesterId = call.User->Id;
        r.RequesterEmail = call.User->Email;
        r.CreatedMs = TradingBook::NowMs();
        return r;
    }
    AccountExtra& Extra(const Account& a);
    void AddFeed(const QString& account, const QString& action, const QString& symbol, bool isBuy, double volume);

    static StaffOps& Of(Broker& broker);
};

// The account as the back office lists it.
QByteArray StaffAccountJson(Broker& broker, const Account& a);
// One open position of any account, with what the back office adds.
QByteArray StaffPositionJson(Broker& broker, const Position& p);
// The position of an id in any account, or none.
const Position* StaffFindPosition(Broker& broker, const QString& id);
// 404 for an unknown position, 403 for one outside the caller's scope; none when the call may act on it.
std::optional<Reply> StaffPositionCheck(const StaffCall& call, const Position* p, StaffFamily family);
// Money and prices as the staff answers write them.
QString StaffMoney(double v);

// The requests in the caller's scope: the pending ones, every one with "?status=ALL".
template <class R, class Write>
Reply StaffReviewList(Broker& broker, const StaffCall& call, const QList<R>& requests, Write&& write) {
    const bool all = call.Http.Query("status") == QLatin1String("ALL");
    QList<QByteArray> rows;
    for (const R& r : requests)
        if ((all || r.Status == QLatin1String("PENDING")) && StaffRouter::InScope(*call.User, r.Account))
            rows.append(write(r));
    return StaffList(broker, rows);
}
// A review the caller may not make: out of scope, its own request (403 OWN_REQUEST) or one already reviewed (409).
std::optional<Reply> StaffReviewRefusal(const StaffCall& call, const StaffOps::Review& r, StaffFamily family);
void StaffReviewed(const StaffCall& call, StaffOps::Review& r, bool approve);

// The per-currency "totals" member of the accounts summary, over the account summaries it lists.
void WriteStatementTotals(ondel::io::JsonWriter& w, const QList<ondel::io::JsonElement>& summaries);
