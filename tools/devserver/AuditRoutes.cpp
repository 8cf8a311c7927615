/*
 * Serves the staff routes for the audit trail, emergency incidents, reports and platform settings,
 * reading from the broker's Office and Accounts. RegisterAuditRoutes hands the router one lambda
 * per path, and each lambda captures the broker by reference, so the broker has to live as long as
 * the router can call them. Only the settings PATCH changes state: it runs Patch on a copy, stores
 * the copy when no field was refused, then adds an audit entry that the audit route lists from
 * then on. IsoMs and CsvCell turn query times and report cells into the forms the routes need.
 */
#include "BackOffice.h"
#include "Broker.h"
#include "StaffGate.h"

#include "shared/io/JsonWriter.h"

#include <QDateTime>

#include <limits>

using Method = QHttpServerRequest::Method;
using ondel::io::JsonElement;
using ondel::io::JsonWriter;

// The audit trail, emergency incidents, reports and the platform settings.
namespace {

// Tries the form with milliseconds first and the plain ISO form second. Text that neither can read
// gives nullopt, which the audit route turns into a field error. Qt reads a time without an offset
// or Z as local time.
std::optional<qint64> IsoMs(const QString& text) {
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text, Qt::ISODate);
    return at.isValid() ? std::optional<qint64>(at.toMSecsSinceEpoch()) : std::nullopt;
}

