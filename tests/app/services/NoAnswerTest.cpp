// The window's trading sends against answers that say nothing of what was done: a 2xx that is empty, cut short,
// a proxy's page or of the wrong kinds, and a bare 502 or 504 page, each before and after the server carried the
// request out. The send is never repeated, the server's book is read, and the trader is told what it shows.
#include "TradeFixture.h"

#include "app/services/OrderChanges.h"
#include "app/services/PositionCloses.h"
#include "shared/api/GatewayExec.h"
#include "support/TradeFaultCases.h"

#include <QMap>
#include <QTest>
#include <QRandomGenerator>

#include <cstdio>
#include <functional>

using namespace ondel::test;
using ondel::api::SlTpChange;
using ondel::test::FaultCase;
using ondel::test::TradeFaultCount;
using ondel::test::TradeFaults;
using ondel::test::EmptyLookup;
using ondel::test::EmptyLookups;

namespace {

constexpr const char* NoAnswerPage = R"("<html><body>Checking your connection…</body></html>")";
constexpr const char* NoAnswerWrongKinds = R"({"order":{"id":7,"status":[]},"position":"x"})";

// A fault's answer (the members after "path" and "method") and whether the server carried the request out first.
struct SilentAnswer {
    const char* name;
    QString answer;
    bool acted;
};

QList<SilentAnswer> SilentAnswers() {
    const QString page = QString::fromLatin1(NoAnswerPage), wrong = QString::fromLatin1(NoAnswerWrongKinds);
    return {
        {"empty 200 after acting", QStringLiteral(R"("body":"","act":"after")"), true},
        {"empty 200 before acting", QStringLiteral(R"("body":"")"), false},
        {"cut short", QStringLiteral(R"("truncate":25)"), true},
        {"proxy page after acting", QStringLiteral(R"("body":%1,"act":"after")").arg(page), true},
        {"proxy page before acting", QStringLiteral(R"("body":%1)").arg(page), false},
        {"wrong kinds 201 after acting", QStringLiteral(R"("status":201,"body":%1,"act":"after")").arg(wrong), true},
        {"wrong kinds 201 before acting", QStringLiteral(R"("status":201,"body":%1)").arg(wrong), false},
        {"bare 502 page after acting", QStringLiteral(R"("status":502,"body":"<html>502 Bad Gateway</html>","act":"after")"), true},
        {"bare 504 page before acting", QStringLiteral(R"("status":504,"body":"<html>504 Gateway Time-out</html>")"), false},
        // Objects that say nothing, and a server error with its own body after the server acted.
        {"empty object after acting", QStringLiteral(R"("body":{},"act":"after")"), true},
        {"empty object before acting", QStringLiteral(R"("body":{})"), false},
        {"ok alone after acting", QStringLiteral(R"("body":{"ok":true},"act":"after")"), true},
        {"ok alone before acting", QStringLiteral(R"("body":{"ok":true})"), false},
        {"status list before acting", QStringLiteral(R"("body":{"status":[]})"), false},
        {"500 with its JSON body after acting",
         QStringLiteral(R"("status":500,"body":{"error":"INTERNAL_ERROR","message":"Internal error"},"act":"after")"), true},
    };
}

class NoAnswerTest : public TradeFixture {
protected:
    void Silence(const QString& path, const char* method, const SilentAnswer& s) {
        Fault(QStringLiteral(R"({"path":"%1","method":"%2",%3})").arg(path, QLatin1String(method), s.answer));
    }
    QString Open(const QString& side = QStringLiteral("BUY"), double lots = 0.10) {
        const TradeOutcome out = Drive(Send().PlaceTicketOrderAsync(Market(side, lots)));
        EXPECT_TRUE(out.second) << out.first.toStdString();
        return State().LastFilledPositionId;
    }
    // How many requests the dev server took whose method and path start so ("POST /api/trade/positions/").
    int Requests(const QString& start) {
        const auto r = Drive(control->GetJsonAsync(QStringLiteral("/dev/requests")));
        EXPECT_TRUE(r.Ok()) << r.Error().toStdString();
        int n = 0;
        for (const auto& line : r.Value()["requests"].Items())
            n += line.String().startsWith(start);
        return n;
    }
};

TEST_F(NoAnswerTest, AnOrderIsLookedUpByItsKeyAndToldWhatTheServerHolds) {
    for (const SilentAnswer& s : SilentAnswers()) {
        SCOPED_TRACE(s.name);
        const int before = Filled();
        Silence(QStringLiteral("/api/trade/orders"), "POST", s);
        const TradeOutcome out = Drive(Send().PlaceTicketOrderAsync(Market()));
        EXPECT_EQ(out, s.acted ? TradeOutcome("BUY 0.10 EURUSD filled", true)
                               : TradeOutcome("No response - check your positions", false));
        EXPECT_EQ(Filled(), before + (s.acted ? 1 : 0));
        EXPECT_TRUE(LastOwnLine().contains(s.acted ? QStringLiteral("confirmed after no response")
                                                   : QStringLiteral("order not found on the server")))
            << LastOwnLine().toStdString();
        // Told nothing sure: the next press reads the order's fate first and sends nothing.
        if (!s.acted) {
            EXPECT_EQ(Drive(Send().PlaceTicketOrderAsync(Market())).first,
                      "Earlier BUY 0.10 EURUSD not placed · nothing new sent, press again to send");
            EXPECT_EQ(Filled(), before);
        }
    }
    for (const auto& [key, n] : FilledByKey().asKeyValueRange())
        EXPECT_EQ(n, 1) << key.toStdString();
}

// The server stops answering while an order is sent: the look-up reaches nothing either, and that is not "not found".
TEST_F(NoAnswerTest, AnOrderWhoseLookUpReachesNoServerIsToldAsBeingChecked) {
    const struct {
        const char* Name;
        std::function<TradeOutcome()> Press;
    } paths[] = {
        {"ticket", [&] { return Drive(Send().PlaceTicketOrderAsync(Market())); }},
        {"chart", [&] { return Drive(Send().PlaceChartOrderAsync("BUY", "LIMIT", 1.08000, "0.10")); }},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.Name);
        Fault(R"({"path":"/api/trade/orders","method":"POST","drop":"before"})");
        Fault(R"({"path":"/api/trade/orders","method":"GET","drop":"before","count":20})");
        Fault(R"({"path":"/api/trade/positions","method":"GET","drop":"before","count":20})");
        const TradeOutcome out = path.Press();
        EXPECT_FALSE(out.second) << out.first.toStdString();
        EXPECT_TRUE(LastOwnLine().endsWith(" · no response · the server could not be reached · the order is being checked"))
            << LastOwnLine().toStdString();
        EXPECT_FALSE(LastOwnLine().contains("not found")) << LastOwnLine().toStdString();
        Control("/dev/reset", QStringLiteral("{}"));
        Control("/dev/market", QStringLiteral(R"({"symbol":"EURUSD","bid":%1,"ask":%2})").arg(Bid, 0, 'f', 5).arg(Ask, 0, 'f', 5));
        // Held, not given up: once the server answers, the next press reads it first and sends nothing.
        EXPECT_TRUE(path.Press().first.startsWith("Earlier BUY")) << LastOwnLine().toStdString();
    }
}

