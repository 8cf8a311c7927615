/*
 * Starts a dev server on a seed file written at run time and hands out clients that talk to it,
 * either bare or already holding a trader or staff session. Start has to succeed before anything
 * else, because host name and clients take their port from the running process. Control, Made,
 * Requests and ClearRequests each go through a fresh client, so they leave the session of the
 * client under test alone. RunOpsTable builds on them to compare a table of operations with the
 * server's request log.
 */
#include "BackOfficeSupport.h"

#include "shared/backoffice/money/HeldMoney.h"
#include "shared/backoffice/money/MoneyDecisions.h"

#include <QDir>
#include <QFile>
#include <QSslConfiguration>
#include <QMessageAuthenticationCode>
#include <QtEndian>
#include "support/RawWrites.h"

namespace ondel::test {

using api::ApiClient;
using api::JsonBody;

namespace {

// Collects five bits per character and emits a byte whenever eight are there. "ME" gives 12 and 4,
// together 388 in ten bits; shifted right by two that is 97, the letter a, and the two bits left
// over are dropped. The text must be upper case letters and the digits 2 to 7, without spaces or
// padding, as nothing else is filtered out.
QByteArray Base32Decode(const QString& text) {
    QByteArray out;
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar c : text) {
        const int v = c >= u'A' && c <= u'Z' ? c.unicode() - u'A' : c.unicode() - u'2' + 26;
        // Bits already emitted stay in the upper part and are shifted out in time. At most 12 bits
        // are pending (7 left over plus 5), so 32 are plenty.
        buffer = (buffer << 5) | quint32(v);
        bits += 5;
        if (bits >= 8) {
            out += char((buffer >> (bits - 8)) & 0xff);
            bits -= 8;
        }
    }
    return out;
}

// Extra is raw JSON placed before the closing brace, so it must start with its own comma. Nothing
// is escaped: a quote or backslash in a value would break the seed file.
QString StaffRow(const QString& id, const QString& user, const QString& role, const QString& extra = {}) {
    return QStringLiteral(R"({"id":"%1","email":"%2@ondel.localhost","password":"%3","role":"%4"%5})")
        .arg(id, user, QLatin1String(StaffBroker::StaffPassword), role, extra);
}

}  // namespace

bool StaffBroker::Start(QString* error, const QString& extraAccounts) {
    // Set before the server process and the first client exist, so that both can find the dev
    // authority. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("SSL_CERT_FILE"))
        qputenv("SSL_CERT_FILE", DevCaFile().toUtf8());
    // The seed lives in the temporary folder of this object. The server member is declared after
    // that folder and is therefore destroyed before it.
    const QString seed = _dir.filePath(QStringLiteral("seed.json"));
    QFile f(seed);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QStringList staff{
        StaffRow("stf-admin", "admin", "BROKER_ADMIN",
                 QStringLiteral(R"(,"twoFactorSecret":"%1","backupCodes":["%2","%3"])").arg(AdminSecret, AdminBackupOne, AdminBackupTwo)),
        StaffRow("stf-admin2", "admin2", "BROKER_ADMIN"),
        StaffRow("stf-manager", "manager", "MANAGER", R"(,"permissions":["CLIENT_TRADING"],"accounts":["5001"])"),
        StaffRow("stf-support", "support", "SUPPORT"),
        StaffRow("stf-readonly", "readonly", "BROKER_ADMIN", R"(,"readOnly":true)"),
        StaffRow("stf-pending", "pending", "BROKER_ADMIN", R"(,"enrolmentRequired":true)"),
        StaffRow(OddId, "odd", "SUPPORT"),
        StaffRow("stf-changer", "changer", "MANAGER"),
        StaffRow("stf-locked", "locked", "MANAGER"),
        StaffRow("stf-backup", "backup", "MANAGER",
                 QStringLiteral(R"(,"twoFactorSecret":"%1","backupCodes":["bk-once-3333"])").arg(BackupSecret)),
        StaffRow("stf-enrol", "enrol", "MANAGER", R"(,"enrolmentRequired":true)"),
        StaffRow("stf-victim", "victim", "SUPPORT"),
        StaffRow("stf-teller", "teller", "MANAGER", R"(,"permissions":["CLIENT_MONEY","CLIENT_TRADING"],"accounts":["5001"])"),
        StaffRow("stf-kyc", "kyc", "SUPPORT", R"(,"permissions":["KYC"])"),
        StaffRow("stf-crm", "crm", "SUPPORT", R"(,"permissions":["CRM"])"),
        StaffRow("stf-scoped", "scoped", "SUPPORT", R"(,"permissions":["CLIENT_MONEY","KYC","CRM"],"accounts":["5001"])"),
    };
    // The extra accounts bring their leading comma only when there are some; with none, the array
    // ends after 5002 and stays valid JSON.
    f.write(QStringLiteral(R"({"accounts":[{"accountNumber":"5001","password":"%1","fullName":"Ada Client","balance":10000},
        {"accountNumber":"5002","password":"%1","fullName":"Bo Live","accountMode":"LIVE","currency":"EUR"}%3],"staff":[%2]})")
                .arg(QLatin1String(TraderPassword), staff.join(u','), extraAccounts.isEmpty() ? QString() : u',' + extraAccounts)
                .toUtf8());
    // Closing flushes the buffered text; the server started next could otherwise read an
    // incomplete seed.
    f.close();
    _server = std::make_unique<DevServerProcess>(QStringList{"--seed", seed, "--always-open"});
    return _server->Start(error);
}

