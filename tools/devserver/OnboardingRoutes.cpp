/*
 * Answers the staff routes for KYC, live-account applications, client registrations and
 * introducing brokers, plus the /dev routes that stand in for what clients and partners would do.
 * RegisterOnboardingRoutes binds each path to a lambda or to one of the Onboarding functions, and
 * they share one ClientBook, reached through the Broker, as their store. Dev routes put records in
 * that book, such as submissions, applications and earned commission; staff routes then list them
 * and decide on those still PENDING. Handlers check their input before they change a record, so a
 * refused request leaves the book's records as they were. Decisions on submissions and
 * applications also queue an e-mail to the client, and several staff actions add an audit entry.
 */
#include "ClientBook.h"
#include "Secrets.h"
#include "StaffOps.h"

#include "shared/io/JsonWriter.h"

#include <QRegularExpression>

#include <cmath>

using Method = QHttpServerRequest::Method;
using ondel::io::JsonElement;
using ondel::io::JsonWriter;

// Onboarding and partners as staff work them: KYC of trading accounts and of portal clients with their images,
// KYC uploaded by staff, live-account applications, registrations and the verification e-mail, and the
// introducing brokers (links, commission, payouts that a second staff member approves, suspension).
namespace {

// Tested with a plain greater-than against one part at a time, so a document of exactly 26,214,400
// bytes still passes and the limit does not apply to the form as a whole.
constexpr qint64 OnboardingMaxFile = 25LL * 1024 * 1024;

// The type of an upload from its first bytes; empty for anything that is no picture or PDF.
QByteArray OnboardingSniff(const QByteArray& bytes) {
    // The type is taken from the content and not from the file name or the part's own header.
    // OnboardingDocument later serves this value as the Content-Type, so adding a type here also
    // decides what staff browsers receive.
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return "image/png";
    if (bytes.startsWith("\xff\xd8\xff"))
        return "image/jpeg";
    if (bytes.startsWith("%PDF-"))
        return "application/pdf";
    // The empty result is the refusal signal: OnboardingUpload turns it into FILE_TYPE_INVALID.
    // Data shorter than a signature ends up here as well, an empty part included.
    return {};
}

// One part of a multipart form, copied out of the request body by OnboardingParts. A part without
// a file name, such as a plain text field, has an empty FileName.
struct OnboardingPart {
    QString Name;
    QString FileName;
    // The bytes between the part's blank line and the CRLF before the next boundary, with no
    // transfer decoding applied.
    QByteArray Data;
};

// The parts of a multipart/form-data body; none when the body does not follow its boundary.
std::optional<QList<OnboardingPart>> OnboardingParts(const Call& call) {
    // The boundary is announced in the Content-Type header. Without it the body cannot be split,
    // so any other media type, or a missing boundary parameter, ends here.
    const QByteArray type = call.Header("content-type");
    const qsizetype at = type.indexOf("boundary=");
    if (!type.startsWith("multipart/form-data") || at < 0)
        return std::nullopt;
    QByteArray boundary = type.mid(at + 9);
    // Another parameter may follow the boundary, as in boundary=X; charset=utf-8, and would
    // otherwise become part of the delimiter.
    if (const qsizetype semi = boundary.indexOf(';'); semi >= 0)
        boundary.truncate(semi);
    // In the body each delimiter is the announced boundary with two dashes in front, and the
    // header may quote the value. Both boundary=X and boundary="X" become --X here.
    boundary = "--" + boundary.trimmed().replace("\"", "");
    const QByteArray body = call.Request.body();
    QList<OnboardingPart> parts;
    qsizetype pos = body.indexOf(boundary);
    while (pos >= 0) {
        pos += boundary.size();
        // The last delimiter carries two more dashes, as in --X--. This is the one successful way
        // out, so a body cut off before its closing delimiter is refused even when the earlier
        // parts were complete. A form holding just the closing delimiter gives an empty list, not
        // nullopt.
        if (body.mid(pos, 2) == "--")
            return parts;
        pos += 2;   // CRLF after the boundary
        // A part is headers, a blank line, then data up to the CRLF that precedes the next
        // delimiter. That CRLF belongs to the delimiter, which is why it is part of the search
        // text and does not end up in Data.
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        const qsizetype next = body.indexOf("\r\n" + boundary, pos);
        // A blank line found beyond the next delimiter belongs to a later part, which means this
        // part has no end to its headers.
        if (headEnd < 0 || next < 0 || headEnd > next)
            return std::nullopt;
        const QString head = QString::fromUtf8(body.mid(pos, headEnd - pos));
        static const QRegularExpression name(QStringLiteral("name=\"([^\"]*)\"")), file(QStringLiteral("filename=\"([^\"]*)\""));
        OnboardingPart part;
        part.Name = name.match(head).captured(1);
        part.FileName = file.match(head).captured(1);
        // The 4 is the length of the blank line's CRLF CRLF. With headEnd at 60 and next at 100,
        // Data starts at 64 and is 36 bytes long.
        part.Data = body.mid(headEnd + 4, next - headEnd - 4);
        parts.append(part);
        // Skips just the CRLF, so that pos stands on the delimiter again, as the top of the loop
        // expects.
        pos = next + 2;
    }
    // Reached only when the body does not contain the delimiter at all, since once the loop is
    // entered it ends through a return.
    return std::nullopt;
}

// Gives an empty text for an unknown account, so callers need no null check of their own.
QString OnboardingEmailOf(Broker& broker, const QString& account) {
    const Account* a = broker.Accounts.Find(account);
    return a ? StaffOps::Of(broker).Extra(*a).Email : QString();
}

// The row for both kinds of submission. The fields up to createdAt are common; after them come
// account fields when Account is set, or else the portal client's answers and contact data.
// Document bytes are left out: staff fetch them from the document route, and the row only says
// whether an address proof exists.
QByteArray OnboardingKycJson(Broker& broker, const ClientBook::KycSubmission& k) {
    JsonWriter w;
    w.BeginObject().Key("id").String(k.Id).Key("status").String(k.Status).Key("documentType").String(k.DocumentType);
    w.Key("rejectionReason").String(k.RejectionReason).Key("hasAddressProof").Bool(k.Documents.contains(QStringLiteral("addressProof")));
    w.Key("createdAt").String(TradingBook::IsoTime(k.CreatedMs));
    if (!k.Account.isEmpty()) {
        const Account* a = broker.Accounts.Find(k.Account);
        const StaffOps::AccountExtra& e = StaffOps::Of(broker).Extra(*a);
        w.Key("accountNumber").String(k.Account).Key("accountFullName").String(a->FullName);
        w.Key("accountCountry").String(e.Country).Key("accountPhone").String(e.Phone);
    } else if (const ClientBook::PortalClient* c = ClientBook::Of(broker).Client(k.ClientId)) {
        // These names pair with k.Answers by position, so their order must match the order in
        // which the answers are stored, as in /dev/kyc-submission, where "salary" at index 1 comes
        // out as sourceOfFunds. A missing answer becomes an empty text.
        static const char* keys[] = {"annualIncome", "sourceOfFunds", "tradingExperience", "employmentStatus", "riskTolerance"};
        for (int i = 0; i < 5; ++i)
            w.Key(keys[i]).String(k.Answers.value(i));
        w.Key("clientFullName").String(c->FullName).Key("clientEmail").String(c->Email).Key("clientCountry").String(c->Country);
        w.Key("clientPhone").String(c->Phone).Key("clientId").String(c->Id).Key("clientEmailVerified").Bool(c->Verified);
    }
    w.EndObject();
    return w.Take();
}

// Approves or rejects a KYC submission; a rejection needs its reason, which goes to the client.
Reply OnboardingKycAction(Broker& broker, StaffCall& staff, QList<ClientBook::KycSubmission>& list) {
    // The list is either book.Kyc or book.ClientKyc, passed by reference, so changing k below
    // changes the stored submission itself.
    ClientBook& book = ClientBook::Of(broker);
    for (ClientBook::KycSubmission& k : list) {
        if (k.Id != staff.Arg())
            continue;
        // Scope is checked before the status, so staff outside the account's scope get the same
        // answer whether or not the submission was decided. Portal clients' submissions carry no
        // account and skip this check.
        if (!k.Account.isEmpty() && !StaffRouter::InScope(*staff.User, k.Account))
            return StaffOutOfScope(staff);
        // A submission is decided once. Without this a repeated request would send the e-mail
        // again, or reverse an approval after KycApproved was set.
        if (k.Status != QLatin1String("PENDING"))
            return ClientRefusal(409, "ALREADY_DECIDED", "The submission was already decided");
        const QString action = staff.Http.Body["action"].String().toUpper();
        const QString reason = staff.Http.Body["rejectionReason"].String().trimmed();
        const ClientBook::PortalClient* client = book.Client(k.ClientId);
        // An account's address comes from its staff-side extra data, a portal client's from its
        // registration. It is empty when neither is found.
        const QString to = k.Account.isEmpty() ? (client ? client->Email : QString()) : OnboardingEmailOf(broker, k.Account);
        if (action == QLatin1String("APPROVE")) {
            k.Status = QStringLiteral("APPROVED");
            // The approved flag is kept per trading account, so approving a portal client's
            // submission changes only the submission's status.
            if (!k.Account.isEmpty())
                book.KycApproved.insert(k.Account, true);
            book.SendEmail(to, QStringLiteral("KYC_APPROVED"), QStringLiteral("Your identity is verified"));
        } else if (action == QLatin1String("REJECT")) {
            // Checked before the status is written, so a rejection without a reason leaves the
            // submission PENDING and it can be decided again.
            if (reason.isEmpty())
                return ClientRefusal(400, "REASON_REQUIRED", "A rejection needs its reason");
            k.Status = QStringLiteral("REJECTED");
            k.RejectionReason = reason;
            book.SendEmail(to, QStringLiteral("KYC_REJECTED"), QStringLiteral("Your documents need another look"));
        } else {
            return ClientRefusal(400, "ACTION_INVALID", "APPROVE or REJECT");
        }
        return Reply::Json(OnboardingKycJson(broker, k));
    }
    return ClientRefusal(404, "REQUEST_NOT_FOUND", "No such submission");
}

// Finds the submission first and then the requested side, so the two 404 answers differ:
// REQUEST_NOT_FOUND for the id, DOCUMENT_NOT_FOUND for the side.
Reply OnboardingDocument(Broker& broker, StaffCall& staff, const QList<ClientBook::KycSubmission>& list) {
    for (const ClientBook::KycSubmission& k : list) {
        if (k.Id != staff.Arg())
            continue;
        if (!k.Account.isEmpty() && !StaffRouter::InScope(*staff.User, k.Account))
            return StaffOutOfScope(staff);
        // The side query value is the key under which the document was stored: front, back or
        // addressProof. It has to match exactly.
        const auto doc = k.Documents.constFind(staff.Http.Query(QStringLiteral("side")));
        if (doc == k.Documents.cend())
            return ClientRefusal(404, "DOCUMENT_NOT_FOUND", "No document on that side");
        // Reply::Json carries the raw document bytes here, so the media type stored with the
        // document has to be set on the reply.
        Reply r = Reply::Json(doc->Bytes);
        r.With("Content-Type", doc->MediaType);
        return r;
    }
    (void)broker;
    return ClientRefusal(404, "REQUEST_NOT_FOUND", "No such submission");
}

// Builds the submission in a local object and puts it in the book only after the whole form has
// passed, so one bad part stores nothing. The parts may come in any order, because documentType
// and front are checked after the loop.
Reply OnboardingUpload(Broker& broker, StaffCall& staff) {
    const auto parts = OnboardingParts(staff.Http);
    if (!parts)
        return ClientRefusal(400, "FORM_INVALID", "a multipart form");
    ClientBook& book = ClientBook::Of(broker);
    ClientBook::KycSubmission k;
    for (const OnboardingPart& p : *parts) {
        // The one text field of the form. It skips the size and signature checks, which apply to
        // documents, and its value is checked against the list after the loop.
        if (p.Name == QLatin1String("documentType")) {
            k.DocumentType = QString::fromUtf8(p.Data);
            continue;
        }
        // An unknown part is refused rather than ignored, so a misspelled field name shows up at
        // once instead of as a missing document.
        if (p.Name != QLatin1String("front") && p.Name != QLatin1String("back") && p.Name != QLatin1String("addressProof"))
            return ClientRefusal(400, "FIELD_UNKNOWN", QStringLiteral("unknown part ") + p.Name);
        if (p.Data.size() > OnboardingMaxFile)
            return ClientRefusal(413, "FILE_TOO_LARGE", "A document is 25 MiB at most");
        const QByteArray type = OnboardingSniff(p.Data);
        if (type.isEmpty())
            return ClientRefusal(400, "FILE_TYPE_INVALID", "A PNG or JPEG picture, or a PDF");
        // Keyed by part name: when a form sends the same side twice, the later document replaces
        // the earlier one.
        k.Documents.insert(p.Name, {p.Data, type, p.FileName});
    }
    static const QStringList types{"passport", "national_id", "drivers_license"};
    if (!types.contains(k.DocumentType))
        return ClientRefusal(400, "DOCUMENT_TYPE_INVALID", "passport, national_id or drivers_license");
    if (!k.Documents.contains(QStringLiteral("front")))
        return ClientRefusal(400, "FRONT_REQUIRED", "The front of the document is required");
    k.Id = book.NewId("kyc-");
    // The account is the one named in the path, so this submission goes into book.Kyc and not into
    // ClientKyc. Status is not set here and keeps the default of KycSubmission.
    k.Account = staff.Arg();
    k.CreatedMs = TradingBook::NowMs();
    // Prepending keeps the newest submission first, and the list route returns the rows in stored
    // order.
    book.Kyc.prepend(k);
    broker.Office->AddAudit(staff.User->Email, QStringLiteral("KYC_UPLOADED"), QStringLiteral("KYC uploaded"), QStringLiteral("ACCOUNT"),
                            k.Account, k.Account, k.CreatedMs);
    JsonWriter w;
    w.BeginObject().Key("id").String(k.Id).Key("status").String(k.Status).Key("documents").Int(k.Documents.size()).EndObject();
    return Reply::Json(w.Take(), 201);
}

// The applying client may be missing from the book. Its fields are then empty texts and
// clientEmailVerified is false, so the row keeps the same shape.
QByteArray OnboardingApplicationJson(Broker& broker, const ClientBook::Application& a) {
    const ClientBook::PortalClient* c = ClientBook::Of(broker).Client(a.ClientId);
    JsonWriter w;
    w.BeginObject().Key("id").String(a.Id).Key("status").String(a.Status).Key("rejectionReason").String(a.RejectionReason);
    w.Key("accountTypeName").String(a.AccountTypeName).Key("createdAccountNumber").String(a.CreatedAccountNumber);
    w.Key("clientFullName").String(c ? c->FullName : QString()).Key("clientEmail").String(c ? c->Email : QString());
    w.Key("clientCountry").String(c ? c->Country : QString()).Key("clientPhone").String(c ? c->Phone : QString());
    w.Key("createdAt").String(TradingBook::IsoTime(a.CreatedMs)).Key("clientId").String(a.ClientId);
    w.Key("clientEmailVerified").Bool(c && c->Verified).EndObject();
    return w.Take();
}

// Approval opens the live account in the group asked (the default one when none) for the applying client.
Reply OnboardingApplicationAction(Broker& broker, StaffCall& staff) {
    ClientBook& book = ClientBook::Of(broker);
    for (ClientBook::Application& a : book.Applications) {
        if (a.Id != staff.Arg())
            continue;
        // Keeps a second approval of the same application from opening a second account.
        if (a.Status != QLatin1String("PENDING"))
            return ClientRefusal(409, "ALREADY_DECIDED", "The application was already decided");
        const JsonElement& b = staff.Http.Body;
        const QString action = b["action"].String().toUpper();
        ClientBook::PortalClient* c = book.Client(a.ClientId);
        if (action == QLatin1String("REJECT")) {
            const QString reason = b["rejectionReason"].String().trimmed();
            if (reason.isEmpty())
                return ClientRefusal(400, "REASON_REQUIRED", "A rejection needs its reason");
            a.Status = QStringLiteral("REJECTED");
            a.RejectionReason = reason;
            book.SendEmail(c ? c->Email : QString(), QStringLiteral("APPLICATION_REJECTED"), QStringLiteral("Your application"));
            return Reply::Json(OnboardingApplicationJson(broker, a));
        }
        if (action != QLatin1String("APPROVE"))
            return ClientRefusal(400, "ACTION_INVALID", "APPROVE or REJECT");
        // Leverage is optional, but refused when present and wrong: 500 passes, while 0, 1001 and
        // the text "500" do not. Both optional fields are checked before an account is made,
        // because nothing below takes an account back.
        const auto leverage = b["leverage"].Int64();
        if (!b["leverage"].IsUndefined() && (!b["leverage"].IsNumber() || !leverage || *leverage < 1 || *leverage > 1000))
            return StaffFieldError("leverage", "a whole number from 1 to 1000");
        if (!b["groupId"].IsUndefined() && (!b["groupId"].IsString() || b["groupId"].String().isEmpty()))
            return StaffFieldError("groupId", "a group id");
        // Takes the lowest free number from 8001 up. With 8001 and 8002 in use, the new account
        // becomes 8003.
        int number = 8001;
        while (broker.Accounts.Find(QString::number(number)))
            ++number;
        QString error;
        // The account line is the number, a random token and LIVE, joined by colons. When it is
        // refused the application is still PENDING, since its status is written only after the
        // account exists.
        if (!broker.Accounts.AddFromLine(QStringLiteral("%1:%2:LIVE").arg(number).arg(RandomToken(12)), error))
            return Reply::Error(500, "INTERNAL", error);
        Account* account = broker.Accounts.Find(QString::number(number));
        // Set here so that the account opens with no balance whatever the line gave it.
        // MoneyState::Of skips accounts with neither balance nor credit, so opening such an
        // account is not reported as a balance move.
        account->Balance = 0;
        account->Owner = a.ClientId;
        account->FullName = c ? c->FullName : QString();
        // Without a leverage in the request the account keeps the one it was created with. The
        // range check above makes the narrowing to int lossless.
        if (leverage)
            account->Leverage = int(*leverage);
        StaffOps::AccountExtra& e = StaffOps::Of(broker).Extra(*account);
        // When the client is unknown, the address already in the extra data stays and is not
        // overwritten with an empty text.
        e.Email = c ? c->Email : e.Email;
        if (b["groupId"].IsString())
            e.GroupId = b["groupId"].String();
        a.Status = QStringLiteral("APPROVED");
        a.CreatedAccountNumber = account->Number;
        book.SendEmail(e.Email, QStringLiteral("LIVE_ACCOUNT_OPENED"), QStringLiteral("Your live account is open"));
        broker.Office->AddAudit(staff.User->Email, QStringLiteral("LIVE_ACCOUNT_APPROVED"), QStringLiteral("Live account approved"),
                                QStringLiteral("ACCOUNT"), account->Number, account->Number, TradingBook::NowMs());
        JsonWriter w;
        w.BeginObject().Key("ok").Bool(true).Key("accountNumber").String(account->Number).Key("leverage").Int(account->Leverage).EndObject();
        return Reply::Json(w.Take());
    }
    return ClientRefusal(404, "REQUEST_NOT_FOUND", "No such application");
}

// An account's id and its number are the same text here, so each is written under both keys. A
// link whose accounts are gone still gives a full row, with empty names and USD as the currency.
QByteArray OnboardingLinkJson(Broker& broker, const ClientBook::IbLink& l) {
    const Account* ib = broker.Accounts.Find(l.IbAccount);
    const Account* client = broker.Accounts.Find(l.ClientAccount);
    // value() returns a default Partner when there is no entry, so listing links adds nothing to
    // Partners.
    const ClientBook::Partner partner = ClientBook::Of(broker).Partners.value(l.IbAccount);
    JsonWriter w;
    w.BeginObject().Key("id").String(l.Id).Key("ibAccountId").String(l.IbAccount).Key("ibAccountNumber").String(l.IbAccount);
    w.Key("ibAccountFullName").String(ib ? ib->FullName : QString()).Key("clientAccountId").String(l.ClientAccount);
    w.Key("clientAccountNumber").String(l.ClientAccount).Key("clientAccountFullName").String(client ? client->FullName : QString());
    w.Key("commissionType").String(l.CommissionType).Key("commissionRate").String(l.CommissionRate);
    // Rounded to cents for display only: 12.346 is shown as 12.35 while l.Pending keeps its full
    // value.
    w.Key("pendingCommission").Double(std::round(l.Pending * 100) / 100).Key("lastPayoutAt").String(StaffIso(l.LastPayoutMs));
    w.Key("createdAt").String(TradingBook::IsoTime(l.CreatedMs)).Key("currency").String(ib ? ib->Currency : QStringLiteral("USD"));
    w.Key("partnerSuspendedAt").String(StaffIso(partner.SuspendedMs));
    w.Key("partnerAccountStatus").String(ib ? StaffOps::Of(broker).Extra(*ib).Status : QString()).EndObject();
    return w.Take();
}

// A commission rate: a decimal text of at most four decimals, 0 or more; a percentage is 100 at most.
std::optional<Reply> OnboardingRateRefusal(const JsonElement& type, const JsonElement& rate) {
    // Accepts "7" and "0.1234"; refuses "-1", ".5", "1." and "0.12345". The rate stays a text from
    // request to storage, so the client gets back exactly what it sent.
    static const QRegularExpression shape(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,4})?$"));
    if (!type.IsString() || (type.String() != QLatin1String("PER_LOT") && type.String() != QLatin1String("PERCENTAGE")))
        return StaffFieldError("commissionType", "PER_LOT or PERCENTAGE");
    if (!rate.IsString() || !shape.match(rate.String()).hasMatch())
        return StaffFieldError("commissionRate", "a decimal text with at most four decimals");
    if (type.String() == QLatin1String("PERCENTAGE") && rate.String().toDouble() > 100)
        return StaffFieldError("commissionRate", "100 at most");
    return std::nullopt;
}

