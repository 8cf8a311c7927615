// The window's trading sends where an answer or a look-up says nothing sure: a 408, an object that carries
// nothing, a look-up whose rows cannot be read, an order pressed again while an earlier one is unknown, a row
// another terminal closed, and the trader's own cancel in the journal.
#include "TradeFixture.h"

#include "app/services/OrderChanges.h"
#include "app/services/PositionCloses.h"
#include "shared/api/PlainError.h"

using namespace ondel::test;
using ondel::api::SlTpChange;

namespace {

class TradeSettleTest : public TradeFixture {
protected:
    QString Open(const QString& side = QStringLiteral("BUY"), double lots = 0.02) {
        const TradeOutcome out = Drive(Send().PlaceTicketOrderAsync(Market(side, lots)));
        EXPECT_TRUE(out.second) << out.first.toStdString();
        return State().LastFilledPositionId;
    }
    QString ServerStatus(const QString& orderId) { return ServerOrder(orderId).value_or(ondel::api::OrderInfo{}).Status; }
    // Every read of every order fails until /dev/reset.
    void OrdersUnread() { Fault(QStringLiteral(R"({"path":"/api/trade/orders?status=all","method":"GET","status":503,"count":0})")); }
    // How many requests the dev server took of this method and path ("DELETE /api/trade/orders/7").
    int Requests(const QString& line) {
        const auto r = Drive(control->GetJsonAsync(QStringLiteral("/dev/requests")));
        EXPECT_TRUE(r.Ok()) << r.Error().toStdString();
        int n = 0;
        for (const auto& taken : r.Value()["requests"].Items())
            n += taken.String() == line;
        return n;
    }
};

const TradeOutcome Unknown{QStringLiteral("No response - check your positions"), false};

// A 408 names no refusal: the server may have acted first, so each change is looked up and told what it shows.
TEST_F(TradeSettleTest, ARequestTimeOutIsLookedUpNeverToldRefused) {
    for (const bool acted : {true, false}) {
        SCOPED_TRACE(acted ? "after acting" : "before acting");
        const QString timeout = acted ? QStringLiteral(R"("status":408,"body":"","act":"after")") : QStringLiteral(R"("status":408)");
        const int before = Filled();
        Fault(QStringLiteral(R"({"path":"/api/trade/orders","method":"POST",%1})").arg(timeout));
        EXPECT_EQ(Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("BUY"), 0.02))),
                  acted ? TradeOutcome("BUY 0.02 EURUSD filled", true) : Unknown);
        EXPECT_EQ(Filled(), before + (acted ? 1 : 0));
        // Told nothing sure, the next press of a buy settles that order first.
        if (!acted) {
            const TradeOutcome settled = Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("BUY"), 0.02)));
            EXPECT_EQ(settled.first, "Earlier BUY 0.02 EURUSD not placed · nothing new sent, press again to send");
            EXPECT_EQ(Filled(), before);
        }

        const QString id = Open();
        Fault(QStringLiteral(R"({"path":"/api/trade/positions/%1/close","method":"POST",%2})").arg(id, timeout));
        EXPECT_EQ(Drive(Closes().ClosePositionByIdAsync(id, 0.01)), acted ? TradeOutcome("closed 0.01 of 0.02 EURUSD", true) : Unknown);
        const auto left = ServerPosition(id);
        ASSERT_TRUE(left);
        EXPECT_NEAR(left->Volume, acted ? 0.01 : 0.02, 1e-9);

        Fault(QStringLiteral(R"({"path":"/api/trade/positions/%1/close","method":"POST",%2})").arg(id, timeout));
        const TradeOutcome closed = Drive(Closes().ClosePositionByIdAsync(id, std::nullopt));
        EXPECT_EQ(closed.second, acted) << closed.first.toStdString();
        EXPECT_EQ(ServerPosition(id).has_value(), !acted);
        Drive(State().Api->CloseBulkAsync(QStringLiteral("ALL"), std::nullopt));
        Drive(service->Book().RefreshPositionsAsync({}));
    }
}

