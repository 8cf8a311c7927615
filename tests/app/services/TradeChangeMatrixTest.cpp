// The terminal's trading rows of the change matrix: each money row pressed through the window's own sends under the
// dev server's faults (before and after acting, two in a row, and look-ups that settle nothing), with a second
// terminal on the same account in the soak. Each press is told done, refused or unknown and checked against the
// server's book.
#include "TradeFixture.h"

#include "app/services/OrderChanges.h"
#include "app/services/PositionCloses.h"
#include "shared/api/GatewayExec.h"
#include "support/ChangeMatrix.h"
#include "support/TradeFaultCases.h"

#include <QRandomGenerator>

#include <algorithm>

using namespace ondel::test;
using ondel::api::Change;
using ondel::api::SlTpChange;

namespace {

// The look-ups that settle nothing: the change matrix's, then 200 answers that are not the route's list.
constexpr int TradeLookupCount = int(std::size(SilentLookups)) + int(std::size(EmptyLookups));
QString TradeLookup(int i) {
    if (i < int(std::size(SilentLookups)))
        return QString::fromLatin1(SilentLookups[i]);
    return QStringLiteral(R"(,"body":)") + QString::fromLatin1(EmptyLookups[i - int(std::size(SilentLookups))].body);
}

// What one press works on, and what the server held before it.
struct PressScene {
    QStringList Ids;
    QString OrderId;
    double Level = 0;
    bool Accept = true;
    QSet<QString> KeysBefore;   // the server's positions before an order
    bool ClosedElsewhere = false;
};

struct PressTold {
    Told Said;
    QString Text;
};

class TradeChangeMatrixTest : public TradeFixture {
protected:
    static constexpr const char* Other = "100500";   // the trader's second account, switched to in place
    QString MoreAccounts() const override {
        return QStringLiteral(R"({"accountNumber":"%1","password":"pass-%1","accountMode":"DEMO","currency":"USD","balance":10000})")
            .arg(QLatin1String(Other));
    }
    QString SeedStaff() const override { return DeskStaff(); }
    void BeforeSignIn() override {
        ASSERT_NO_FATAL_FAILURE(ThroughGateway());
        OpenDesk(false);
        Control("/dev/balance", QStringLiteral(R"({"account":"%1","amount":"100000000"})").arg(account.Number));
    }
    void SetUp() override {
        TradeFixture::SetUp();
        if (HasFatalFailure())
            return;
        other.SetHost(Host());
        ASSERT_TRUE(Drive(other.LoginAsync(account.Number, account.Password, false)).Ok());
        savedGap = OrderSend::FillRefreshMinGapMs;
        OrderSend::FillRefreshMinGapMs = 100;
        ondel::api::GatewayExec::SetGatewayBudget(ondel::api::GatewayExec::Ms(150));
    }
    void TearDown() override {
        OrderSend::FillRefreshMinGapMs = savedGap;
        ondel::api::GatewayExec::SetGatewayBudget(ondel::api::GatewayExec::Ms(4000));
        TradeFixture::TearDown();
        LeaveGateway();
    }

    static Told Of(bool ok, const QString& text) {
        return ok ? Told::Done : text.contains(OrderSend::TradeTimeoutText) ? Told::Unknown : Told::Refused;
    }
    static PressTold Of(const TradeOutcome& out) { return {Of(out.second, out.first), out.first}; }

    QString Open(double lots, const QString& side = QStringLiteral("BUY")) {
        const TradeOutcome out = Drive(Send().PlaceTicketOrderAsync(Market(side, lots)));
        EXPECT_TRUE(out.second) << out.first.toStdString();
        return out.second ? State().LastFilledPositionId : QString();
    }
    // The window buys, the other terminal sells: new buys are this press's fills (the book is cleared after each).
    int NewFills(const PressScene& scene) {
        int n = 0;
        for (const auto& p : ServerPositions())
            n += p.IsBuy && !scene.KeysBefore.contains(p.Id);
        return n;
    }
    void Clear() {
        Control("/dev/reset", QStringLiteral("{}"));
        Drive(State().Api->CloseBulkAsync(QStringLiteral("ALL"), std::nullopt, {}, QStringLiteral("stm_bulk")));
        const auto pending = Drive(State().Api->FetchOrdersAsync(false));
        for (const auto& o : pending.Ok() ? pending.Value() : QList<ondel::api::OrderInfo>())
            Drive(State().Api->CancelOrderAsync(o.Id));
        Drive(service->Book().RefreshPositionsAsync({}));
        Drive(service->Book().RefreshOrdersAsync({}));
    }