// A staff payout of partner pay: with dual approval it waits for a second staff member and the pay stays owed until
// then; with one approval the partner is credited at once.
Reply OnboardingAskPayout(Broker& broker, StaffCall& staff, const QString& ibAccount, const QString& linkId) {
    // An empty linkId means all links of the partner (the release-owed route); a given one limits
    // the payout to that link (the PAY action).
    ClientBook& book = ClientBook::Of(broker);
    if (book.Partners.value(ibAccount).SuspendedMs)
        return ClientRefusal(409, "PARTNER_SUSPENDED", "The partner is suspended");
    // Adds up what the chosen links owe. After the loop client holds the last matching link's
    // account, which is used only when linkId names a single link.
    double owed = 0;
    QString client;
    for (const ClientBook::IbLink& l : book.IbLinks)
        if (l.IbAccount == ibAccount && (linkId.isEmpty() || l.Id == linkId)) {
            owed += l.Pending;
            client = l.ClientAccount;
        }
    // Amounts already waiting for approval are taken off, so the same pay is not asked for twice.
    // A link owing 80 with a waiting request of 30 leaves 50. A waiting request without a LinkId
    // covers the whole partner and therefore counts against a single link too.
    for (const ClientBook::Payout& p : book.Payouts)
        if (p.Status == QLatin1String("PENDING") && p.IbAccount == ibAccount && (linkId.isEmpty() || p.LinkId == linkId || p.LinkId.isEmpty()))
            owed -= p.Amount;
    // Rounding to cents also removes floating-point residue: 0.1 + 0.2 - 0.3 leaves about
    // 0.00000000000000006, which becomes 0 and is refused as nothing owed.
    owed = std::round(owed * 100) / 100;
    if (owed <= 0)
        return ClientRefusal(400, "NOTHING_OWED", "Nothing is owed that is not already waiting for approval");
    // Records who asked, so that the approval can be told from the request. A payout the partner
    // asks for itself, as in /dev/payout-request, has an empty text in this place.
    ClientBook::Payout p{book.NewId("pay-"), linkId, ibAccount, linkId.isEmpty() ? QString() : client, owed,
                         QStringLiteral("PENDING"), staff.User->Id, TradingBook::NowMs()};
    if (!book.IbPayoutDual) {
        // One approval: the partner account is credited now and the links owe nothing more.
        for (ClientBook::IbLink& l : book.IbLinks)
            if (l.IbAccount == ibAccount && (linkId.isEmpty() || l.Id == linkId)) {
                l.Pending = 0;
                l.LastPayoutMs = p.RequestedMs;
            }
        // Credits the rounded total in one transaction, with the payout id in its comment so that
        // the entry can be traced back to the payout.
        broker.Book->AddTransaction(ibAccount, QStringLiteral("IB_PAYOUT"), owed, QStringLiteral("IB commission ") + p.Id);
        p.Status = QStringLiteral("APPROVED");
        book.Payouts.prepend(p);
        JsonWriter paid;
        paid.BeginObject().Key("ok").Bool(true).Key("amount").String(StaffMoney(owed)).EndObject();
        return Reply::Json(paid.Take());
    }
    // Only the request is stored. Pending and the balance do not change, and MoneyState does not
    // digest payouts, so asking alone is not reported as a balance move.
    book.Payouts.prepend(p);
    JsonWriter w;
    w.BeginObject().Key("pending").Bool(true).Key("requestId").String(p.Id).Key("amount").String(StaffMoney(owed)).EndObject();
    return Reply::Json(w.Take(), 202);
}

