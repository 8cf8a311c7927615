#include "ClientBook.h"
#include "StaffOps.h"

#include "shared/io/JsonWriter.h"

#include <QMap>
#include <QRegularExpression>

#include <cmath>

using Method = QHttpServerRequest::Method;
using ondel::io::JsonElement;
using ondel::io::JsonWriter;

// The CRM as staff work it: leads (with their conversion into portal clients), clients, notes, tasks, support
// tickets, leverage and introducing-broker payout reviews, CSV exports, and the plain lead list. Reads are open
// to client-facing staff, writes need the CRM right; while the broker's CRM is off only its settings answer.
namespace {

constexpr qint64 CrmDayMs = 86'400'000;

void CrmOwnerJson(JsonWriter& w, Broker& broker, const QString& ownerId) {
    const StaffUser* u = broker.Accounts.Staff.ById(ownerId);
    if (!u) {
        w.Null();
        return;
    }
    w.BeginObject().Key("id").String(u->Id).Key("email").String(u->Email).Key("handle").String(u->Email.section(QLatin1Char('@'), 0, 0));
    w.Key("role").String(u->Role).EndObject();
}

void CrmOwnersJson(JsonWriter& w, Broker& broker) {
    w.Key("owners").BeginArray();
    for (const StaffUser& u : broker.Accounts.Staff.Users())
        if (u.Status == QLatin1String("ACTIVE"))
            CrmOwnerJson(w, broker, u.Id);
    w.EndArray();
}

QString CrmMasked(const QString& phone) { return phone.size() <= 4 ? phone : QString(phone.size() - 4, QLatin1Char('*')) + phone.right(4); }

QString CrmClientRef(const QString& id) { return id.isEmpty() ? QString() : QStringLiteral("C-") + id.section(QLatin1Char('-'), -1); }

void CrmLeadJson(JsonWriter& w, Broker& broker, const ClientBook::CrmLead& l) {
    w.BeginObject().Key("id").String(l.Id).Key("ref").String(l.Ref).Key("fullName").String(l.FullName).Key("email").String(l.Email);
    w.Key("phone").String(l.Phone).Key("phoneMasked").String(CrmMasked(l.Phone)).Key("country").String(l.Country);
    w.Key("source").String(l.Source).Key("status").String(l.Status).Key("owner");
    CrmOwnerJson(w, broker, l.OwnerId);
    w.Key("clientId").String(l.ClientId).Key("lastContactAt").String(StaffIso(l.LastContactMs));
    w.Key("createdAt").String(TradingBook::IsoTime(l.CreatedMs)).Key("clientRef").String(CrmClientRef(l.ClientId)).EndObject();
}

// Whether free text matches a record's own texts, without regard to case.
bool CrmMatches(const QString& q, const QStringList& texts) {
    if (q.isEmpty())
        return true;
    for (const QString& t : texts)
        if (t.contains(q, Qt::CaseInsensitive))
            return true;
    return false;
}

// A CSV cell: quoted when it must be, and a leading formula character made harmless.
QString CrmCell(QString text) {
    if (!text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text[0]))
        text.prepend(QLatin1Char('\''));
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n')))
        text = QLatin1Char('"') + text.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
    return text;
}