    // One row: what a press needs, where its fault goes, the press itself, and what the server shows after it.
    struct Row {
        Change Call;
        const char* Method;
        std::function<PressScene()> Prepare;
        std::function<QString(const PressScene&)> Path;
        std::function<PressTold(PressScene&)> Press;
        // How many times the change was carried out for this press.
        std::function<int(const PressScene&)> Did;
    };

    QList<Row> Rows() {
        const auto fill = [this](const PressScene& s) { return NewFills(s); };
        const auto order = [this](bool plain) {
            return [this, plain](PressScene&) {
                PreparedOrder o = Market(QStringLiteral("BUY"), 0.01);
                if (plain)
                    o.Source.reset();
                return Of(Drive(Send().PlaceTicketOrderAsync(o)));
            };
        };
        const auto keys = [this] {
            PressScene s;
            for (const auto& [id, p] : ServerPositions().asKeyValueRange())
                s.KeysBefore.insert(id);
            return s;
        };
        const auto gone = [this](const PressScene& s) {
            const auto now = ServerPositions();
            for (const QString& id : s.Ids)
                if (now.contains(id))
                    return 0;
            return 1;
        };
        const auto levelsAsked = [this](const PressScene& s) {
            const auto now = ServerPositions();
            for (const QString& id : s.Ids)
                if (!now.contains(id) || !now[id].SlPrice || std::abs(*now[id].SlPrice - s.Level) > 1e-9)
                    return 0;
            return 1;
        };
        const auto status = [this](const char* wanted) {
            return [this, wanted](const PressScene& s) {
                const auto o = ServerOrder(s.OrderId);
                return o && o->Status == QLatin1String(wanted) ? 1 : 0;
            };
        };
        const auto one = [this](double lots) {
            return [this, lots] {
                PressScene s;
                s.Ids = {Open(lots)};
                return s;
            };
        };
        const auto two = [this] {
            PressScene s;
            s.Ids = {Open(0.01), Open(0.01, QStringLiteral("SELL"))};
            return s;
        };
        const auto limit = [this] {
            PressScene s;
            s.OrderId = PlaceLimit(1.07000);
            return s;
        };
        return {
            {Change::OrderPlace, "POST", keys, [](const PressScene&) { return QStringLiteral("/api/trade/orders"); }, order(false), fill},
            {Change::OrderPlaceGateway, "POST", keys, [](const PressScene&) { return QStringLiteral("/v1/orders/market"); }, order(true),
             fill},
            {Change::PositionModify, "PATCH", one(0.01),
             [](const PressScene& s) { return QStringLiteral("/api/trade/positions/") + s.Ids.value(0); },
             [this](PressScene& s) {
                 s.Level = 1.08000 - 0.00010 * QRandomGenerator::global()->bounded(50);
                 return Of(Drive(Changes().ModifyPositionAsync(s.Ids.value(0), SlTpChange::Set(s.Level), SlTpChange::Keep)));
             },
             levelsAsked},
            {Change::OrderModify, "PATCH", limit, [](const PressScene& s) { return QStringLiteral("/api/trade/orders/") + s.OrderId; },
             [this](PressScene& s) {
                 s.Level = 1.06900 - 0.00010 * QRandomGenerator::global()->bounded(50);
                 return Of(Drive(Changes().ModifyPendingOrderAsync(s.OrderId, s.Level, SlTpChange::Keep, SlTpChange::Keep)));
             },
             [this](const PressScene& s) {
                 const auto o = ServerOrder(s.OrderId);
                 return o && std::abs(o->Price - s.Level) < 1e-9 ? 1 : 0;
             }},
            // A part close goes by REST, a whole close by the gateway.
            {Change::PositionClose, "POST", one(0.03),
             [](const PressScene& s) { return QStringLiteral("/api/trade/positions/%1/close").arg(s.Ids.value(0)); },
             [this](PressScene& s) { return Of(Drive(Closes().ClosePositionByIdAsync(s.Ids.value(0), 0.01))); },
             [this](const PressScene& s) {
                 const auto now = ServerPositions();
                 const double left = now.contains(s.Ids.value(0)) ? now[s.Ids.value(0)].Volume : 0;
                 return int(std::round((0.03 - left) * 100));
             }},
            {Change::PositionCloseGateway, "POST", one(0.01),
             [](const PressScene& s) { return QStringLiteral("/v1/positions/%1/close").arg(s.Ids.value(0)); },
             [this](PressScene& s) { return Of(Drive(Closes().ClosePositionByIdAsync(s.Ids.value(0), std::nullopt))); }, gone},
            {Change::CloseBy, "POST", two, [](const PressScene&) { return QStringLiteral("/api/trade/positions/close-by"); },
             [this](PressScene& s) { return Of(Drive(Closes().CloseByAsync(s.Ids.value(0), s.Ids.value(1)))); }, gone},
            {Change::CloseBulk, "POST", two, [](const PressScene&) { return QStringLiteral("/api/trade/positions/close-bulk"); },
             [this](PressScene&) {
                 return Of(Drive(Closes().CloseFilteredAsync(QStringLiteral("all"), {}, QStringLiteral("ALL"), std::nullopt,
                                                             QStringLiteral("stm_bulk"))));
             },
             gone},
            {Change::CloseBulkGateway, "POST", two, [](const PressScene&) { return QStringLiteral("/v1/positions/close-bulk"); },
             [this](PressScene&) { return Of(Drive(Closes().CloseFilteredAsync(QStringLiteral("all")))); }, gone},
            {Change::ModifyBulk, "POST",
             [this] {
                 PressScene s;
                 s.Ids = {Open(0.01), Open(0.01)};
                 return s;
             },
             [](const PressScene&) { return QStringLiteral("/api/trade/positions/modify-bulk"); },
             [this](PressScene& s) {
                 s.Level = 1.08000 - 0.00010 * QRandomGenerator::global()->bounded(50);
                 const auto out = Drive(Changes().ModifyBulkAsync(s.Ids, ondel::api::BulkLevel::Price(QString::number(s.Level, 'f', 5)),
                                                                 std::nullopt));
                 return PressTold{Of(out.Ok, out.Text), out.Text};
             },
             levelsAsked},
            {Change::OrderCancel, "DELETE", limit, [](const PressScene& s) { return QStringLiteral("/api/trade/orders/") + s.OrderId; },
             [this](PressScene& s) { return Of(Drive(Changes().CancelOrderAsync(s.OrderId))); }, status("CANCELLED")},
            // No send of the terminal fills a triggered order: the client's call, its answer read by the table.
            {Change::OrderFill, "POST", limit,
             [](const PressScene& s) { return QStringLiteral("/api/trade/orders/%1/fill").arg(s.OrderId); },
             [this](PressScene& s) {
                 const auto r = Drive(State().Api->FillTriggeredOrderAsync(s.OrderId, QStringLiteral("1.07000")));
                 const ondel::api::Told t = ondel::api::ReadChange(Change::OrderFill, r);
                 return PressTold{t == ondel::api::Told::Done ? Told::Done : t == ondel::api::Told::Refused ? Told::Refused : Told::Unknown,
                                  r.Ok() ? QStringLiteral("filled") : r.Error()};
             },
             status("FILLED")},
            {Change::RequoteAnswer, "POST",
             [this] {
                 PressScene s;
                 Desk("PATCH", "/api/manage/dealing-desk-toggle", R"({"dealerOn":true})");
                 const TradeOutcome queued = Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("BUY"), 0.01)));
                 EXPECT_TRUE(queued.first.endsWith(QStringLiteral("awaiting dealer review"))) << queued.first.toStdString();
                 s.OrderId = State().LastOrderId;
                 Desk("PATCH", QStringLiteral("/api/manage/dealing-queue/") + s.OrderId, R"({"action":"REQUOTE","price":"1.08530"})");
                 s.Accept = QRandomGenerator::global()->bounded(2) == 0;
                 return s;
             },
             [](const PressScene& s) { return QStringLiteral("/api/trade/orders/%1/requote-response").arg(s.OrderId); },
             [this](PressScene& s) {
                 return Of(Drive(s.Accept ? Changes().AcceptRequoteAsync(s.OrderId) : Changes().RejectRequoteAsync(s.OrderId)));
             },
             [this](const PressScene& s) {
                 const auto o = ServerOrder(s.OrderId);
                 return o && o->Status == (s.Accept ? QStringLiteral("FILLED") : QStringLiteral("CANCELLED")) ? 1 : 0;
             }},
        };
    }

    // One press of a row under a fault (none: -1) and a look-up that settles nothing (none: -1), noted in the matrix.
    void PressOnce(ChangeMatrix& matrix, const Row& row, int fault, int lookup, bool elsewhere = false) {
        PressScene scene = row.Prepare();
        const bool onOrder = row.Call == Change::OrderModify || row.Call == Change::OrderCancel || row.Call == Change::OrderFill
                             || row.Call == Change::RequoteAnswer;
        if (scene.Ids.contains(QString()) || (onOrder && scene.OrderId.isEmpty())) {
            ADD_FAILURE() << ondel::api::RowOf(row.Call).Name << ": the press's scene could not be made";
            Clear();
            return;
        }
        const QString path = row.Path(scene);
        QString name = fault >= 0 ? QString::fromLatin1(ChangeFaults[fault].Name) : QStringLiteral("none");
        if (fault >= 0) {
            const ChangeFault& f = ChangeFaults[fault];
            Fault(QStringLiteral(R"({"path":"%1","method":"%2"%3})").arg(path, QLatin1String(row.Method), QLatin1String(f.Fault)));
            if (f.Second)
                Fault(QStringLiteral(R"({"path":"%1","method":"%2"%3})").arg(path, QLatin1String(row.Method), QLatin1String(f.Second)));
        }
        if (lookup >= 0) {
            name += QStringLiteral(", look-up ") + QString::number(lookup);
            for (const char* read : {"/api/trade/positions", "/api/trade/orders?status=all"})
                Fault(QStringLiteral(R"({"path":"%1","method":"GET"%2})").arg(QLatin1String(read), TradeLookup(lookup)));
        }
        // The other terminal closes the position a moment before this press.
        if (elsewhere && !scene.Ids.isEmpty()) {
            name += QStringLiteral(", closed elsewhere");
            scene.ClosedElsewhere = true;
            Drive(other.CloseBulkAsync(QStringLiteral("ALL"), std::nullopt, {}, QStringLiteral("stm_bulk"), scene.Ids));
        }
        const QString mark = service->Journal().Lines().isEmpty() ? QString() : service->Journal().Lines().constFirst().Id;
        const PressTold told = row.Press(scene);
        Control("/dev/reset", QStringLiteral("{}"));
        // Closed elsewhere, this press closed nothing; a whole close may still be told closed (the book shows what
        // it asked for), a part close never.
        const bool wholeClosedElsewhere = scene.ClosedElsewhere && row.Call == Change::PositionCloseGateway;
        const int did = wholeClosedElsewhere ? (told.Said == Told::Done ? 1 : 0) : scene.ClosedElsewhere ? 0 : row.Did(scene);
        if (wholeClosedElsewhere)
            EXPECT_TRUE(told.Said != Told::Refused || told.Text == ondel::app::PositionCloses::NoLongerOpenText) << told.Text.toStdString();
        matrix.Note({row.Call, name + QStringLiteral(" → ") + told.Text, told.Said, did > 0, did});
        // Told nothing sure of an order: the next press of the same symbol and side settles it and sends nothing.
        // Held unknown (an order, a close whose positions could not be read, a cancel): now and then the terminal is
        // started again, or switched in place to the second account (with or without a press there) and back. Going
        // live settles every hold by one read and tells it, and sends nothing.
        if (HeldAny() && (++heldSeen % 4) != 0) {
            const int kind = heldSeen % 4;
            QSet<QString> before;
            for (const auto& line : service->Journal().Lines())
                before.insert(line.Time + u'|' + line.Message);
            Control("/dev/reset", QStringLiteral("{}"));
            if (kind == 1) {
                ASSERT_NO_FATAL_FAILURE(RestartWindow());
            } else {
                ASSERT_NO_FATAL_FAILURE(StageSwitch(QLatin1String(Other), QStringLiteral("pass-") + QLatin1String(Other)));
                ASSERT_NO_FATAL_FAILURE(CommitSwitch(QLatin1String(Other)));
                EXPECT_FALSE(HeldAny()) << "the second account holds the first's";
                if (kind == 2) {
                    const TradeOutcome own = Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("BUY"), 0.01)));
                    EXPECT_TRUE(own.second) << "on the second account: " << own.first.toStdString();
                }
                ASSERT_NO_FATAL_FAILURE(StageSwitch(account.Number, account.Password));
                ASSERT_NO_FATAL_FAILURE(CommitSwitch(account.Number));
            }
            const QString since = kind == 1 ? QStringLiteral(" · confirmed after a restart") : QStringLiteral(" · confirmed on signing in again");
            EXPECT_TRUE(UntilAdvancing([&] { return !HeldAny(); })) << name.toStdString() << ": the holds were never settled on going live";
            // Told on going live, or by a read the other terminal's trades brought before it.
            bool told = false;
            for (const auto& line : service->Journal().Lines())
                told = told || ((line.Message.endsWith(since) || line.Message.endsWith(QStringLiteral(" · confirmed after no response")))
                                && !before.contains(line.Time + u'|' + line.Message));
            EXPECT_TRUE(told) << name.toStdString() << ": the hold was settled and never told";
            EXPECT_EQ(row.Did(scene), did) << name.toStdString() << ": going live sent the held change again";
            PressAnew(name);
            if (row.Call == Change::RequoteAnswer)
                Desk("PATCH", "/api/manage/dealing-desk-toggle", R"({"dealerOn":false})");
            Clear();
            return;
        }
        // A read since (the other terminal's trades bring the stream's events and a read of every order) may have
        // settled it already and told it in the journal: the next press is then a new order.
        const bool held = std::any_of(State().UnsettledOrders.cbegin(), State().UnsettledOrders.cend(),
                                      [](const auto& list) { return !list.isEmpty(); });
        if (told.Said == Told::Unknown && (row.Call == Change::OrderPlace || row.Call == Change::OrderPlaceGateway) && !held) {
            bool journaled = false;
            for (const auto& line : service->Journal().Lines()) {
                if (line.Id == mark)
                    break;
                journaled = journaled || line.Message.endsWith(QStringLiteral(" · confirmed after no response"));
            }
            EXPECT_TRUE(journaled) << "a hold settled by a read was never told";
            PressAnew(name);
        } else if (told.Said == Told::Unknown && (row.Call == Change::OrderPlace || row.Call == Change::OrderPlaceGateway)) {
            const TradeOutcome settled = Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("BUY"), 0.01)));
            EXPECT_FALSE(settled.second) << settled.first.toStdString();
            EXPECT_EQ(row.Did(scene), did) << "the press that settles an earlier order sent one";
            if (settled.first.contains(OrderSend::TradeTimeoutText))
                Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("BUY"), 0.01)));
        }
        if (row.Call == Change::RequoteAnswer)
            Desk("PATCH", "/api/manage/dealing-desk-toggle", R"({"dealerOn":false})");
        Clear();
    }

    // Every hold told, the trader's next press is a press of its own: sent, never swallowed by what was held.
    void PressAnew(const QString& name) {
        const TradeOutcome next = Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("BUY"), 0.01)));
        const bool kept = next.first.contains(QStringLiteral("nothing new sent"));
        swallowed += kept ? 1 : 0;
        EXPECT_FALSE(kept) << name.toStdString() << ": the next press was swallowed: " << next.first.toStdString();
        ++pressedAnew;
    }
    // Whether the window holds a trade left unknown.
    bool HeldAny() {
        const bool orders = std::any_of(State().UnsettledOrders.cbegin(), State().UnsettledOrders.cend(),
                                        [](const auto& list) { return !list.isEmpty(); });
        return orders || !State().UnsettledCloses.isEmpty() || !State().UnsettledCancels.isEmpty();
    }

    ondel::api::ApiClient other;
    int savedGap = 1000;
    int heldSeen = 0;
    int pressedAnew = 0, swallowed = 0;   // presses after a hold was told, and those that sent nothing
};