// Serves suspend, resume and release-owed, told apart by what. An account counts as a partner when
// at least one link names it as IbAccount; it needs no entry in Partners for that.
Reply OnboardingPartner(Broker& broker, StaffCall& staff, const QString& what) {
    ClientBook& book = ClientBook::Of(broker);
    const QString id = staff.Arg();
    const bool known = std::any_of(book.IbLinks.cbegin(), book.IbLinks.cend(), [&id](const ClientBook::IbLink& l) { return l.IbAccount == id; });
    if (!known)
        return ClientRefusal(404, "PARTNER_NOT_FOUND", "No such partner");
    if (!StaffRouter::InScope(*staff.User, id))
        return StaffOutOfScope(staff);
    // operator[] adds a default entry when there is none, and the reference lets the branches
    // below write to the stored partner. A SuspendedMs of 0 means not suspended.
    ClientBook::Partner& partner = book.Partners[id];
    if (what == QLatin1String("suspend")) {
        const QString reason = staff.Http.Body["reason"].String().trimmed();
        if (reason.isEmpty())
            return ClientRefusal(400, "REASON_REQUIRED", "A suspension needs its reason");
        if (partner.SuspendedMs)
            return ClientRefusal(409, "ALREADY_SUSPENDED", "The partner is already suspended");
        partner = {TradingBook::NowMs(), reason};
    } else if (what == QLatin1String("resume")) {
        // Resume reads no field from the body but still requires an object, so a request with an
        // empty body is refused.
        if (!staff.Http.Body.IsObject())
            return StaffFieldError("body", "a JSON object");
        if (!partner.SuspendedMs)
            return ClientRefusal(409, "NOT_SUSPENDED", "The partner is not suspended");
        partner = {};
    } else {
        // The release-owed case. It returns here, past the audit entry and the reply below, which
        // serve only suspend and resume; whether the partner is suspended is checked in
        // OnboardingAskPayout.
        return OnboardingAskPayout(broker, staff, id, QString());
    }
    broker.Office->AddAudit(staff.User->Email, what == QLatin1String("suspend") ? QStringLiteral("PARTNER_SUSPENDED") : QStringLiteral("PARTNER_RESUMED"),
                            what == QLatin1String("suspend") ? QStringLiteral("Partner suspended") : QStringLiteral("Partner resumed"),
                            QStringLiteral("ACCOUNT"), id, id, TradingBook::NowMs());
    JsonWriter w;
    w.BeginObject().Key("ok").Bool(true).Key("suspendedAt").String(StaffIso(partner.SuspendedMs)).EndObject();
    return Reply::Json(w.Take());
}

