// Closing one position against the dev server: whole and partial closes, local refusals, and closes whose
// answer was lost (the book is read again, the close is never sent twice).
#include "TradeFixture.h"

#include "app/services/PositionCloses.h"
#include "app/services/TradingJournal.h"
#include "app/viewmodels/HistoryRowViewModel.h"
#include "shared/api/records/Tickets.h"
#include "shared/trading/statement/StatementExport.h"

#include <QElapsedTimer>

using namespace ondel::test;

namespace {

class PositionClosesTest : public TradeFixture {
protected:
    // Opens a position through the service and gives its id.
    QString Open(double lots) {
        const TradeOutcome out = Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("BUY"), lots)));
        EXPECT_TRUE(out.second) << out.first.toStdString();
        return State().LastFilledPositionId;
    }
    const ondel::api::PositionInfo* Held(const QString& id) {
        for (const auto& p : service->Book().Positions())
            if (p.Id == id)
                return &p;
        return nullptr;
    }
};

TEST_F(PositionClosesTest, WholeAndPartialClosesApplyTheAnswerToTheBook) {
    const QString id = Open(0.30);
    ASSERT_TRUE(Held(id));

    const TradeOutcome part = Drive(Closes().ClosePositionByIdAsync(id, 0.10));
    EXPECT_EQ(part, TradeOutcome("closed 0.10 of 0.30 EURUSD @ 1.08500", true));
    ASSERT_TRUE(Held(id));
    EXPECT_NEAR(Held(id)->Volume, 0.20, 1e-9);

    // Lots at (or a hair under) the position's lots close it whole: no volume is sent.
    const TradeOutcome whole = Drive(Closes().ClosePositionByIdAsync(id, 0.20 - 1e-10));
    EXPECT_EQ(whole, TradeOutcome("closed 0.20 EURUSD @ 1.08500", true));
    EXPECT_FALSE(Held(id));
    EXPECT_EQ(Drive(Closes().ClosePositionByIdAsync(id, std::nullopt)), TradeOutcome("position no longer open", false));
}

TEST_F(PositionClosesTest, NoPriceRefusesLocally) {
    const QString id = Open(0.10);
    // As before the symbol's first tick: no quote is known.
    State().Quotes.remove(QStringLiteral("EURUSD"));
    const TradeOutcome out = Drive(Closes().ClosePositionByIdAsync(id, std::nullopt));
    EXPECT_FALSE(out.second);
    EXPECT_TRUE(Held(id));
}

TEST_F(PositionClosesTest, ACloseWithoutAnswerIsDecidedFromTheServersBook) {
    const QString kept = Open(0.10);
    const QString gone = Open(0.10);
    // The answered fills wait for their trading events; the closes below must leave nothing more behind.
    const int open = State().Ledger.OpenActions();

    Fault(QStringLiteral(R"({"path":"/api/trade/positions/%1/close","drop":"after"})").arg(gone));
    EXPECT_EQ(Drive(Closes().ClosePositionByIdAsync(gone, std::nullopt)), TradeOutcome("closed 0.10 EURUSD", true));
    EXPECT_FALSE(Held(gone));

    Fault(QStringLiteral(R"({"path":"/api/trade/positions/%1/close","drop":"before"})").arg(kept));
    EXPECT_EQ(Drive(Closes().ClosePositionByIdAsync(kept, std::nullopt)),
              TradeOutcome("No response - check your positions", false));
    EXPECT_TRUE(Held(kept));
    EXPECT_EQ(State().Ledger.OpenActions(), open);
}

