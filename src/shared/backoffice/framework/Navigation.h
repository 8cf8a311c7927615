#pragma once

#include "shared/api/ApiResult.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace ondel::backoffice {

// Screens that live as tabs inside a host screen, and what a user may see of them.
class NavMerge {
public:
    static inline const QString Accounts = QStringLiteral("ACCOUNTS");
    static inline const QString Balances = QStringLiteral("BALANCES");
    static inline const QString Review = QStringLiteral("REVIEW");
    static inline const QString Applications = QStringLiteral("APPLICATIONS");
    static inline const QString General = QStringLiteral("GENERAL");
    static inline const QString Payments = QStringLiteral("PAYMENTS");
    static inline const QString Rules = QStringLiteral("RULES");
    static inline const QString Registrations = QStringLiteral("REGISTRATIONS");
    static inline const QString Leads = QStringLiteral("LEADS");
    static inline const QString Clients360 = QStringLiteral("CLIENTS360");
    static inline const QString Leverage = QStringLiteral("LEVERAGE");
    static inline const QString Partners = QStringLiteral("PARTNERS");
    static inline const QString Payouts = QStringLiteral("PAYOUTS");

    struct Home {
        QString Host;
        QString Tab;
        bool operator==(const Home&) const = default;
    };
    struct Tab {
        QString Key;
        QString Label;
        QString Code;
        bool operator==(const Tab&) const = default;
    };
    using Allows = std::function<bool(const QString& code)>;

    static bool InSidebar(const QString& code);
    static std::optional<Home> HomeOf(const QString& code);
    static QList<Tab> TabsOf(const QString& host);
    // (tab key, label) of the tabs the user may open: the first when the host is allowed, later ones by their code.
    static QList<std::pair<QString, QString>> TabsFor(const QString& host, const Allows& allows);
    static bool HostAllows(const QString& code, const Allows& allows);
    static QStringList Sidebar(const QStringList& allowed);
    static QStringList BadgeCodes(const QString& host, const Allows& allows);

private:
    static QList<Tab> Kept(const QString& host, const Allows& allows);
};

// The back stack of one screen host: back to a screen, a client or a search.
class NavStack {
public:
    enum class Kind { Screen = 0, Client = 1, Search = 2 };
    struct Entry {
        NavStack::Kind Kind = NavStack::Kind::Screen;
        QString Code;
        QString Title;
        QString RecordId;
        QString Query;
        bool operator==(const Entry&) const = default;
    };
    static inline const QString Fallback = QStringLiteral("\u2190 Back to trading accounts");

    int Count() const { return int(_entries.size()); }
    std::optional<Entry> Top() const;
    void Push(const Entry& e) { _entries.append(e); }
    std::optional<Entry> Pop();
    void Clear() { _entries.clear(); }

    static Entry FromScreen(const QString& code, const QString& title);
    static Entry FromClient(const QString& accountId, const QString& accountNumber);
    static Entry FromSearch(const QString& code, const QString& title, const QString& query, const QString& recordId);
    static QString Label(const std::optional<Entry>& e);
    static QString IconTip(const std::optional<Entry>& e);
    static QString Tip(const std::optional<Entry>& e);

private:
    QList<Entry> _entries;
};

// Where an audit row or a notification points: a screen code and a target (a record id, empty for the screen
// itself, or "tab:transfers").
struct RecordLink {
    QString Code;
    QString Target;
    bool operator==(const RecordLink&) const = default;
};

class RecordLinks {
public:
    static std::optional<RecordLink> ForAudit(const QString& entityType, const QString& action, const QString& entityId,
                                              const QString& accountNumber);
    static std::optional<RecordLink> ForNotification(const QString& type, const QString& entityType, const QString& entityId);

private:
    static std::optional<RecordLink> ForEntity(const QString& entityType, const QString& action, const QString& id);
    static QString Norm(const QString& s);
};

// The wording of the menu item that opens a linked record.
class OpenWords {
public:
    static inline const QString NoScreen = QStringLiteral("no related screen");
    static QString For(const QString& code, const QString& id);
};

enum class ReadState { Ok = 0, NoAccess = 1, Unavailable = 2 };

class ReadStates {
public:
    static ReadState Of(bool ok, int status) { return ok ? ReadState::Ok : status == 403 ? ReadState::NoAccess : ReadState::Unavailable; }
    template <typename T>
    static ReadState Of(const api::ApiResult<T>& r) {
        return Of(r.Ok(), r.Status());
    }
    static QString Label(ReadState s);
};

}  // namespace ondel::backoffice