// A look-up whose rows carry their ids as something other than a text settles nothing.
TEST_F(TradeSettleTest, ACloseLookUpWhoseIdsAreNotTextsSettlesNothing) {
    const QString rows = QStringLiteral(R"({"path":"/api/trade/positions","method":"GET","body":{"positions":[{"id":[]}]}})");
    const QString id = Open();
    Fault(QStringLiteral(R"({"path":"/api/trade/positions/%1/close","method":"POST","body":""})").arg(id));
    Fault(rows);
    EXPECT_EQ(Drive(Closes().ClosePositionByIdAsync(id, std::nullopt)), Unknown);
    EXPECT_TRUE(ServerPosition(id));
    EXPECT_TRUE(Held(id));
    // Held unknown, the next press reads the positions first and tells what they show.
    EXPECT_EQ(Drive(Closes().ClosePositionByIdAsync(id, 0.01)),
              TradeOutcome("Earlier close of 0.02 BUY EURUSD not carried out · nothing new sent, press again to send", false));

    Fault(QStringLiteral(R"({"path":"/api/trade/positions/%1/close","method":"POST","body":{}})").arg(id));
    Fault(rows);
    EXPECT_EQ(Drive(Closes().ClosePositionByIdAsync(id, 0.01)), Unknown);
    EXPECT_NEAR(ServerPosition(id).value_or(ondel::api::PositionInfo{}).Volume, 0.02, 1e-9);
    EXPECT_TRUE(Held(id));
}

// A cancel answered with an object that says nothing is looked up: an order of the window's book, and one another
// terminal placed a moment before that the book does not hold yet.
TEST_F(TradeSettleTest, ACancelAnsweredWithNothingIsLookedUp) {
    ondel::api::ApiClient other;
    other.SetHost(Host());
    ASSERT_TRUE(Drive(other.LoginAsync(account.Number, account.Password, false)).Ok());
    const char* silent[] = {R"({})", R"({"ok":true})", R"({"order":{}})"};
    for (const bool inBook : {true, false}) {
        for (const char* body : silent) {
            SCOPED_TRACE(std::string(inBook ? "in the book, " : "not in the book, ") + body);
            QString id;
            if (inBook) {
                id = PlaceLimit(1.08200);
            } else {
                const auto r = Drive(other.PlacePendingOrderAsync(QStringLiteral("EURUSD"), QStringLiteral("BUY"), QStringLiteral("LIMIT"),
                                                                 QStringLiteral("0.01"), QStringLiteral("1.08200"), {}, {},
                                                                 OrderSend::NewIdempotencyKey()));
                ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
                id = r.Value().Get(u"order").Get(u"id").String();
            }
            ASSERT_FALSE(id.isEmpty());
            Fault(QStringLiteral(R"({"path":"/api/trade/orders/%1","method":"DELETE","body":%2})").arg(id, QLatin1String(body)));
            EXPECT_EQ(Drive(Changes().CancelOrderAsync(id)), Unknown);
            EXPECT_EQ(ServerStatus(id), "PENDING");
            Drive(State().Api->CancelOrderAsync(id));
        }
    }
    // Done behind "ok" alone (also for an order the book does not hold yet), and with no fault at all: the look-up
    // shows it cancelled.
    for (const int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        QString id;
        if (kind == 1) {
            const auto r = Drive(other.PlacePendingOrderAsync(QStringLiteral("EURUSD"), QStringLiteral("BUY"), QStringLiteral("LIMIT"),
                                                             QStringLiteral("0.01"), QStringLiteral("1.08200"), {}, {},
                                                             OrderSend::NewIdempotencyKey()));
            id = r.Value().Get(u"order").Get(u"id").String();
        } else {
            id = PlaceLimit(1.08200);
        }
        if (kind < 2)
            Fault(QStringLiteral(R"({"path":"/api/trade/orders/%1","method":"DELETE","body":{"ok":true},"act":"after"})").arg(id));
        EXPECT_EQ(Drive(Changes().CancelOrderAsync(id)), TradeOutcome("order cancelled", true));
        EXPECT_EQ(ServerStatus(id), "CANCELLED");
    }
    // Filled elsewhere a moment before: a cancel answered with nothing is told what the order became, never cancelled.
    const QString filled = PlaceLimit(1.08200);
    ASSERT_TRUE(Drive(other.FillTriggeredOrderAsync(filled, QStringLiteral("1.08200"))).Ok());
    Fault(QStringLiteral(R"({"path":"/api/trade/orders/%1","method":"DELETE","body":{}})").arg(filled));
    EXPECT_EQ(Drive(Changes().CancelOrderAsync(filled)), TradeOutcome("order filled", false));
}