// Every trading money row under a seeded sample of the faults (all of them with ONDEL_SOAK=1), each before and after
// the server acts, two in a row, and a look-up that settles nothing after an answer that said nothing.
TEST_F(TradeChangeMatrixTest, EveryTradingRowUnderEveryFault) {
    ChangeMatrix matrix;
    const QList<Row> rows = Rows();
    const int empty200Before = [] {
        for (int i = 0; i < ChangeFaultCount; ++i)
            if (QByteArray(ChangeFaults[i].Name) == "empty 200 before acting")
                return i;
        return 0;
    }();
    for (const Row& row : rows) {
        SCOPED_TRACE(ondel::api::RowOf(row.Call).Name);
        PressOnce(matrix, row, -1, -1);
        for (const int fault : FaultsFor(row.Call, 4))
            PressOnce(matrix, row, fault, -1);
        const int lookups = FullMatrix() ? TradeLookupCount : 1;
        for (int l = 0; l < lookups; ++l)
            PressOnce(matrix, row, l % 2 ? empty200Before + 1 : empty200Before, (int(row.Call) + l) % TradeLookupCount);
    }
    matrix.Print("trading rows through the window's sends");
    std::printf("trading rows: %d presses left a hold, %d of them followed by a restart or a switch and back; %d presses after a "
                "hold was told, %d swallowed\n",
                heldSeen, heldSeen - heldSeen / 4, pressedAnew, swallowed);
    matrix.ExpectNone();
    ExpectEveryMoneyRowDriven(matrix, Family::Trading);
}