TEST_F(NoAnswerTest, ACloseIsDecidedFromTheServersBook) {
    for (const SilentAnswer& s : SilentAnswers()) {
        SCOPED_TRACE(s.name);
        const QString id = Open();
        Silence(QStringLiteral("/api/trade/positions/%1/close").arg(id), "POST", s);
        const TradeOutcome out = Drive(Closes().ClosePositionByIdAsync(id, std::nullopt));
        EXPECT_EQ(out, s.acted ? TradeOutcome("closed 0.10 EURUSD", true)
                               : TradeOutcome("No response - check your positions", false));
        EXPECT_EQ(Held(id), !s.acted);
        if (!s.acted)
            Drive(Closes().ClosePositionByIdAsync(id, std::nullopt));
    }
}

TEST_F(NoAnswerTest, AStopLossChangeIsDecidedFromThePositionsLevels) {
    const QString id = Open();
    double sl = 1.08000;
    for (const SilentAnswer& s : SilentAnswers()) {
        SCOPED_TRACE(s.name);
        sl -= 0.00010;
        Silence(QStringLiteral("/api/trade/positions/%1").arg(id), "PATCH", s);
        const TradeOutcome out = Drive(Changes().ModifyPositionAsync(id, SlTpChange::Set(sl), SlTpChange::Keep));
        const QString asked = QStringLiteral("SL ") + QString::number(sl, 'f', 5);
        EXPECT_EQ(out, s.acted ? TradeOutcome(asked, true) : TradeOutcome("No response - check your positions", false));
        const auto* p = Changes().FindPosition(id);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->SlPrice && std::abs(*p->SlPrice - sl) < 1e-9, s.acted);
    }
}

TEST_F(NoAnswerTest, APendingOrdersChangeAndCancelAreDecidedFromTheOrdersBook) {
    PreparedOrder limit = Market();
    limit.Type = QStringLiteral("LIMIT");
    limit.Price = 1.08000;
    for (const SilentAnswer& s : SilentAnswers()) {
        SCOPED_TRACE(s.name);
        const TradeOutcome placed = Drive(Send().PlaceTicketOrderAsync(limit));
        ASSERT_TRUE(placed.second) << placed.first.toStdString();
        const QString id = State().LastOrderId;
        Drive(service->Book().RefreshOrdersAsync({}));
        Silence(QStringLiteral("/api/trade/orders/%1").arg(id), "PATCH", s);
        EXPECT_EQ(Drive(Changes().ModifyPendingOrderAsync(id, 1.06898, SlTpChange::Keep, SlTpChange::Keep)),
                  s.acted ? TradeOutcome("order modified · entry 1.06898", true)
                          : TradeOutcome("No response - check your positions", false));
        const auto* o = Changes().FindOrder(id);
        ASSERT_TRUE(o);
        EXPECT_NEAR(o->Price, s.acted ? 1.06898 : 1.08000, 1e-9);

        // "ok" alone says nothing of a cancel either: only the ended order, or the order's status read back, does.
        Silence(QStringLiteral("/api/trade/orders/%1").arg(id), "DELETE", s);
        EXPECT_EQ(Drive(Changes().CancelOrderAsync(id)), s.acted ? TradeOutcome("order cancelled", true)
                                                                 : TradeOutcome("No response - check your positions", false));
        EXPECT_EQ(Changes().FindOrder(id) != nullptr, !s.acted);
        if (!s.acted)
            Drive(Changes().CancelOrderAsync(id));
    }
}

// A pending order placed while its answer was lost, and cancelled from another terminal before any look-up could read
// it, was placed: the next press tells it placed and since cancelled, never rejected, and sends nothing.
TEST_F(NoAnswerTest, APendingOrderCancelledElsewhereBeforeItsLookUpIsToldPlacedNotRejected) {
    PreparedOrder limit = Market();
    limit.Type = QStringLiteral("LIMIT");
    limit.Price = 1.08000;
    Fault(R"({"path":"/api/trade/orders","method":"POST","drop":"after"})");
    Fault(R"({"path":"/api/trade/orders","method":"GET","status":503,"count":20})");
    EXPECT_FALSE(Drive(Send().PlaceTicketOrderAsync(limit)).second);
    Control("/dev/reset", QStringLiteral("{}"));
    Control("/dev/market", QStringLiteral(R"({"symbol":"EURUSD","bid":%1,"ask":%2})").arg(Bid, 0, 'f', 5).arg(Ask, 0, 'f', 5));
    QString id;
    for (const auto& o : ServerOrders())
        if (o.Type == u"LIMIT" && o.Status == u"PENDING")
            id = o.Id;
    ASSERT_FALSE(id.isEmpty());
    ondel::api::ApiClient elsewhere;
    elsewhere.SetHost(Host());
    ASSERT_TRUE(Drive(elsewhere.LoginAsync(account.Number, account.Password, false)).Ok());
    ASSERT_TRUE(Drive(elsewhere.CancelOrderAsync(id)).Ok());
    QTest::qWait(300);   // the next press comes after the first's message was read

    const int sent = Requests(QStringLiteral("POST /api/trade/orders"));
    const TradeOutcome again = Drive(Send().PlaceTicketOrderAsync(limit));
    EXPECT_TRUE(again.first.contains(QStringLiteral("placed · since cancelled"))) << again.first.toStdString();
    EXPECT_FALSE(again.first.contains(QStringLiteral("rejected"))) << again.first.toStdString();
    EXPECT_EQ(Requests(QStringLiteral("POST /api/trade/orders")), sent);
}

TEST_F(NoAnswerTest, ACloseByAndABulkCloseAreDecidedFromTheServersBook) {
    for (const SilentAnswer& s : SilentAnswers()) {
        SCOPED_TRACE(s.name);
        const QString buy = Open(QStringLiteral("BUY")), sell = Open(QStringLiteral("SELL"));
        Silence(QStringLiteral("/api/trade/positions/close-by"), "POST", s);
        const TradeOutcome by = Drive(Closes().CloseByAsync(buy, sell));
        EXPECT_EQ(by.second, s.acted) << by.first.toStdString();
        EXPECT_TRUE(by.first.contains(s.acted ? QStringLiteral("confirmed after no response")
                                              : QStringLiteral("No response - check your positions")))
            << by.first.toStdString();
        EXPECT_EQ(Held(buy) || Held(sell), !s.acted);

        if (s.acted) {
            Open(QStringLiteral("BUY"));
            Open(QStringLiteral("SELL"));
        }
        Silence(QStringLiteral("/api/trade/positions/close-bulk"), "POST", s);
        const TradeOutcome all = Drive(Closes().CloseFilteredAsync(QStringLiteral("all")));
        EXPECT_EQ(all.second, s.acted) << all.first.toStdString();
        EXPECT_EQ(service->Book().Positions().isEmpty(), s.acted);
        if (!s.acted)
            Drive(Closes().CloseFilteredAsync(QStringLiteral("all")));
        ASSERT_TRUE(service->Book().Positions().isEmpty());
    }
}

// A list of closes (here the buys only, closed one by one): each leg whose answer said nothing is read from the book.
TEST_F(NoAnswerTest, EachCloseOfAListIsDecidedFromTheServersBook) {
    const SilentAnswer acted = SilentAnswers().at(0), notActed = SilentAnswers().at(1);
    const QString first = Open(), second = Open(), sell = Open(QStringLiteral("SELL"));
    Silence(QStringLiteral("/api/trade/positions/%1/close").arg(first), "POST", acted);
    Silence(QStringLiteral("/api/trade/positions/%1/close").arg(second), "POST", notActed);
    const TradeOutcome out = Drive(Closes().CloseFilteredAsync(QStringLiteral("all"), {}, QStringLiteral("BUY")));
    EXPECT_EQ(out, TradeOutcome("Close all: 1 closed · 1 failed\n1 × No response - check your positions", false));
    EXPECT_FALSE(Held(first));
    EXPECT_TRUE(Held(second));
    EXPECT_TRUE(Held(sell));
}

