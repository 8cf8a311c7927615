#pragma once

#include "shared/backoffice/framework/EntityMenu.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace ondel::backoffice {

// Texts every client-facing list of the onboarding, CRM and partner screens shares.
class ClientsText {
public:
    static inline const QString DecidedReason = QStringLiteral("already decided");
    static inline const QString NoAccountReason = QStringLiteral("no trading account yet");

    // "WAITING" for exactly "PENDING", else the status as sent.
    static QString Status(const QString& status);
    static QString Or(const std::optional<QString>& text);
    // The export cell guard: the one formula guard of the exports.
    static QString G(const QString& text);
    static QString Csv(const std::optional<QString>& text);
    // Why approve and reject are off: "read-only role", "already decided" unless exactly "PENDING", else empty.
    static QString DecisionReason(bool readOnly, const QString& status);
    // A menu item enabled exactly when the reason is empty.
    // Why "open" a trading account is off: none yet, or the staff menu lacks the accounts screen.
    static QString OpenReason(const QString& account, const std::function<bool(const QString&)>& allows);
    // The rows still "PENDING", in order, and how many others a bulk action skips.
    template <class Row>
    static std::pair<QList<Row>, int> PendingPlan(const QList<Row>& rows) {
        std::pair<QList<Row>, int> plan{{}, 0};
        for (const Row& r : rows) {
            if (r.Status == u"PENDING")
                plan.first.append(r);
            else
                ++plan.second;
        }
        return plan;
    }
    static EntityMenuItem Item(const QString& id, const QString& label, MenuSection section, const QString& reason);
};

}  // namespace ondel::backoffice
