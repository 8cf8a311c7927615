/*
 * Supplies the live-account applications screen with its texts, row menu, copy picker, detail
 * figures, reject preview and CSV export. All of it is computed from LiveAccountRequest values
 * passed in, with no state kept between calls. Rules shared with the other onboarding screens,
 * such as why a decision is off or how pending rows are picked, are delegated to ClientsText, and
 * the resend item to ResendVerificationGate.
 */
#include "shared/backoffice/onboarding/LarScreen.h"

#include "shared/backoffice/onboarding/ClientsText.h"
#include "shared/backoffice/onboarding/ResendVerificationGate.h"
#include "shared/backoffice/statements/ReportRange.h"

namespace ondel::backoffice {

// The first of each pair is the status key and the second the label, so PENDING is shown as
// WAITING.
QList<std::pair<QString, QString>> LarText::Chips() {
    return {{QStringLiteral("PENDING"), QStringLiteral("WAITING")},
            {QStringLiteral("APPROVED"), QStringLiteral("APPROVED")},
            {QStringLiteral("REJECTED"), QStringLiteral("REJECTED")},
            {QStringLiteral("ALL"), QStringLiteral("ALL")}};
}

// Zero gets its own wording; 3 gives "3 WAITING".
QString LarText::Stat(int waiting) {
    return waiting == 0 ? QStringLiteral("NONE WAITING") : QString::number(waiting) + QStringLiteral(" WAITING");
}

// One application reuses the single-reject title, while 4 gives "REJECT 4 APPLICATIONS".
QString LarText::RejectManyTitle(int count) {
    return count == 1 ? RejectTitle : QStringLiteral("REJECT ") + QString::number(count) + QStringLiteral(" APPLICATIONS");
}

EntityMenuDef LarMenu::Build(const LiveAccountRequest& a, bool readOnly, const Allows& allows) {
    // Computed once for both approve and reject, so the two cannot disagree about whether a
    // decision is possible.
    const QString decision = ClientsText::DecisionReason(readOnly, a.Status);
    EntityMenuDef m;
    m.Header = a.ClientFullName + QStringLiteral(" · ") + a.ClientEmail;
    // The open item is listed even before an account exists. Its label then carries no number, and
    // OpenReason receives the empty number to judge.
    const QString openReason = ClientsText::OpenReason(a.CreatedAccountNumber, allows);
    m.Items.append(ClientsText::Item(QStringLiteral("open"),
                               a.CreatedAccountNumber.isEmpty() ? QStringLiteral("Open account")
                                                                : QStringLiteral("Open account ") + a.CreatedAccountNumber,
                               MenuSection::Top, openReason));
    m.Items.append(ClientsText::Item(QStringLiteral("approve"), QStringLiteral("Approve and create live account…"), MenuSection::Decision, decision));
    auto reject = ClientsText::Item(QStringLiteral("reject"), QStringLiteral("Reject…"), MenuSection::Decision, decision);
    reject.Danger = true;
    m.Items.append(reject);
    // Appended last, and only when the gate offers it: the client id must be present and the
    // e-mail known to be unverified.
    if (const auto resend = ResendVerificationGate::Item(readOnly, a.ClientId, a.ClientEmailVerified))
        m.Items.append(*resend);
    return m;
}

// The ids given here are the ones CopyValue looks up, so both must change together.
PickerModel LarMenu::CopyItems(const LiveAccountRequest& a) {
    PickerModel p;
    p.Items = {{QStringLiteral("name"), QStringLiteral("Client name"), a.ClientFullName},
               {QStringLiteral("email"), QStringLiteral("E-mail"), a.ClientEmail},
               {QStringLiteral("id"), QStringLiteral("Application ID"), a.Id}};
    return p;
}

// The name is the fallback for a missing id as well as for one not recognised.
QString LarMenu::CopyValue(const LiveAccountRequest& a, const std::optional<QString>& id) {
    const QString k = id.value_or(QString());
    if (k == u"email")
        return a.ClientEmail;
    if (k == u"id")
        return a.Id;
    return a.ClientFullName;
}

std::pair<QList<LiveAccountRequest>, int> LarMenu::RejectPlan(const QList<LiveAccountRequest>& applications) {
    return ClientsText::PendingPlan(applications);
}

// The request time arrives as ready text in requested and is shown unchanged; the record's own
// CreatedAt is not used here.
QList<Figure> LarFigures::For(const LiveAccountRequest& a, const QString& requested) {
    // Any status besides APPROVED and REJECTED gets the "am" tone, so an unexpected one looks like
    // a waiting application.
    const QString statusTone = a.Status == u"APPROVED" ? QStringLiteral("ok") : a.Status == u"REJECTED" ? QStringLiteral("dn") : QStringLiteral("am");
    return {
        {QStringLiteral("Status"), ClientsText::Status(a.Status), statusTone, {}},
        {QStringLiteral("E-mail"), a.ClientEmail, {}, {}},
        {QStringLiteral("Country"), a.ClientCountry, {}, {}},
        {QStringLiteral("Phone"), a.ClientPhone, {}, {}},
        {QStringLiteral("Live account"), a.CreatedAccountNumber, a.CreatedAccountNumber.isEmpty() ? QStringLiteral("mu") : QStringLiteral("ok"), {}},
        {QStringLiteral("Rejection reason"), a.RejectionReason, a.RejectionReason.isEmpty() ? QStringLiteral("mu") : QStringLiteral("dn"), {}},
        {QStringLiteral("Requested (UTC)"), requested, QStringLiteral("mu"), {}},
    };
}

// States the consequences for the confirmation: who is affected, and that the reason typed reaches
// the client.
QList<ImpactRow> LarFigures::Reject(const LiveAccountRequest& a) {
    return {{QStringLiteral("Client"), a.ClientFullName + QStringLiteral(" · ") + a.ClientEmail, {}},
            {QStringLiteral("After"), QStringLiteral("REJECTED: no account is created; the reason is sent to the client"), QStringLiteral("dn")}};
}

QString LarCsv::Build(const QList<LiveAccountRequest>& applications) {
    // Cells are matched to these nine headings by position alone, so a column added or moved here
    // needs the same change in the row below.
    const QStringList header{QStringLiteral("Application ID"), QStringLiteral("Client"),       QStringLiteral("E-mail"),
                             QStringLiteral("Country"),        QStringLiteral("Phone"),        QStringLiteral("Status"),
                             QStringLiteral("Live account"),   QStringLiteral("Rejection reason"), QStringLiteral("Requested (UTC)")};
    QList<QStringList> rows;
    rows.reserve(applications.size());
    // Status is exported with its display wording, while the request time goes out as the record
    // holds it. Each cell passes through ClientsText::G, the derived status text too.
    for (const auto& a : applications)
        rows.append({ClientsText::G(a.Id), ClientsText::G(a.ClientFullName), ClientsText::G(a.ClientEmail), ClientsText::G(a.ClientCountry),
                     ClientsText::G(a.ClientPhone), ClientsText::G(ClientsText::Status(a.Status)), ClientsText::G(a.CreatedAccountNumber),
                     ClientsText::G(a.RejectionReason), ClientsText::G(a.CreatedAt)});
    return ReportRange::Csv(header, rows);
}

}  // namespace ondel::backoffice
