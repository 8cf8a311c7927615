#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/ManageDeal.h"
#include "shared/trading/numbers/CurrencyTotals.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ondel::backoffice {

// The closed-trades screen's words, search, money and status texts.
class DealsText {
public:
    static inline const QString Title = QStringLiteral("CLOSED TRADES");
    static inline const QString Search = QStringLiteral("Search ticket, account, client, symbol\u2026");
    static inline const QString MoneyFormat = QStringLiteral("#,##0.00;\u2212#,##0.00");
    static inline const QStringList Chips{QStringLiteral("ALL"), QStringLiteral("PROFIT"), QStringLiteral("LOSS"), QStringLiteral("VOIDED")};
    static inline const QString Closed = QStringLiteral("CLOSED");
    static inline const QString Voided = QStringLiteral("VOIDED");
    static inline const QString DeletePending = QStringLiteral("DELETE WAITING FOR APPROVAL");
    static inline const QString DeletePendingShort = QStringLiteral("WAITING");
    static inline const QString Deleted = QStringLiteral("DELETED");
    static inline const QString ShowDeleted = QStringLiteral("SHOW DELETED");
    static inline const QString DeleteAdminOnly = QStringLiteral("Only an admin can delete trades");
    static inline const QString NoExecution = QStringLiteral("The server sent no execution detail for this trade.");
    static inline const QString FillDetailsTitle = QStringLiteral("FILL DETAILS");
    static inline const QString DeleteTitle = QStringLiteral("DELETE CLOSED TRADE");
    static inline const QString DeleteButton = QStringLiteral("DELETE TRADE");
    static inline const QString VoidTitle = QStringLiteral("VOID CLOSED TRADE");
    static inline const QString VoidButton = QStringLiteral("VOID TRADE");
    static inline const QString Reason = QStringLiteral("REASON");
    static inline const QString NoClosed = QStringLiteral("No closed trades");
    static inline const QString NoMatch = QStringLiteral("No closed trades match these filters");
    static inline const QString NoneInRange = QStringLiteral("No closed trades in this range");

    static std::optional<qint64> TicketQuery(const QString& q);
    static bool Matches(const ManageDeal& d, const QString& q);
    static int SearchRank(const ManageDeal& d, const QString& q);

    static QString Money(double v);
    static QString Charge(double brokerView);
    static QString Cost(double stored);
    static double CommissionCost(double stored);
    static double BrokerCommission(const ManageDeal& d);
    static double BrokerSwap(const ManageDeal& d);
    static QString Sfx(const ManageDeal& d);
    static trading::CurrencyTotals Net(const QList<ManageDeal>& rows);

    static QString PendingBadge(const QString& type);
    static QString Status(const ManageDeal& d, const QString& pendingType);
    static QString StatusKind(const ManageDeal& d, const QString& pendingType);
    static QString Status(const ManageDeal& d, bool deletePending);
    static QString StatusKind(const ManageDeal& d, bool deletePending);
    static QString Badge(const ManageDeal& d, const QString& pendingType);

    static QString FillDetails(const ManageDeal& d);
    static QString DeleteManyTitle(int n);
    static QString Empty(bool loaded, bool filtered, bool ranged);

    static QString Stat(int shown, int loaded, bool truncated, std::optional<int> total, std::optional<int> limit, const QString& from,
                        const QString& to, const QString& net, int deleted);
    // One footer entry per deal: its currency, commission, swap and closed P/L.
    struct FooterRow {
        QString Currency;
        double Commission = 0;
        double Swap = 0;
        double Pnl = 0;
    };
    static QString Footer(int trades, double lots, const QList<FooterRow>& rows, const QString& unit, const QString& plLabel);
};

class DealsHeader {
public:
    static QString Text(int shown, int loaded, bool truncated, std::optional<int> total, std::optional<int> limit, const QString& from,
                        const QString& to);
    static std::optional<QString> ParseDay(const QString& text);
};

class ClosedTradeMenu {
public:
    static inline const QString VoidedReason = QStringLiteral("already voided");
    static inline const QString PendingReason = QStringLiteral("waiting for approval");
    static inline const QString DeletedReason = QStringLiteral("deleted");
    using Allows = std::function<bool(const QString& code)>;

    static QString Header(const ManageDeal& d);
    static bool Selectable(const ManageDeal& d, bool deletePending) { return !d.Deleted && !deletePending; }
    static EntityMenuDef Build(const ManageDeal& d, bool deletePending, bool readOnly, const Allows& allows);
    static PickerModel CopyItems(const ManageDeal& d);
    static QString CopyValue(const ManageDeal& d, const QString& id);
};

class DealImpact {
public:
    static inline const QString DeleteNote = QStringLiteral(
        "The trade is removed from the list and its history; the reason is kept in the audit log. A delete by a manager waits for a second "
        "admin's approval.");
    static inline const QString VoidNote = QStringLiteral("Takes the result, commission and swap back from the account.");
    static ImpactRow Pnl(const QString& label, std::optional<double> v, const QString& sfx);
    static QList<ImpactRow> Delete(const ManageDeal& d);
    static QList<ImpactRow> Void(const ManageDeal& d);
    static QList<ImpactRow> DeleteMany(const QList<ManageDeal>& rows);
};

class DealFigures {
public:
    static QList<Figure> For(const ManageDeal& d, const std::function<QString(const QString&)>& stamp);
};

class CloseReasonLabel {
public:
    static inline const QString Tag = QStringLiteral(" (automatic)");
    static inline const QStringList Prefixes{QStringLiteral("Stop loss hit"), QStringLiteral("Take profit hit"), QStringLiteral("Stop-out")};
    static QString Display(const QString& note);
};

// The closed-trades export: every cell of server text guarded, only the numbers we format go bare.
class ClosedTradeCsv {
public:
    static const QStringList& Header();
    static QString G(const QString& v);
    static QString M(double v);
    static QString Build(const QList<ManageDeal>& rows);
};

}  // namespace ondel::backoffice
