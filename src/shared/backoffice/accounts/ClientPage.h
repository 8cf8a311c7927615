#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/ManageAccount.h"
#include "shared/backoffice/records/ManageDeal.h"
#include "shared/backoffice/records/ManagePosition.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace ondel::backoffice {

// One trading account opened as a page: its breadcrumb, header buttons, tags, ledger words and trade line, and
// the process-wide knowledge of hedge (coverage) accounts, learned from account lists and risk settings as they
// arrive. The hedge set is safe from any thread and never persisted.
class ClientPage {
public:
    static inline const QString CrumbParent = QStringLiteral("Trading Accounts");
    static inline const QString CrumbSep = QStringLiteral("\u203A");
    static inline const QString CrumbParentTip = QStringLiteral("Back to the trading accounts list.");
    static inline const QString BackButton = QStringLiteral("\u2190 Back to trading accounts");
    static inline const QString BackButtonTip = QStringLiteral("Back to the trading accounts list (Esc or Alt+Left).");
    static inline const QString LoadingClient = QStringLiteral("Loading client\u2026");
    static inline const QString AdjustTip = QStringLiteral("Changes the balance; not the credit bonus.");
    static inline const QString CustomRangeHint = QStringLiteral("Custom range: enter both days as yyyy-mm-dd.");
    static inline const QString InitialBalanceTip = QStringLiteral(
        "Initial balance is the account-creation funding, shown apart from adjustments (read from the ledger's reason).");
    static inline const QString OpenNowReason = QStringLiteral("open now");
    static inline const QString NoTrades = QStringLiteral("No positions or closed trades");
    static inline const QString NoLedger = QStringLiteral("No ledger entries");
    static inline const QString NoSignIns = QStringLiteral("No sign-ins recorded");
    static inline const QString NoHistory = QStringLiteral("Not enough balance history in this range");
    static inline const QString HedgeLeg = QStringLiteral("HEDGE LEG");

    // (key, title) in display order; the keys keep their numbers.
    static const QList<std::pair<QString, QString>>& Panels();
    // (label, days).
    static const QList<std::pair<QString, int>>& BalanceRanges();

    struct HeaderAction {
        QString Id;
        QString Label;
        bool Primary = false;
        QString Tip;

        bool operator==(const HeaderAction&) const = default;
    };

    static QString Crumb(const QString& title);
    static QList<HeaderAction> Actions(const ManageAccount& account, bool fundsAllowed, bool groupAllowed);
    // The account menu with "open" disabled: the page is already open.
    static EntityMenuDef AccountMenuOnPage(const EntityMenuDef& menu);
    // (key, text) in display order.
    static QList<std::pair<QString, QString>> Tags(const ManageAccount& account);
    static QString Unavailable(const QString& what, const QString& detail);

    // An empty number is ignored; a second add changes nothing.
    static void LearnHedgeAccount(const QString& accountNumber);
    static void ForgetHedgeAccounts();
    // The set belongs to one server: naming another host empties it.
    static void UseServer(const QString& host);
    static bool IsHedgeAccount(const QString& accountNumber);
    static bool IsHedgeAccount(const ManagePosition& position);
    static bool IsHedgeAccount(const ManageDeal& deal);

    // "VOIDED", "HEDGE LEG", "A-book", "B-book" or empty.
    static QString Handling(const std::optional<QString>& bookType, const QString& status, bool hedge);
    static QString Handling(const ManagePosition& position);
    static QString Handling(const ManageDeal& deal);

    // "2 positions · Floating P/L −12.50 USD · won 75% of 4 latest closed trades".
    static QString TradeStat(int open, const QString& floating, const QString& currency, int won, int closed, bool latest);
    // (label, tone) of a ledger type code; the code is upper-cased without locale rules.
    static std::pair<QString, QString> LedgerType(const std::optional<QString>& type, double amount);
};

// The three trading-rights levels of an account.
class TradingRightsText {
public:
    struct Option {
        QString Value;
        QString Label;
        QString Note;
    };
    static inline const QString CurrentReason = QStringLiteral("current");
    static inline const QString ImpactNote = QStringLiteral(
        "SL / TP triggers, stop-out and margin call still run. Staff can still close positions. The client is notified.");
    static const QList<Option>& Options();

    static QString Label(const std::optional<QString>& rights);
    static QString Tag(const std::optional<QString>& rights);
    static PickerModel Picker(const ManageAccount& account);
    static QList<ImpactRow> Impact(const ManageAccount& account, const QString& newRights);
};

}  // namespace ondel::backoffice