QString StaffBroker::Host() const { return QStringLiteral("trade.ondel.localhost:%1").arg(_server->Port()); }

// Returns the status without judging it, so a caller that depends on the control must check for
// 200 itself.
int StaffBroker::Control(const QString& path, const QString& json) {
    Client c = NewClient();
    return Await(ondel::api::Raw(*c.Api).PostJsonAsync(path, io::ParseJson(json.toUtf8()))).Status();
}

// Office refers to the ApiClient that Api owns. Both sit on the heap, so moving a Client leaves
// that reference valid, and Office, declared last, is destroyed first. The port is appended after
// a colon, which is why an IPv6 address needs its brackets.
StaffBroker::Client StaffBroker::NewClient(const QString& address) const {
    Client c;
    c.Api = std::make_unique<ApiClient>();
    c.Api->SetHost(address.isEmpty() ? Host() : QStringLiteral("%1:%2").arg(address).arg(_server->Port()));
    c.Office = std::make_unique<backoffice::BackOfficeClient>(*c.Api);
    return c;
}

StaffBroker::Client StaffBroker::SignedIn(const QString& user) const {
    Client c = NewClient();
    auto signedIn = Await(c.Office->ManageLoginAsync(Email(user), QString::fromLatin1(StaffPassword), false));
    EXPECT_TRUE(signedIn.Ok()) << user.toStdString() << ": " << signedIn.Error().toStdString();
    if (signedIn.Ok() && signedIn.Value().RequiresTwoFactor) {
        // The code is made from AdminSecret whoever the user is, so among the users seeded with an
        // authenticator this step suits admin only. The pending token from the first answer ties
        // the two steps together.
        const QString code = Totp(QString::fromLatin1(AdminSecret), QDateTime::currentMSecsSinceEpoch());
        signedIn = Await(c.Office->ManageVerifyTwoFactorAsync(signedIn.Value().PendingToken, code, false, false));
        EXPECT_TRUE(signedIn.Ok() && !signedIn.Value().RequiresTwoFactor) << user.toStdString() << ": " << signedIn.Error().toStdString();
    }
    EXPECT_EQ(c.Office->SignedInEmail(), Email(user));
    return c;
}

// Keeps the same Client, so whatever holds a reference to its Api or Office stays valid across the
// change of session. It has no second step: a user who is asked for a code fails the check.
void StaffBroker::SignOutAndIn(Client& c, const QString& user) {
    Await(c.Office->RevokeManageSessionAsync());
    const auto signedIn = Await(c.Office->ManageLoginAsync(Email(user), QString::fromLatin1(StaffPassword), false));
    EXPECT_TRUE(signedIn.Ok() && !signedIn.Value().RequiresTwoFactor) << user.toStdString() << ": " << signedIn.Error().toStdString();
    EXPECT_EQ(c.Office->SignedInEmail(), Email(user));
}

// The dev control opens the session without the back office's sign-in, so no second factor is
// asked for. It is posted through c.Api, the same ApiClient that c.Office sends with.
StaffBroker::Client StaffBroker::Staff(const QString& user, const QString& address) const {
    Client c = NewClient(address);
    JsonBody::Object body{{"email", Email(user)}, {"password", QString::fromLatin1(StaffPassword)}};
    const auto r = Await(ondel::api::Raw(*c.Api).PostJsonAsync(QStringLiteral("/dev/staff-session"), JsonBody::Value(body)));
    EXPECT_TRUE(r.Ok()) << user.toStdString() << ": " << r.Error().toStdString();
    return c;
}

StaffBroker::Client StaffBroker::Trader() const {
    Client c = NewClient();
    const auto r = Await(c.Api->LoginAsync(QStringLiteral("5001"), QString::fromLatin1(TraderPassword), false));
    EXPECT_TRUE(r.Ok()) << r.Error().toStdString();
    return c;
}

// Returns the entries in the order of the server's answer, which RunOpsTable relies on when it
// pairs them with its rows. For cookies only the names are listed.
QList<StaffBroker::Logged> StaffBroker::Requests() {
    Client c = NewClient();
    const auto r = Await(c.Api->GetJsonAsync(QStringLiteral("/dev/requests")));
    QList<Logged> out;
    for (const io::JsonElement& e : r.Value().Get(u"entries").Items()) {
        Logged l{e.Get(u"method").String(), e.Get(u"target").String(), {}, e.Get(u"body").String()};
        for (const io::JsonElement& name : e.Get(u"cookies").Items())
            l.Cookies.append(name.String());
        for (const io::JsonElement& what : e.Get(u"moved").Items())
            l.Moved.append(what.String());
        out.append(l);
    }
    return out;
}