// Modify-all and break-even in bulk: an answer without its counts and rows is looked up, each row told from the
// positions read again; never sent again.
TEST_F(NoAnswerTest, ModifyAllAndBreakEvenInBulkAreDecidedFromThePositions) {
    QList<SilentAnswer> answers = SilentAnswers();
    answers.append({"counts as texts, rows not a list, before acting",
                    QStringLiteral(R"("body":{"requested":"2","modified":"2","results":"x"})"), false});
    const auto slOf = [this](const QString& id) { return Changes().FindPosition(id)->SlPrice; };
    double sl = 1.08000;
    for (const SilentAnswer& s : std::as_const(answers)) {
        SCOPED_TRACE(s.name);
        const QString a = Open(QStringLiteral("BUY"), 0.02), b = Open(QStringLiteral("BUY"), 0.02);
        sl -= 0.00010;
        const QString asked = QString::number(sl, 'f', 5);
        Silence(QStringLiteral("/api/trade/positions/modify-bulk"), "POST", s);
        const auto out = Drive(Changes().ModifyBulkAsync({a, b}, ondel::api::BulkLevel::Price(asked), std::nullopt));
        EXPECT_EQ(out.Text, s.acted ? QStringLiteral("Modify SL: 2 set")
                                    : QStringLiteral("Modify SL: 0 set · 2 skipped\nNo response - check your positions"));
        EXPECT_EQ(out.Ok, s.acted);
        for (const QString& id : {a, b}) {
            ASSERT_TRUE(Held(id));
            EXPECT_EQ(slOf(id).has_value() && std::abs(*slOf(id) - sl) < 1e-9, s.acted);
        }
        ASSERT_EQ(out.Rows.size(), 2);
        EXPECT_EQ(out.Rows[0].Ok, s.acted);

        // Break-even of the two, in profit once the market is up.
        SetMarket(Bid + 0.00300, Ask + 0.00300);
        Silence(QStringLiteral("/api/trade/positions/modify-bulk"), "POST", s);
        const auto even = Drive(Changes().ModifyBulkAsync({a, b}, ondel::api::BulkLevel::BreakEven, std::nullopt));
        EXPECT_EQ(even.Text, s.acted ? QStringLiteral("Break-even: 2 set")
                                     : QStringLiteral("Break-even: 0 set · 2 skipped\nNo response - check your positions"));
        for (const QString& id : {a, b})
            EXPECT_EQ(slOf(id).has_value() && std::abs(*slOf(id) - Changes().FindPosition(id)->OpenPrice) < 1e-9, s.acted);
        SetMarket(Bid, Ask);
        Drive(Closes().CloseFilteredAsync(QStringLiteral("all")));
        ASSERT_TRUE(service->Book().Positions().isEmpty());
    }
    EXPECT_EQ(Requests(QStringLiteral("POST /api/trade/positions/modify-bulk")), 2 * int(answers.size()));
}

// A look-up whose read cannot be read (a list of the wrong kind) settles nothing: the outcome stays unknown and
// the books keep what they showed.
TEST_F(NoAnswerTest, ALookUpThatCannotBeReadSettlesNothing) {
    const QString wrongPositions = QStringLiteral(R"({"path":"/api/trade/positions","method":"GET","body":{"positions":"x"}})");
    const QString wrongOrders = QStringLiteral(R"({"path":"/api/trade/orders","method":"GET","body":{"orders":"x"}})");
    for (const bool acted : {false, true}) {
        SCOPED_TRACE(acted ? "after acting" : "before acting");
        const QString empty = acted ? QStringLiteral(R"("body":"","act":"after")") : QStringLiteral(R"("body":"")");
        const SilentAnswer silent{"empty 200", empty, acted};

        // Done on the server, a later read (the trading event's) may tell it; before acting, nothing may.
        const auto toldDoneOrUnknown = [acted](const TradeOutcome& out, const char* done) {
            return out == TradeOutcome("No response - check your positions", false) || (acted && out == TradeOutcome(done, true));
        };
        const QString id = Open(QStringLiteral("BUY"), 0.02);
        Silence(QStringLiteral("/api/trade/positions/%1/close").arg(id), "POST", silent);
        Fault(wrongPositions);
        const TradeOutcome closed = Drive(Closes().ClosePositionByIdAsync(id, std::nullopt));
        EXPECT_TRUE(toldDoneOrUnknown(closed, "closed 0.02 EURUSD")) << closed.first.toStdString();
        // Closed on the server, its own trading event may drop it from the book while the look-up still waits.
        EXPECT_TRUE(closed.second ? !Held(id) : acted || Held(id));
        if (!acted)
            EXPECT_TRUE(LastOwnLine().contains(QStringLiteral("could not be read"))) << LastOwnLine().toStdString();

        if (Held(id) && !acted) {
            Silence(QStringLiteral("/api/trade/positions/%1").arg(id), "PATCH", silent);
            Fault(wrongPositions);
            EXPECT_EQ(Drive(Changes().ModifyPositionAsync(id, SlTpChange::Set(1.07000), SlTpChange::Keep)),
                      TradeOutcome("No response - check your positions", false));
        }

        const int before = Filled();
        Silence(QStringLiteral("/api/trade/orders"), "POST", silent);
        Fault(wrongOrders);
        const TradeOutcome placed = Drive(Send().PlaceTicketOrderAsync(Market()));
        EXPECT_TRUE(toldDoneOrUnknown(placed, "BUY 0.10 EURUSD filled")) << placed.first.toStdString();
        EXPECT_EQ(Filled(), before + (acted ? 1 : 0));

        PreparedOrder limit = Market();
        limit.Type = QStringLiteral("LIMIT");
        limit.Price = 1.08000;
        // A buy of EURUSD told nothing sure: the next press of one reads what became of it, and sends nothing.
        if (!placed.second)
            EXPECT_TRUE(Drive(Send().PlaceTicketOrderAsync(limit)).first.endsWith(QStringLiteral("nothing new sent, press again to send")));
        EXPECT_EQ(Filled(), before + (acted ? 1 : 0));
        ASSERT_TRUE(Drive(Send().PlaceTicketOrderAsync(limit)).second);
        const QString order = State().LastOrderId;
        Drive(service->Book().RefreshOrdersAsync({}));
        Silence(QStringLiteral("/api/trade/orders/%1").arg(order), "DELETE", silent);
        Fault(wrongOrders);
        const TradeOutcome cancelled = Drive(Changes().CancelOrderAsync(order));
        EXPECT_TRUE(toldDoneOrUnknown(cancelled, "order cancelled")) << cancelled.first.toStdString();
        EXPECT_EQ(Changes().FindOrder(order) != nullptr, !cancelled.second);

        // A refresh of the books answered so keeps what they showed.
        Fault(wrongPositions);
        Drive(service->Book().RefreshPositionsAsync({}));
        EXPECT_FALSE(service->Book().Positions().isEmpty());
        Control("/dev/reset", QStringLiteral("{}"));
        Drive(State().Api->CloseBulkAsync(QStringLiteral("ALL"), std::nullopt));
        Drive(Changes().CancelOrderAsync(order));
        Drive(service->Book().RefreshPositionsAsync({}));
    }
}