// An earlier close of the same position handed back again (a proxy's copy of the route's last answer) names the
// position and, for a part close, the same lots; only what it leaves open tells it from this close. Nothing reached
// the server, so the press is looked up and never told closed.
TEST_F(PositionClosesTest, AnEarlierCloseOfThePositionHandedBackAgainIsNotThisClose) {
    const struct {
        const char* Name;
        std::optional<double> Lots;
        bool List;
    } cases[] = {{"part after part", 0.01, false}, {"whole after part", std::nullopt, false}, {"list part after part", 0.01, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString id = Open(0.03);
        ASSERT_EQ(Drive(Closes().ClosePositionByIdAsync(id, 0.01)), TradeOutcome("closed 0.01 of 0.03 EURUSD @ 1.08500", true));
        ASSERT_TRUE(Until([&] { return Held(id) && std::abs(Held(id)->Volume - 0.02) < 1e-9; }));
        Fault(QStringLiteral(R"({"path":"/api/trade/positions/%1/close","previous":true})").arg(id));
        const TradeOutcome out = c.List ? Drive(Closes().PartialCloseAsync({id}, 0.5)) : Drive(Closes().ClosePositionByIdAsync(id, c.Lots));
        EXPECT_FALSE(out.second) << out.first.toStdString();
        EXPECT_FALSE(out.first.startsWith(QStringLiteral("closed"))) << out.first.toStdString();
        ASSERT_TRUE(ServerPositions().contains(id));
        EXPECT_NEAR(ServerPositions()[id].Volume, 0.02, 1e-9);
        ASSERT_TRUE(Held(id));
        EXPECT_NEAR(Held(id)->Volume, 0.02, 1e-9);
    }
}

TEST(PositionCloseTexts, QueuedOnlyForTheJsonTrue) {
    using ondel::app::PositionCloses;
    EXPECT_TRUE(PositionCloses::IsQueued(ondel::io::ParseJson(R"({"queued":true})")));
    EXPECT_FALSE(PositionCloses::IsQueued(ondel::io::ParseJson(R"({"queued":"true"})")));
    EXPECT_FALSE(PositionCloses::IsQueued(ondel::io::ParseJson(R"([{"queued":true}])")));
}

}  // namespace

namespace {

TEST_F(PositionClosesTest, CloseByAndReverse) {
    const QString buy = Open(0.20);
    const TradeOutcome sold = Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("SELL"), 0.10)));
    ASSERT_TRUE(sold.second);
    const QString sell = State().LastFilledPositionId;

    const TradeOutcome by = Drive(Closes().CloseByAsync(buy, sell));
    EXPECT_TRUE(by.second) << by.first.toStdString();
    EXPECT_TRUE(by.first.startsWith("Close by: 1 done\nclosed ")) << by.first.toStdString();
    EXPECT_FALSE(Held(sell));
    ASSERT_TRUE(Held(buy));
    EXPECT_NEAR(Held(buy)->Volume, 0.10, 1e-9);

    EXPECT_EQ(Drive(Closes().ReversePositionAsync(buy)), TradeOutcome("reversed: now SELL 0.10 EURUSD", true));
    ASSERT_EQ(service->Book().Positions().size(), 1);
    EXPECT_FALSE(service->Book().Positions()[0].IsBuy);
    EXPECT_EQ(Drive(Closes().ReversePositionAsync(buy)), TradeOutcome("position not found", false));
}

// The window closes while a close and a reverse are on the server: their answers (cancelled with the client)
// find the window gone and touch none of its memory (the fault shows under a memory checker); both end not
// done, and the reverse opens no opposite side.
TEST_F(PositionClosesTest, ClosesAnsweredAfterTheirWindowClosedTouchNothingAndOpenNothing) {
    const QString closed = Open(0.10), reversed = Open(0.10);
    for (const QString& id : {closed, reversed})
        Fault(QStringLiteral(R"({"path":"/api/trade/positions/%1/close","delayMs":2000})").arg(id));
    Control("/dev/requests/clear", QStringLiteral("{}"));
    std::optional<TradeOutcome> close, reverse;
    std::exception_ptr closeError, reverseError;
    auto runClose = Into(Closes().ClosePositionByIdAsync(closed, std::nullopt), &close, &closeError);
    auto runReverse = Into(Closes().ReversePositionAsync(reversed), &reverse, &reverseError);
    service.reset();
    ASSERT_TRUE(Until([&] { return (close || closeError) && (reverse || reverseError); }));
    if (close) {
        EXPECT_FALSE(close->second) << close->first.toStdString();
    }
    if (reverse) {
        EXPECT_FALSE(reverse->second) << reverse->first.toStdString();
    }
    // Whatever the server does with the held closes, nothing more comes from the closed window.
    QTest::qWait(100);
    const auto requests = Drive(control->GetJsonAsync(QStringLiteral("/dev/requests")));
    for (const auto& line : requests.Value().Get(u"requests").Items())
        EXPECT_FALSE(line.String().startsWith(u"POST /api/trade/orders")) << line.String().toStdString();
}

}  // namespace