void StaffBroker::ClearRequests() { Control(QStringLiteral("/dev/requests/clear"), QStringLiteral("{}")); }

// Unlike Control, it fails the test when the call is refused, since the id would then be of no use
// to the caller.
QString StaffBroker::Made(const QString& path, const QString& json) {
    Client c = NewClient();
    const auto r = Await(ondel::api::Raw(*c.Api).PostJsonAsync(path, io::ParseJson(json.toUtf8())));
    EXPECT_TRUE(r.Ok()) << path.toStdString() << ": " << r.ErrorBody().toStdString();
    return r.Value().Get(u"id").String();
}

// Works in two passes: all rows run first, then the log is compared with them. Values is read only
// in the second pass, so a row may still add to the caller's hash while it runs.
void RunOpsTable(StaffBroker& broker, const std::vector<OpsRow>& rows, const QHash<QString, QString>& values,
                 const std::function<QString(const OpsRow&, const QString&)>& loggedBody) {
    broker.ClearRequests();
    for (const OpsRow& row : rows) {
        SCOPED_TRACE((row.Method + u' ' + row.Target).toStdString());
        row.Run();
    }
    // With id = 42 in values, "/x/{id}" becomes "/x/42". A name that nobody filled in keeps its
    // braces and shows up as a mismatch.
    const auto fill = [&values](QString text) {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            text.replace(u'{' + it.key() + u'}', it.value());
        return text;
    };
    const auto log = broker.Requests();
    // Rows and log entries are paired by position, so each row must send exactly one logged
    // request. Stopping here also keeps the index below within the log.
    ASSERT_EQ(log.size(), qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].Target.toStdString());
        const StaffBroker::Logged& logged = log[qsizetype(i)];
        EXPECT_EQ(logged.Method, rows[i].Method);
        EXPECT_EQ(logged.Target, fill(rows[i].Target));
        // "keys:a,b" is cut after its five-character prefix and compared with the member names in
        // their order, whatever their values. This form applies only without loggedBody.
        if (!loggedBody && rows[i].Body.startsWith(u"keys:"))
            EXPECT_EQ(io::ParseJson(logged.Body.toUtf8()).Names().join(u','), rows[i].Body.mid(5));
        else
            EXPECT_EQ(loggedBody ? loggedBody(rows[i], logged.Body) : logged.Body, fill(rows[i].Body));
    }
}

double StaffBalance(backoffice::BackOfficeClient& office, const QString& account) {
    const auto accounts = Await(office.FetchManageAccountsAsync());
    for (const auto& a : accounts.Value())
        if (a.AccountNumber == account)
            return a.Balance;
    // An unknown account fails the test, so the 0 returned after it can't pass for an empty
    // balance.
    ADD_FAILURE() << "no account " << account.toStdString();
    return 0;
}

QString StaffBroker::Totp(const QString& base32Secret, qint64 atMs) {
    QByteArray counter(8, '\0');
    // The counter is the number of whole 30-second steps since the epoch, as eight big-endian
    // bytes: 59000 ms gives 1, 60000 ms gives 2.
    qToBigEndian<quint64>(quint64(atMs / 30000), counter.data());
    const QByteArray mac = QMessageAuthenticationCode::hash(counter, Base32Decode(base32Secret), QCryptographicHash::Sha1);
    // The low four bits of the last of the 20 bytes choose an offset from 0 to 15, so the four
    // bytes read from there end at index 18 at most.
    const int o = mac[19] & 0x0f;
    // The mask clears the top bit, which keeps the number within 31 bits. The uchar casts stop a
    // byte above 127 from being sign-extended into the bits of its neighbours.
    const quint32 n = (quint32(uchar(mac[o]) & 0x7f) << 24) | (quint32(uchar(mac[o + 1])) << 16) |
                      (quint32(uchar(mac[o + 2])) << 8) | quint32(uchar(mac[o + 3]));
    // The last six digits count, with zeros in front: 5000042 becomes "000042".
    return QStringLiteral("%1").arg(n % 1000000, 6, 10, QLatin1Char('0'));
}

// The folder is on disk and so survives from one test, or one run, to the next. Removing it when
// it doesn't exist does no harm.
void StaffSuite::ForgetHeldMoney() {
    QDir(backoffice::MoneyOnce::DataFolder() + u'/' + backoffice::HeldMoney::FolderName).removeRecursively();
}

// The static initialiser runs once, so repeated calls don't add the certificate again. It extends
// the default configuration and keeps the authorities already there; connections set up earlier
// don't pick it up, so call this before opening one.
void TrustDevAuthorityInQt() {
    static const bool trusted = [] {
        auto config = QSslConfiguration::defaultConfiguration();
        config.setCaCertificates(config.caCertificates() + QSslCertificate::fromPath(DevCaFile()));
        QSslConfiguration::setDefaultConfiguration(config);
        return true;
    }();
    (void)trusted;
}

}  // namespace ondel::test