// One look-up path of the window's trading sends: what the press works on, where its answer is lost, the press
// (the same change each time it is pressed), and how many times the server carried the change out.
struct LookUpScene {
    QStringList Ids;
    QString OrderId;
    QSet<QString> Before;   // the server's positions, or its pending orders, before the first press
};
struct LookUpPath {
    const char* name;
    const char* method;
    std::function<LookUpScene()> prepare;
    std::function<QString(const LookUpScene&)> path;
    std::function<TradeOutcome(const LookUpScene&)> press;
    std::function<int(const LookUpScene&)> did;
    int answers = 1;   // how many requests of the press take the fault (a list of closes, one per row)
    bool held = false;  // told nothing sure, it is held, and the next press of the same change settles it
};

class LookUpPathsTest : public NoAnswerTest {
protected:
    static constexpr double Entry = 1.07100, Moved = 1.06950, Level = 1.07900;

    // Whether the window still holds the scene's change unknown.
    bool Holds(const LookUpScene& scene) {
        bool held = std::any_of(State().UnsettledOrders.cbegin(), State().UnsettledOrders.cend(),
                                [](const auto& list) { return !list.isEmpty(); });
        for (const QString& id : scene.Ids)
            held = held || State().UnsettledCloses.contains(id);
        return held || State().UnsettledCancels.contains(scene.OrderId);
    }
    QSet<QString> PendingAt(double price) {
        QSet<QString> ids;
        for (const auto& o : ServerOrders())
            if (o.Status == u"PENDING" && std::abs(o.Price - price) < 1e-9)
                ids.insert(o.Id);
        return ids;
    }
    void Clear() {
        Control("/dev/reset", QStringLiteral("{}"));
        Drive(State().Api->CloseBulkAsync(QStringLiteral("ALL"), std::nullopt));
        for (const auto& o : ServerOrders())
            if (o.Status == u"PENDING")
                Drive(State().Api->CancelOrderAsync(o.Id));
        Drive(service->Book().RefreshPositionsAsync({}));
        Drive(service->Book().RefreshOrdersAsync({}));
    }

    QList<LookUpPath> Paths() {
        const auto positions = [this] {
            LookUpScene s;
            for (const QString& id : ServerPositions().keys())
                s.Before.insert(id);
            return s;
        };
        const auto newBuys = [this](const LookUpScene& s) {
            int n = 0;
            for (const auto& p : ServerPositions())
                n += p.IsBuy && !s.Before.contains(p.Id);
            return n;
        };
        const auto open = [this](std::initializer_list<std::pair<const char*, double>> legs) {
            return [this, legs = QList<std::pair<const char*, double>>(legs)] {
                LookUpScene s;
                for (const auto& [side, lots] : legs)
                    s.Ids.append(Open(QString::fromLatin1(side), lots));
                return s;
            };
        };
        const auto gone = [this](const LookUpScene& s) {
            const auto now = ServerPositions();
            int n = 0;
            for (const QString& id : s.Ids)
                n += !now.contains(id);
            return n;
        };
        const auto slAt = [this](const LookUpScene& s) {
            const auto now = ServerPositions();
            int n = 0;
            for (const QString& id : s.Ids)
                n += now.contains(id) && now[id].SlPrice && std::abs(*now[id].SlPrice - Level) < 1e-9;
            return n;
        };
        const auto limit = [this] {
            LookUpScene s;
            s.OrderId = PlaceLimit(1.07000);
            return s;
        };
        const auto idPath = [](const char* pattern) {
            return [pattern](const LookUpScene& s) { return QString::fromLatin1(pattern).arg(s.Ids.value(0)); };
        };
        return {
            {"market order", "POST", positions, [](const LookUpScene&) { return QStringLiteral("/api/trade/orders"); },
             [this](const LookUpScene&) { return Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("BUY"), 0.01))); }, newBuys, 1, true},
            {"pending order", "POST",
             [this] {
                 LookUpScene s;
                 s.Before = PendingAt(Entry);
                 return s;
             },
             [](const LookUpScene&) { return QStringLiteral("/api/trade/orders"); },
             [this](const LookUpScene&) {
                 PreparedOrder o = Market(QStringLiteral("BUY"), 0.01);
                 o.Type = QStringLiteral("LIMIT");
                 o.Price = Entry;
                 return Drive(Send().PlaceTicketOrderAsync(o));
             },
             [this](const LookUpScene& s) { return int((PendingAt(Entry) - s.Before).size()); }, 1, true},
            {"part close", "POST", open({{"BUY", 0.03}}), idPath("/api/trade/positions/%1/close"),
             [this](const LookUpScene& s) { return Drive(Closes().ClosePositionByIdAsync(s.Ids.value(0), 0.01)); },
             [this](const LookUpScene& s) {
                 const auto now = ServerPositions();
                 return int(std::round((0.03 - (now.contains(s.Ids.value(0)) ? now[s.Ids.value(0)].Volume : 0)) * 100));
             },
             1, true},
            {"whole close", "POST", open({{"BUY", 0.01}}), idPath("/api/trade/positions/%1/close"),
             [this](const LookUpScene& s) { return Drive(Closes().ClosePositionByIdAsync(s.Ids.value(0), std::nullopt)); }, gone, 1, true},
            {"close list", "POST", open({{"BUY", 0.01}, {"BUY", 0.01}}), [](const LookUpScene&) { return QStringLiteral("/api/trade/positions/"); },
             [this](const LookUpScene&) { return Drive(Closes().CloseFilteredAsync(QStringLiteral("all"), {}, QStringLiteral("BUY"))); },
             [gone](const LookUpScene& s) { return gone(s) > 0 ? 1 : 0; }, 2},
            {"close-by", "POST", open({{"BUY", 0.01}, {"SELL", 0.01}}), [](const LookUpScene&) { return QStringLiteral("/api/trade/positions/close-by"); },
             [this](const LookUpScene& s) { return Drive(Closes().CloseByAsync(s.Ids.value(0), s.Ids.value(1))); },
             [gone](const LookUpScene& s) { return gone(s) > 0 ? 1 : 0; }},
            {"bulk close", "POST", open({{"BUY", 0.01}, {"SELL", 0.01}}), [](const LookUpScene&) { return QStringLiteral("/api/trade/positions/close-bulk"); },
             [this](const LookUpScene&) { return Drive(Closes().CloseFilteredAsync(QStringLiteral("all"))); },
             [gone](const LookUpScene& s) { return gone(s) > 0 ? 1 : 0; }},
            {"stop-loss", "PATCH", open({{"BUY", 0.01}}), idPath("/api/trade/positions/%1"),
             [this](const LookUpScene& s) { return Drive(Changes().ModifyPositionAsync(s.Ids.value(0), SlTpChange::Set(Level), SlTpChange::Keep)); },
             slAt},
            {"modify-all", "POST", open({{"BUY", 0.01}, {"BUY", 0.01}}), [](const LookUpScene&) { return QStringLiteral("/api/trade/positions/modify-bulk"); },
             [this](const LookUpScene& s) {
                 const auto out = Drive(Changes().ModifyBulkAsync(s.Ids, ondel::api::BulkLevel::Price(QString::number(Level, 'f', 5)), std::nullopt));
                 return TradeOutcome{out.Text, out.Ok};
             },
             [slAt](const LookUpScene& s) { return slAt(s) > 0 ? 1 : 0; }},
            {"pending change", "PATCH", limit, [](const LookUpScene& s) { return QStringLiteral("/api/trade/orders/") + s.OrderId; },
             [this](const LookUpScene& s) { return Drive(Changes().ModifyPendingOrderAsync(s.OrderId, Moved, SlTpChange::Keep, SlTpChange::Keep)); },
             [this](const LookUpScene& s) {
                 const auto o = ServerOrder(s.OrderId);
                 return o && std::abs(o->Price - Moved) < 1e-9 ? 1 : 0;
             }},
            {"cancel", "DELETE", limit, [](const LookUpScene& s) { return QStringLiteral("/api/trade/orders/") + s.OrderId; },
             [this](const LookUpScene& s) { return Drive(Changes().CancelOrderAsync(s.OrderId)); },
             [this](const LookUpScene& s) {
                 const auto o = ServerOrder(s.OrderId);
                 return o && o->Status == u"CANCELLED" ? 1 : 0;
             },
             1, true},
        };
    }

    enum class Said { Done, Unknown, Refused };
    static Said SaidOf(const TradeOutcome& out) {
        return out.second ? Said::Done : out.first.contains(OrderSend::TradeTimeoutText) ? Said::Unknown : Said::Refused;
    }

    // One chain: the press's answer lost before or after the server acted while the look-ups answer `lookup`
    // (count: how many of their reads, -1 until the reads are let through), pressed again at human speed, then
    // once more after the reads answer. What the server did for the chain, and whether a press was told wrong.
    struct Chain {
        int Did = 0;
        bool ToldWrong = false;
        QString Trace;
        LookUpScene Scene;
        int Presses = 0;
    };
    Chain PressChain(const LookUpPath& p, bool acted, const char* lookup, int count = -1, bool restart = false) {
        Chain c;
        const LookUpScene scene = p.prepare();
        c.Scene = scene;
        if (scene.Ids.contains(QString()) || (p.path(scene).endsWith(u'/') && QString::fromLatin1(p.name) != u"close list")) {
            ADD_FAILURE() << p.name << ": the scene could not be made";
            return c;
        }
        Fault(QStringLiteral(R"({"path":"%1","method":"%2","body":""%3,"count":%4})")
                  .arg(p.path(scene), QLatin1String(p.method), acted ? QStringLiteral(R"(,"act":"after")") : QString())
                  .arg(p.answers));
        for (const char* read : {"/api/trade/orders", "/api/trade/positions"})
            Fault(QStringLiteral(R"({"path":"%1","method":"GET","body":%2,"count":%3})").arg(QLatin1String(read), QLatin1String(lookup)).arg(count));
        // The trader presses again only after a doubtful text: "No response", or an earlier press told not done. A
        // held change that a read settled meanwhile was told in the journal: the trader's next press would be a
        // press of its own, so the chain ends there.
        QSet<QString> seen;
        for (const auto& line : service->Journal().Lines())
            seen.insert(line.Time + u'|' + line.Message);
        const auto toldSince = [&] {
            for (const auto& line : service->Journal().Lines())
                if (!seen.contains(line.Time + u'|' + line.Message) && line.Message.contains(QStringLiteral(" · confirmed ")))
                    return true;
            return false;
        };
        const auto doubtful = [&](const TradeOutcome& t) {
            if (t.first.contains(QStringLiteral(" not placed")) || t.first.contains(QStringLiteral(" not carried out")))
                return true;
            if (SaidOf(t) != Said::Unknown)
                return false;
            return !p.held || Holds(scene) || !toldSince();
        };
        QList<TradeOutcome> told{p.press(scene)};
        QTest::qWait(200);
        if (doubtful(told.last()))
            told.append(p.press(scene));
        // Started again while the reads still answer so: going live settles nothing it cannot read.
        if (restart) {
            RestartWindow();
            if (HasFatalFailure())
                return c;
        }
        Control("/dev/reset", QStringLiteral("{}"));
        QTest::qWait(200);
        if (doubtful(told.last()))
            told.append(p.press(scene));
        c.Did = p.did(scene);
        c.Presses = int(told.size());
        QStringList texts;
        for (const TradeOutcome& t : told) {
            texts.append(t.first);
            // Told done for nothing.
            c.ToldWrong = c.ToldWrong || (SaidOf(t) == Said::Done && c.Did == 0);
        }
        c.Trace += texts.join(QStringLiteral(" → "));
        // Refused while the server acted.
        c.ToldWrong = c.ToldWrong || (acted && SaidOf(told.first()) == Said::Refused);
        return c;
    }
};

