#pragma once

#include "shared/api/ApiClient.h"
#include "shared/backoffice/client/BackOfficeClient.h"
#include "support/DevServerProcess.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QHash>

#include <functional>
#include <memory>
#include <vector>

namespace ondel::test {

// The dev broker with its seeded back office: two traders (5001 DEMO, 5002 LIVE) and the staff below, all with
// the password StaffPassword. Mutating tests use staff users of their own so that tests stay independent.
//   admin      BROKER_ADMIN with an authenticator (AdminSecret) and the backup codes AdminBackup*
//   admin2     BROKER_ADMIN without two-factor
//   manager    MANAGER with CLIENT_TRADING, scoped to account 5001
//   support    SUPPORT
//   readonly   BROKER_ADMIN, read-only
//   pending    BROKER_ADMIN who must still set up two-factor
//   odd        SUPPORT whose id is OddId ("/", " ", "é" and "~" in it)
//   changer, locked, backup, enrol, victim: for the sign-in tests that change them
//   teller     MANAGER with CLIENT_MONEY and CLIENT_TRADING, scoped to account 5001
//   kyc        SUPPORT with KYC (reviews, applications, registrations)
//   crm        SUPPORT with CRM (CRM writes)
//   scoped     SUPPORT with CLIENT_MONEY, KYC and CRM, scoped to account 5001
class StaffBroker {
public:
    static constexpr const char* StaffPassword = "staff-pass-1";
    static constexpr const char* TraderPassword = "trader-pass-1";
    static constexpr const char* AdminSecret = "JBSWY3DPEHPK3PXP";
    static constexpr const char* BackupSecret = "KRSXG5CTMVRXEZLU";
    static constexpr const char* AdminBackupOne = "bk-one-1111";
    static constexpr const char* AdminBackupTwo = "bk-two-2222";
    static inline const QString OddId = QStringLiteral("odd/id é~ 1");

    // extraAccounts: more seeded trader accounts (JSON objects joined by commas), for a suite of its own.
    bool Start(QString* error, const QString& extraAccounts = {});
    QString Host() const;
    DevServerProcess& Process() { return *_server; }
    // A dev control call on the main port; the answer's status.
    int Control(const QString& path, const QString& json);

    struct Client {
        std::unique_ptr<api::ApiClient> Api;
        std::unique_ptr<backoffice::BackOfficeClient> Office;
    };
    // A client of the broker; at a given address ("127.0.0.1", "[::1]") instead of the broker's name.
    Client NewClient(const QString& address = {}) const;
    // A client holding a staff session of this user (name before "@ondel.localhost"), opened by the dev control.
    Client Staff(const QString& user, const QString& address = {}) const;
    // A client signed in as this user through the back office's own sign-in (its second factor too, for admin): the
    // client knows whom it signed in as.
    Client SignedIn(const QString& user) const;
    // The client signed out on the server and signed in again as this user, through the back office's own sign-in.
    static void SignOutAndIn(Client& c, const QString& user);
    // A client signed in as trader 5001.
    Client Trader() const;

    struct Logged {
        QString Method;
        QString Target;
        QStringList Cookies;
        QString Body;
        QStringList Moved;   // what the server's handler moved: "balance", "position", "order"
    };
    QList<Logged> Requests();
    void ClearRequests();
    // A dev control that makes something (a client's request, a registration, …): the answer's "id".
    QString Made(const QString& path, const QString& json);

    // The authenticator's code of a Base32 secret at a time (RFC 6238: HMAC-SHA1, 30 s, 6 digits).
    static QString Totp(const QString& base32Secret, qint64 atMs);
    static QString Email(const QString& user) { return user + QStringLiteral("@ondel.localhost"); }

private:
    QTemporaryDir _dir;
    std::unique_ptr<DevServerProcess> _server;
};

// Qt's own TLS (the staff event stream) trusts the dev broker's authority from here on, once per process.
void TrustDevAuthorityInQt();

// A suite with one dev broker for all its tests; faults and the request log are cleared before each test.
class StaffSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        broker = new StaffBroker();
        QString error;
        ASSERT_TRUE(broker->Start(&error)) << error.toStdString();
    }
    static void TearDownTestSuite() {
        delete broker;
        broker = nullptr;
    }
    void SetUp() override {
        broker->Control(QStringLiteral("/dev/reset"), QStringLiteral("{}"));
        broker->ClearRequests();
        ForgetHeldMoney();
    }
    // What an earlier test left unknown in the data folder is no test's: a broker on a port used before is a new one.
    static void ForgetHeldMoney();

    static inline StaffBroker* broker = nullptr;
};

// One operation of a table test: the request it must send and what it checks of the answer.
struct OpsRow {
    QString Method;
    QString Target;   // "{name}" stands for a value that an earlier row learnt
    QString Body;     // "keys:a,b" asks only for the body's member names, in that order
    std::function<void()> Run;
};
// Runs the rows in order with the request log cleared first, then holds every logged request to its row.
// loggedBody turns a logged body into what the row names (the part names of a form upload).
void RunOpsTable(StaffBroker& broker, const std::vector<OpsRow>& rows, const QHash<QString, QString>& values,
                 const std::function<QString(const OpsRow&, const QString&)>& loggedBody = {});
// The balance of an account as the staff account list shows it.
double StaffBalance(backoffice::BackOfficeClient& office, const QString& account);

// QCoro's waitFor never returns when the task throws (a download that times out does): the throw fails the test
// here instead of hanging it.
template <typename T>
T Await(QCoro::Task<T>&& task) {
    auto guarded = [](QCoro::Task<T> inner) -> QCoro::Task<T> {
        try {
            co_return co_await std::move(inner);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the call threw: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "the call threw";
        }
        co_return T{};
    };
    return QCoro::waitFor(guarded(std::move(task)));
}

}  // namespace ondel::test