// A small picture for submissions made through the dev controls.
QByteArray OnboardingPicture() { return QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'p'); }

}  // namespace

// The handlers keep references to broker and its ClientBook and run long after this function
// returns, so both must outlive the router and the HTTP server.
void RegisterOnboardingRoutes(StaffRouter& router, QHttpServer& http, Broker& broker) {
    // Gives the router the account number from the first wildcard of the path, or an empty text
    // when there is none. Only the KYC upload route uses it; other handlers that limit by account
    // call InScope themselves.
    const auto pathAccount = [](const Call&, const QStringList& args) { return args.value(0); };
    ClientBook& book = ClientBook::Of(broker);

    router.Add({Method::Get, "/api/manage/kyc-requests", StaffFamily::Kyc, [&broker, &book](StaffCall& staff) {
        QList<QByteArray> rows;
        for (const ClientBook::KycSubmission& k : book.Kyc)
            if (StaffRouter::InScope(*staff.User, k.Account))
                rows.append(OnboardingKycJson(broker, k));
        return Reply::Json("[" + rows.join(',') + "]");
    }});
    router.Add({Method::Patch, "/api/manage/kyc-requests/*", StaffFamily::Kyc,
                [&broker, &book](StaffCall& staff) { return OnboardingKycAction(broker, staff, book.Kyc); }});
    router.Add({Method::Get, "/api/manage/kyc-requests/*/document", StaffFamily::Kyc,
                [&broker, &book](StaffCall& staff) { return OnboardingDocument(broker, staff, book.Kyc); }});
    // These submissions belong to portal clients and carry no trading account, so there is no
    // account scope to filter the rows by.
    router.Add({Method::Get, "/api/manage/client-kyc-requests", StaffFamily::Kyc, [&broker, &book](StaffCall&) {
        QList<QByteArray> rows;
        for (const ClientBook::KycSubmission& k : book.ClientKyc)
            rows.append(OnboardingKycJson(broker, k));
        return Reply::Json("[" + rows.join(',') + "]");
    }});
    // Same handler as for trading accounts, given the other list. An id from one list is therefore
    // not found through the other route.
    router.Add({Method::Patch, "/api/manage/client-kyc-requests/*", StaffFamily::Kyc,
                [&broker, &book](StaffCall& staff) { return OnboardingKycAction(broker, staff, book.ClientKyc); }});
    router.Add({Method::Get, "/api/manage/client-kyc-requests/*/document", StaffFamily::Kyc,
                [&broker, &book](StaffCall& staff) { return OnboardingDocument(broker, staff, book.ClientKyc); }});
    router.Add({Method::Post, "/api/manage/accounts/*/kyc", StaffFamily::Kyc,
                [&broker](StaffCall& staff) { return OnboardingUpload(broker, staff); }, false, pathAccount});

    router.Add({Method::Get, "/api/manage/live-account-requests", StaffFamily::Kyc, [&broker, &book](StaffCall&) {
        QList<QByteArray> rows;
        for (const ClientBook::Application& a : book.Applications)
            rows.append(OnboardingApplicationJson(broker, a));
        return Reply::Json("[" + rows.join(',') + "]");
    }});
    router.Add({Method::Patch, "/api/manage/live-account-requests/*", StaffFamily::Kyc,
                [&broker](StaffCall& staff) { return OnboardingApplicationAction(broker, staff); }});
    router.Add({Method::Get, "/api/manage/clients", StaffFamily::Kyc, [&book](StaffCall&) {
        JsonWriter w;
        w.BeginObject().Key("registrations").BeginArray();
        for (const ClientBook::PortalClient& c : book.Clients) {
            w.BeginObject().Key("id").String(c.Id).Key("email").String(c.Email).Key("fullName").String(c.FullName);
            w.Key("status").String(c.Status).Key("verified").Bool(c.Verified).Key("verifiedAt").String(StaffIso(c.VerifiedMs));
            w.Key("createdAt").String(TradingBook::IsoTime(c.CreatedMs)).Key("country").String(c.Country).Key("phone").String(c.Phone);
            w.EndObject();
        }
        w.EndArray().EndObject();
        return Reply::Json(w.Take());
    }});
    router.Add({Method::Post, "/api/manage/clients/*/resend-verification", StaffFamily::Kyc, [&book](StaffCall& staff) {
        // With the switch off the answer is a plain NOT_FOUND, given before the client is looked
        // up, so it does not depend on the id.
        if (!book.ResendOn)
            return Reply::Error(404, "NOT_FOUND");
        ClientBook::PortalClient* c = book.Client(staff.Arg());
        if (!c)
            return ClientRefusal(404, "CLIENT_NOT_FOUND", "No such client");
        if (c->Verified)
            return ClientRefusal(409, "ALREADY_VERIFIED", "The e-mail address is already verified");
        // Three verification e-mails per client an hour, as a mail provider's limits would allow.
        const qint64 hourAgo = TradingBook::NowMs() - 3600LL * 1000;
        // Counts by address and kind, so the WELCOME e-mail sent at registration does not use up
        // one of the three. The window slides: with sends at 10:00, 10:10 and 10:20, the next one
        // is accepted from 11:00 on.
        int recent = 0;
        for (const ClientBook::Email& e : book.Emails)
            if (e.To == c->Email && e.Kind == u"VERIFY_EMAIL" && e.AtMs > hourAgo)
                ++recent;
        if (recent >= 3)
            return ClientRefusal(429, "RATE_LIMITED", "Too many verification e-mails for this client");
        book.SendEmail(c->Email, QStringLiteral("VERIFY_EMAIL"), QStringLiteral("Confirm your e-mail address"));
        JsonWriter w;
        w.BeginObject().Key("ok").Bool(true).Key("to").String(c->Email).EndObject();
        return Reply::Json(w.Take());
    }});

    router.Add({Method::Get, "/api/manage/ib-relationships", StaffFamily::Money, [&broker, &book](StaffCall& staff) {
        QList<QByteArray> rows;
        // One side in scope is enough to see a link, while creating one below needs both accounts
        // in scope.
        for (const ClientBook::IbLink& l : book.IbLinks)
            if (StaffRouter::InScope(*staff.User, l.IbAccount) || StaffRouter::InScope(*staff.User, l.ClientAccount))
                rows.append(OnboardingLinkJson(broker, l));
        return Reply::Json("[" + rows.join(',') + "]");
    }});
    router.Add({Method::Post, "/api/manage/ib-relationships", StaffFamily::Money, [&broker, &book](StaffCall& staff) {
        const JsonElement& b = staff.Http.Body;
        const Account* ib = broker.Accounts.Find(b["ibAccountId"].String());
        const Account* client = broker.Accounts.Find(b["clientAccountId"].String());
        if (!ib || !client)
            return ClientRefusal(404, "ACCOUNT_NOT_FOUND", "No such account");
        if (!StaffRouter::InScope(*staff.User, ib->Number) || !StaffRouter::InScope(*staff.User, client->Number))
            return StaffOutOfScope(staff);
        if (ib->Number == client->Number)
            return ClientRefusal(400, "SAME_ACCOUNT", "An introducing broker does not introduce itself");
        if (auto refusal = OnboardingRateRefusal(b["commissionType"], b["commissionRate"]))
            return *refusal;
        // A client account has one introducing broker at most, whichever partner asks. The same
        // partner linking the same client again is refused too.
        for (const ClientBook::IbLink& l : book.IbLinks)
            if (l.ClientAccount == client->Number)
                return ClientRefusal(409, "CLIENT_ALREADY_LINKED", "The client account already has an introducing broker");
        // A new link owes nothing yet, so MoneyState::Of passes over it and creating one does not
        // count as a balance move.
        ClientBook::IbLink l{book.NewId("ib-"), ib->Number, client->Number, b["commissionType"].String(), b["commissionRate"].String(), 0, 0,
                             TradingBook::NowMs()};
        book.IbLinks.append(l);
        return Reply::Json(OnboardingLinkJson(broker, l), 201);
    }});
    router.Add({Method::Patch, "/api/manage/ib-relationships/*", StaffFamily::Money, [&broker, &book](StaffCall& staff) {
        ClientBook::IbLink* l = book.Link(staff.Arg());
        if (!l)
            return ClientRefusal(404, "RELATIONSHIP_NOT_FOUND", "No such relationship");
        const JsonElement& b = staff.Http.Body;
        // The presence of action decides what the request is: with it the rate fields are ignored,
        // without it both commissionType and commissionRate are required, even to change just one.
        if (b.Has(u"action")) {
            if (b["action"].String() != QLatin1String("PAY"))
                return ClientRefusal(400, "ACTION_INVALID", "PAY");
            // Both arguments refer to texts inside the stored link. OnboardingAskPayout changes
            // links in place but adds and removes none, so they stay valid during the call.
            return OnboardingAskPayout(broker, staff, l->IbAccount, l->Id);
        }
        if (auto refusal = OnboardingRateRefusal(b["commissionType"], b["commissionRate"]))
            return *refusal;
        // Only the terms change; commission already in Pending keeps its amount.
        l->CommissionType = b["commissionType"].String();
        l->CommissionRate = b["commissionRate"].String();
        return Reply::Json(OnboardingLinkJson(broker, *l));
    }});
    for (const char* what : {"suspend", "resume", "release-owed"}) {
        // The lambda copies the pointer what, not the text. That works after the loop because the
        // names are string literals, which live as long as the program.
        router.Add({Method::Post, QStringLiteral("/api/manage/ib-partners/*/") + QLatin1String(what), StaffFamily::Money,
                    [&broker, what](StaffCall& staff) { return OnboardingPartner(broker, staff, QLatin1String(what)); }});
    }

    // {"email", "fullName", "country", "phone"}: a sign-up on the client portal (it sends the first verification e-mail).
    AddRoute(http, broker, "/dev/registration", Method::Post, [&book](const Call& call) {
        ClientBook::PortalClient c;
        c.Id = book.NewId("cli-");
        c.Email = call.Body["email"].String();
        c.FullName = call.Body["fullName"].String();
        c.Country = call.Body["country"].String();
        c.Phone = call.Body["phone"].String();
        c.CreatedMs = TradingBook::NowMs();
        // Checked before the client is added, so a refused sign-up leaves no registration and
        // sends no e-mail.
        if (!c.Email.contains(QLatin1Char('@')))
            return Reply::Error(400, "INVALID_REQUEST", "email is an e-mail address");
        book.Clients.prepend(c);
        book.SendEmail(c.Email, QStringLiteral("WELCOME"), QStringLiteral("Welcome: confirm your e-mail address"));
        return Reply::Json("{\"id\":\"" + c.Id.toUtf8() + "\"}");
    });
    // {"clientId"}: the client followed the link of a verification e-mail.
    AddRoute(http, broker, "/dev/verify-email", Method::Post, [&book](const Call& call) {
        ClientBook::PortalClient* c = book.Client(call.Body["clientId"].String());
        if (!c)
            return Reply::Error(404, "CLIENT_NOT_FOUND");
        // This flag is what makes the resend route answer ALREADY_VERIFIED from now on.
        c->Verified = true;
        c->VerifiedMs = TradingBook::NowMs();
        return Reply::Json("{\"ok\":true}");
    });
    // {"account"} or {"clientId"} with "documentType" and "addressProof" (bool): a KYC submission with pictures.
    AddRoute(http, broker, "/dev/kyc-submission", Method::Post, [&broker, &book](const Call& call) {
        ClientBook::KycSubmission k;
        k.Id = book.NewId("kyc-");
        k.Account = call.Body["account"].String();
        k.ClientId = call.Body["clientId"].String();
        k.DocumentType = call.Body["documentType"].String();
        k.CreatedMs = TradingBook::NowMs();
        // OnboardingPicture starts with the PNG signature followed by filler, enough for the type
        // check but not an image that can be displayed.
        k.Documents.insert(QStringLiteral("front"), {OnboardingPicture(), "image/png", QStringLiteral("front.png")});
        if (call.Body["addressProof"].Bool().value_or(false))
            k.Documents.insert(QStringLiteral("addressProof"), {"%PDF-1.4 proof", "application/pdf", QStringLiteral("bill.pdf")});
        // Exactly one of account and clientId must be given. The first comparison is true when
        // both are set or both are empty, and the rest requires the given one to exist. Nothing is
        // stored until this has passed.
        if (!k.Account.isEmpty() == !k.ClientId.isEmpty() || (!k.Account.isEmpty() && !broker.Accounts.Find(k.Account)) ||
            (!k.ClientId.isEmpty() && !book.Client(k.ClientId)))
            return Reply::Error(400, "INVALID_REQUEST", "an existing account or client");
        // Stored in the order of the keys in OnboardingKycJson. Submissions for a trading account
        // get the answers as well, but their rows do not show them.
        k.Answers = {"50k-100k", "salary", "2-5 years", "employed", "medium"};
        (k.Account.isEmpty() ? book.ClientKyc : book.Kyc).prepend(k);
        return Reply::Json("{\"id\":\"" + k.Id.toUtf8() + "\"}");
    });
    // {"clientId", "accountTypeName"}: a client applies for a live account.
    AddRoute(http, broker, "/dev/application", Method::Post, [&book](const Call& call) {
        if (!book.Client(call.Body["clientId"].String()))
            return Reply::Error(404, "CLIENT_NOT_FOUND");
        ClientBook::Application a;
        a.Id = book.NewId("lar-");
        a.ClientId = call.Body["clientId"].String();
        // Without a text here the application keeps the default type name of
        // ClientBook::Application.
        if (call.Body["accountTypeName"].IsString())
            a.AccountTypeName = call.Body["accountTypeName"].String();
        a.CreatedMs = TradingBook::NowMs();
        book.Applications.prepend(a);
        return Reply::Json("{\"id\":\"" + a.Id.toUtf8() + "\"}");
    });
    // {"enabled": false}: the resend route answers as if the server had none.
    AddRoute(http, broker, "/dev/resend-verification", Method::Post, [&book](const Call& call) {
        // A missing or non-boolean value switches the route back on, so an empty object restores
        // the normal state. The two switches below work the same way.
        book.ResendOn = call.Body["enabled"].Bool().value_or(true);
        return Reply::Json("{\"ok\":true}");
    });
    // {"enabled": false}: e-mail is unavailable, so a trader's reset password comes back in the answer.
    AddRoute(http, broker, "/dev/mail", Method::Post, [&book](const Call& call) {
        book.MailOn = call.Body["enabled"].Bool().value_or(true);
        return Reply::Json("{\"ok\":true}");
    });
    // {"dual": false}: staff payouts of partner pay are credited at once instead of waiting for a second staff member.
    AddRoute(http, broker, "/dev/ib-payouts", Method::Post, [&book](const Call& call) {
        // Read at the moment of each staff request. Payouts already waiting keep their PENDING
        // status when this changes.
        book.IbPayoutDual = call.Body["dual"].Bool().value_or(true);
        return Reply::Json("{\"ok\":true}");
    });
    // {"relationshipId", "amount"}: commission earned by the introducing broker on its client's trades.
    AddRoute(http, broker, "/dev/ib-commission", Method::Post, [&book](const Call& call) {
        ClientBook::IbLink* l = book.Link(call.Body["relationshipId"].String());
        const auto amount = ClientAmount(call.Body["amount"]);
        if (!l || !amount)
            return Reply::Error(400, "INVALID_REQUEST", "an existing relationship and an amount");
        // Adds to what the link already owes. MoneyState digests Pending, so earned commission is
        // reported as a balance move although no account balance changes.
        l->Pending += *amount;
        return Reply::Json("{\"ok\":true}");
    });
    // {"relationshipId", "amount"}: the partner asks for a payout itself.
    AddRoute(http, broker, "/dev/payout-request", Method::Post, [&book](const Call& call) {
        const ClientBook::IbLink* l = book.Link(call.Body["relationshipId"].String());
        const auto amount = ClientAmount(call.Body["amount"]);
        // The small margin absorbs rounding in the running sum: eight commissions of 0.1 add up to
        // 0.7999999999999999, and a request for 0.8 must still pass.
        if (!l || !amount || *amount > l->Pending + 1e-9)
            return Reply::Error(400, "INVALID_REQUEST", "an existing relationship and an amount it is owed");
        // The link's Pending is not reduced here. While the request is PENDING,
        // OnboardingAskPayout subtracts its amount from what staff can still ask for.
        ClientBook::Payout p{book.NewId("pay-"), l->Id, l->IbAccount, l->ClientAccount, *amount, QStringLiteral("PENDING"), QString(),
                             TradingBook::NowMs()};
        book.Payouts.prepend(p);
        return Reply::Json("{\"id\":\"" + p.Id.toUtf8() + "\"}");
    });
}