// Every look-up path of the window's trading sends, its answer lost before or after the server acted, while every
// read of the orders and positions answers 200 with what is not the route's list ({}, [], an empty body, a page):
// the press and the next are told nothing sure, nothing is carried out twice, and once the reads answer the next
// press settles what was held.
TEST_F(LookUpPathsTest, ALookUpThatIsNotTheRoutesListSettlesNothing) {
    for (const LookUpPath& p : Paths()) {
        for (const EmptyLookup& l : EmptyLookups) {
            for (const bool acted : {true, false}) {
                SCOPED_TRACE(std::string(p.name) + ", look-up " + l.name + (acted ? ", after acting" : ", before acting"));
                const Chain c = PressChain(p, acted, l.body);
                EXPECT_LE(c.Did, 1) << c.Trace.toStdString();
                if (acted)
                    EXPECT_GE(c.Did, 1) << c.Trace.toStdString();
                EXPECT_FALSE(c.ToldWrong) << c.Trace.toStdString();
                if (p.held)
                    EXPECT_FALSE(Holds(c.Scene)) << "still held once the reads answered: " << c.Trace.toStdString();
                Clear();
            }
        }
    }
}

// The soak, not in the default run: ONDEL_SOAK=1 presses ONDEL_SOAK_PRESSES (3,000) times in chains of up to three over
// every look-up path (ONDEL_SOAK_SEED sets the seed, printed): a press whose answer is lost before or after the
// server acted while the reads of the orders and positions answer {}, [], an empty body or a page (for one, two or
// every read), the same press again at human speed, now and then a restart, and the press once the reads answer.
// Per path and answer: chains, carried out twice, told wrong. Goal: 0, 0.
TEST_F(LookUpPathsTest, SoakOfLookUpsThatShowNothing) {
    if (qEnvironmentVariableIntValue("ONDEL_SOAK") <= 0)
        GTEST_SKIP() << "set ONDEL_SOAK=1 to run";
    const int presses = qEnvironmentVariableIntValue("ONDEL_SOAK_PRESSES") > 0 ? qEnvironmentVariableIntValue("ONDEL_SOAK_PRESSES") : 3000;
    const quint32 seed = qEnvironmentVariableIsSet("ONDEL_SOAK_SEED") ? quint32(qEnvironmentVariableIntValue("ONDEL_SOAK_SEED"))
                                                                      : QRandomGenerator::securelySeeded().generate() % 100000;
    std::printf("look-up soak: %d presses, seed %u\n", presses, seed);
    Control("/dev/balance", QStringLiteral(R"({"account":"%1","amount":"100000000"})").arg(account.Number));
    const int savedGap = OrderSend::FillRefreshMinGapMs;
    OrderSend::FillRefreshMinGapMs = 100;
    QRandomGenerator random(seed);
    struct Tally {
        int chains = 0, presses = 0, acted = 0, twice = 0, wrong = 0, held = 0, restarts = 0;
    };
    QMap<QString, Tally> byCase;
    Tally total;
    const QList<LookUpPath> paths = Paths();
    for (int pressed = 0, reported = 0; pressed < presses;) {
        const LookUpPath& p = paths[int(random.bounded(int(paths.size())))];
        const EmptyLookup& l = EmptyLookups[random.bounded(int(std::size(EmptyLookups)))];
        const bool acted = random.bounded(2) == 0;
        const int counts[] = {1, 2, -1, -1};
        const int count = counts[random.bounded(4)];
        const bool restart = random.bounded(10) == 0;
        SCOPED_TRACE(std::string(p.name) + ", look-up " + l.name + (acted ? ", after acting" : ", before acting"));
        const Chain c = PressChain(p, acted, l.body, count, restart);
        ASSERT_FALSE(HasFatalFailure());
        const bool stillHeld = p.held && Holds(c.Scene);
        for (Tally* t : {&byCase[QStringLiteral("%1, look-up %2").arg(QLatin1String(p.name), QLatin1String(l.name))], &total}) {
            ++t->chains;
            t->presses += c.Presses;
            t->acted += acted;
            t->twice += c.Did > 1;
            t->wrong += c.ToldWrong || (acted && c.Did == 0);
            t->held += stillHeld;
            t->restarts += restart;
        }
        if (c.Did > 1 || c.ToldWrong || (acted && c.Did == 0) || stillHeld)
            ADD_FAILURE() << "did " << c.Did << (stillHeld ? ", still held" : "") << ": " << c.Trace.toStdString();
        Clear();
        pressed += c.Presses;
        if (pressed / 300 > reported) {
            reported = pressed / 300;
            std::printf("look-up soak: %d of %d presses\n", pressed, presses);
            std::fflush(stdout);
        }
    }
    OrderSend::FillRefreshMinGapMs = savedGap;
    std::printf("\nlook-up soak (seed %u), by path and look-up answer: chains | presses | after acting | restarts | carried out "
                "twice | told wrong | still held after the reads answered\n",
                seed);
    const auto line = [](const QString& name, const Tally& t) {
        std::printf("  %-40s %4d | %4d | %4d | %3d | %d | %d | %d\n", name.toUtf8().constData(), t.chains, t.presses, t.acted, t.restarts,
                    t.twice, t.wrong, t.held);
    };
    for (auto it = byCase.cbegin(); it != byCase.cend(); ++it)
        line(it.key(), it.value());
    line(QStringLiteral("all"), total);
    EXPECT_EQ(total.twice, 0);
    EXPECT_EQ(total.wrong, 0);
}

