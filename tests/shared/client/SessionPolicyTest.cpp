#include "shared/client/LoginCache.h"
#include "shared/client/SessionPolicy.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace ondel::client;

TEST(SessionLoss, OnlyA401OnATradeRouteOutsideSignInEndsTheSession) {
    struct Case { int status; const char* path; bool loss; };
    const Case cases[] = {
        {401, "/API/TRADE/positions", true},     {401, "/api/trade/login/verify-2fa", false},
        {401, "/api/trade/forgot-password", false}, {401, "/api/trade/logout", false},
        {403, "/api/trade/positions", false},    {401, "/api/other", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SessionLoss::IsLoss(c.status, c.path), c.loss) << c.path;
}

TEST(SessionLoss, WordsTheServersReason) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"reason":"signed in elsewhere"})", "You signed in on another device. Sign in again."},
        {R"({"code":"revoked"})", "Your session was ended. Sign in again."},
        {R"({"reason":"PASSWORD_RESET","code":"REVOKED"})", "Your password was reset. Sign in again."},
        {R"({"reason":5,"code":"revoked"})", "Your session was ended. Sign in again."},
        {"plain text", "Your session has expired. Sign in again."},
        {"", "Your session has expired. Sign in again."},
        {"{broken", "Your session has expired. Sign in again."},
    };
    for (const auto& [body, message] : cases)
        EXPECT_EQ(SessionLoss::Message(body), message) << body;
}

TEST(TwoFactorAnswer, SortsRefusedCodes) {
    using K = TwoFactorAnswer::Kind;
    EXPECT_EQ(TwoFactorAnswer::Classify(400, "Unknown PendingToken"), K::Expired);
    EXPECT_EQ(TwoFactorAnswer::Classify(401, "nope"), K::WrongCode);
    EXPECT_EQ(TwoFactorAnswer::Classify(500, "server fell over"), K::Other);
    EXPECT_EQ(TwoFactorAnswer::Classify(500, "bad code"), K::WrongCode);
    EXPECT_EQ(TwoFactorAnswer::Classify(429, ""), K::TooManyAttempts);
    EXPECT_EQ(TwoFactorAnswer::Classify(401, "Too many tries"), K::TooManyAttempts);
}

TEST(SessionPolicy, PlansAndWhatEachLeaveKeeps) {
    const auto forget = SessionPolicy::For(SessionPolicy::Leave::SignOutAndForget);
    EXPECT_EQ(SessionPolicy::AfterLeave(forget, "1001", true), std::make_pair(QString(), false));
    const auto signOut = SessionPolicy::For(SessionPolicy::Leave(7));
    EXPECT_EQ(signOut.Kind, SessionPolicy::Leave::SignOut);
    EXPECT_EQ(signOut.ConfirmText, "You\u2019ll need your password to sign in again.");
    EXPECT_EQ(SessionPolicy::AfterLeave(signOut, "1001", true), std::make_pair(QString("1001"), true));
    const auto sw = SessionPolicy::For(SessionPolicy::Leave::Switch);
    EXPECT_TRUE(SessionPolicy::DeleteSavedSession(sw, QString(" 1001 "), "1001"));
    EXPECT_FALSE(SessionPolicy::DeleteSavedSession(sw, QString("2002"), "1001"));
    EXPECT_TRUE(SessionPolicy::DeleteSavedSession(signOut, QString("2002"), "1001"));
    EXPECT_FALSE(SessionPolicy::DeleteSavedSession(signOut, std::nullopt, "1001"));
    EXPECT_TRUE(SessionPolicy::LogoutOnClose(false, true));
    EXPECT_FALSE(SessionPolicy::LogoutOnClose(true, true));
}

TEST(LoginCache, KeepsSymbolsAndBrokerPerHostForSevenDays) {
    QTemporaryDir dir;
    const QDateTime t0(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
    ASSERT_TRUE(LoginCache::Save(dir.path(), " Trade.Example:443 ", QByteArray(R"({"symbols":[{"s":"EURUSD"}]})"), std::nullopt, t0));
    ASSERT_TRUE(LoginCache::Save(dir.path(), "trade.example:443", std::nullopt, QString("Acme"), t0));
    EXPECT_TRUE(LoginCache::PathFor(dir.path(), "trade.example:443").endsWith("login-cache/trade.example_443.json"));

    const auto fresh = LoginCache::TryLoad(dir.path(), "TRADE.example:443", t0.addDays(7));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->Broker, "Acme");
    ASSERT_TRUE(fresh->Symbols);
    EXPECT_EQ((*fresh->Symbols)["symbols"].At(0)["s"].String(), "EURUSD");
    EXPECT_FALSE(LoginCache::TryLoad(dir.path(), "trade.example:443", t0.addDays(7).addMSecs(1)));
    EXPECT_TRUE(LoginCache::TryLoad(dir.path(), "trade.example:443", t0.addDays(30), true));

    // A late broker save keeps the stored list even past its age.
    ASSERT_TRUE(LoginCache::Save(dir.path(), "trade.example:443", std::nullopt, QString("Acme 2"), t0.addDays(30)));
    EXPECT_TRUE(LoginCache::TryLoad(dir.path(), "trade.example:443", t0.addDays(30))->Symbols);
    EXPECT_FALSE(LoginCache::Save(dir.path(), "trade.example:443", QByteArray("{not json"), std::nullopt, t0));
    EXPECT_FALSE(LoginCache::Save(dir.path(), "  ", std::nullopt, QString("x"), t0));

    QFile f(LoginCache::PathFor(dir.path(), "other"));
    QDir().mkpath(dir.filePath("login-cache"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"v":2,"at":"2026-01-01T09:00:00+00:00"})");
    f.close();
    EXPECT_FALSE(LoginCache::TryLoad(dir.path(), "other", t0));
}

TEST(LoginCache, ItsFolderAndFilesAreTheOwnersOnly) {
    QTemporaryDir dir;
    const QDateTime t0(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
    ASSERT_TRUE(LoginCache::Save(dir.path(), "trade.example", QByteArray(R"({"symbols":[]})"), QString("Acme"), t0));
    const QString path = LoginCache::PathFor(dir.path(), "trade.example");
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther;
    const QFile::Permissions folder = QFileInfo(QFileInfo(path).absolutePath()).permissions();
    EXPECT_EQ(folder & (others | QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QFile::Permissions file = QFileInfo(path).permissions();
    EXPECT_EQ(file & (others | QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner), QFile::ReadOwner | QFile::WriteOwner);
}