// A cancel told "No response" (its answer lost, every order's read failing too) is held by the order: the next
// cancel or change of that order reads every order first, sends nothing and tells what became of it; only a press
// after that sends.
TEST_F(TradeSettleTest, ACancelPressedAgainAfterNoResponseReadsFirstAndSendsNothing) {
    ondel::api::ApiClient other;
    other.SetHost(Host());
    ASSERT_TRUE(Drive(other.LoginAsync(account.Number, account.Password, false)).Ok());
    const QString nothingSent = QStringLiteral(" · nothing new sent");
    struct Case {
        const char* name;
        bool acted;        // the lost cancel went through
        bool fillFirst;    // the order fills elsewhere before the next press
        bool cancelAgain;  // the next press is a cancel, else a change of the entry
        QString told;      // what the next press is told: its start when it names the order
        bool ok;
        QString status;    // the order's status after it
    };
    const QList<Case> cases{
        {"cancelled, cancelled again", true, false, true,
         QStringLiteral("order is no longer pending · cancelled by the earlier cancel") + nothingSent, true, "CANCELLED"},
        {"cancelled, changed", true, false, false,
         QStringLiteral("order is no longer pending · cancelled by the earlier cancel") + nothingSent, false, "CANCELLED"},
        {"not carried out, cancelled again", false, false, true, QStringLiteral("Earlier cancel of "), false, "PENDING"},
        {"filled meanwhile, changed", false, true, false, QStringLiteral("order is no longer pending · filled") + nothingSent, false,
         "FILLED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = PlaceLimit(1.08200);
        ASSERT_FALSE(id.isEmpty());
        const QString deletes = QStringLiteral("DELETE /api/trade/orders/") + id, patches = QStringLiteral("PATCH /api/trade/orders/") + id;
        Fault(QStringLiteral(R"({"path":"/api/trade/orders/%1","method":"DELETE","drop":"%2"})").arg(id, c.acted ? "after" : "before"));
        OrdersUnread();
        EXPECT_EQ(Drive(Changes().CancelOrderAsync(id)), Unknown);
        Control("/dev/reset", "{}");
        ASSERT_EQ(ServerStatus(id), c.acted ? "CANCELLED" : "PENDING");
        if (c.fillFirst)
            ASSERT_TRUE(Drive(other.FillTriggeredOrderAsync(id, QStringLiteral("1.08200"))).Ok());
        const int sentBefore = Requests(deletes) + Requests(patches);

        const TradeOutcome next = c.cancelAgain ? Drive(Changes().CancelOrderAsync(id))
                                                : Drive(Changes().ModifyPendingOrderAsync(id, 1.08100, SlTpChange::Keep, SlTpChange::Keep));
        EXPECT_TRUE(next.first.startsWith(c.told)) << next.first.toStdString();
        EXPECT_EQ(next.second, c.ok) << next.first.toStdString();
        EXPECT_EQ(Requests(deletes) + Requests(patches), sentBefore) << "a press after No response sent again";
        EXPECT_EQ(ServerStatus(id), c.status);
        if (c.told.startsWith(u"Earlier")) {
            EXPECT_TRUE(next.first.contains(QStringLiteral("BUY LIMIT 0.01 EURUSD @ 1.08200 not carried out")
                                            + nothingSent + QStringLiteral(", press again to send")))
                << next.first.toStdString();
            // Settled: the press after it sends.
            EXPECT_EQ(Drive(Changes().CancelOrderAsync(id)), TradeOutcome("order cancelled", true));
            EXPECT_EQ(ServerStatus(id), "CANCELLED");
        }
    }

    // While the orders cannot be read the cancel stays held, each press sending nothing, until a read settles it.
    const QString id = PlaceLimit(1.08200);
    Fault(QStringLiteral(R"({"path":"/api/trade/orders/%1","method":"DELETE","drop":"after"})").arg(id));
    OrdersUnread();
    EXPECT_EQ(Drive(Changes().CancelOrderAsync(id)), Unknown);
    const TradeOutcome unread = Drive(Changes().CancelOrderAsync(id));
    EXPECT_TRUE(unread.first.startsWith(Unknown.first + QStringLiteral(" · earlier cancel of "))) << unread.first.toStdString();
    EXPECT_FALSE(unread.second);
    Control("/dev/reset", "{}");
    EXPECT_EQ(Drive(Changes().CancelOrderAsync(id)),
              TradeOutcome(QStringLiteral("order is no longer pending · cancelled by the earlier cancel") + nothingSent, true));
    EXPECT_EQ(Requests(QStringLiteral("DELETE /api/trade/orders/") + id), 1);
}

// Pressed again after "No response": the earlier order is settled by a read first, and the trader told what became
// of it; the new order goes only on a press made after that.
TEST_F(TradeSettleTest, AnOrderPressedAgainWhileAnEarlierOneIsUnknownSettlesItFirst) {
    Fault(QStringLiteral(R"({"path":"/api/trade/orders","method":"POST","truncate":20})"));
    Fault(QStringLiteral(R"({"path":"/api/trade/orders?status=all","method":"GET","status":503})"));
    EXPECT_EQ(Drive(Send().PlaceTicketOrderAsync(Market())), Unknown);
    ASSERT_EQ(Filled(), 1);

    const TradeOutcome next = Drive(Send().PlaceTicketOrderAsync(Market()));
    EXPECT_FALSE(next.second) << next.first.toStdString();
    EXPECT_TRUE(next.first.contains(QStringLiteral("BUY 0.10 EURUSD filled"))) << next.first.toStdString();
    EXPECT_EQ(Filled(), 1);
    EXPECT_EQ(Drive(Send().PlaceTicketOrderAsync(Market())), TradeOutcome("BUY 0.10 EURUSD filled", true));
    EXPECT_EQ(Filled(), 2);

    // Not placed, and the read that settles it fails once: still unknown, still nothing sent.
    Fault(QStringLiteral(R"({"path":"/api/trade/orders","method":"POST","drop":"before"})"));
    Fault(QStringLiteral(R"({"path":"/api/trade/orders?status=all","method":"GET","status":503})"));
    EXPECT_EQ(Drive(Send().PlaceTicketOrderAsync(Market())), Unknown);
    Fault(QStringLiteral(R"({"path":"/api/trade/orders?status=all","method":"GET","status":503})"));
    const TradeOutcome still = Drive(Send().PlaceTicketOrderAsync(Market()));
    EXPECT_FALSE(still.second);
    EXPECT_TRUE(still.first.contains(OrderSend::TradeTimeoutText)) << still.first.toStdString();
    const TradeOutcome told = Drive(Send().PlaceTicketOrderAsync(Market()));
    EXPECT_FALSE(told.second);
    EXPECT_TRUE(told.first.contains(QStringLiteral("not placed"))) << told.first.toStdString();
    EXPECT_EQ(Filled(), 2);
    EXPECT_EQ(Drive(Send().PlaceTicketOrderAsync(Market())), TradeOutcome("BUY 0.10 EURUSD filled", true));
    EXPECT_EQ(Filled(), 3);

    // A pending order left unknown is named as one when a market press of its side settles it.
    PreparedOrder limit = Market(QStringLiteral("BUY"), 0.01);
    limit.Type = QStringLiteral("LIMIT");
    limit.Price = 1.08200;
    Fault(QStringLiteral(R"({"path":"/api/trade/orders","method":"POST","drop":"before"})"));
    Fault(QStringLiteral(R"({"path":"/api/trade/orders?status=all","method":"GET","status":503})"));
    EXPECT_EQ(Drive(Send().PlaceTicketOrderAsync(limit)), Unknown);
    EXPECT_EQ(Drive(Send().PlaceTicketOrderAsync(Market())),
              TradeOutcome("Earlier BUY LIMIT 0.01 EURUSD @ 1.08200 not placed · nothing new sent, press again to send", false));
    EXPECT_EQ(Filled(), 3);
}

// Pressed again after "No response", a close of a position reads the positions first and sends nothing: whole or
// part, carried out or not; only a press after that sends. A close list's row is settled the same way.
TEST_F(TradeSettleTest, AClosePressedAgainWhileAnEarlierOneIsUnknownSettlesItFirst) {
    struct Case {
        const char* Name;
        std::optional<double> Lots;
        bool Acted;
        const char* Told;
    };
    const Case cases[] = {
        {"whole, closed", std::nullopt, true, "closed 0.03 EURUSD (earlier close) · nothing new sent"},
        {"part, closed", 0.01, true, "closed 0.01 of 0.03 EURUSD (earlier close) · nothing new sent"},
        {"whole, not closed", std::nullopt, false, "Earlier close of 0.03 BUY EURUSD not carried out · nothing new sent, press again to send"},
        {"part, not closed", 0.01, false, "Earlier close of 0.01 of 0.03 BUY EURUSD not carried out · nothing new sent, press again to send"},
    };
    // The window's own refreshes read the positions too: the reads fail until the press is over.
    const QString unread = QStringLiteral(R"({"path":"/api/trade/positions","method":"GET","status":503,"count":6})");
    const auto over = [this] { Control("/dev/reset", QStringLiteral("{}")); };
    const auto lost = [this](const QString& id, bool acted) {
        Fault(QStringLiteral(R"({"path":"/api/trade/positions/%1/close","method":"POST"%2})")
                  .arg(id, acted ? QStringLiteral(R"(,"status":502,"body":"<html>Bad Gateway</html>","act":"after")")
                                 : QStringLiteral(R"(,"drop":"before")")));
    };
    const auto left = [this](const QString& id) { return ServerPosition(id).value_or(ondel::api::PositionInfo{}).Volume; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString id = Open(QStringLiteral("BUY"), 0.03);
        lost(id, c.Acted);
        Fault(unread);
        EXPECT_EQ(Drive(Closes().ClosePositionByIdAsync(id, c.Lots)), Unknown);
        over();
        const double after = c.Acted ? (c.Lots ? 0.02 : 0.0) : 0.03;
        EXPECT_NEAR(left(id), after, 1e-9);

        Fault(unread);
        const TradeOutcome still = Drive(Closes().ClosePositionByIdAsync(id, c.Lots));
        over();
        EXPECT_FALSE(still.second);
        EXPECT_TRUE(still.first.startsWith(OrderSend::TradeTimeoutText) && still.first.contains(QStringLiteral("still unknown")))
            << still.first.toStdString();
        EXPECT_EQ(Drive(Closes().ClosePositionByIdAsync(id, c.Lots)), TradeOutcome(c.Told, c.Acted));
        EXPECT_NEAR(left(id), after, 1e-9);
        if (!c.Acted) {
            EXPECT_TRUE(Drive(Closes().ClosePositionByIdAsync(id, c.Lots)).second);
            EXPECT_NEAR(left(id), c.Lots ? 0.02 : 0.0, 1e-9);
        }
        Drive(State().Api->CloseBulkAsync(QStringLiteral("ALL"), std::nullopt));
        Drive(service->Book().RefreshPositionsAsync({}));
    }

    const QString held = Open(QStringLiteral("BUY"), 0.03), next = Open(QStringLiteral("BUY"), 0.03);
    lost(held, false);
    Fault(unread);
    EXPECT_EQ(Drive(Closes().ClosePositionByIdAsync(held, std::nullopt)), Unknown);
    over();
    ASSERT_TRUE(Held(held));
    EXPECT_EQ(Drive(Closes().CloseIdsAsync({held, next})),
              TradeOutcome("Close all: 1 closed · 1 failed\n1 × Earlier close of 0.03 BUY EURUSD not carried out · nothing new sent, press again to send", false));
    EXPECT_TRUE(ServerPosition(held));
    EXPECT_FALSE(ServerPosition(next));
    EXPECT_EQ(Drive(Closes().CloseIdsAsync({held})), TradeOutcome("Close all: 1 closed", true));
    EXPECT_FALSE(ServerPosition(held));
}

// A row of a close list that another terminal closed a moment before says so, as the single close does.
TEST_F(TradeSettleTest, AListRowClosedElsewhereSaysItIsNoLongerOpen) {
    const QString first = Open(), second = Open();
    ondel::api::ApiClient other;
    other.SetHost(Host());
    ASSERT_TRUE(Drive(other.LoginAsync(account.Number, account.Password, false)).Ok());
    // The other terminal's close: the server's book changes, this window's not yet.
    ASSERT_TRUE(Drive(other.CloseBulkAsync(QStringLiteral("ALL"), std::nullopt, {}, std::nullopt, QStringList{first})).Ok());
    ASSERT_TRUE(Held(first));
    EXPECT_EQ(Drive(Closes().CloseIdsAsync({first, second})),
              TradeOutcome("Close all: 1 closed · 1 failed\n1 × position is no longer open", false));

    const QString third = Open(), fourth = Open();
    ASSERT_TRUE(Drive(other.CloseBulkAsync(QStringLiteral("ALL"), std::nullopt, {}, std::nullopt, QStringList{third})).Ok());
    ASSERT_TRUE(Held(third));
    EXPECT_EQ(Drive(Closes().CloseFilteredAsync(QStringLiteral("all"), {}, QStringLiteral("BUY"))),
              TradeOutcome("Close all: 1 closed · 1 failed\n1 × position is no longer open", false));
    EXPECT_FALSE(Held(fourth));

    // A part close whose answer was lost, of a position closed elsewhere meanwhile: no part close is told.
    const QString fifth = Open(QStringLiteral("BUY"), 0.03);
    ASSERT_TRUE(Drive(other.CloseBulkAsync(QStringLiteral("ALL"), std::nullopt, {}, std::nullopt, QStringList{fifth})).Ok());
    ASSERT_TRUE(Held(fifth));
    Fault(QStringLiteral(R"({"path":"/api/trade/positions/%1/close","method":"POST","drop":"after"})").arg(fifth));
    EXPECT_EQ(Drive(Closes().ClosePositionByIdAsync(fifth, 0.01)), TradeOutcome("position is no longer open", false));
}

// The trader's own cancel is journaled as a cancel, never as a failure, and nothing reaches the error log.
TEST_F(TradeSettleTest, TheTradersOwnCancelIsNoFailure) {
    QStringList raw;
    const auto saved = ondel::api::PlainError::RawLog();
    ondel::api::PlainError::SetRawLog([&raw](const QString& line) { raw.append(line); });
    const QString id = PlaceLimit(1.08200);
    EXPECT_EQ(Drive(Changes().CancelOrderAsync(id)), TradeOutcome("order cancelled", true));
    const auto cancelledLine = [this] {
        for (const auto& row : State().Vm->Dock()->Log().Items())
            if (row.Source == u"event" && row.Message.startsWith(QStringLiteral("Order cancelled")))
                return row.Message;
        return QString();
    };
    EXPECT_TRUE(UntilAdvancing([&] { return !cancelledLine().isEmpty(); })) << "no event line";
    ondel::api::PlainError::SetRawLog(saved);
    EXPECT_FALSE(cancelledLine().contains(QStringLiteral("went wrong"))) << cancelledLine().toStdString();
    EXPECT_TRUE(cancelledLine().startsWith(QStringLiteral("Order cancelled (EURUSD"))) << cancelledLine().toStdString();
    EXPECT_FALSE(raw.contains(QStringLiteral("CLIENT"))) << raw.join(u'|').toStdString();
}

// A desk that reviews market orders, with a dealer who requotes them.
class RequoteSettleTest : public TradeSettleTest {
protected:
    QString SeedStaff() const override { return DeskStaff(); }
    void BeforeSignIn() override { OpenDesk(true); }
    // A market order the dealer holds and then requotes.
    QString Requoted() {
        const TradeOutcome queued = Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("BUY"), 0.01)));
        EXPECT_EQ(queued, TradeOutcome("BUY 0.01 EURUSD submitted, awaiting dealer review", true));
        const QString id = State().LastOrderId;
        Desk("PATCH", QStringLiteral("/api/manage/dealing-queue/") + id, R"({"action":"REQUOTE","price":"1.08530"})");
        EXPECT_EQ(ServerStatus(id), "REQUOTED");
        return id;
    }
};

