/*
 * Condenses payout results into one line of text, and separately builds the list of accounts
 * offered as partners for a client. Both work purely on the lists passed in.
 */
#include "shared/backoffice/partners/PayoutReport.h"

#include "shared/api/PlainError.h"
#include "shared/backoffice/accounts/GroupsAndSymbols.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"

#include <algorithm>

namespace ondel::backoffice {

PayoutReport::Summary PayoutReport::Summarize(const QList<PayoutResult>& results) {
    int paid = 0, pending = 0;
    Summary s;
    for (const PayoutResult& r : results) {
        // Only a successful 202 counts as pending. One paid, one pending and one failed result
        // give "1 paid · 1 sent for approval · 1 failed of 3".
        if (r.Ok)
            ++(r.Status == 202 ? pending : paid);
        else
            s.Failures.append(r.Label + QStringLiteral(": ") +
                              (r.Error.isEmpty() ? QStringLiteral("failed") : api::PlainError::Map(r.Error, false, std::nullopt)));
    }
    QStringList parts;
    if (paid > 0)
        parts.append(QString::number(paid) + QStringLiteral(" paid"));
    if (pending > 0)
        parts.append(QString::number(pending) + QStringLiteral(" sent for approval"));
    if (!s.Failures.isEmpty())
        parts.append(QString::number(s.Failures.size()) + QStringLiteral(" failed"));
    s.Text = parts.join(QStringLiteral(" · ")) + QStringLiteral(" of ") + QString::number(results.size());
    s.AllSucceeded = s.Failures.isEmpty();
    return s;
}

PickerModel PartnerPicker::For(const ManageAccount& client, const QList<ManageAccount>& accounts) {
    QList<ManageAccount> live;
    for (const ManageAccount& a : accounts)
        if (a.Id != client.Id && !ClientList::IsSystem(a) && a.AccountMode == u"LIVE")
            live.append(a);
    // Account numbers are ordered as text, so "10" comes before "9".
    std::stable_sort(live.begin(), live.end(), [](const ManageAccount& x, const ManageAccount& y) { return x.AccountNumber < y.AccountNumber; });
    PickerModel p;
    p.Footer = Footer;
    for (const ManageAccount& a : live) {
        const bool active = a.Status == u"ACTIVE";
        // Inactive accounts stay in the list with their status and a reason, so that a search
        // explains them instead of finding nothing.
        p.Items.append({a.Id, Parts::Dot({a.AccountNumber, a.FullName}), active ? QString() : a.Status.toLower(), active,
                        active ? QString() : QStringLiteral("Not active"), a.Email});
    }
    return p;
}

}  // namespace ondel::backoffice
