// Orders and closes told "No response" that no read settled: kept with their account through a restart and an
// in-place switch, settled on going live, by a read that shows them, and before a gate refuses the next press.
#include "TradeFixture.h"

#include "app/services/SessionFlow.h"
#include "app/services/TradingJournal.h"
#include "shared/async/Await.h"
#include "shared/trading/ticket/HeldTrades.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>

using namespace ondel::test;

namespace {

const TradeOutcome Unknown{QStringLiteral("No response - check your positions"), false};

class HeldTradesTest : public TradeFixture {
protected:
    static inline const QString A = QStringLiteral("100200"), B = QStringLiteral("100500");

    // Two accounts of one server, with little money: a second order of 0.50 lots finds no margin.
    QStringList ServerArgs() const override {
        const QString seed = _seedDir.filePath(QStringLiteral("two.json"));
        QFile f(seed);
        if (f.open(QIODevice::WriteOnly))
            f.write(QStringLiteral(R"({"accounts":[)"
                                   R"({"accountNumber":"%1","password":"pass-%1","accountMode":"DEMO","currency":"USD","balance":1000,"leverage":100},)"
                                   R"({"accountNumber":"%2","password":"pass-%2","accountMode":"DEMO","currency":"USD","balance":1000,"leverage":100}]})")
                        .arg(A, B)
                        .toUtf8());
        return {QStringLiteral("--seed"), seed, QStringLiteral("--tick-ms"), QStringLiteral("0"), QStringLiteral("--always-open")};
    }

    bool Journaled(const QString& message) {
        for (const auto& line : service->Journal().Lines())
            if (line.Message == message)
                return true;
        return false;
    }
    bool JournaledStarting(const QString& start) {
        for (const auto& line : service->Journal().Lines())
            if (line.Message.startsWith(start))
                return true;
        return false;
    }
    // Waits, virtual time moving, until the journal holds the line.
    bool Told(const QString& message) { return UntilAdvancing([&] { return Journaled(message); }); }

    int FilledOn(const QString& number) { return FilledOnAccount(number, QStringLiteral("pass-") + number); }
    double VolumeOf(const QString& id) { return ServerPosition(id).value_or(ondel::api::PositionInfo{}).Volume; }

    QString Open(double lots) {
        const TradeOutcome out = Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("BUY"), lots)));
        EXPECT_TRUE(out.second) << out.first.toStdString();
        return State().LastFilledPositionId;
    }

    // A buy of 0.01 EURUSD that fills while its answer is cut off and the orders cannot be read.
    void LoseOrder(double lots = 0.01) {
        Fault(QStringLiteral(R"({"path":"/api/trade/orders","method":"POST","truncate":20})"));
        Fault(QStringLiteral(R"({"path":"/api/trade/orders?status=all","method":"GET","status":503,"count":200})"));
        ASSERT_EQ(Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("BUY"), lots))), Unknown);
    }
    // A close that is carried out while its answer says nothing and the positions cannot be read.
    void LoseClose(const QString& id, std::optional<double> lots) {
        Fault(QStringLiteral(R"({"path":"/api/trade/positions/%1/close","method":"POST","status":502,"body":"<html>Bad Gateway</html>","act":"after"})")
                  .arg(id));
        Fault(QStringLiteral(R"({"path":"/api/trade/positions","method":"GET","status":503,"count":200})"));
        ASSERT_EQ(Drive(Closes().ClosePositionByIdAsync(id, lots)), Unknown);
    }
    // The window's later reads, which may settle what is held, fail until the moment the test lets them through.
    void LetReadsThrough() { Control("/dev/reset", QStringLiteral("{}")); }

    // The terminal started again in this process: the saves are on disk, a new window goes live on A.
    void Restart() {
        LetReadsThrough();
        RestartWindow();
    }
    void Stage(const QString& number) { StageSwitch(number, QStringLiteral("pass-") + number); }
    void Commit(const QString& number) { CommitSwitch(number); }
    void SwitchTo(const QString& number) {
        Stage(number);
        if (HasFatalFailure())
            return;
        Commit(number);
    }

    QTemporaryDir _seedDir;
};

enum class Kind { Order, PartClose, WholeClose };