Reply CrmCsv(const QStringList& header, const QList<QStringList>& rows) {
    QString csv = header.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (const QStringList& row : rows) {
        QStringList cells;
        for (const QString& cell : row)
            cells.append(CrmCell(cell));
        csv += cells.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    Reply r = Reply::Json(csv.toUtf8());
    r.With("Content-Type", "text/csv; charset=utf-8");
    return r;
}

Reply CrmLeadList(Broker& broker, StaffCall& staff) {
    ClientBook& book = ClientBook::Of(broker);
    const QString status = staff.Http.Query(QStringLiteral("status")), source = staff.Http.Query(QStringLiteral("source"));
    const QString owner = staff.Http.Query(QStringLiteral("owner")), q = staff.Http.Query(QStringLiteral("q"));
    QList<const ClientBook::CrmLead*> shown;
    QMap<QString, int> counts;
    QStringList sources;
    int recent = 0, converted = 0;
    const qint64 since = TradingBook::NowMs() - 30 * CrmDayMs;
    for (const ClientBook::CrmLead& l : book.CrmLeads) {
        counts[l.Status] += 1;
        if (!sources.contains(l.Source) && !l.Source.isEmpty())
            sources.append(l.Source);
        if (l.CreatedMs >= since) {
            ++recent;
            converted += l.Status == QLatin1String("CONVERTED");
        }
        if ((status.isEmpty() || l.Status == status) && (source.isEmpty() || l.Source == source) && (owner.isEmpty() || l.OwnerId == owner) &&
            CrmMatches(q, {l.FullName, l.Email, l.Phone, l.Ref}))
            shown.append(&l);
    }
    if (staff.Http.Query(QStringLiteral("format")) == QLatin1String("csv")) {
        QList<QStringList> rows;
        for (const ClientBook::CrmLead* l : shown)
            rows.append({l->Ref, l->FullName, l->Email, l->Country, l->Source, l->Status, TradingBook::IsoTime(l->CreatedMs)});
        return CrmCsv({"Ref", "Name", "E-mail", "Country", "Source", "Status", "Created (UTC)"}, rows);
    }
    JsonWriter w;
    w.BeginObject().Key("counts").BeginObject();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        w.Key(it.key()).Int(*it);
    w.EndObject().Key("conversion30d").String(recent ? QString::number(std::round(1000.0 * converted / recent) / 10, 'f', 1) : QStringLiteral("0.0"));
    w.Key("total").Int(shown.size()).Key("rows").BeginArray();
    for (const ClientBook::CrmLead* l : shown)
        CrmLeadJson(w, broker, *l);
    w.EndArray();
    CrmOwnersJson(w, broker);
    w.Key("sources").BeginArray();
    for (const QString& s : sources)
        w.String(s);
    w.EndArray().EndObject();
    return Reply::Json(w.Take());
}

void CrmEntriesJson(JsonWriter& w, const char* key, const QList<ClientBook::CrmEntry>& list, const QString& type, const QString& id,
                    bool tasks) {
    w.Key(key).BeginArray();
    for (const ClientBook::CrmEntry& e : list) {
        if (e.EntityType != type || e.EntityId != id || (tasks && e.Done))
            continue;
        if (tasks)
            w.BeginObject().Key("id").String(e.Id).Key("title").String(e.Text).Key("dueAt").String(e.DueAt).Key("owner").String(e.OwnerId).EndObject();
        else
            w.BeginObject().Key("id").String(e.Id).Key("at").String(TradingBook::IsoTime(e.AtMs)).Key("by").String(e.By).Key("body").String(e.Text).EndObject();
    }
    w.EndArray();
}

ClientBook::CrmLead* CrmFindLead(ClientBook& book, const QString& id) {
    for (ClientBook::CrmLead& l : book.CrmLeads)
        if (l.Id == id)
            return &l;
    return nullptr;
}

// The lead fields a write may change; each is checked before any is applied.
std::optional<Reply> CrmLeadFields(Broker& broker, const JsonElement& b, ClientBook::CrmLead& l, bool create) {
    static const QStringList statuses{"NEW", "CONTACTED", "QUALIFIED", "LOST"};
    for (const char* key : {"fullName", "email", "phone", "country", "source", "ownerId", "status"})
        if (!b[key].IsUndefined() && !b[key].IsString())
            return StaffFieldError(QLatin1String(key), "a text");
    if ((create || b.Has(u"fullName")) && b["fullName"].String().trimmed().isEmpty())
        return StaffFieldError("fullName", "is required");
    if ((create || b.Has(u"email")) && !b["email"].String().isEmpty() && !b["email"].String().contains(QLatin1Char('@')))
        return StaffFieldError("email", "an e-mail address");
    if (!b["ownerId"].String().isEmpty() && !broker.Accounts.Staff.ById(b["ownerId"].String()))
        return StaffFieldError("ownerId", "a staff member");
    if (b.Has(u"status") && !statuses.contains(b["status"].String()))
        return StaffFieldError("status", "NEW, CONTACTED, QUALIFIED or LOST");
    const auto set = [&b](const char* key, QString& field) {
        if (b[key].IsString())
            field = b[key].String().trimmed();
    };
    set("fullName", l.FullName);
    set("email", l.Email);
    set("phone", l.Phone);
    set("country", l.Country);
    set("source", l.Source);
    set("ownerId", l.OwnerId);
    if (b.Has(u"status")) {
        l.Status = b["status"].String();
        l.LastContactMs = TradingBook::NowMs();
    }
    return std::nullopt;
}

QString CrmKycOf(ClientBook& book, const QString& clientId) {
    for (const ClientBook::KycSubmission& k : book.ClientKyc)
        if (k.ClientId == clientId)
            return k.Status;
    return QStringLiteral("NONE");
}

struct CrmClientFigures {
    int Accounts = 0;
    double Balance = 0, Deposits = 0, Withdrawals = 0;
};

CrmClientFigures CrmFiguresOf(Broker& broker, const QString& clientId) {
    CrmClientFigures f;
    for (const Account& a : broker.Accounts.All())
        if (a.Owner == clientId) {
            ++f.Accounts;
            f.Balance += a.Balance;
            for (const Transaction& t : broker.Book->AllTransactions())
                if (t.Account == a.Number && t.Type == QLatin1String("DEPOSIT"))
                    f.Deposits += t.Amount;
                else if (t.Account == a.Number && t.Type == QLatin1String("WITHDRAWAL"))
                    f.Withdrawals -= t.Amount;
        }
    return f;
}

Reply CrmClientList(Broker& broker, StaffCall& staff) {
    ClientBook& book = ClientBook::Of(broker);
    const QString kyc = staff.Http.Query(QStringLiteral("kyc")), stage = staff.Http.Query(QStringLiteral("stage"));
    const QString owner = staff.Http.Query(QStringLiteral("owner")), q = staff.Http.Query(QStringLiteral("q"));
    QList<const ClientBook::PortalClient*> shown;
    int pending = 0, funded = 0;
    for (const ClientBook::PortalClient& c : book.Clients) {
        const QString state = CrmKycOf(book, c.Id);
        pending += state == QLatin1String("PENDING");
        funded += CrmFiguresOf(broker, c.Id).Deposits > 0;
        if ((kyc.isEmpty() || state == kyc) && (stage.isEmpty() || c.Stage == stage) && (owner.isEmpty() || c.OwnerId == owner) &&
            CrmMatches(q, {c.FullName, c.Email, c.Phone, CrmClientRef(c.Id)}))
            shown.append(&c);
    }
    if (staff.Http.Query(QStringLiteral("format")) == QLatin1String("csv")) {
        QList<QStringList> rows;
        for (const ClientBook::PortalClient* c : shown)
            rows.append({CrmClientRef(c->Id), c->FullName, c->Email, CrmKycOf(book, c->Id), c->Stage, StaffMoney(CrmFiguresOf(broker, c->Id).Balance)});
        return CrmCsv({"Ref", "Name", "E-mail", "KYC", "Stage", "Balance"}, rows);
    }
    JsonWriter w;
    w.BeginObject().Key("counts").BeginObject().Key("total").Int(book.Clients.size()).Key("kycPending").Int(pending);
    w.Key("funded").Int(funded).Key("dormant60d").Int(0).Key("deposits30d").String(StaffMoney(0)).EndObject();
    w.Key("currency").String("USD").Key("total").Int(shown.size()).Key("rows").BeginArray();
    for (const ClientBook::PortalClient* c : shown) {
        const CrmClientFigures f = CrmFiguresOf(broker, c->Id);
        w.BeginObject().Key("id").String(c->Id).Key("ref").String(CrmClientRef(c->Id)).Key("fullName").String(c->FullName);
        w.Key("email").String(c->Email).Key("kyc").String(CrmKycOf(book, c->Id)).Key("accounts").Int(f.Accounts);
        w.Key("balance").String(StaffMoney(f.Balance)).Key("depositsLtd").String(StaffMoney(f.Deposits)).Key("lastLoginAt").Null();
        w.Key("owner");
        CrmOwnerJson(w, broker, c->OwnerId);
        w.Key("stage").String(c->Stage).Key("suspended").Bool(c->Status != QLatin1String("ACTIVE")).Key("otherCurrency").Bool(false);
        w.Key("createdAt").String(TradingBook::IsoTime(c->CreatedMs)).EndObject();
    }
    w.EndArray();
    CrmOwnersJson(w, broker);
    w.EndObject();
    return Reply::Json(w.Take());
}

Reply CrmClientPage(Broker& broker, StaffCall& staff) {
    ClientBook& book = ClientBook::Of(broker);
    const ClientBook::PortalClient* c = book.Client(staff.Arg());
    if (!c)
        return ClientRefusal(404, "CLIENT_NOT_FOUND", "No such client");
    const CrmClientFigures f = CrmFiguresOf(broker, c->Id);
    JsonWriter w;
    w.BeginObject().Key("client").BeginObject().Key("id").String(c->Id).Key("ref").String(CrmClientRef(c->Id));
    w.Key("fullName").String(c->FullName).Key("email").String(c->Email).Key("phone").String(c->Phone).Key("country").String(c->Country);
    w.Key("registeredAt").String(TradingBook::IsoTime(c->CreatedMs)).Key("lastLoginAt").Null().Key("kyc").String(CrmKycOf(book, c->Id));
    w.Key("source").String(c->Source).Key("owner");
    CrmOwnerJson(w, broker, c->OwnerId);
    w.Key("suspended").Bool(c->Status != QLatin1String("ACTIVE")).EndObject().Key("accounts").BeginArray();
    for (const Account& a : broker.Accounts.All())
        if (a.Owner == c->Id)
            w.BeginObject().Key("id").String(a.Number).Key("accountNumber").String(a.Number).Key("plan").String("Standard")
                .Key("mode").String(a.Mode).Key("balance").String(StaffMoney(a.Balance)).Key("currency").String(a.Currency)
                .Key("status").String(StaffOps::Of(broker).Extra(a).Status).EndObject();
    w.EndArray().Key("lifetime").BeginObject().Key("deposits").String(StaffMoney(f.Deposits)).Key("withdrawals").String(StaffMoney(f.Withdrawals));
    w.Key("net").String(StaffMoney(f.Deposits - f.Withdrawals)).EndObject();
    CrmEntriesJson(w, "tasks", book.CrmTasks, QStringLiteral("CLIENT"), c->Id, true);
    w.Key("activity").BeginArray();
    for (const ClientBook::CrmEntry& n : book.CrmNotes)
        if (n.EntityType == QLatin1String("CLIENT") && n.EntityId == c->Id)
            w.BeginObject().Key("at").String(TradingBook::IsoTime(n.AtMs)).Key("by").String(n.By).Key("text").String(n.Text).EndObject();
    w.EndArray().EndObject();
    return Reply::Json(w.Take());
}

// A note or a task on a lead or a client that exists.
Reply CrmAddEntry(Broker& broker, StaffCall& staff, bool task) {
    ClientBook& book = ClientBook::Of(broker);
    const JsonElement& b = staff.Http.Body;
    const QString type = b["entityType"].String().toUpper(), id = b["entityId"].String();
    const bool exists = type == QLatin1String("LEAD") ? CrmFindLead(book, id) != nullptr
                        : type == QLatin1String("CLIENT") ? book.Client(id) != nullptr
                                                          : false;
    if (!exists)
        return ClientRefusal(404, "ENTITY_NOT_FOUND", "No such lead or client");
    ClientBook::CrmEntry e;
    e.Id = book.NewId(task ? "task-" : "note-");
    e.EntityType = type;
    e.EntityId = id;
    e.By = staff.User->Email;
    e.AtMs = TradingBook::NowMs();
    e.Text = (task ? b["title"] : b["body"]).String().trimmed();
    if (e.Text.isEmpty())
        return StaffFieldError(task ? "title" : "body", "is required");
    if (task) {
        e.DueAt = b["dueAt"].String();
        if (!e.DueAt.isEmpty() && !QDateTime::fromString(e.DueAt, Qt::ISODateWithMs).isValid())
            return StaffFieldError("dueAt", "an ISO time");
        e.OwnerId = b["ownerId"].String();
        book.CrmTasks.append(e);
    } else {
        book.CrmNotes.prepend(e);
        if (ClientBook::CrmLead* l = CrmFindLead(book, id))
            l->LastContactMs = e.AtMs;
    }
    return Reply::Json("{\"id\":\"" + e.Id.toUtf8() + "\"}", 201);
}

QString CrmTicketRef(const QString& id) { return QStringLiteral("T-") + id.section(QLatin1Char('-'), -1); }

Reply CrmTickets(Broker& broker, StaffCall& staff) {
    ClientBook& book = ClientBook::Of(broker);
    const QString status = staff.Http.Query(QStringLiteral("status"));
    JsonWriter w;
    w.BeginObject().Key("tickets").BeginArray();
    for (const ClientBook::Ticket& t : book.Tickets) {
        if (!status.isEmpty() && t.Status != status)
            continue;
        const ClientBook::PortalClient* c = book.Client(t.ClientId);
        w.BeginObject().Key("id").String(t.Id).Key("ref").String(CrmTicketRef(t.Id)).Key("subject").String(t.Subject);
        w.Key("status").String(t.Status).Key("createdAt").String(TradingBook::IsoTime(t.CreatedMs));
        w.Key("updatedAt").String(TradingBook::IsoTime(t.UpdatedMs)).Key("client").BeginObject().Key("id").String(t.ClientId);
        w.Key("ref").String(CrmClientRef(t.ClientId)).Key("fullName").String(c ? c->FullName : QString()).EndObject();
        w.Key("owner").String(t.OwnerId).EndObject();
    }
    w.EndArray().EndObject();
    return Reply::Json(w.Take());
}

ClientBook::Ticket* CrmFindTicket(ClientBook& book, const QString& id) {
    for (ClientBook::Ticket& t : book.Tickets)
        if (t.Id == id)
            return &t;
    return nullptr;
}

Reply CrmTicketPage(ClientBook& book, const ClientBook::Ticket& t) {
    const ClientBook::PortalClient* c = book.Client(t.ClientId);
    JsonWriter w;
    w.BeginObject().Key("ticket").BeginObject().Key("id").String(t.Id).Key("ref").String(CrmTicketRef(t.Id)).Key("subject").String(t.Subject);
    w.Key("status").String(t.Status).Key("createdAt").String(TradingBook::IsoTime(t.CreatedMs)).Key("client").BeginObject();
    w.Key("id").String(t.ClientId).Key("ref").String(CrmClientRef(t.ClientId)).Key("fullName").String(c ? c->FullName : QString());
    w.Key("email").String(c ? c->Email : QString()).EndObject().EndObject().Key("messages").BeginArray();
    for (const ClientBook::TicketMessage& m : t.Messages)
        w.BeginObject().Key("id").String(m.Id).Key("from").String(m.From).Key("staff").Bool(m.Staff).Key("body").String(m.Body)
            .Key("at").String(TradingBook::IsoTime(m.AtMs)).EndObject();
    w.EndArray().EndObject();
    return Reply::Json(w.Take());
}

Reply CrmLeverage(Broker& broker, StaffCall& staff) {
    ClientBook& book = ClientBook::Of(broker);
    if (staff.Http.Request.method() == Method::Get) {
        JsonWriter w;
        w.BeginObject().Key("requests").BeginArray();
        for (const ClientBook::LeverageRequest& r : book.LeverageRequests) {
            const Account* a = broker.Accounts.Find(r.Account);
            if (r.Status != QLatin1String("PENDING") || !a || !StaffRouter::InScope(*staff.User, r.Account))
                continue;
            const TradingBook::Summary s = broker.Book->SummaryOf(*a);
            const double after = s.Margin > 0 ? s.MarginLevel * r.To / std::max(1, a->Leverage) : 0;
            w.BeginObject().Key("id").String(r.Id).Key("accountNumber").String(r.Account).Key("fullName").String(a->FullName);
            w.Key("from").Int(r.From).Key("to").Int(r.To).Key("current").Int(a->Leverage).Key("requestedAt").String(TradingBook::IsoTime(r.RequestedMs));
            w.Key("marginLevel").String(s.Margin > 0 ? StaffMoney(s.MarginLevel) : QString());
            w.Key("marginLevelAfter").String(s.Margin > 0 ? StaffMoney(after) : QString());
            w.Key("refusal").String(r.To > 1000 ? QStringLiteral("above the broker's maximum") : QString()).EndObject();
        }
        w.EndArray().EndObject();
        return Reply::Json(w.Take());
    }
    const JsonElement& b = staff.Http.Body;
    for (ClientBook::LeverageRequest& r : book.LeverageRequests) {
        if (r.Id != b["id"].String())
            continue;
        if (!StaffRouter::InScope(*staff.User, r.Account))
            return StaffOutOfScope(staff);
        if (r.Status != QLatin1String("PENDING"))
            return ClientRefusal(409, "ALREADY_REVIEWED", "The request was already reviewed");
        const QString action = b["action"].String().toUpper();
        if (action == QLatin1String("APPROVE")) {
            if (r.To < 1 || r.To > 1000)
                return ClientRefusal(400, "LEVERAGE_INVALID", "above the broker's maximum");
            broker.Accounts.Find(r.Account)->Leverage = r.To;
            r.Status = QStringLiteral("APPROVED");
        } else if (action == QLatin1String("REJECT")) {
            if (b["reason"].String().trimmed().isEmpty())
                return ClientRefusal(400, "REASON_REQUIRED", "A rejection needs its reason");
            r.Status = QStringLiteral("REJECTED");
            r.Reason = b["reason"].String().trimmed();
        } else {
            return ClientRefusal(400, "ACTION_INVALID", "APPROVE or REJECT");
        }
        return Reply::Json("{\"ok\":true,\"status\":\"" + r.Status.toUtf8() + "\"}");
    }
    return ClientRefusal(404, "REQUEST_NOT_FOUND", "No such request");
}

// A payout leaves only with a staff member other than the one who asked for it; the partner's links owe less.
Reply CrmPayouts(Broker& broker, StaffCall& staff) {
    ClientBook& book = ClientBook::Of(broker);
    if (staff.Http.Request.method() == Method::Get) {
        JsonWriter w;
        w.BeginObject().Key("requests").BeginArray();
        for (const ClientBook::Payout& p : book.Payouts)
            if (p.Status == QLatin1String("PENDING"))
                w.BeginObject().Key("id").String(p.Id).Key("client").String(p.ClientAccount).Key("ibAccount").String(p.IbAccount)
                    .Key("amount").String(StaffMoney(p.Amount)).Key("requestedAt").String(TradingBook::IsoTime(p.RequestedMs)).EndObject();
        w.EndArray().EndObject();
        return Reply::Json(w.Take());
    }
    const JsonElement& b = staff.Http.Body;
    for (ClientBook::Payout& p : book.Payouts) {
        if (p.Id != b["id"].String())
            continue;
        if (p.RequesterId == staff.User->Id)
            return ClientRefusal(403, "OWN_REQUEST", "A second staff member reviews this payout");
        if (p.Status != QLatin1String("PENDING"))
            return ClientRefusal(409, "ALREADY_REVIEWED", "The payout was already reviewed");
        const QString action = b["action"].String().toUpper();
        if (action == QLatin1String("REJECT")) {
            p.Status = QStringLiteral("REJECTED");
        } else if (action == QLatin1String("APPROVE")) {
            if (book.Partners.value(p.IbAccount).SuspendedMs)
                return ClientRefusal(409, "PARTNER_SUSPENDED", "The partner is suspended");
            double left = p.Amount;
            for (ClientBook::IbLink& l : book.IbLinks)
                if (l.IbAccount == p.IbAccount && (p.LinkId.isEmpty() || l.Id == p.LinkId) && left > 0) {
                    const double take = std::min(left, l.Pending);
                    l.Pending = std::round((l.Pending - take) * 100) / 100;
                    l.LastPayoutMs = TradingBook::NowMs();
                    left -= take;
                }
            broker.Book->AddTransaction(p.IbAccount, QStringLiteral("IB_PAYOUT"), p.Amount, QStringLiteral("IB commission ") + p.Id);
            p.Status = QStringLiteral("APPROVED");
        } else {
            return ClientRefusal(400, "ACTION_INVALID", "APPROVE or REJECT");
        }
        return Reply::Json("{\"ok\":true,\"status\":\"" + p.Status.toUtf8() + "\"}");
    }
    return ClientRefusal(404, "REQUEST_NOT_FOUND", "No such payout");
}

QByteArray CrmPlainLeadJson(Broker& broker, const ClientBook::Lead& l) {
    const StaffUser* u = broker.Accounts.Staff.ById(l.AssignedAdminId);
    JsonWriter w;
    w.BeginObject().Key("id").String(l.Id).Key("fullName").String(l.FullName).Key("email").String(l.Email).Key("phone").String(l.Phone);
    w.Key("country").String(l.Country).Key("source").String(l.Source).Key("status").String(l.Status).Key("notes").String(l.Notes);
    w.Key("convertedAccountNumber").String(l.ConvertedAccount).Key("createdAt").String(TradingBook::IsoTime(l.CreatedMs));
    w.Key("assignedAdminId").String(l.AssignedAdminId).Key("assignedAdminEmail").String(u ? u->Email : QString()).EndObject();
    return w.Take();
}

Reply CrmPlainLeadPatch(Broker& broker, StaffCall& staff) {
    ClientBook& book = ClientBook::Of(broker);
    const JsonElement& b = staff.Http.Body;
    for (ClientBook::Lead& l : book.Leads) {
        if (l.Id != staff.Arg())
            continue;
        static const QStringList statuses{"NEW", "CONTACTED", "QUALIFIED", "LOST", "CONVERTED"};
        if (b.Has(u"status") && !statuses.contains(b["status"].String()))
            return StaffFieldError("status", "NEW, CONTACTED, QUALIFIED, LOST or CONVERTED");
        if (b.Has(u"convertedAccountId") && !broker.Accounts.Find(b["convertedAccountId"].String()))
            return StaffFieldError("convertedAccountId", "an account");
        if (b.Has(u"assignedAdminId") && !b["assignedAdminId"].String().isEmpty() && !broker.Accounts.Staff.ById(b["assignedAdminId"].String()))
            return StaffFieldError("assignedAdminId", "a staff member");
        if (b.Has(u"status"))
            l.Status = b["status"].String();
        if (b.Has(u"convertedAccountId"))
            l.ConvertedAccount = b["convertedAccountId"].String();
        if (b.Has(u"notes"))
            l.Notes = b["notes"].String();
        if (b.Has(u"assignedAdminId"))
            l.AssignedAdminId = b["assignedAdminId"].String();
        return Reply::Json(CrmPlainLeadJson(broker, l));
    }
    return ClientRefusal(404, "LEAD_NOT_FOUND", "No such lead");
}

}  // namespace

