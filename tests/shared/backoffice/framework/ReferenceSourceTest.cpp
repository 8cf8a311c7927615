/*
 * Steps the reference source through its states with a server answered by hand, so a change can be
 * placed exactly before, during or after a fetch without timers or threads. A refresh queues a
 * waiting fetch, and Answer resumes it on the spot: when Answer returns, the source has either
 * finished or asked again. The hub tests use small coroutines in place of a source and record
 * which tables were run.
 */
#include "shared/backoffice/framework/ReferenceData.h"

#include <QCoroTask>
#include <gtest/gtest.h>

#include <coroutine>
#include <deque>
#include <stdexcept>

namespace ondel::backoffice {
namespace {

using Rows = QList<int>;
using RowsResult = api::ApiResult<Rows>;

// A server whose answers the test hands out one at a time: each fetch waits until the test answers it.
class ManualServer {
public:
    // Shared by the queue and the waiting coroutine, because Answer removes the queue's reference
    // before the coroutine reads the result.
    struct Pending {
        std::coroutine_handle<> Waiter;
        std::optional<RowsResult> Answer;
    };
    // A QCoro task starts running when it is called, so the fetch is already in the queue when the
    // call returns its unfinished task.
    QCoro::Task<RowsResult> Fetch() {
        auto p = std::make_shared<Pending>();
        _pending.push_back(p);
        struct Awaiter {
            std::shared_ptr<Pending> P;
            bool await_ready() const noexcept { return P->Answer.has_value(); }
            void await_suspend(std::coroutine_handle<> h) { P->Waiter = h; }
            RowsResult await_resume() const { return *P->Answer; }
        };
        co_return co_await Awaiter{p};
    }
    // Answers the oldest waiting fetch.
    void Answer(const RowsResult& r) {
        // A fatal assertion leaves only this function, so the calling test carries on after it.
        ASSERT_FALSE(_pending.empty());
        auto p = _pending.front();
        // Removed before the resume, because resuming can lead the source straight into another
        // Fetch, which appends to the same queue.
        _pending.pop_front();
        p->Answer = r;
        if (p->Waiter)
            p->Waiter.resume();
    }
    size_t Waiting() const { return _pending.size(); }

private:
    std::deque<std::shared_ptr<Pending>> _pending;
};

RowsResult Ok(Rows rows) { return RowsResult::Success(std::move(rows), 200); }
RowsResult Failed() { return RowsResult::Fail(QStringLiteral("request failed (500)"), 500, QString()); }

struct Fixture {
    // The server comes before the source, whose fetch function uses it. Both callbacks hold the
    // fixture's address, so a fixture must stay where it was built.
    ManualServer Server;
    ReferenceSource<int> Source{[this](std::stop_token) { return Server.Fetch(); }};
    int Notified = 0;
    Fixture() {
        Source.Subscribe([this] {
            ++Notified;
            return true;
        });
    }
};

// The result of a task that has already finished.
template <typename T>
T Done(QCoro::Task<T>& task) {
    // Checked first because waitFor would otherwise keep waiting for an answer that only the test
    // can give.
    EXPECT_TRUE(task.isReady());
    return QCoro::waitFor(task);
}

TEST(ReferenceSourceTest, CallersOfTheMomentShareOneFetch) {
    Fixture f;
    auto first = f.Source.RefreshAsync();
    // The second call joins the fetch under way, so one answer completes both tasks and is
    // announced once.
    auto second = f.Source.RefreshAsync();
    EXPECT_EQ(f.Source.Requests(), 1);
    f.Server.Answer(Ok({1, 2}));
    EXPECT_TRUE(Done(first));
    EXPECT_TRUE(Done(second));
    EXPECT_EQ(f.Source.Current(), (Rows{1, 2}));
    EXPECT_EQ(f.Notified, 1);
}

TEST(ReferenceSourceTest, AStaleDeclarationDuringAFetchDiscardsItsAnswerAndFetchesOnce) {
    Fixture f;
    auto run = f.Source.RefreshAsync();
    // Repeated declarations do not add up: five of them during one fetch lead to a single further
    // fetch.
    for (int i = 0; i < 5; ++i)
        f.Source.Invalidate();
    f.Server.Answer(Ok({1}));
    // The answer {1} was out of date on arrival, so it is not published, and the same task goes on
    // waiting for the second fetch.
    EXPECT_FALSE(run.isReady());
    EXPECT_EQ(f.Source.Current(), Rows{});
    EXPECT_EQ(f.Source.Requests(), 2);
    f.Server.Answer(Ok({2}));
    EXPECT_TRUE(Done(run));
    EXPECT_EQ(f.Source.Current(), Rows{2});
    EXPECT_EQ(f.Source.Requests(), 2);
    EXPECT_EQ(f.Notified, 1);

    // Idle, a stale declaration starts a refresh of its own.
    f.Source.Invalidate();
    EXPECT_EQ(f.Server.Waiting(), 1u);
    f.Server.Answer(Ok({2}));
    // The answer equals the current list, so the subscriber hears nothing.
    EXPECT_EQ(f.Notified, 1);
}

TEST(ReferenceSourceTest, OnlyRealChangesAreAnnounced) {
    Fixture f;
    auto empty = f.Source.RefreshAsync();
    f.Server.Answer(Ok({}));
    EXPECT_TRUE(Done(empty));   // the first load counts as a change, even of an empty list
    EXPECT_TRUE(f.Source.Loaded());
    EXPECT_EQ(f.Notified, 1);

    // Order counts as content, so {1, 2} to {2, 1} is a change. The task's result says whether the
    // list changed, not whether the fetch worked: a failure and an identical answer both give
    // false.
    const struct {
        RowsResult Answer;
        bool Changed;
        Rows After;
    } steps[] = {
        {Ok({1, 2}), true, {1, 2}}, {Ok({1, 2}), false, {1, 2}}, {Ok({2, 1}), true, {2, 1}},
        {Failed(), false, {2, 1}},  {Ok({2, 1}), false, {2, 1}},
    };
    int notified = 1;
    for (const auto& step : steps) {
        auto t = f.Source.RefreshAsync();
        f.Server.Answer(step.Answer);
        EXPECT_EQ(Done(t), step.Changed);
        EXPECT_EQ(f.Source.Current(), step.After);
        notified += step.Changed ? 1 : 0;
        EXPECT_EQ(f.Notified, notified);
    }
}

TEST(ReferenceSourceTest, OpeningShowsTheCacheAtOnceOrWaitsForTheFirstFetch) {
    Fixture f;
    // A failed first open hands back an empty list and leaves the source unloaded, so the next
    // open waits for a fetch again.
    auto failedOpen = f.Source.OpenAsync();
    f.Server.Answer(Failed());
    EXPECT_EQ(Done(failedOpen), Rows{});
    EXPECT_FALSE(f.Source.Loaded());

    auto firstOpen = f.Source.OpenAsync();
    f.Server.Answer(Ok({7}));
    EXPECT_EQ(Done(firstOpen), Rows{7});

    auto cached = f.Source.OpenAsync();
    EXPECT_EQ(Done(cached), Rows{7});   // at once; the refresh runs behind it
    EXPECT_EQ(f.Server.Waiting(), 1u);
    f.Server.Answer(Ok({7, 8}));
    EXPECT_EQ(f.Source.Current(), (Rows{7, 8}));
}

TEST(ReferenceSourceTest, AResetDuringAFetchIsFilledByItsAnswer) {
    Fixture f;
    auto load = f.Source.RefreshAsync();
    f.Server.Answer(Ok({1}));
    auto again = f.Source.RefreshAsync();
    // Unlike Invalidate, a reset lets the running fetch publish its answer. The list was emptied,
    // so {1} counts as a change even though it equals the list before the reset.
    f.Source.Reset();
    EXPECT_FALSE(f.Source.Loaded());
    EXPECT_EQ(f.Source.Current(), Rows{});
    f.Server.Answer(Ok({1}));
    EXPECT_TRUE(Done(again));
    EXPECT_TRUE(f.Source.Loaded());
    EXPECT_EQ(f.Source.Current(), Rows{1});
}

TEST(ReferenceSourceTest, ASubscriberThatDeclinesIsDropped) {
    Fixture f;
    int once = 0;
    f.Source.Subscribe([&once] {
        ++once;
        return false;
    });
    // The declining subscriber is called for the first change only, while the fixture's own hears
    // both.
    for (const Rows& rows : {Rows{1}, Rows{2}}) {
        auto t = f.Source.RefreshAsync();
        f.Server.Answer(Ok(rows));
    }
    EXPECT_EQ(once, 1);
    EXPECT_EQ(f.Notified, 2);
}

TEST(ReferenceSourceTest, TheHubRefreshesWhatAChangeTouchesAndSwallowsFailures) {
    ReferenceHub hub;
    QList<RefTable> ran;
    const auto refresh = [&ran](RefTable t, bool fails) {
        // Because of co_return this is a coroutine, so the exception ends up in the task instead
        // of leaving the call. It never suspends, so the table is recorded before the hub gets the
        // task back.
        return [&ran, t, fails]() -> QCoro::Task<bool> {
            ran.append(t);
            if (fails)
                throw std::runtime_error("refresh failed");
            co_return true;
        };
    };
    hub.Register(RefTable::Symbols, refresh(RefTable::Symbols, true));
    EXPECT_EQ(hub.OnConfigChanged(QString(), QStringLiteral("pricing")), QList<RefTable>{RefTable::Symbols});
    EXPECT_EQ(hub.OnConfigChanged(QString(), QStringLiteral("crm")), QList<RefTable>{});
    EXPECT_EQ(hub.Refreshes(RefTable::Symbols), 1);   // counted though it failed

    hub.Register(RefTable::Groups, refresh(RefTable::Groups, false));
    hub.Register(RefTable::Symbols, refresh(RefTable::Symbols, false));   // replaced; the count stays
    EXPECT_EQ(hub.Refreshes(RefTable::Symbols), 1);
    // An empty scope touches every registered table, listed with Groups first although Symbols was
    // registered earlier. The reconnect below runs them in order of registration instead.
    EXPECT_EQ(hub.OnConfigChanged(QString(), QString()), (QList<RefTable>{RefTable::Groups, RefTable::Symbols}));
    hub.SetBrokerId(QStringLiteral("b-1"));
    // Once a broker id is set, changes for another broker are ignored, but a change without an id
    // still applies.
    EXPECT_EQ(hub.OnConfigChanged(QStringLiteral("b-2"), QStringLiteral("groups")), QList<RefTable>{});
    EXPECT_EQ(hub.OnConfigChanged(QString(), QStringLiteral("groups")), QList<RefTable>{RefTable::Groups});
    // The Settings scope covers groups and account types, yet only Groups is returned because no
    // account types are registered.
    const api::AdminEvent config{QStringLiteral("ConfigChanged"), io::ParseJson(QByteArray(R"({"scope":"Settings","brokerId":"b-1"})")), 0};
    EXPECT_EQ(hub.OnStaffEvent(config), QList<RefTable>{RefTable::Groups});
    // The event type is checked before the scope, so a payload naming groups does nothing here.
    const api::AdminEvent other{QStringLiteral("OrderFilled"), io::ParseJson(QByteArray(R"({"scope":"groups"})")), 0};
    EXPECT_EQ(hub.OnStaffEvent(other), QList<RefTable>{});
    ran.clear();
    hub.OnReconnect();
    EXPECT_EQ(ran, (QList<RefTable>{RefTable::Symbols, RefTable::Groups}));
    // Four runs: the empty scope, the "groups" scope, the Settings event and the reconnect.
    EXPECT_EQ(hub.Refreshes(RefTable::Groups), 4);
    EXPECT_EQ(hub.Refreshes(RefTable::Lps), 0);
}

TEST(ReferenceSourceTest, ScopesIgnoreBlanksAndCase) {
    // The two questions are separate: this scope matters to the terminal but touches no reference
    // table.
    EXPECT_TRUE(ReferenceScopes::TerminalMatters(QStringLiteral(" Risk ")));
    EXPECT_EQ(ReferenceScopes::For(QStringLiteral(" Risk ")), QList<RefTable>{});
    EXPECT_EQ(ReferenceScopes::For(QStringLiteral("Settings")), (QList<RefTable>{RefTable::Groups, RefTable::AccountTypes}));
    EXPECT_EQ(ReferenceScopes::For(QStringLiteral(" Symbols ")), QList<RefTable>{RefTable::Symbols});
    EXPECT_EQ(ReferenceScopes::For(QString()).size(), 5);
    // The whole scope must match, so "symbols-x" does not pass for symbols, while an empty scope
    // matters like a change to everything.
    const std::pair<const char*, bool> cases[] = {{"", true},        {"  Symbols ", true}, {"PRICING", true},   {"settings", true},
                                                  {"sessions", true}, {"groups", true},     {"crm", false},     {"symbols-x", false},
                                                  {"permissions", false}, {"dealing", false}, {"lps", false}};
    for (const auto& [scope, matters] : cases)
        EXPECT_EQ(ReferenceScopes::TerminalMatters(QString::fromLatin1(scope)), matters) << scope;
}

}  // namespace
}  // namespace ondel::backoffice