// Every kind of hold over a restart and over an in-place switch (a press on B, then back on A): B never sees A's
// holds, and A's come back with A, settled by a read and told before the trader presses again.
TEST_F(HeldTradesTest, HoldsStayWithTheirAccountOverARestartAndASwitch) {
    struct Case {
        const char* Name;
        Kind What;
        bool Restart;
        bool PressOnB = true;
    };
    const Case cases[] = {
        {"order, restart", Kind::Order, true},
        {"part close, restart", Kind::PartClose, true},
        {"whole close, restart", Kind::WholeClose, true},
        {"order, switch to B with a press there, and back", Kind::Order, false},
        {"part close, switch to B with a press there, and back", Kind::PartClose, false},
        {"whole close, switch to B with a press there, and back", Kind::WholeClose, false},
        {"order, switch to B and back", Kind::Order, false, false},
        {"part close, switch to B and back", Kind::PartClose, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case its own lots, so that what it is told is its own.
        const double lots = 0.01 * ++n, size = 0.02 + lots;
        const QString lotsText = QString::number(lots, 'f', 2), sizeText = QString::number(size, 'f', 2);
        Drive(State().Api->CloseBulkAsync(QStringLiteral("ALL"), std::nullopt));
        Drive(service->Book().RefreshPositionsAsync({}));
        const std::optional<double> part = c.What == Kind::PartClose ? std::optional<double>(0.01) : std::nullopt;
        QString id;
        if (c.What != Kind::Order)
            id = Open(size);
        const int filledBefore = FilledOn(A);
        if (!c.Restart)
            Stage(B);
        ASSERT_FALSE(HasFatalFailure());
        if (c.What == Kind::Order)
            LoseOrder(lots);
        else
            LoseClose(id, part);
        ASSERT_FALSE(HasFatalFailure());

        const QString since = c.Restart ? QStringLiteral("after a restart") : QStringLiteral("on signing in again");
        const QString told =
            c.What == Kind::Order       ? QStringLiteral("Earlier BUY %1 EURUSD filled · confirmed %2").arg(lotsText, since)
            : c.What == Kind::PartClose ? QStringLiteral("Earlier close of 0.01 of %1 BUY EURUSD carried out · confirmed %2").arg(sizeText, since)
                                        : QStringLiteral("Earlier close of %1 BUY EURUSD carried out · confirmed %2").arg(sizeText, since);
        if (c.Restart) {
            Restart();
            ASSERT_FALSE(HasFatalFailure());
        } else {
            LetReadsThrough();
            Commit(B);
            ASSERT_FALSE(HasFatalFailure());
            // B's own press goes to B, and nothing of A's reaches B.
            if (c.PressOnB && c.What == Kind::Order) {
                EXPECT_EQ(Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("BUY"), lots))),
                          TradeOutcome(QStringLiteral("BUY %1 EURUSD filled").arg(lotsText), true));
            } else if (c.PressOnB) {
                const QString own = Open(size);
                EXPECT_TRUE(Drive(Closes().ClosePositionByIdAsync(own, part)).second);
                EXPECT_NEAR(VolumeOf(own), part ? size - 0.01 : 0.0, 1e-9);
                Drive(State().Api->CloseBulkAsync(QStringLiteral("ALL"), std::nullopt));
            }
            EXPECT_FALSE(JournaledStarting(QStringLiteral("Earlier")));
            SwitchTo(A);
            ASSERT_FALSE(HasFatalFailure());
        }
        // Told on going live, before any press; the press after it sends.
        EXPECT_TRUE(Told(told));
        EXPECT_EQ(FilledOn(A), filledBefore + (c.What == Kind::Order ? 1 : 0));
        if (c.What == Kind::Order) {
            EXPECT_EQ(Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("BUY"), lots))),
                      TradeOutcome(QStringLiteral("BUY %1 EURUSD filled").arg(lotsText), true));
            EXPECT_EQ(FilledOn(A), filledBefore + 2);
        } else {
            Drive(service->Book().RefreshPositionsAsync({}));
            const TradeOutcome again = Drive(Closes().ClosePositionByIdAsync(id, part));
            EXPECT_EQ(again.second, part.has_value()) << again.first.toStdString();
            EXPECT_NEAR(VolumeOf(id), part ? size - 0.02 : 0.0, 1e-9);
        }
    }
}

