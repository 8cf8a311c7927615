#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/records/PaymentMethod.h"
#include "shared/core/ExactDecimal.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace ondel::backoffice {

// One introducing broker with the links of its referred clients; the figures are read from the links.
struct IbPartner {
    QString Id;
    QString Number;
    QString Name;
    QList<IbRelationship> Relationships;

    bool operator==(const IbPartner&) const = default;

    // Pay owed, summed exactly over the links.
    core::ExactDecimal Owed() const;
    QStringList Plans() const;
    QString PlanCell() const;
    QString LastPaid() const;
    bool Suspended() const { return !SuspendedAt().isEmpty(); }
    QString SuspendedAt() const;
    QString AccountStatus() const;
    QString Currency() const;

    // Grouped by the partner account's id, in the order of each partner's first link.
    static QList<IbPartner> Of(const QList<IbRelationship>& links);
};

// Wording and state words of the partners screen.
class IbText {
public:
    static inline const QString Title = QStringLiteral("PARTNERS (IB)");
    static inline const QString PayAll = QStringLiteral("PAY ALL PARTNERS");
    static inline const QString Add = QStringLiteral("ADD PARTNER");
    // Column and field titles.
    static inline const QString Account = QStringLiteral("PARTNER ACCOUNT");
    static inline const QString Name = QStringLiteral("NAME");
    static inline const QString Plan = QStringLiteral("PARTNER PAY PLAN");
    static inline const QString Clients = QStringLiteral("REFERRED CLIENTS");
    static inline const QString Active = QStringLiteral("ACTIVE CLIENTS");
    static inline const QString Lots = QStringLiteral("VOLUME THIS MONTH (LOTS)");
    static inline const QString NetDep = QStringLiteral("NET DEPOSITS THIS MONTH");
    static inline const QString Month = QStringLiteral("PARTNER PAY THIS MONTH");
    static inline const QString Owed = QStringLiteral("PARTNER PAY OWED");
    static inline const QString Client = QStringLiteral("CLIENT");
    static inline const QString ClientName = QStringLiteral("NAME");
    static inline const QString State = QStringLiteral("STATUS");
    static inline const QString DetailEmpty = QStringLiteral("SELECT A PARTNER");
    static inline const QString SuspendTitle = QStringLiteral("SUSPEND PARTNER");
    static inline const QString ResumeTitle = QStringLiteral("RESUME PARTNER");
    static inline const QString ReleaseTitle = QStringLiteral("RELEASE FROZEN PARTNER PAY");
    static inline const QString PayTitle = QStringLiteral("PAY PARTNER");
    static inline const QString PayAllTitle = QStringLiteral("PAY ALL PARTNERS");
    static inline const QString PlanTitle = QStringLiteral("EDIT PAY PLAN");
    static inline const QString NewTitle = QStringLiteral("NEW PARTNER LINK");

    static QList<std::pair<QString, QString>> Chips();
    static QString StateText(const IbPartner& partner);
    static QString StateChip(const IbPartner& partner);
    static QString PlanText(const IbRelationship& link);
    // Grouped, two decimals, the true minus sign "−"; a zero is never signed.
    static QString Money(const core::ExactDecimal& amount);
    // The owed text: the amount with the currency after it, when there is one.
    static QString OwedText(const core::ExactDecimal& amount, const QString& currency);
    static QString PayManyTitle(int count);
};

// Menus, copy picker, pay-all plan and pay-plan check of the partners screen.
class IbMenu {
public:
    using Allows = std::function<bool(const QString&)>;
    static inline const QString NothingOwedReason = QStringLiteral("nothing owed");
    static inline const QString FrozenReason = QStringLiteral("suspended: pay frozen");

    static QString AccountReason(const QString& status);
    static QString PayRefusal(const IbPartner& partner);
    static EntityMenuDef Partner(const IbPartner& partner, const QString& currency, bool readOnly, const Allows& allows, bool admin);
    static EntityMenuDef Client(const IbRelationship& link, const QString& currency, bool readOnly, const Allows& allows);
    static PickerModel CopyItems(const IbPartner& partner);
    static QString CopyValue(const IbPartner& partner, const std::optional<QString>& id);
    static std::pair<QList<IbPartner>, int> PayPlan(const QList<IbPartner>& partners);
    // Rates are read by the strict invariant reader: "0x10" or "Infinity" is no rate.
    static std::optional<QString> PlanError(const std::optional<QString>& type, const std::optional<QString>& rate);
};

}  // namespace ondel::backoffice
