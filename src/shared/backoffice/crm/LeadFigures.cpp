/*
 * Lays out a lead as labelled figures for the detail view and as before-and-after rows for a
 * status change. Tone codes are picked from the raw status, while the text shown comes from
 * LeadText::StatusText.
 */
#include "shared/backoffice/crm/LeadFigures.h"

#include "shared/backoffice/crm/LeadText.h"

namespace ondel::backoffice {

namespace {

// An empty value is shown muted.
Figure LeadMuted(const QString& label, const QString& value) { return {label, value, value.isEmpty() ? QStringLiteral("mu") : QString(), {}}; }

}  // namespace

QList<Figure> LeadFigures::For(const Lead& lead, const QString& created) {
    // Only CONVERTED and LOST have their own tone; the remaining statuses, unknown ones included,
    // share "am".
    const QString tone = lead.Status == u"CONVERTED" ? QStringLiteral("ok") : lead.Status == u"LOST" ? QStringLiteral("dn") : QStringLiteral("am");
    // Judged by the e-mail, not the id, because the e-mail is what gets shown: without one the
    // figure reads "unassigned" in the muted tone.
    const bool assigned = !lead.AssignedAdminEmail.isEmpty();
    // The list order is the order of the figures. Status, e-mail and created skip LeadMuted since
    // their tone doesn't depend on being empty.
    return {{QStringLiteral("Status"), LeadText::StatusText(lead.Status), tone, {}},
            {QStringLiteral("E-mail"), lead.Email, {}, {}},
            LeadMuted(QStringLiteral("Phone"), lead.Phone),
            LeadMuted(QStringLiteral("Country"), lead.Country),
            LeadMuted(QStringLiteral("Came from"), lead.Source),
            {QStringLiteral("Assigned to"), assigned ? lead.AssignedAdminEmail : QStringLiteral("unassigned"),
             assigned ? QString() : QStringLiteral("mu"), {}},
            {QStringLiteral("Client account"), lead.ConvertedAccountNumber,
             lead.ConvertedAccountNumber.isEmpty() ? QStringLiteral("mu") : QStringLiteral("ok"), {}},
            LeadMuted(QStringLiteral("Notes"), lead.Notes),
            {QStringLiteral("Created"), created, QStringLiteral("mu"), {}}};
}

QList<ImpactRow> LeadFigures::Status(const Lead& lead, const QString& newStatus) {
    // Compares codes, not display texts, for the tone: a new status of LOST gives "dn", and any
    // other gives "ok". The lead itself is not changed.
    return {{QStringLiteral("Lead"), lead.FullName + QStringLiteral(" · ") + lead.Email, {}},
            {QStringLiteral("Status now"), LeadText::StatusText(lead.Status), {}},
            {QStringLiteral("After"), LeadText::StatusText(newStatus), newStatus == u"LOST" ? QStringLiteral("dn") : QStringLiteral("ok")}};
}

}  // namespace ondel::backoffice