// A file of held trades that cannot be read holds nothing it could be taken at: the first press reads the server
// and sends nothing, and the journal says why.
TEST_F(HeldTradesTest, AnUnreadableFileMakesThePressReadTheServerFirst) {
    LoseOrder();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(ondel::io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(5)));
    const QString file = ondel::trading::HeldTrades::PathFor(service->Session().CacheFolder(), Host(), A);
    for (const QString& path : {file, file + QStringLiteral(".bak"), file + ondel::trading::HeldTrades::CopySuffix}) {
        QFile f(path);
        if (path == file || f.exists()) {
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
            f.write(R"({"orders":[{"symbol":"EURUSD","side":"BUY"}],"closes":[]})");
        }
    }
    Restart();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(Journaled(QStringLiteral("Orders and closes left unknown before could not be read · the next order or close "
                                         "reads the server first")));
    EXPECT_EQ(Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("BUY"), 0.01))),
              TradeOutcome("Earlier orders and closes could not be read: check Positions and Orders · nothing new sent, press "
                           "again to send",
                           false));
    EXPECT_EQ(FilledOn(A), 1);
    EXPECT_EQ(Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("BUY"), 0.01))), TradeOutcome("BUY 0.01 EURUSD filled", true));
    EXPECT_EQ(FilledOn(A), 2);
}

// The newest save of the held trades damaged, its backup one save behind: the copy written with that save still
// holds the newest hold, so a restart tells it and the next press reads the server first; the close is carried
// out once (0.05 → 0.04), never again.
TEST_F(HeldTradesTest, ADamagedFileLosesNoHold) {
    const QString id = Open(0.05);
    ASSERT_FALSE(id.isEmpty());
    // An order held and settled first, so that the file's backup holds an older save.
    LoseOrder();
    ASSERT_FALSE(HasFatalFailure());
    LetReadsThrough();
    ASSERT_TRUE(UntilAdvancing([&] { return State().UnsettledOrders.isEmpty(); }));
    LoseClose(id, 0.01);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(ondel::io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(5)));
    const QString file = ondel::trading::HeldTrades::PathFor(service->Session().CacheFolder(), Host(), A);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
        f.write(R"({"orders":[{"symbol":"EURUSD","side":"BUY"}],"closes":[]})");
    }
    Restart();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(Journaled(QStringLiteral("Orders and closes left unknown before were read from a copy · the next order or close "
                                         "reads the server first")));
    EXPECT_TRUE(Told(QStringLiteral("Earlier close of 0.01 of 0.05 BUY EURUSD carried out · confirmed after a restart")));
    const TradeOutcome press = Drive(Closes().ClosePositionByIdAsync(id, 0.01));
    EXPECT_FALSE(press.second) << press.first.toStdString();
    EXPECT_NEAR(VolumeOf(id), 0.04, 1e-9) << press.first.toStdString();
}

// Going live with a held order while the read of every order answers what is not its list ({} here) and the pending
// orders read well: only the look-up's own read of every order settles the hold, so it stays, and the press after
// the reads answer tells the fill and sends nothing.
TEST_F(HeldTradesTest, GoingLiveWhileEveryOrderCannotBeReadSettlesNothing) {
    LoseOrder();
    ASSERT_FALSE(HasFatalFailure());
    Control("/dev/reset", QStringLiteral("{}"));
    Fault(QStringLiteral(R"({"path":"/api/trade/orders?status=all","method":"GET","body":{},"count":-1})"));
    RestartWindow();
    ASSERT_FALSE(HasFatalFailure());
    Drive(ondel::async::DelayAsync(ui, 3000));
    EXPECT_FALSE(JournaledStarting(QStringLiteral("Earlier BUY 0.01 EURUSD not placed")));
    EXPECT_FALSE(State().UnsettledOrders.isEmpty()) << "the hold was settled by a read that showed nothing";
    LetReadsThrough();
    EXPECT_EQ(Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("BUY"), 0.01))),
              TradeOutcome("BUY 0.01 EURUSD filled (earlier order) · nothing new sent, press again to send", false));
    EXPECT_EQ(FilledOn(A), 1);
}