// A held order that a read of the route's own list shows absent, though the server took it (a list that lags):
// the press after that is told so and sends nothing, and the press after it sends the order again with the held
// key, so that the server answers with its first order instead of placing a second.
TEST_F(LookUpPathsTest, AnOrderSentAgainAfterAReadShowedItAbsentGoesWithItsHeldKey) {
    for (const bool pending : {false, true}) {
        SCOPED_TRACE(pending ? "pending order" : "market order");
        const LookUpPath p = Paths().at(pending ? 1 : 0);
        const LookUpScene scene = p.prepare();
        Fault(QStringLiteral(R"({"path":"/api/trade/orders","method":"POST","body":"","act":"after"})"));
        Fault(QStringLiteral(R"({"path":"/api/trade/orders?status=all","method":"GET","body":{"orders":[]},"count":-1})"));
        EXPECT_EQ(SaidOf(p.press(scene)), Said::Unknown);
        QTest::qWait(200);
        const TradeOutcome settled = p.press(scene);
        EXPECT_TRUE(settled.first.contains(QStringLiteral(" not placed · nothing new sent, press again to send"))) << settled.first.toStdString();
        Control("/dev/reset", QStringLiteral("{}"));
        QTest::qWait(200);
        const TradeOutcome again = p.press(scene);
        EXPECT_TRUE(again.second) << again.first.toStdString();
        EXPECT_EQ(p.did(scene), 1) << "the press sent after the read placed a second order";
        Clear();
    }
}

// A close pressed on a position another terminal has just closed is told that, not "Order rejected".
TEST_F(NoAnswerTest, ACloseOfAPositionClosedElsewhereSaysItIsNoLongerOpen) {
    const QString id = Open(QStringLiteral("BUY"), 0.02);
    // The other terminal's close: the server's book changes, this window's does not.
    ASSERT_TRUE(Drive(State().Api->CloseBulkAsync(QStringLiteral("ALL"), std::nullopt)).Ok());
    ASSERT_TRUE(Held(id));
    EXPECT_EQ(Drive(Closes().ClosePositionByIdAsync(id, std::nullopt)), TradeOutcome("position is no longer open", false));
    EXPECT_FALSE(Held(id));
}