// The soak, not in the default run: ONDEL_SOAK=1 presses ONDEL_SOAK_ORDERS orders (10,000) and ONDEL_SOAK_CLOSES
// closes and changes (2,000) over every fault, with a second terminal on the same account trading and closing
// the window's positions now and then.
TEST_F(TradeChangeMatrixTest, SoakWithTwoTerminalsOnOneAccount) {
    if (!FullMatrix())
        GTEST_SKIP() << "set ONDEL_SOAK=1 to run";
    const auto count = [](const char* name, int fallback) {
        const int n = qEnvironmentVariableIntValue(name);
        return n > 0 ? n : fallback;
    };
    const int orders = count("ONDEL_SOAK_ORDERS", 10000), changes = count("ONDEL_SOAK_CLOSES", 2000);
    ChangeMatrix matrix;
    const QList<Row> rows = Rows();
    QRandomGenerator random(2026);
    const auto otherTrades = [&] {
        const QString key = OrderSend::NewIdempotencyKey();
        Drive(other.PlaceMarketOrderAsync(QStringLiteral("EURUSD"), QStringLiteral("SELL"), QStringLiteral("0.01"), QStringLiteral("1.08500"),
                                          QString(), QString(), key, QStringLiteral("ticket"), {}, QString(), QString()));
    };
    for (int i = 0; i < orders + changes; ++i) {
        const bool isOrder = i < orders;
        const Row& row = isOrder ? rows[int(random.bounded(2))] : rows[2 + int(random.bounded(int(rows.size()) - 2))];
        int fault = int(random.bounded(ChangeFaultCount + 2)) - 2;   // a few presses without a fault
        if (fault >= 0 && !FaultApplies(fault, row.Call))
            fault = -1;
        const int lookup = random.bounded(8) == 0 ? int(random.bounded(TradeLookupCount)) : -1;
        if (random.bounded(10) == 0)
            otherTrades();
        const bool closesIt = row.Call == Change::PositionCloseGateway || row.Call == Change::PositionClose;
        PressOnce(matrix, row, std::max(fault, -1), lookup, closesIt && random.bounded(20) == 0);
        if (i % 1000 == 999) {
            std::printf("soak: %d of %d presses\n", i + 1, orders + changes);
            std::fflush(stdout);
        }
    }
    matrix.Print("soak: trading rows through the window's sends, two terminals on one account");
    std::printf("soak: %d presses after a hold was told, %d swallowed\n", pressedAnew, swallowed);
    matrix.ExpectNone();
}

}  // namespace