// An order whose answer comes after its account left keeps its hold in that account's file; a file there that
// cannot be read is never replaced by that one hold, so the account still reads the server first when it is back.
TEST_F(HeldTradesTest, ALateHoldNeverReplacesItsAccountsUnreadableFile) {
    const QString file = ondel::trading::HeldTrades::PathFor(service->Session().CacheFolder(), Host(), A);
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
        f.write(R"({"orders":[{"symbol":"EURUSD","side":"BUY"}],"closes":[]})");
    }
    Fault(QStringLiteral(R"({"path":"/api/trade/orders","method":"POST","delayMs":1500,"truncate":20})"));
    std::optional<TradeOutcome> out;
    std::exception_ptr error;
    Into(Send().PlaceTicketOrderAsync(Market(QStringLiteral("BUY"), 0.01)), &out, &error);
    SwitchTo(B);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(UntilAdvancing([&] { return out.has_value() || error; }, 10000)) << "the order never ended";
    ASSERT_FALSE(error);
    EXPECT_FALSE(out->second) << out->first.toStdString();
    SwitchTo(A);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(Journaled(QStringLiteral("Orders and closes left unknown before could not be read · the next order or close "
                                         "reads the server first")));
}

// The stream showed the held order filled: a read of the orders settles it by its key and journals the fill, and the
// next press is an order again, never a read.
TEST_F(HeldTradesTest, AHeldOrderTheStreamShowedFilledDoesNotSwallowTheNextPress) {
    Fault(QStringLiteral(R"({"path":"/api/trade/orders","method":"POST","truncate":20})"));
    Fault(QStringLiteral(R"({"path":"/api/trade/orders?status=all","method":"GET","status":503})"));
    ASSERT_EQ(Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("BUY"), 0.10))), Unknown);
    ASSERT_EQ(FilledOn(A), 1);
    EXPECT_TRUE(UntilAdvancing([&] { return JournaledStarting(QStringLiteral("BUY 0.10 EURUSD filled @ ")); }))
        << "the fill was never journaled";
    EXPECT_TRUE(Until([&] { return State().Positions.size() == 1; }));
    EXPECT_EQ(Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("BUY"), 0.10))), TradeOutcome("BUY 0.10 EURUSD filled", true));
    EXPECT_EQ(FilledOn(A), 2);
}

// A held limit order that fills later: its fill on the stream brings the read that settles it, and the next buy is sent.
TEST_F(HeldTradesTest, AHeldLimitOrderThatFillsLaterIsSettledByItsFillOnTheStream) {
    Fault(QStringLiteral(R"({"path":"/api/trade/orders","method":"POST","truncate":20})"));
    Fault(QStringLiteral(R"({"path":"/api/trade/orders?status=all","method":"GET","status":503,"count":200})"));
    PreparedOrder limit = Market(QStringLiteral("BUY"), 0.01);
    limit.Type = QStringLiteral("LIMIT");
    limit.Price = 1.08400;
    ASSERT_EQ(Drive(Send().PlaceTicketOrderAsync(limit)), Unknown);
    ASSERT_FALSE(State().UnsettledOrders.isEmpty());
    // The window's own reads of the orders are through; nothing else reads them until the fill comes.
    Drive(ondel::async::DelayAsync(ui, 3000));
    LetReadsThrough();
    SetMarket(1.08380, 1.08390);
    ASSERT_TRUE(Until([&] { return State().Positions.size() == 1; })) << "the limit never filled";
    EXPECT_TRUE(UntilAdvancing([&] { return State().UnsettledOrders.isEmpty(); })) << "the fill settled nothing";
    EXPECT_TRUE(JournaledStarting(QStringLiteral("BUY LIMIT 0.01 EURUSD @ 1.08400 ")));
    EXPECT_EQ(Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("BUY"), 0.10))), TradeOutcome("BUY 0.10 EURUSD filled", true));
}