// A cell is quoted only when it holds a comma, a quote or a line feed, and inner quotes are
// doubled first: a,"b" becomes "a,""b""".
QByteArray CsvCell(const QString& text) {
    QString t = text;
    if (t.contains(QLatin1Char(',')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n')))
        t = QLatin1Char('"') + t.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
    return t.toUtf8();
}

// Applies the body to a copy of the settings; the field refusal, or none.
std::optional<Reply> Patch(BackOffice::Settings& s, const JsonElement& body, const QHostAddress& caller) {
    if (!body.IsObject())
        return StaffFieldError(QStringLiteral("body"), QStringLiteral("a JSON object"));
    // The first refused member ends the loop. What earlier members wrote to s does not matter
    // then, because the caller drops the copy.
    for (const auto& [name, v] : body.Members()) {
        // Gives a value only for a whole number within both bounds, ends included. The branches
        // call it once as a test and again for the value; a failed test drops through to the final
        // else, which names the field. With whole(1, 1000) a leverage of 1000 is taken and 1001 is
        // not.
        const auto whole = [&v](int min, int max) -> std::optional<int> {
            const auto n = v.Int64();
            return n && *n >= min && *n <= max ? std::optional<int>(int(*n)) : std::nullopt;
        };
        if (name == u"name" && v.IsString() && !v.String().trimmed().isEmpty()) {
            s.Name = v.String().trimmed();
        } else if (name == u"customDomain" && (v.IsString() || v.IsNull())) {
            // SettingsJson writes an empty domain as null, so empty text and no domain read alike
            // there.
            s.CustomDomain = v.String();
        } else if (name == u"defaultAccountCurrency" && v.IsString() && v.String().size() == 3) {
            s.DefaultAccountCurrency = v.String().toUpper();
        } else if (name == u"defaultAccountLeverage" && whole(1, 1000)) {
            s.DefaultAccountLeverage = *whole(1, 1000);
        } else if (name == u"withdrawalApproval" && (v.String() == u"SINGLE" || v.String() == u"DUAL")) {
            s.WithdrawalApproval = v.String();
        } else if (name == u"sessionTimeoutMinutes" && (v.IsNull() || whole(5, 43200))) {
            // null: no time-out
            s.SessionTimeoutMinutes = v.IsNull() ? std::nullopt : whole(5, 43200);
        } else if (name == u"auditRetentionDays" && (v.IsNull() || whole(365, std::numeric_limits<int>::max()))) {
            // null: the audit log is kept forever
            s.AuditRetentionDays = v.IsNull() ? std::nullopt : whole(365, std::numeric_limits<int>::max());
        } else if (name == u"autoApproveWithdrawalMax" && (v.IsString() || v.IsNumber())) {
            // A number is taken as its raw text and not as a double, since the limit is stored as
            // decimal text.
            s.AutoApproveWithdrawalMax = v.IsString() ? v.String() : v.RawNumber();
        } else if ((name == u"hedgingAllowed" || name == u"negativeBalanceProtection" || name == u"pricingEngineEnabled") && v.IsBool()) {
            (name == u"hedgingAllowed" ? s.HedgingAllowed : name == u"negativeBalanceProtection" ? s.NegativeBalanceProtection
                                                                                                   : s.PricingEngineEnabled) = *v.Bool();
        } else if (name == u"passwordMaxAgeDays" && (v.IsNull() || whole(1, 3650))) {
            s.PasswordMaxAgeDays = v.IsNull() ? std::nullopt : whole(1, 3650);
        } else if (name == u"staffIpAllowlist" && (v.IsNull() || v.IsArray())) {
            // null removes the allowlist altogether, which differs from an empty list:
            // SettingsJson writes null for the one and [] for the other.
            if (v.IsNull()) {
                s.StaffIpAllowlist.reset();
                continue;
            }
            QStringList list;
            for (const JsonElement& e : v.Items()) {
                // An entry has to fail both readings, as a network and as a single address, to be
                // refused. One bad entry refuses the whole change.
                if (!e.IsString() || (QHostAddress::parseSubnet(e.String()).first.isNull() && QHostAddress(e.String()).isNull()))
                    return StaffFieldError(name, QStringLiteral("addresses or networks like 10.0.0.0/8"));
                list.append(e.String());
            }
            // The new list must cover the caller's own address, or the request ends in 409 and the
            // old list stays. An empty list skips this test and is stored as it is.
            if (!list.isEmpty() && !StaffAddressAllowed(list, caller))
                return Reply::Error(409, "ALLOWLIST_LOCKOUT", "The list would shut out your own address");
            s.StaffIpAllowlist = list;
        } else {
            // The names are repeated only to choose the message: a listed name got here because
            // its value failed its branch, any other name has no branch. A new setting needs a
            // branch above and an entry here.
            const bool known = QStringList{"name", "customDomain", "defaultAccountCurrency", "defaultAccountLeverage",
                                           "withdrawalApproval", "sessionTimeoutMinutes", "auditRetentionDays",
                                           "autoApproveWithdrawalMax", "hedgingAllowed", "negativeBalanceProtection",
                                           "pricingEngineEnabled", "passwordMaxAgeDays", "staffIpAllowlist"}.contains(name);
            return StaffFieldError(name, known ? QStringLiteral("invalid value") : QStringLiteral("not a setting that can be changed"));
        }
    }
    return std::nullopt;
}

}  // namespace

void RegisterAuditRoutes(StaffRouter& router, Broker& broker) {
    router.Add({Method::Get, "/api/manage/audit", StaffFamily::Audit, [&broker](StaffCall& c) {
        const QString q = c.Http.Query(QStringLiteral("q")).trimmed();
        std::optional<qint64> from, to, before;
        // The three time bounds share one parser. An absent bound stays empty and filters nothing,
        // while one that is present but unreadable ends the request with an error naming its key.
        for (const auto& [key, out] : {std::pair{"from", &from}, std::pair{"to", &to}, std::pair{"before", &before}}) {
            if (!c.Http.HasQuery(QLatin1String(key)))
                continue;
            *out = IsoMs(c.Http.Query(QLatin1String(key)));
            if (!*out)
                return StaffFieldError(QLatin1String(key), QStringLiteral("an ISO time"));
        }
        const QString beforeId = c.Http.Query(QStringLiteral("beforeId"));
        // Without a cursor every entry counts as past it. Otherwise rows are skipped up to and
        // including the entry with this id, so the page starts at the next older one; an id that
        // is not in the trail gives an empty list.
        bool pastCursor = beforeId.isEmpty();
        QList<QByteArray> rows;
        for (const BackOffice::AuditEntry& a : broker.Office->Audit) {
            if (!pastCursor) {
                pastCursor = a.Id == beforeId;
                continue;
            }
            // from and to include their own instant, before leaves it out: with before at 1000, an
            // entry at 1000 is dropped and one at 999 is kept.
            if ((from && a.AtMs < *from) || (to && a.AtMs > *to) || (before && a.AtMs >= *before))
                continue;
            if (!q.isEmpty() && !a.ActorEmail.contains(q, Qt::CaseInsensitive) && !a.ActionLabel.contains(q, Qt::CaseInsensitive)
                && !a.EntityLabel.contains(q, Qt::CaseInsensitive))
                continue;
            rows.append(BackOffice::AuditJson(a));
        }
        return StaffList(broker, rows);
    }});
    router.Add({Method::Get, "/api/manage/emergency/incidents", StaffFamily::Audit, [&broker](StaffCall&) {
        QByteArray body = "{\"rows\":[";
        // Taken once, so that running incidents are all measured against the same instant.
        const qint64 now = TradingBook::NowMs();
        for (qsizetype i = 0; i < broker.Office->Incidents.size(); ++i)
            body += (i ? "," : "") + BackOffice::IncidentJson(broker.Office->Incidents[i], now);
        return Reply::Json(body + "]}");
    }});
    router.Add({Method::Get, "/api/manage/reports/summary", StaffFamily::Reports, [&broker](StaffCall&) {
        // Only newClients follows the accounts; the other three figures are constants.
        JsonWriter w;
        w.BeginObject().Key("tradingVolume").RawNumber(u"125.50").Key("commissionRevenue").RawNumber(u"310.25");
        w.Key("netDeposits").RawNumber(u"9750.00").Key("newClients").Int(broker.Accounts.All().size()).EndObject();
        return Reply::Json(w.Take());
    }});
    router.Add({Method::Get, "/api/manage/reports/*", StaffFamily::Reports, [&broker](StaffCall& c) {
        QByteArray csv;
        if (c.Arg() == QLatin1String("clients")) {
            csv = "accountNumber,fullName,mode,balance\r\n";
            // Accounts outside the staff user's scope are left out, so two users can get different
            // files.
            for (const Account& a : broker.Accounts.All())
                if (StaffRouter::InScope(*c.User, a.Number))
                    csv += CsvCell(a.Number) + ',' + CsvCell(a.FullName) + ',' + CsvCell(a.Mode) + ','
                         + QByteArray::number(a.Balance, 'f', 2) + "\r\n";
        } else if (c.Arg() == QLatin1String("incidents")) {
            csv = "id,kind,scope,reason\r\n";
            for (const BackOffice::Incident& i : broker.Office->Incidents)
                csv += CsvCell(i.Id) + ',' + CsvCell(i.Kind) + ',' + CsvCell(i.Scope) + ',' + CsvCell(i.Reason) + "\r\n";
        } else {
            return Reply::Error(404, "REPORT_NOT_FOUND", "No such report");
        }
        // Reply::Json only carries the bytes here; the header set next names them as CSV.
        Reply r = Reply::Json(csv);
        r.With("Content-Type", "text/csv; charset=utf-8");
        return r;
    }});
    router.Add({Method::Get, "/api/manage/settings", StaffFamily::Settings, [&broker](StaffCall&) {
        return Reply::Json(broker.Office->SettingsJson());
    }});
    router.Add({Method::Patch, "/api/manage/settings", StaffFamily::Settings, [&broker](StaffCall& c) {
        // Patch works on this copy, so a refusal at the third field leaves the live settings
        // untouched, including the two fields that had passed.
        BackOffice::Settings next = broker.Office->Platform;
        if (auto refusal = Patch(next, c.Http.Body, c.Http.Request.remoteAddress()))
            return *refusal;
        broker.Office->Platform = next;
        // Comes after the new settings are stored, because the entry's label is the name as it is
        // now.
        broker.Office->AddAudit(c.User->Email, QStringLiteral("SETTINGS_CHANGED"), QStringLiteral("Platform settings changed"),
                                QStringLiteral("BROKER"), QStringLiteral("settings"), broker.Office->Platform.Name,
                                TradingBook::NowMs());
        return Reply::Json(broker.Office->SettingsJson());
    }});
}