// A record without a type a broker knows, or a pending order without a price, is refused before sending.
TEST_F(NoAnswerTest, AnOrderOfNoKnownTypeOrAPendingOrderWithoutAPriceIsNeverSent) {
    const struct {
        const char* type;
        double price;
        const char* text;
    } cases[] = {
        {"", 1.08000, "Unknown order type "},
        {"market", 1.08000, "Unknown order type market"},
        {"LIMIT", 0, "Enter a price"},
        {"STOP", -1.0, "Enter a price"},
        {"", 0, "Enter a price"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        PreparedOrder o = Market();
        o.Type = QString::fromLatin1(c.type);
        o.Price = c.price;
        EXPECT_EQ(Drive(Send().PlaceTicketOrderAsync(o)), TradeOutcome(QString::fromUtf8(c.text), false));
    }
    EXPECT_TRUE(ServerOrders().isEmpty());

    // The server refuses them too.
    const auto send = [this](const char* type, const char* price) {
        return Drive(State().Api->PlacePendingOrderAsync(QStringLiteral("EURUSD"), QStringLiteral("BUY"), QString::fromLatin1(type),
                                                         QStringLiteral("0.10"), QString::fromLatin1(price), {}, {},
                                                         OrderSend::NewIdempotencyKey()));
    };
    const auto noType = send("", "1.08000");
    EXPECT_EQ(noType.Status(), 400);
    EXPECT_EQ(noType.Error(), "INVALID_ORDER_TYPE");
    const auto noPrice = send("LIMIT", "0.00000");
    EXPECT_EQ(noPrice.Status(), 400);
    EXPECT_EQ(noPrice.Error(), "INVALID_PRICE");
    EXPECT_TRUE(ServerOrders().isEmpty());
}

// Orders and closes through the execution gateway, where two things fail in a row, pressed at human speed.
class GatewayNoAnswerTest : public NoAnswerTest {
protected:
    void BeforeSignIn() override { ThroughGateway(); }
    void TearDown() override {
        NoAnswerTest::TearDown();
        LeaveGateway();
    }
};

TEST_F(GatewayNoAnswerTest, ACloseOfAPositionClosedElsewhereSaysItIsNoLongerOpen) {
    PreparedOrder plain = Market(QStringLiteral("BUY"), 0.02);
    plain.Source.reset();
    ASSERT_TRUE(Drive(Send().PlaceTicketOrderAsync(plain)).second);
    const QString id = State().LastFilledPositionId;
    ASSERT_TRUE(Held(id));
    ASSERT_TRUE(Drive(State().Api->CloseBulkAsync(QStringLiteral("ALL"), std::nullopt)).Ok());
    const int gatewayCloses = Requests(QStringLiteral("POST /v1/positions/"));
    EXPECT_EQ(Drive(Closes().ClosePositionByIdAsync(id, std::nullopt)), TradeOutcome("position is no longer open", false));
    EXPECT_EQ(Requests(QStringLiteral("POST /v1/positions/")), gatewayCloses + 1);
    EXPECT_FALSE(Held(id));
}

TEST_F(GatewayNoAnswerTest, TwoFaultsInARowTwentyTimesAtHumanSpeed) {
    QRandomGenerator random(75);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // The gateway fills, its answer arrives cut short, and the REST fall-back answers 500.
        Fault(QStringLiteral(R"({"path":"/v1/orders/market","truncate":20})"));
        Fault(QStringLiteral(R"({"path":"/api/trade/orders","method":"POST","status":500})"));
        QSet<QString> before;
        for (const auto& p : service->Book().Positions())
            before.insert(p.Id);
        // A plain order (no source) is the one the gateway takes.
        PreparedOrder plain = Market(QStringLiteral("BUY"), 0.02);
        plain.Source.reset();
        const TradeOutcome bought = Drive(Send().PlaceTicketOrderAsync(plain));
        EXPECT_EQ(bought, TradeOutcome("BUY 0.02 EURUSD filled", true));
        QString id;
        for (const auto& p : service->Book().Positions())
            if (!before.contains(p.Id))
                id = p.Id;
        ASSERT_FALSE(id.isEmpty());
        QTest::qWait(100 + int(random.bounded(900)));

        // The gateway closes behind a proxy's page, and the look-up's first read of the book fails.
        Fault(QStringLiteral(R"({"path":"/v1/positions/%1/close","body":%2,"act":"after"})").arg(id, QLatin1String(NoAnswerPage)));
        Fault(QStringLiteral(R"({"path":"/api/trade/positions","method":"GET","status":503})"));
        const TradeOutcome closed = Drive(Closes().ClosePositionByIdAsync(id, std::nullopt));
        EXPECT_EQ(closed, TradeOutcome("closed 0.02 EURUSD", true));
        EXPECT_FALSE(Held(id));
        QTest::qWait(100 + int(random.bounded(900)));

        // The gateway's page comes before it closed: the position is still open, so REST closes it once.
        const QString next = Open(QStringLiteral("BUY"), 0.02);
        Fault(QStringLiteral(R"({"path":"/v1/positions/%1/close","body":%2})").arg(next, QLatin1String(NoAnswerPage)));
        EXPECT_EQ(Drive(Closes().ClosePositionByIdAsync(next, std::nullopt)), TradeOutcome("closed 0.02 EURUSD @ 1.08500", true));
        EXPECT_FALSE(Held(next));
        QTest::qWait(100 + int(random.bounded(900)));
    }
    for (const auto& [key, n] : FilledByKey().asKeyValueRange())
        EXPECT_EQ(n, 1) << key.toStdString();
    EXPECT_TRUE(service->Book().Positions().isEmpty());
}