// A press after "No response" that a local gate refuses (the earlier order took the margin) still settles the
// earlier order and tells it: through the service's own gates, and through the ticket's.
TEST_F(HeldTradesTest, APressAGateRefusesSettlesTheEarlierOrderFirst) {
    for (const bool ticket : {false, true}) {
        SCOPED_TRACE(ticket ? "the ticket's gate" : "the service's gate");
        Drive(State().Api->CloseBulkAsync(QStringLiteral("ALL"), std::nullopt));
        Drive(service->Book().RefreshPositionsAsync({}));
        LoseOrder(0.50);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(Until([&] { return State().Positions.size() == 1; })) << "the stream never showed the fill";
        // Reads made meanwhile fail; the press's own read is the first to get through.
        Drive(ondel::async::DelayAsync(ui, 3000));
        LetReadsThrough();
        ASSERT_FALSE(Send().OpenGateFor(QStringLiteral("EURUSD"), true, 0.50, Ask).isEmpty()) << "no margin gate";
        if (!ticket) {
            EXPECT_EQ(Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("BUY"), 0.50))),
                      TradeOutcome("BUY 0.50 EURUSD filled (earlier order) · nothing new sent, press again to send", false));
        } else {
            auto& t = *vm->Ticket();
            t.SetSymbol(QStringLiteral("EURUSD"));
            t.SetVolume(QStringLiteral("0.50"));
            ASSERT_TRUE(Until([&] { return t.Bid() > 0; }));
            EXPECT_FALSE(t.PrepareOrder(QStringLiteral("BUY"), true, false).has_value());
            EXPECT_TRUE(UntilAdvancing([&] { return t.Status().contains(QStringLiteral("(earlier order)")); }))
                << t.Status().toStdString();
        }
        EXPECT_TRUE(State().UnsettledOrders.isEmpty());
        EXPECT_TRUE(JournaledStarting(QStringLiteral("BUY 0.50 EURUSD filled @ ")));
    }
}

// A cancel told "No response" whose orders could not be read is kept with its account too: over a restart and
// over a switch to B and back it comes back with A, is settled by the read on going live and told before the
// next press.
TEST_F(HeldTradesTest, AHeldCancelStaysWithItsAccountOverARestartAndASwitch) {
    for (const bool restart : {true, false}) {
        SCOPED_TRACE(restart ? "restart" : "switch to B and back");
        const QString id = PlaceLimit(1.07000);
        ASSERT_FALSE(id.isEmpty());
        Drive(service->Book().RefreshOrdersAsync({}));
        if (!restart)
            Stage(B);
        ASSERT_FALSE(HasFatalFailure());
        Fault(QStringLiteral(R"({"path":"/api/trade/orders/%1","method":"DELETE","status":502,"body":"<html>Bad Gateway</html>","act":"after"})")
                  .arg(id));
        Fault(QStringLiteral(R"({"path":"/api/trade/orders?status=all","method":"GET","status":503,"count":200})"));
        ASSERT_EQ(Drive(Changes().CancelOrderAsync(id)), Unknown);
        const QString since = restart ? QStringLiteral("after a restart") : QStringLiteral("on signing in again");
        if (restart) {
            Restart();
        } else {
            LetReadsThrough();
            Commit(B);
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_TRUE(State().UnsettledCancels.isEmpty()) << "B holds A's cancel";
            SwitchTo(A);
        }
        ASSERT_FALSE(HasFatalFailure());
        const auto told = [&] {
            for (const auto& line : service->Journal().Lines())
                if (line.Message.startsWith(QStringLiteral("Earlier cancel of #"))
                    && line.Message.contains(QStringLiteral(" BUY LIMIT 0.01 EURUSD @ 1.07000 carried out"))
                    && line.Message.endsWith(QStringLiteral(" carried out · confirmed ") + since) && !line.Message.contains(QStringLiteral(" not carried")))
                    return true;
            return false;
        };
        EXPECT_TRUE(UntilAdvancing(told)) << [&] {
            QStringList lines;
            for (const auto& line : service->Journal().Lines())
                lines.append(line.Message);
            return lines.mid(0, 8).join(u'\n').toStdString();
        }();
        EXPECT_TRUE(State().UnsettledCancels.isEmpty());
        ASSERT_TRUE(ServerOrder(id));
        EXPECT_EQ(ServerOrder(id)->Status, QStringLiteral("CANCELLED"));
    }
}

