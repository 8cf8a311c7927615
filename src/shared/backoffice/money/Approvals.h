/*
 * Declares the helpers that turn approval requests into captions, row menus, impact rows, figures
 * and CSV. All methods are static and the classes hold no instance data, so the user, the role and
 * the screen permissions come in as parameters. For rejecting many requests at once, RejectPlan
 * splits the list, Skipped words its two counts, and AprImpact::RejectMany takes that wording for
 * the rows to confirm.
 */
#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/BalanceAdjustmentRequest.h"
#include "shared/backoffice/records/PositionActionRequest.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <tuple>
#include <utility>

namespace ondel::backoffice {

// The texts of the approvals screen: balance and position changes that wait for a second staff member.
class AprText {
public:
    // Being inline, these texts are defined here once for the whole program and need no definition
    // in the .cpp.
    static inline const QString BalanceTitle = QStringLiteral("BALANCE CHANGES AWAITING APPROVAL");
    static inline const QString PositionTitle = QStringLiteral("POSITION CHANGES AWAITING APPROVAL");
    static inline const QString Requested = QStringLiteral("REQUESTED (UTC)");
    static inline const QString Account = QStringLiteral("ACCOUNT");
    static inline const QString Client = QStringLiteral("CLIENT");
    static inline const QString Amount = QStringLiteral("AMOUNT");
    static inline const QString BalanceNow = QStringLiteral("BALANCE NOW");
    static inline const QString Note = QStringLiteral("NOTE");
    static inline const QString By = QStringLiteral("REQUESTED BY");
    static inline const QString Status = QStringLiteral("STATUS");
    static inline const QString Review = QStringLiteral("REVIEW NOTE");
    static inline const QString Action = QStringLiteral("ACTION");
    static inline const QString Ticket = QStringLiteral("TICKET #");
    static inline const QString Position = QStringLiteral("POSITION");
    static inline const QString Reason = QStringLiteral("REASON");
    static inline const QString ReviewField = QStringLiteral("REVIEW NOTE");

    static const QList<std::pair<QString, QString>>& Chips();
    static QString Waiting(int count) { return QString::number(count) + QStringLiteral(" WAITING"); }
    static QString ReviewTitle(bool approve, const QString& what) {
        return (approve ? QStringLiteral("APPROVE ") : QStringLiteral("REJECT ")) + what;
    }
    // One request drops the number: 1 gives "REJECT REQUEST", 3 gives "REJECT 3 REQUESTS".
    static QString RejectManyTitle(int count) {
        return count == 1 ? QStringLiteral("REJECT REQUEST") : QStringLiteral("REJECT ") + QString::number(count) + QStringLiteral(" REQUESTS");
    }
    static QString What(const BalanceAdjustmentRequest& r);
    // A transfer takes the money out of the account.
    static double SignedAmount(const BalanceAdjustmentRequest& r) { return r.Kind == u"TRANSFER" ? -r.Amount : r.Amount; }
};

// Holds the rules on who may decide: the request must be pending and made by someone else. Decide
// applies them to one request and RejectPlan to a list, so a change to one must be made in the
// other. RejectPlan is not told about a read-only role, so that check is left to its caller.
class AprMenu {
public:
    // Never true for an empty current user; letter case aside otherwise.
    static bool Mine(const QString& requestedBy, const QString& currentUser);
    // An item that can't be used carries the reason in its text field, and the same reason goes to
    // both items.
    static QList<EntityMenuItem> Decide(const QString& status, const QString& requestedBy, const QString& currentUser, bool readOnly);
    static EntityMenuDef Balance(const BalanceAdjustmentRequest& r, const QString& currentUser, bool readOnly,
                                 const std::function<bool(const QString&)>& allowed);
    static EntityMenuDef Position(const PositionActionRequest& r, const QString& currentUser, bool readOnly,
                                  const std::function<bool(const QString&)>& allowed);

    // (pending requests of others, own pending count, decided count), in order.
    template <class T, class StatusOf, class RequesterOf>
    static std::tuple<QList<T>, int, int> RejectPlan(const QList<T>& requests, StatusOf statusOf, RequesterOf requesterOf,
                                                     const QString& currentUser) {
        std::tuple<QList<T>, int, int> plan{{}, 0, 0};
        // Status is tested before ownership, so the user's own decided request counts as decided.
        // For user "u1", pending requests by "u2", "U1" and "u3" plus an approved one by "u1" give
        // a list of two, an own count of 1 and a decided count of 1.
        for (const T& r : requests) {
            // The explicit QString lets the accessor return any type a QString can be built from.
            if (QString(statusOf(r)) != u"PENDING")
                ++std::get<2>(plan);
            else if (Mine(requesterOf(r), currentUser))
                ++std::get<1>(plan);
            else
                std::get<0>(plan).append(r);
        }
        // Each request lands in exactly one part, so the list size and the two counts add up to
        // the size of the input.
        return plan;
    }
    static QString Skipped(int own, int decided);
};

// Describes what a decision would do, with the approve flag naming the decision; nothing is
// applied here.
class AprImpact {
public:
    static QList<ImpactRow> Balance(const BalanceAdjustmentRequest& r, bool approve, const QString& currency);
    static QList<ImpactRow> Position(const PositionActionRequest& r, bool approve);
    static QList<ImpactRow> RejectMany(int count, const QString& details, const QString& skipped);
};

// The requested time is passed in as finished text, so any formatting must be done before the
// call.
class AprFigures {
public:
    static QList<Figure> Balance(const BalanceAdjustmentRequest& r, const QString& currency, const QString& requested);
    static QList<Figure> Position(const PositionActionRequest& r, const QString& requested);
};

// Both lists as CSV: every server or typed cell guarded, the numbers bare.
class AprCsv {
public:
    static const QStringList& BalanceHeader();
    static const QStringList& PositionHeader();
    static QString G(const QString& cell);
    // currencyOf may be an empty function; each row then shows the request's own currency.
    static QString Balance(const QList<BalanceAdjustmentRequest>& rows, const std::function<QString(const BalanceAdjustmentRequest&)>& currencyOf);
    static QString Position(const QList<PositionActionRequest>& rows);
};

}  // namespace ondel::backoffice