// The long soak, not in the default run: ONDEL_SOAK=1 sends ONDEL_SOAK_ORDERS orders (10,000 by default) and
// ONDEL_SOAK_CLOSES closes and as many stop-loss changes, pending-order changes or cancels and modify-all presses
// (1,000 each by default) through the window's own sends,
// each under one fault case of support/TradeFaultCases.h or none, and prints a table per case: filled twice, told
// done that was not done, told refused that was done. Goal: 0, 0, 0.
TEST_F(GatewayNoAnswerTest, SoakThroughTheWindowsSends) {
    if (qEnvironmentVariableIntValue("ONDEL_SOAK") <= 0)
        GTEST_SKIP() << "set ONDEL_SOAK=1 to run";
    const auto count = [](const char* name, int fallback) {
        const int n = qEnvironmentVariableIntValue(name);
        return n > 0 ? n : fallback;
    };
    const int orders = count("ONDEL_SOAK_ORDERS", 10000), closes = count("ONDEL_SOAK_CLOSES", 1000);
    Control("/dev/balance", QStringLiteral(R"({"account":"%1","amount":"100000000"})").arg(account.Number));
    // Look-ups paced faster and a late gateway cut off sooner, so that the soak runs in minutes.
    const int savedGap = OrderSend::FillRefreshMinGapMs;
    OrderSend::FillRefreshMinGapMs = 100;
    ondel::api::GatewayExec::SetGatewayBudget(ondel::api::GatewayExec::Ms(150));

    enum class Told { Done, Unknown, Refused };
    struct Tally {
        int sent = 0, done = 0, toldDone = 0, toldUnknown = 0, toldRefused = 0, twice = 0, notDone = 0, doneRefused = 0;
    };
    constexpr int Kinds = 5;
    QMap<QString, Tally> byCase[Kinds];
    Tally total[Kinds];
    const auto told = [](const TradeOutcome& out) {
        return out.second ? Told::Done : out.first.contains(OrderSend::TradeTimeoutText) ? Told::Unknown : Told::Refused;
    };
    const auto note = [&](int kind, int fault, int done, Told t, const QString& text) {
        const QString name = fault < TradeFaultCount ? QString::fromLatin1(TradeFaults[fault].name) : QStringLiteral("none");
        for (Tally* tally : {&byCase[kind][name], &total[kind]}) {
            ++tally->sent;
            tally->done += done > 0;
            tally->twice += done > 1;
            tally->toldDone += t == Told::Done;
            tally->toldUnknown += t == Told::Unknown;
            tally->toldRefused += t == Told::Refused;
            tally->notDone += done == 0 && t == Told::Done;
            tally->doneRefused += done > 0 && t == Told::Refused;
        }
        if ((done == 0 && t == Told::Done) || (done > 0 && t == Told::Refused) || done > 1)
            ADD_FAILURE() << name.toStdString() << ": done " << done << ", told " << text.toStdString();
    };
    const auto arm = [&](int fault, int kind, const QString& id) {
        if (fault >= TradeFaultCount)
            return;
        const FaultCase& f = TradeFaults[fault];
        const auto one = [&](const QString& path, const char* method, const char* members) {
            if (members)
                Fault(QStringLiteral(R"({"path":"%1"%2%3})")
                          .arg(path, method ? QStringLiteral(R"(,"method":"%1")").arg(QLatin1String(method)) : QString(),
                               QLatin1String(members)));
        };
        // A change has no gateway route: it takes the REST route's fault, or the gateway's when there is none.
        const char* rest = f.rest ? f.rest : f.gateway;
        if (kind == 2) {
            one(QStringLiteral("/api/trade/positions/") + id, "PATCH", rest);
            return;
        }
        if (kind == 3) {
            one(QStringLiteral("/api/trade/orders/") + id, nullptr, rest);
            one(QStringLiteral("/api/trade/orders"), "GET", f.read ? R"(,"body":{"orders":"x"})" : nullptr);
            return;
        }
        if (kind == 4) {
            one(QStringLiteral("/api/trade/positions/modify-bulk"), "POST", rest);
            one(QStringLiteral("/api/trade/positions"), "GET", f.read);
            return;
        }
        one(kind == 0 ? QStringLiteral("/v1/orders/market") : QStringLiteral("/v1/positions/%1/close").arg(id), nullptr, f.gateway);
        one(kind == 0 ? QStringLiteral("/api/trade/orders") : QStringLiteral("/api/trade/positions/%1/close").arg(id), "POST", f.rest);
        one(QStringLiteral("/api/trade/positions"), "GET", f.read);
    };
    const auto serverPositions = [&] {
        QHash<QString, std::optional<double>> ids;
        const auto r = Drive(State().Api->FetchPositionsAsync());
        EXPECT_TRUE(r.Ok()) << r.Error().toStdString();
        for (const auto& p : r.Value())
            ids.insert(p.Id, p.SlPrice);
        return ids;
    };
    const auto settle = [&] {
        Control("/dev/reset", QStringLiteral("{}"));
        Drive(control->GetJsonAsync(QStringLiteral("/dev/gateway")));
    };
    PreparedOrder plain = Market(QStringLiteral("BUY"), 0.01);
    plain.Source.reset();
    QRandomGenerator random(2026);

    for (int i = 0; i < orders; ++i) {
        const int fault = int(random.bounded(TradeFaultCount + 6));
        const auto before = serverPositions();
        arm(fault, 0, {});
        const TradeOutcome out = Drive(Send().PlaceTicketOrderAsync(plain));
        settle();
        int fills = 0;
        for (const QString& id : serverPositions().keys())
            fills += !before.contains(id);
        note(0, fault, fills, told(out), out.first);
        if (i % 50 == 49)
            Drive(State().Api->CloseBulkAsync(QStringLiteral("ALL"), std::nullopt));
        if (i % 1000 == 999) {
            std::printf("orders: %d of %d sent\n", i + 1, orders);
            std::fflush(stdout);
        }
    }
    Drive(State().Api->CloseBulkAsync(QStringLiteral("ALL"), std::nullopt));
    for (int kind = 1; kind <= 2; ++kind) {
        for (int i = 0; i < closes; ++i) {
            const int fault = int(random.bounded(TradeFaultCount + 6));
            const QString id = Open(QStringLiteral("BUY"), 0.01);
            if (id.isEmpty())
                continue;
            const double sl = 1.08000 - 0.00010 * (i % 50);
            arm(fault, kind, id);
            const TradeOutcome out = kind == 1 ? Drive(Closes().ClosePositionByIdAsync(id, std::nullopt))
                                               : Drive(Changes().ModifyPositionAsync(id, SlTpChange::Set(sl), SlTpChange::Keep));
            settle();
            const auto now = serverPositions();
            const bool done = kind == 1 ? !now.contains(id)
                                        : now.value(id).has_value() && std::abs(*now.value(id) - sl) < 1e-9;
            note(kind, fault, done ? 1 : 0, told(out), out.first);
            if (i % 50 == 49)
                Drive(State().Api->CloseBulkAsync(QStringLiteral("ALL"), std::nullopt));
        }
        Drive(State().Api->CloseBulkAsync(QStringLiteral("ALL"), std::nullopt));
    }
    // Pending orders: a change of the entry or a cancel, one press each.
    PreparedOrder limit = Market(QStringLiteral("BUY"), 0.01);
    limit.Type = QStringLiteral("LIMIT");
    limit.Price = 1.07000;
    const auto serverOrder = [&](const QString& id) -> std::optional<ondel::api::OrderInfo> {
        for (const auto& o : ServerOrders())
            if (o.Id == id)
                return o;
        return std::nullopt;
    };
    for (int i = 0; i < closes; ++i) {
        int fault = int(random.bounded(TradeFaultCount + 6));
        if (!Drive(Send().PlaceTicketOrderAsync(limit)).second)
            continue;
        const QString id = State().LastOrderId;
        Drive(service->Book().RefreshOrdersAsync({}));
        const bool cancel = i % 2 == 1;
        const double entry = 1.06900 - 0.00010 * (i % 50);
        arm(fault, 3, id);
        const TradeOutcome out = cancel ? Drive(Changes().CancelOrderAsync(id))
                                        : Drive(Changes().ModifyPendingOrderAsync(id, entry, SlTpChange::Keep, SlTpChange::Keep));
        settle();
        const auto now = serverOrder(id);
        const bool done = cancel ? now && now->Status != u"PENDING" : now && std::abs(now->Price - entry) < 1e-9;
        note(3, fault, done ? 1 : 0, told(out), out.first);
        if (!cancel || !done)
            Drive(State().Api->CancelOrderAsync(id));
    }
    // Modify-all: one stop-loss level for two positions in one request.
    for (int i = 0; i < closes; ++i) {
        const int fault = int(random.bounded(TradeFaultCount + 6));
        const QString a = Open(QStringLiteral("BUY"), 0.01), b = Open(QStringLiteral("BUY"), 0.01);
        if (a.isEmpty() || b.isEmpty())
            continue;
        const double sl = 1.08000 - 0.00010 * (i % 50);
        arm(fault, 4, {});
        const auto out = Drive(Changes().ModifyBulkAsync({a, b}, ondel::api::BulkLevel::Price(QString::number(sl, 'f', 5)), std::nullopt));
        settle();
        const auto now = serverPositions();
        const auto at = [&](const QString& id) { return now.value(id).has_value() && std::abs(*now.value(id) - sl) < 1e-9; };
        // The rows of a told outcome are checked one by one: told set and not set, told refused and set.
        for (const auto& row : out.Rows) {
            if (row.Ok && !at(row.PositionId))
                ADD_FAILURE() << "modify-all row told set, not set: " << row.PositionId.toStdString();
            // A row told "No response" is not known either way.
            if (!row.Ok && row.Error != OrderSend::TradeTimeoutText && at(row.PositionId))
                ADD_FAILURE() << "modify-all row told refused, set: " << row.PositionId.toStdString() << " (" << row.Error.toStdString() << ")";
        }
        // The press: told done is wrong unless both were set, told refused (without rows that say which) unless
        // neither was.
        const Told t = out.Ok ? Told::Done : out.Text.contains(OrderSend::TradeTimeoutText) ? Told::Unknown : Told::Refused;
        const bool both = at(a) && at(b), any = at(a) || at(b);
        note(4, fault, t == Told::Done ? (both ? 1 : 0) : (out.Rows.isEmpty() && any ? 1 : 0), t, out.Text);
        Drive(State().Api->CloseBulkAsync(QStringLiteral("ALL"), std::nullopt));
    }
    OrderSend::FillRefreshMinGapMs = savedGap;
    ondel::api::GatewayExec::SetGatewayBudget(ondel::api::GatewayExec::Ms(4000));

    const char* names[] = {"orders", "closes", "stop-loss changes", "pending-order changes and cancels", "modify-all presses"};
    for (int kind = 0; kind < Kinds; ++kind) {
        std::printf("\n%s through the window's sends, by fault case: sent | done | told done / no response / refused | "
                    "filled twice | told done, not done | told refused, done\n",
                    names[kind]);
        auto line = [](const QString& name, const Tally& t) {
            std::printf("  %-50s %5d | %5d | %5d %5d %5d | %d | %d | %d\n", name.toUtf8().constData(), t.sent, t.done, t.toldDone,
                        t.toldUnknown, t.toldRefused, t.twice, t.notDone, t.doneRefused);
        };
        for (auto it = byCase[kind].cbegin(); it != byCase[kind].cend(); ++it)
            line(it.key(), it.value());
        line(QStringLiteral("all"), total[kind]);
        EXPECT_EQ(total[kind].twice, 0);
        EXPECT_EQ(total[kind].notDone, 0);
        EXPECT_EQ(total[kind].doneRefused, 0);
    }
}

}  // namespace