// The file keeps held cancels beside the orders and closes; a file written before cancels were held still reads.
TEST(HeldTradesFile, CancelsAreKeptAndAFileWithoutThemReads) {
    using ondel::trading::HeldTrades;
    HeldTrades held;
    held.Cancels.append({QStringLiteral("ord-7"), QStringLiteral("BUY LIMIT 0.01 EURUSD @ 1.07000"), {}});
    const auto back = HeldTrades::Parse(HeldTrades::ToJson(held));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Cancels.size(), 1);
    EXPECT_EQ(back->Cancels[0].OrderId, QStringLiteral("ord-7"));
    EXPECT_EQ(back->Cancels[0].What, held.Cancels[0].What);
    const auto older = HeldTrades::Parse(R"({"orders":[],"closes":[]})");
    ASSERT_TRUE(older);
    EXPECT_TRUE(older->Orders.isEmpty() && older->Closes.isEmpty() && older->Cancels.isEmpty());
    for (const char* damaged : {R"({"orders":[],"closes":[],"cancels":{}})", R"({"orders":[],"closes":[],"cancels":[{"orderId":"x"}]})",
                                R"({"orders":[],"closes":[],"cancels":[{"orderId":7,"what":"w"}]})"})
        EXPECT_FALSE(HeldTrades::Parse(damaged)) << damaged;
}

// Every save writes the file and its copy whole: one of them damaged or gone loses no hold, and a file read
// without its own text in full says so (read from its copy or backup), so that the server is read first.
TEST(HeldTradesFile, OneDamagedCopyLosesNoHold) {
    using ondel::io::SafeJsonFile;
    using ondel::trading::HeldTrades;
    const auto cancel = [](const char* id) { return ondel::trading::HeldCancel{QString::fromLatin1(id), QStringLiteral("w"), {}}; };
    HeldTrades older, newer;
    older.Cancels = {cancel("a")};
    newer.Cancels = {cancel("a"), cancel("b")};
    const QByteArray damaged = R"({"orders":[{"symbol":"EURUSD"}],"closes":[]})";
    struct Case {
        const char* name;
        std::optional<QByteArray> file, copy, backup;   // none: not there
        QStringList held;
        bool whole;
    };
    const Case cases[] = {
        {"both whole", HeldTrades::ToJson(newer), HeldTrades::ToJson(newer), HeldTrades::ToJson(older), {"a", "b"}, true},
        {"file damaged, backup one save behind", damaged, HeldTrades::ToJson(newer), HeldTrades::ToJson(older), {"a", "b"}, false},
        {"file gone", std::nullopt, HeldTrades::ToJson(newer), std::nullopt, {"a", "b"}, false},
        {"copy damaged", HeldTrades::ToJson(newer), damaged, std::nullopt, {"a", "b"}, true},
        {"a save that wrote the copy only", HeldTrades::ToJson(older), HeldTrades::ToJson(newer), std::nullopt, {"a", "b"}, true},
        {"file from before there was a copy", HeldTrades::ToJson(newer), std::nullopt, HeldTrades::ToJson(older), {"a", "b"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("held.json"));
        const auto put = [](const QString& at, const std::optional<QByteArray>& text) {
            if (!text)
                return;
            QFile f(at);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*text);
        };
        put(path, c.file);
        put(path + HeldTrades::CopySuffix, c.copy);
        put(path + QStringLiteral(".bak"), c.backup);
        const auto loaded = HeldTrades::Load(path);
        ASSERT_TRUE(loaded.Value);
        QStringList held;
        for (const auto& h : loaded.Value->Cancels)
            held.append(h.OrderId);
        held.sort();
        EXPECT_EQ(held, c.held);
        EXPECT_EQ(loaded.From == SafeJsonFile::Source::Primary, c.whole);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("held.json"));
    ASSERT_TRUE(HeldTrades::Save(path, newer).Ok);
    QFile copy(path + HeldTrades::CopySuffix);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), HeldTrades::ToJson(newer)) << "the copy is written whole with the save";
}

}  // namespace
