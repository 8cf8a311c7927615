/*
 * Supplies the small text rules that client lists share: status wording, export cells, and the
 * reasons that switch menu items off. A reason is an empty string when the action is allowed, and
 * Item turns that convention into its enabled flag.
 */
#include "shared/backoffice/onboarding/ClientsText.h"

#include "shared/core/FormulaGuard.h"

namespace ondel::backoffice {

QString ClientsText::Status(const QString& status) { return status == u"PENDING" ? QStringLiteral("WAITING") : status; }

// Absent and empty text both come back as an empty string, so callers need no null check.
QString ClientsText::Or(const std::optional<QString>& text) { return text && !text->isEmpty() ? *text : QString(); }

QString ClientsText::G(const QString& text) { return core::FormulaGuard::Cell(text); }

QString ClientsText::DecisionReason(bool readOnly, const QString& status) {
    if (readOnly)
        return QStringLiteral("read-only role");
    return status == u"PENDING" ? QString() : DecidedReason;
}

QString ClientsText::OpenReason(const QString& account, const std::function<bool(const QString&)>& allows) {
    if (account.isEmpty())
        return NoAccountReason;
    // An unset function counts as a refusal, which also avoids calling an empty std::function.
    return allows && allows(QStringLiteral("CLI")) ? QString() : QStringLiteral("not in your menu");
}

EntityMenuItem ClientsText::Item(const QString& id, const QString& label, MenuSection section, const QString& reason) {
    EntityMenuItem it;
    it.Id = id;
    it.Label = label;
    it.Section = section;
    it.Enabled = reason.isEmpty();
    it.Reason = reason;
    return it;
}

QString ClientsText::Csv(const std::optional<QString>& text) { return G(text.value_or(QString())); }

}  // namespace ondel::backoffice