void RegisterCrmRoutes(StaffRouter& router, QHttpServer& http, Broker& broker) {
    ClientBook& book = ClientBook::Of(broker);
    // Every CRM route but the settings is closed while the broker's CRM is off.
    const auto crm = [&book](std::function<Reply(StaffCall&)> handle) {
        return [&book, handle](StaffCall& staff) {
            return book.CrmOn ? handle(staff) : ClientRefusal(403, "CRM_DISABLED", "The CRM is switched off for this broker");
        };
    };
    const auto add = [&router](Method method, const char* pattern, StaffFamily family, StaffHandler handle) {
        router.Add({method, QLatin1String(pattern), family, std::move(handle)});
    };

    add(Method::Get, "/api/manage/crm/settings", StaffFamily::Shell, [&book](StaffCall&) {
        return Reply::Json(book.CrmOn ? "{\"crmEnabled\":true}" : "{\"crmEnabled\":false}");
    });
    add(Method::Get, "/api/manage/crm/leads", StaffFamily::Accounts, crm([&broker](StaffCall& s) { return CrmLeadList(broker, s); }));
    add(Method::Get, "/api/manage/crm/leads/*", StaffFamily::Accounts, crm([&broker, &book](StaffCall& s) {
        const ClientBook::CrmLead* l = CrmFindLead(book, s.Arg());
        if (!l)
            return ClientRefusal(404, "LEAD_NOT_FOUND", "No such lead");
        JsonWriter w;
        w.BeginObject().Key("lead");
        CrmLeadJson(w, broker, *l);
        CrmEntriesJson(w, "notes", book.CrmNotes, QStringLiteral("LEAD"), l->Id, false);
        CrmEntriesJson(w, "tasks", book.CrmTasks, QStringLiteral("LEAD"), l->Id, true);
        w.EndObject();
        return Reply::Json(w.Take());
    }));
    add(Method::Post, "/api/manage/crm/leads", StaffFamily::CrmWrite, crm([&broker, &book](StaffCall& s) {
        ClientBook::CrmLead l;
        if (auto refusal = CrmLeadFields(broker, s.Http.Body, l, true))
            return *refusal;
        l.Id = book.NewId("lead-");
        l.Ref = QStringLiteral("L-") + l.Id.section(QLatin1Char('-'), -1);
        l.CreatedMs = TradingBook::NowMs();
        book.CrmLeads.prepend(l);
        JsonWriter w;
        CrmLeadJson(w, broker, l);
        return Reply::Json(w.Take(), 201);
    }));
    add(Method::Patch, "/api/manage/crm/leads/*", StaffFamily::CrmWrite, crm([&broker, &book](StaffCall& s) {
        ClientBook::CrmLead* l = CrmFindLead(book, s.Arg());
        if (!l)
            return ClientRefusal(404, "LEAD_NOT_FOUND", "No such lead");
        ClientBook::CrmLead changed = *l;
        if (auto refusal = CrmLeadFields(broker, s.Http.Body, changed, false))
            return *refusal;
        *l = changed;
        JsonWriter w;
        CrmLeadJson(w, broker, *l);
        return Reply::Json(w.Take());
    }));
    // {"action": "convert"}: the lead becomes a portal client, invited by e-mail.
    add(Method::Post, "/api/manage/crm/leads/*", StaffFamily::CrmWrite, crm([&book](StaffCall& s) {
        ClientBook::CrmLead* l = CrmFindLead(book, s.Arg());
        if (!l)
            return ClientRefusal(404, "LEAD_NOT_FOUND", "No such lead");
        if (s.Http.Body["action"].String() != QLatin1String("convert"))
            return ClientRefusal(400, "ACTION_INVALID", "convert");
        if (!l->ClientId.isEmpty())
            return ClientRefusal(409, "ALREADY_CONVERTED", "The lead is already a client");
        if (!l->Email.contains(QLatin1Char('@')))
            return ClientRefusal(400, "EMAIL_REQUIRED", "A client needs an e-mail address");
        ClientBook::PortalClient c;
        c.Id = book.NewId("cli-");
        c.Email = l->Email;
        c.FullName = l->FullName;
        c.Country = l->Country;
        c.Phone = l->Phone;
        c.OwnerId = l->OwnerId;
        c.Source = l->Source;
        c.CreatedMs = TradingBook::NowMs();
        book.Clients.prepend(c);
        l->ClientId = c.Id;
        l->Status = QStringLiteral("CONVERTED");
        book.SendEmail(c.Email, QStringLiteral("INVITE"), QStringLiteral("Your client portal invitation"));
        JsonWriter w;
        w.BeginObject().Key("clientId").String(c.Id).Key("clientRef").String(CrmClientRef(c.Id)).Key("invited").Bool(true).EndObject();
        return Reply::Json(w.Take(), 201);
    }));
    add(Method::Get, "/api/manage/crm/clients", StaffFamily::Accounts, crm([&broker](StaffCall& s) { return CrmClientList(broker, s); }));
    add(Method::Get, "/api/manage/crm/clients/*", StaffFamily::Accounts, crm([&broker](StaffCall& s) { return CrmClientPage(broker, s); }));
    add(Method::Patch, "/api/manage/crm/clients/*", StaffFamily::CrmWrite, crm([&broker, &book](StaffCall& s) {
        ClientBook::PortalClient* c = book.Client(s.Arg());
        if (!c)
            return ClientRefusal(404, "CLIENT_NOT_FOUND", "No such client");
        const QString owner = s.Http.Body["ownerId"].String();
        if (!owner.isEmpty() && !broker.Accounts.Staff.ById(owner))
            return StaffFieldError("ownerId", "a staff member");
        c->OwnerId = owner;
        return Reply::Json("{\"ok\":true}");
    }));
    add(Method::Post, "/api/manage/crm/notes", StaffFamily::CrmWrite, crm([&broker](StaffCall& s) { return CrmAddEntry(broker, s, false); }));
    add(Method::Post, "/api/manage/crm/tasks", StaffFamily::CrmWrite, crm([&broker](StaffCall& s) { return CrmAddEntry(broker, s, true); }));
    add(Method::Patch, "/api/manage/crm/tasks", StaffFamily::CrmWrite, crm([&book](StaffCall& s) {
        if (!s.Http.Body["done"].IsBool())
            return StaffFieldError("done", "true or false");
        for (ClientBook::CrmEntry& t : book.CrmTasks)
            if (t.Id == s.Http.Body["id"].String()) {
                t.Done = s.Http.Body["done"].Bool().value_or(false);
                return Reply::Json("{\"ok\":true}");
            }
        return ClientRefusal(404, "TASK_NOT_FOUND", "No such task");
    }));
    add(Method::Get, "/api/manage/crm/tickets", StaffFamily::Accounts, crm([&broker](StaffCall& s) { return CrmTickets(broker, s); }));
    add(Method::Get, "/api/manage/crm/tickets/*", StaffFamily::Accounts, crm([&book](StaffCall& s) {
        const ClientBook::Ticket* t = CrmFindTicket(book, s.Arg());
        return t ? CrmTicketPage(book, *t) : ClientRefusal(404, "TICKET_NOT_FOUND", "No such ticket");
    }));
    add(Method::Post, "/api/manage/crm/tickets/*", StaffFamily::CrmWrite, crm([&book](StaffCall& s) {
        ClientBook::Ticket* t = CrmFindTicket(book, s.Arg());
        if (!t)
            return ClientRefusal(404, "TICKET_NOT_FOUND", "No such ticket");
        const QString body = s.Http.Body["body"].String().trimmed();
        if (body.isEmpty())
            return StaffFieldError("body", "is required");
        if (!s.Http.Body["resolve"].IsBool())
            return StaffFieldError("resolve", "true or false");
        t->Messages.append({book.NewId("msg-"), s.User->Email, true, body, TradingBook::NowMs()});
        t->Status = s.Http.Body["resolve"].Bool().value_or(false) ? QStringLiteral("RESOLVED") : QStringLiteral("ANSWERED");
        t->UpdatedMs = TradingBook::NowMs();
        if (const ClientBook::PortalClient* c = book.Client(t->ClientId))
            book.SendEmail(c->Email, QStringLiteral("TICKET_REPLY"), QStringLiteral("Re: ") + t->Subject);
        return CrmTicketPage(book, *t);
    }));
    add(Method::Patch, "/api/manage/crm/tickets/*", StaffFamily::CrmWrite, crm([&book](StaffCall& s) {
        ClientBook::Ticket* t = CrmFindTicket(book, s.Arg());
        if (!t)
            return ClientRefusal(404, "TICKET_NOT_FOUND", "No such ticket");
        static const QStringList statuses{"OPEN", "ANSWERED", "RESOLVED"};
        if (!statuses.contains(s.Http.Body["status"].String()))
            return StaffFieldError("status", "OPEN, ANSWERED or RESOLVED");
        t->Status = s.Http.Body["status"].String();
        t->UpdatedMs = TradingBook::NowMs();
        return Reply::Json("{\"ok\":true}");
    }));
    add(Method::Get, "/api/manage/crm/leverage-requests", StaffFamily::Accounts, crm([&broker](StaffCall& s) { return CrmLeverage(broker, s); }));
    add(Method::Patch, "/api/manage/crm/leverage-requests", StaffFamily::CrmWrite, crm([&broker](StaffCall& s) { return CrmLeverage(broker, s); }));
    add(Method::Get, "/api/manage/crm/ib-payout-requests", StaffFamily::Accounts, crm([&broker](StaffCall& s) { return CrmPayouts(broker, s); }));
    add(Method::Patch, "/api/manage/crm/ib-payout-requests", StaffFamily::CrmWrite, crm([&broker](StaffCall& s) { return CrmPayouts(broker, s); }));

    add(Method::Get, "/api/manage/leads", StaffFamily::Accounts, [&broker, &book](StaffCall&) {
        QList<QByteArray> rows;
        for (const ClientBook::Lead& l : book.Leads)
            rows.append(CrmPlainLeadJson(broker, l));
        return Reply::Json("[" + rows.join(',') + "]");
    });
    add(Method::Get, "/api/manage/leads/assignees", StaffFamily::Accounts, [&broker](StaffCall&) {
        JsonWriter w;
        w.BeginObject().Key("rows").BeginArray();
        for (const StaffUser& u : broker.Accounts.Staff.Users())
            if (u.Status == QLatin1String("ACTIVE"))
                w.BeginObject().Key("id").String(u.Id).Key("email").String(u.Email).EndObject();
        w.EndArray().EndObject();
        return Reply::Json(w.Take());
    });
    add(Method::Post, "/api/manage/leads", StaffFamily::CrmWrite, [&broker, &book](StaffCall& s) {
        const JsonElement& b = s.Http.Body;
        if (b["fullName"].String().trimmed().isEmpty())
            return StaffFieldError("fullName", "is required");
        ClientBook::Lead l{book.NewId("pl-"), b["fullName"].String().trimmed(), b["email"].String(), b["phone"].String(),
                           b["country"].String(), b["source"].String(), QStringLiteral("NEW"), b["notes"].String(), {}, {},
                           TradingBook::NowMs()};
        book.Leads.prepend(l);
        return Reply::Json(CrmPlainLeadJson(broker, l), 201);
    });
    add(Method::Patch, "/api/manage/leads/*", StaffFamily::CrmWrite, [&broker](StaffCall& s) { return CrmPlainLeadPatch(broker, s); });

    // {"enabled": false}: the broker's CRM is switched off.
    AddRoute(http, broker, "/dev/crm", Method::Post, [&book](const Call& call) {
        book.CrmOn = call.Body["enabled"].Bool().value_or(true);
        return Reply::Json("{\"ok\":true}");
    });
    // {"clientId", "subject", "body"}: a client opens a support ticket.
    AddRoute(http, broker, "/dev/ticket", Method::Post, [&book](const Call& call) {
        const ClientBook::PortalClient* c = book.Client(call.Body["clientId"].String());
        if (!c)
            return Reply::Error(404, "CLIENT_NOT_FOUND");
        ClientBook::Ticket t;
        t.Id = book.NewId("tkt-");
        t.ClientId = c->Id;
        t.Subject = call.Body["subject"].String();
        t.CreatedMs = t.UpdatedMs = TradingBook::NowMs();
        t.Messages.append({book.NewId("msg-"), c->Email, false, call.Body["body"].String(), t.CreatedMs});
        book.Tickets.prepend(t);
        return Reply::Json("{\"id\":\"" + t.Id.toUtf8() + "\"}");
    });
    // {"account", "to"}: a client asks for another leverage.
    AddRoute(http, broker, "/dev/leverage-request", Method::Post, [&broker, &book](const Call& call) {
        const Account* a = broker.Accounts.Find(call.Body["account"].String());
        const auto to = call.Body["to"].Int64();
        if (!a || !to)
            return Reply::Error(400, "INVALID_REQUEST", "an account and a leverage");
        ClientBook::LeverageRequest r{book.NewId("lev-"), a->Number, a->Leverage, int(*to), QStringLiteral("PENDING"), {}, TradingBook::NowMs()};
        book.LeverageRequests.prepend(r);
        return Reply::Json("{\"id\":\"" + r.Id.toUtf8() + "\"}");
    });
}