TEST_F(RequoteSettleTest, ARequoteAnswerThatSaysNothingIsLookedUp) {
    const char* silent[] = {R"("body":{})", R"("body":{"ok":true})", R"("body":{"order":{}})", R"("status":408)"};
    for (const bool accept : {true, false}) {
        for (const char* answer : silent) {
            SCOPED_TRACE(std::string(accept ? "accept, " : "reject, ") + answer);
            const QString id = Requoted();
            Fault(QStringLiteral(R"({"path":"/api/trade/orders/%1/requote-response","method":"POST",%2})").arg(id, QLatin1String(answer)));
            EXPECT_EQ(Drive(accept ? Changes().AcceptRequoteAsync(id) : Changes().RejectRequoteAsync(id)), Unknown);
            EXPECT_EQ(ServerStatus(id), "REQUOTED");
            // Done behind an answer that says nothing: the look-up tells it.
            Fault(QStringLiteral(R"({"path":"/api/trade/orders/%1/requote-response","method":"POST","body":{"ok":true},"act":"after"})").arg(id));
            EXPECT_EQ(Drive(accept ? Changes().AcceptRequoteAsync(id) : Changes().RejectRequoteAsync(id)),
                      accept ? TradeOutcome("requote accepted", true) : TradeOutcome("requote rejected", true));
            EXPECT_EQ(ServerStatus(id), accept ? "FILLED" : "CANCELLED");
        }
    }
}

}  // namespace