namespace {

// A position closed in three parts is journaled once per close, on the road of a single close and of a list of
// closes, whichever way each close's echo on the trading stream comes: the stream's event after the answer or
// before it, and a thin event (no position in it) after the answer or before it. No echo adds a line of its own.
TEST_F(PositionClosesTest, EachPartCloseIsJournaledOnceWhateverTheOrderOfItsEcho) {
    enum class Echo { Stream, StreamFirst, ThinAfter, ThinFirst };
    const struct {
        const char* Name;
        bool List;
        Echo How;
    } cases[] = {
        {"single", false, Echo::Stream},        {"single, event first", false, Echo::StreamFirst},
        {"single, thin after", false, Echo::ThinAfter}, {"single, thin first", false, Echo::ThinFirst},
        {"list", true, Echo::Stream},           {"list, event first", true, Echo::StreamFirst},
        {"list, thin after", true, Echo::ThinAfter},    {"list, thin first", true, Echo::ThinFirst},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString id = Open(0.10);
        ASSERT_TRUE(Held(id));
        const QString ticket = ondel::api::Tickets::Label(Held(id)->Ticket);
        const int actions = State().Ledger.OpenActions();
        const auto thin = [&](const char* lots) {
            Control("/dev/trading-event", QStringLiteral(R"({"account":"%1","event":{"type":"PositionClosed","position_id":"%2","close_volume":%3}})")
                                              .arg(account.Number, id, QString::fromLatin1(lots)));
        };
        const auto close = [&](const char* lots, double held) {
            if (c.How == Echo::StreamFirst || c.How == Echo::ThinFirst)
                Fault(QStringLiteral(R"({"path":"/api/trade/positions/%1/close","delayMs":400})").arg(id));
            const double part = QByteArray(lots).toDouble();
            auto task = c.List ? Closes().PartialCloseAsync({id}, part / held) : Closes().ClosePositionByIdAsync(id, part);
            if (c.How == Echo::ThinFirst)
                thin(lots);
            const TradeOutcome out = Drive(std::move(task));
            ASSERT_TRUE(out.second) << out.first.toStdString();
            // The stream's own event of the close has come once the action is done with.
            ASSERT_TRUE(Until([&] { return State().Ledger.OpenActions() == actions; }));
            if (c.How == Echo::ThinAfter)
                thin(lots);
        };
        ASSERT_NO_FATAL_FAILURE(close("0.03", 0.10));
        ASSERT_NO_FATAL_FAILURE(close("0.03", 0.07));
        ASSERT_NO_FATAL_FAILURE(close("0.04", 0.04));
        ASSERT_FALSE(Held(id));
        // Time for thin echoes on the stream to come in.
        QTest::qWait(300);
        ui.RunPosted();

        QStringList lines;
        for (const auto& row : State().Vm->Dock()->Log().Items())
            if (row.Message.contains(ticket) && row.Message.contains(QLatin1String(" closed")))
                lines.prepend(row.Message);
        ASSERT_EQ(lines.size(), 3) << lines.join(" | ").toStdString();
        const char* heads[] = {"BUY 0.03 of 0.10 EURUSD closed @ ", "BUY 0.03 of 0.07 EURUSD closed @ ", "BUY 0.04 EURUSD closed @ "};
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(lines[i].startsWith(QString::fromLatin1(heads[i]))) << lines[i].toStdString();
        int kept = 0;
        for (const auto& line : service->Journal().Lines())
            kept += line.Message.contains(ticket) && line.Message.contains(QLatin1String(" closed")) ? 1 : 0;
        EXPECT_EQ(kept, 3);
    }
}

// After a part close of its own, a close the broker makes of the rest (its stop loss) is journaled too.
TEST_F(PositionClosesTest, ABrokersCloseAfterAnOwnPartCloseIsJournaled) {
    const QString id = Open(0.10);
    const QString ticket = ondel::api::Tickets::Label(Held(id)->Ticket);
    ASSERT_TRUE(Drive(Closes().ClosePositionByIdAsync(id, 0.03)).second);
    ASSERT_TRUE(Drive(Changes().ModifyPositionLegAsync(id, true, 1.08000)).second);
    SetMarket(1.07990, 1.08000);
    ASSERT_TRUE(Until([&] { return !Held(id); }));
    QStringList lines;
    for (const auto& row : State().Vm->Dock()->Log().Items())
        if (row.Message.contains(ticket) && row.Message.contains(QLatin1String(" closed")))
            lines.prepend(row.Message);
    ASSERT_EQ(lines.size(), 2) << lines.join(" | ").toStdString();
    EXPECT_TRUE(lines[0].startsWith("BUY 0.03 of 0.10 EURUSD closed @ ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("Position closed (EURUSD " + ticket + ")")) << lines[1].toStdString();
}

TEST_F(PositionClosesTest, AListOfPositionsClosesOnceEach) {
    QStringList ids;
    for (int i = 0; i < 10; ++i)
        ids << Open(0.01);
    ids << ids.first() << QStringLiteral("not-held");
    const TradeOutcome out = Drive(Closes().CloseIdsAsync(ids));
    EXPECT_EQ(out, TradeOutcome("Close all: 10 closed", true));
    EXPECT_TRUE(service->Book().Positions().isEmpty());
    EXPECT_EQ(Drive(Closes().CloseIdsAsync({QStringLiteral("not-held")})), TradeOutcome("position no longer open", false));
}

}  // namespace

namespace {

TEST_F(PositionClosesTest, BulkCloseByScopeClosesWhatTheServerClosedAndKnowsItsEvents) {
    SetMarket(1.26500, 1.26510, QStringLiteral("GBPUSD"));
    const QString a = Open(0.10), b = Open(0.20);
    PreparedOrder gbp = Market();
    gbp.Symbol = QStringLiteral("GBPUSD");
    gbp.Reference = 1.26510;
    ASSERT_TRUE(Drive(Send().PlaceTicketOrderAsync(gbp)).second);
    const QString other = State().LastFilledPositionId;

    const TradeOutcome out = Drive(Closes().CloseFilteredAsync(QStringLiteral("all"), {}, QStringLiteral("ALL"), QStringLiteral("EURUSD")));

    EXPECT_EQ(out, TradeOutcome("Close all: 2 closed", true));
    EXPECT_FALSE(Held(a));
    EXPECT_FALSE(Held(b));
    EXPECT_TRUE(Held(other));
    EXPECT_EQ(LastOwnLine(), "Close all on EURUSD · 2 of 2 closed");
    // The close events that follow are this terminal's bulk close, once each.
    EXPECT_TRUE(Closes().TakeBulkClosed(a));
    EXPECT_FALSE(Closes().TakeBulkClosed(a));
    EXPECT_FALSE(Closes().TakeBulkClosed(other));

    using ondel::app::PositionCloses;
    struct Case {
        const char* filter;
        const char* scope;
        std::optional<QString> symbol;
        std::optional<QString> server;
    };
    const Case cases[] = {
        {"all", "ALL", std::nullopt, QStringLiteral("ALL")},
        {"all", "ALL", QStringLiteral("EURUSD"), QStringLiteral("SYMBOL")},
        {"profitable", "ALL", std::nullopt, QStringLiteral("PROFIT")},
        {"losing", "ALL", std::nullopt, QStringLiteral("LOSS")},
        {"profitable", "ALL", QStringLiteral("EURUSD"), std::nullopt},
        {"all", "SELL", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PositionCloses::ServerBulkScope(QString::fromLatin1(c.filter), QString::fromLatin1(c.scope), c.symbol), c.server)
            << c.filter << " " << c.scope;
}

TEST_F(PositionClosesTest, AFailedBulkCloseClosesNothingLocally) {
    const QString a = Open(0.10);
    Fault(R"({"path":"/api/trade/positions/close-bulk","method":"POST","status":503,"error":"TRADING_HALTED"})");
    const TradeOutcome out = Drive(Closes().CloseFilteredAsync(QStringLiteral("all")));
    EXPECT_FALSE(out.second);
    EXPECT_TRUE(Held(a));
    EXPECT_TRUE(LastOwnLine().startsWith("Close all failed: ")) << LastOwnLine().toStdString();
}

}  // namespace

namespace {

const ondel::api::HistoryRow* HistoryRowOf(const ondel::app::ServiceState& s, const QString& id) {
    for (const auto& row : s.HistoryAll)
        if (row.Id == id)
            return &row;
    return nullptr;
}

TEST_F(PositionClosesTest, PartialClosesWriteTheHistoryRowAtOnce) {
    const QString id = Open(1.0);
    const auto opened = Held(id)->OpenedAt;
    ASSERT_EQ(HistoryRowOf(State(), id), nullptr);

    ASSERT_TRUE(Drive(Closes().ClosePositionByIdAsync(id, 0.30)).second);
    const ondel::api::HistoryRow* row = HistoryRowOf(State(), id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Status, "OPEN");
    EXPECT_DOUBLE_EQ(row->Volume, 0.7);
    EXPECT_EQ(row->RemainingVolume, 0.7);
    EXPECT_EQ(row->ClosedVolume, 0.3);
    ASSERT_EQ(row->Closes.size(), 1);
    EXPECT_DOUBLE_EQ(row->Closes[0].Volume, 0.3);
    EXPECT_EQ(row->Closes[0].Price, Bid);
    EXPECT_NEAR(row->Closes[0].Pnl, -3.0, 1e-9);
    EXPECT_FALSE(row->Closes[0].Final);
    EXPECT_EQ(row->LastCloseAt, row->Closes[0].At);
    EXPECT_EQ(row->OpenedAt, opened);
    // The server's closes are read again from the close on; a history load already under way is discarded.
    const QString from = State().ClosesFrom;
    EXPECT_FALSE(from.isEmpty());
    EXPECT_LE(from, row->Closes[0].At);
    EXPECT_EQ(State().HistoryApplied, State().HistorySeq + 1);

    ASSERT_TRUE(Drive(Closes().ClosePositionByIdAsync(id, 0.20)).second);
    row = HistoryRowOf(State(), id);
    ASSERT_TRUE(row);
    ASSERT_EQ(row->Closes.size(), 2);
    EXPECT_EQ(row->ClosedVolume, 0.5);
    EXPECT_NEAR(row->ClosedPnl.value_or(0), -5.0, 1e-9);
    EXPECT_DOUBLE_EQ(row->Volume, 0.5);
    EXPECT_EQ(row->OpenedAt, opened);
    EXPECT_EQ(State().ClosesFrom, from);  // a later close does not move it
}

TEST_F(PositionClosesTest, PartialPlanCoversHeldPositionsOnTheLotGrid) {
    const QString older = Open(0.30);
    const QString newer = Open(0.50);
    // Neither symbol terms nor the id "gone" are known: 0.01 lots, and the id is left out.
    const auto [legs, plans] = Closes().PlanPartialClose({newer, QStringLiteral("gone"), older}, 50);
    ASSERT_EQ(plans.size(), 1);
    EXPECT_DOUBLE_EQ(plans[0].Target, 0.4);
    ASSERT_EQ(legs.size(), 2);
    EXPECT_EQ(legs[0].Id, older);
    EXPECT_TRUE(legs[0].Full);
    EXPECT_EQ(legs[1].Id, newer);
    EXPECT_FALSE(legs[1].Full);
    EXPECT_DOUBLE_EQ(legs[1].Lots, 0.1);
    EXPECT_TRUE(Closes().PlanPartialClose({QStringLiteral("gone")}, 50).first.isEmpty());
}

}  // namespace

namespace {

// The window's own part closes, the rest closed from another terminal, while the history read that the second
// close started answers 2.5 s late: its copy of the position (open, 0.04 lots left) must not come back.
TEST_F(PositionClosesTest, ALateHistoryAnswerNeverBringsBackAClosedPosition) {
    const QString id = Open(0.10);
    const auto rowOf = [&] { return HistoryRowOf(State(), id); };
    ASSERT_TRUE(Drive(Closes().ClosePositionByIdAsync(id, 0.03)).second);
    // The first close's own read of the history has answered.
    ASSERT_TRUE(UntilAdvancing([&] { return !State().RefetchArmed && rowOf() && rowOf()->Closes.size() == 1; }));
    QTest::qWait(300);
    ui.RunPosted();

    Fault(QStringLiteral(R"({"path":"/api/trade/history","method":"GET","delayMs":2500,"count":1})"));
    SetMarket(1.08700, 1.08710);
    ASSERT_TRUE(Drive(Closes().ClosePositionByIdAsync(id, 0.03)).second);
    // Its read is on its way (the server has answered it already, the answer waits).
    ASSERT_TRUE(UntilAdvancing([&] { return !State().RefetchArmed; }));
    QTest::qWait(200);

    SetMarket(1.08650, 1.08660);
    ondel::api::ApiClient other;
    other.SetHost(Host());
    ASSERT_TRUE(Drive(other.LoginAsync(account.Number, account.Password, false)).Ok());
    ASSERT_TRUE(Drive(other.ClosePositionAsync(id, QStringLiteral("0"), std::nullopt, std::nullopt)).Ok());
    ASSERT_TRUE(UntilAdvancing([&] { return !Held(id) && rowOf() && !rowOf()->IsOpen(); }));

    QElapsedTimer late;
    late.start();
    ASSERT_TRUE(UntilAdvancing([&] { return late.elapsed() > 3500; }, 6000));

    const ondel::api::HistoryRow* row = rowOf();
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->IsOpen()) << row->Status.toStdString() << ", " << row->Volume << " lots";
    EXPECT_EQ(row->Closes.size(), 3);
    const auto server = Drive(State().Api->FetchHistoryAsync(std::nullopt, std::nullopt, std::nullopt));
    ASSERT_TRUE(server.Ok());
    double pnl = 0;
    for (const auto& r : server.Value())
        if (r.Id == id)
            for (const auto& c : r.Closes)
                pnl += c.Pnl;
    EXPECT_NEAR(pnl, -0.30 + 5.7 + 5.6, 1e-6);
    // The tab lists the position once, closed, and the statement adds up what the server booked.
    auto& lines = State().Vm->Dock()->History();
    ASSERT_EQ(lines.Count(), 1);
    EXPECT_FALSE(lines.Raw(0)->Info().IsOpen());
    const auto statement = service->Book().BuildStatement();
    ASSERT_TRUE(statement);
    EXPECT_NEAR(statement->Profit(), pnl, 0.005);
}

// The same with the second close's own answer late: the rest is closed elsewhere meanwhile, and the late answer's
// part close does not make the closed position's row open again.
TEST_F(PositionClosesTest, ALateCloseAnswerNeverReopensAClosedPositionsRow) {
    const QString id = Open(0.10);
    const auto rowOf = [&] { return HistoryRowOf(State(), id); };
    ASSERT_TRUE(Drive(Closes().ClosePositionByIdAsync(id, 0.03)).second);
    ASSERT_TRUE(UntilAdvancing([&] { return !State().RefetchArmed && rowOf() && rowOf()->Closes.size() == 1; }));

    Fault(QStringLiteral(R"({"path":"/api/trade/positions/%1/close","method":"POST","delayMs":1500})").arg(id));
    std::optional<TradeOutcome> second;
    std::exception_ptr error;
    Into(Closes().ClosePositionByIdAsync(id, 0.03), &second, &error);
    // The close is carried out at once; only its answer waits.
    ASSERT_TRUE(UntilAdvancing([&] { return rowOf() && rowOf()->Closes.size() == 2; }));
    ondel::api::ApiClient other;
    other.SetHost(Host());
    ASSERT_TRUE(Drive(other.LoginAsync(account.Number, account.Password, false)).Ok());
    ASSERT_TRUE(Drive(other.ClosePositionAsync(id, QStringLiteral("0"), std::nullopt, std::nullopt)).Ok());
    ASSERT_TRUE(UntilAdvancing([&] { return second.has_value() || error; }, 8000));
    // As the answer lands, before any read of the history that follows it.
    ASSERT_TRUE(rowOf());
    EXPECT_FALSE(rowOf()->IsOpen()) << "on the answer: " << rowOf()->Status.toStdString() << ", " << rowOf()->Volume << " lots";
    QElapsedTimer settle;
    settle.start();
    ASSERT_TRUE(UntilAdvancing([&] { return settle.elapsed() > 1500; }, 4000));

    ASSERT_TRUE(rowOf());
    EXPECT_FALSE(rowOf()->IsOpen()) << rowOf()->Status.toStdString() << ", " << rowOf()->Volume << " lots";
    EXPECT_EQ(rowOf()->Closes.size(), 3);
    EXPECT_FALSE(Held(id));
}

// A position closed in parts whose stop loss closed the rest: the CSV gives the row's own reason.
TEST_F(PositionClosesTest, TheCsvNamesWhyAPositionClosedInPartsEnded) {
    const QString id = Open(0.10);
    ASSERT_TRUE(Drive(Closes().ClosePositionByIdAsync(id, 0.03)).second);
    ASSERT_TRUE(Drive(Changes().ModifyPositionLegAsync(id, true, 1.08000)).second);
    SetMarket(1.07990, 1.08000);
    ASSERT_TRUE(UntilAdvancing([&] {
        const auto* row = HistoryRowOf(State(), id);
        return !Held(id) && row && !row->IsOpen() && row->Closes.size() == 2;
    }));
    const QString ticket = QString::number(HistoryRowOf(State(), id)->Ticket);
    QString line;
    for (const QString& l : service->Book().HistoryCsv().split(QStringLiteral("\r\n")))
        if (l.startsWith(ticket + u','))
            line = l;
    ASSERT_FALSE(line.isEmpty()) << service->Book().HistoryCsv().toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral(",\"SL\""))) << line.toStdString();
}

// On a still market a part close prices the row at its new lots at once: no tick comes to do it.
TEST_F(PositionClosesTest, APartCloseOnAStillMarketPricesTheRowAtItsNewLots) {
    const QString id = Open(0.10);
    SetMarket(1.09000, 1.09010);
    auto& rows = State().Vm->Dock()->Positions();
    ASSERT_TRUE(UntilAdvancing([&] { return rows.Count() == 1 && rows.Raw(0)->PlUsd().contains(QStringLiteral("49.00")); }))
        << rows.Raw(0)->PlUsd().toStdString();
    ASSERT_TRUE(Drive(Closes().ClosePositionByIdAsync(id, 0.05)).second);
    ASSERT_TRUE(Until([&] { return Held(id) && std::abs(Held(id)->Volume - 0.05) < 1e-9 && rows.Count() == 1; }));
    ui.RunPosted();
    EXPECT_NEAR(rows.Raw(0)->Pnl(), 24.50, 1e-9);
    EXPECT_TRUE(rows.Raw(0)->PlUsd().contains(QStringLiteral("24.50"))) << rows.Raw(0)->PlUsd().toStdString();
    EXPECT_TRUE(State().Vm->Dock()->FooterPnl().contains(QStringLiteral("24.50"))) << State().Vm->Dock()->FooterPnl().toStdString();
}

}  // namespace
