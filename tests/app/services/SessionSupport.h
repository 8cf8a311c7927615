/*
 * Prepares a test against the dev server: a seed file goes into a temporary folder and its path
 * into the server's arguments, while the settings file is placed in the same folder. Control
 * requests go through short-lived clients of their own, and sign-ins go through the service under
 * test. Both kinds of call block until their coroutine has finished, so a test reads as plain
 * sequential steps.
 */
#pragma once

#include "ServiceFixture.h"

#include "app/services/SessionFlow.h"
#include "app/services/TradingJournal.h"
#include "shared/api/ApiClient.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include "support/RawWrites.h"

namespace ondel::test {

// The service fixture with a seed of its own (a two-factor account and a live account beside the demo one),
// the settings and login cache in a folder of the test, and helpers to drive the dev server's controls.
class SessionFixture : public ServiceFixture {
protected:
    static inline const QString TwoFactorNumber = QStringLiteral("100300");
    static inline const QString TwoFactorCode = QStringLiteral("135790");
    static inline const QString LiveNumber = QStringLiteral("100400");

    QStringList ServerArgs() const override {
        const QString seed = _own.filePath("accounts.json");
        QFile f(seed);
        if (f.open(QIODevice::WriteOnly)) {
            // One arg call fills all three places, and a repeated place gets the same text: %1
            // gives the number 100300 and the password pass-100300.
            f.write(QStringLiteral(R"({"accounts":[)"
                                   R"({"accountNumber":"100200","password":"pass-100200","accountMode":"DEMO"},)"
                                   R"({"accountNumber":"%1","password":"pass-%1","accountMode":"DEMO","twoFactorCode":"%2"},)"
                                   R"({"accountNumber":"%3","password":"pass-%3","accountMode":"LIVE"}]})")
                        .arg(TwoFactorNumber, TwoFactorCode, LiveNumber)
                        .toUtf8());
        }
        return {QStringLiteral("--seed"), seed, QStringLiteral("--always-open")};
    }

    settings::TerminalSettings Settings() const override {
        settings::TerminalSettings s;
        // The path stays the same for the fixture's lifetime, so settings built twice in one test
        // point to one file.
        s.SavePath = _own.filePath("settings.json");
        return s;
    }

    template <typename T>
    static T Run(QCoro::Task<T>&& task) {
        // Waiting runs a nested event loop: timers, posted events and slots can run before this
        // returns.
        return QCoro::waitFor(std::move(task));
    }
    static void Run(QCoro::Task<void>&& task) { QCoro::waitFor(std::move(task)); }

    std::unique_ptr<api::ApiClient> Client() const {
        auto c = std::make_unique<api::ApiClient>();
        c->SetHost(Host());
        return c;
    }
    int Control(const QString& path, const QString& json = QStringLiteral("{}")) const {
        // The temporary client lives until the end of this full expression. Run must therefore
        // finish here; a task kept for later would outlive its client.
        return Run(ondel::api::Raw(*Client()).PostJsonAsync(path, io::ParseJson(json.toUtf8()))).Status();
    }
    void Fault(const QString& path, int status, int count = 1, const QString& method = QString()) const {
        // With the defaults, status 500 is sent with count 1 and an empty method. A failed
        // assertion leaves only this helper, and the calling test goes on unless it checks for a
        // fatal failure.
        ASSERT_EQ(Control(QStringLiteral("/dev/fault"), QStringLiteral(R"({"path":"%1","status":%2,"count":%3,"method":"%4"})")
                                                             .arg(path)
                                                             .arg(status)
                                                             .arg(count)
                                                             .arg(method)),
                  200);
    }
    QStringList Requests() const {
        const auto r = Run(Client()->GetJsonAsync(QStringLiteral("/dev/requests")));
        QStringList out;
        const io::JsonElement list = r.Value().Get(u"requests");
        for (int i = 0; i < list.Size(); ++i)
            out.append(list.At(i).String());
        return out;
    }
    // Every journal line, oldest first (the dock's log shows only the trade lines among them).
    QStringList JournalMessages() {
        QStringList out;
        for (const auto& line : service->Journal().Lines())
            out.prepend(line.Message);
        return out;
    }
    app::SignInResult SignIn(const QString& number, const QString& password,
                             std::optional<QString> mode = std::nullopt) {
        return Run(service->Session().SignInAsync(Host(), number, password, {}, mode));
    }

    QTemporaryDir _own;
};

}  // namespace ondel::test
