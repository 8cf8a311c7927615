/*
 * Presses dealer closes and desk decisions through a table of faults and compares what the dealer
 * was told with what the broker did. Each round takes one fault case and one kind of change, sets
 * up a fresh account or order, and presses up to five times until the outcome is known. The truth
 * is then read from the positions left, the request log or the audit, and added to the tallies of
 * the case, which are checked in total at the end. Rounds share one broker, so faults and the
 * request log are cleared before each change.
 */
#include "BackOfficeSupport.h"

#include "shared/backoffice/dealing/DealingCloses.h"
#include "shared/backoffice/dealing/DealingDecisions.h"
#include "shared/backoffice/dealing/DealingQueue.h"
#include "support/SoakTable.h"

#include <QRandomGenerator>
#include <QTest>

#include <functional>
#include <vector>

namespace ondel::test {
namespace {

using api::JsonBody;
using backoffice::CloseShownPlan;
using backoffice::DealingCloses;
using backoffice::DealingDecisions;
using backoffice::DecisionRun;
using backoffice::ManagePosition;
using Kind = DecisionRun::Kind;

// What a press was told, as the soak counts it.
enum class SoakTold { Done, Refused, Unknown, Overtaken };

// Faults set before one press: on its write, and on the look-up that reads the server after it ("" lets one through).
struct DeskSoakStep {
    QString OnSend;
    QList<QString> OnLookUp;
};

struct DeskSoakCase {
    const char* Name;
    QList<DeskSoakStep> Steps;   // press n meets step n; later presses meet no fault
    bool Acts = false;           // the first write is carried out whatever it is answered
    int Presses = 0, Changes = 0, Twice = 0, DoneNotDone = 0, RefusedDone = 0, Unknown = 0, BothDone = 0;
};

class DealingSoakTest : public StaffSuite {
protected:
    // The fragments in the table have no leading comma; it is added here, and left out with an
    // empty fragment so that the rule stays valid JSON.
    void Fault(const QString& path, const QString& method, const QString& what) {
        const QString rule = what.isEmpty() ? QString() : u',' + what;
        ASSERT_EQ(broker->Control("/dev/fault", QStringLiteral(R"({"path":"%1","method":"%2"%3})").arg(path, method, rule)), 200);
    }
    static void ClearFaults() { broker->Control("/dev/reset", "{}"); }
};

// The dealing soak, not in the default run: ONDEL_SOAK=1 (ONDEL_SOAK_PRESSES sets the count, 1000 by default). Each
// change is one of: a close of shown rows, a close of an account's positions, an accept, a reject or a requote of a
// queued order by one desk, or two desks answering one queued order at once (one accepts, the other rejects). It is
// pressed as a dealer would: again while the outcome is unknown, never again once told. Per fault case the table
// counts changes the server carried out twice, told done and not done, told refused and done, and two desks both
// told done; all stay 0.
TEST_F(DealingSoakTest, DealerClosesAndDeskAnswersOverEveryFaultCase) {
    if (qEnvironmentVariableIsEmpty("ONDEL_SOAK"))
        GTEST_SKIP() << "set ONDEL_SOAK=1";
    // Text that is not a number reads as 0 and so gives 1000. The count is looked at between
    // rounds, so the last round can run up to four presses past it.
    const int target = qEnvironmentVariableIntValue("ONDEL_SOAK_PRESSES") > 0 ? qEnvironmentVariableIntValue("ONDEL_SOAK_PRESSES") : 1000;
    auto desk = broker->Staff(QStringLiteral("admin2"));
    auto other = broker->Staff(QStringLiteral("admin"));
    auto trader = broker->Trader();
    ASSERT_TRUE(Await(desk.Office->SetDealerOnAsync(true)).Ok());
    // Staff opens fill at once outside dealing mode; client orders wait for the desk inside it.
    std::optional<bool> dealing;
    // The cached value spares a patch per round; while it is empty it equals neither true nor
    // false, so the first call goes out. It is set after the assert, so a failed patch is tried
    // again next time. The 600 s expiry is there so that an offer does not run out in the middle
    // of a round.
    const auto dealingMode = [&desk, &dealing](bool on) {
        if (dealing == on)
            return;
        ASSERT_TRUE(Await(desk.Office->PatchRiskAsync({{"dealingMode", on}, {"offerExpirySeconds", 600}})).Ok());
        dealing = on;
    };
    const QString me = StaffBroker::Email("admin2");

    const QString page = QStringLiteral(R"("<html><body><h1>502 Bad Gateway</h1></body></html>")");
    const QString pass;
    // Each row is a name, the faults per press, and Acts, which is true where the first write goes
    // through: no fault, a late or cut answer, or an "after". A row that sets it wrongly would
    // misjudge repeated closes.
    std::vector<DeskSoakCase> cases = {
        {"answered", {}, true},
        {"lost before", {{R"("drop":"before")", {}}}},
        {"lost after", {{R"("drop":"after")", {}}}, true},
        {"late answer", {{R"("delayMs":150)", {}}}, true},
        {"empty 200, nothing done", {{R"("body":"")", {}}}},
        {"empty 200 after acting", {{R"("body":"","act":"after")", {}}}, true},
        {"{}, nothing done", {{R"("body":{})", {}}}},
        {"{} after acting", {{R"("body":{},"act":"after")", {}}}, true},
        {"ok alone, nothing done", {{R"("body":{"ok":true})", {}}}},
        {"ok alone after acting", {{R"("body":{"ok":true},"act":"after")", {}}}, true},
        {"wrong kinds, nothing done", {{R"("body":{"status":[],"order":"x","requested":"2"})", {}}}},
        {"cut short after acting", {{R"("truncate":9)", {}}}, true},
        {"proxy page, nothing done", {{"\"body\":" + page, {}}}},
        {"proxy page after acting", {{"\"body\":" + page + R"(,"act":"after")", {}}}, true},
        {"bare 502, nothing done", {{"\"status\":502,\"body\":" + page, {}}}},
        {"bare 504 after acting", {{"\"status\":504,\"body\":" + page + R"(,"act":"after")", {}}}, true},
        {"500, nothing done", {{R"("status":500)", {}}}},
        {"500 after acting", {{R"("status":500,"act":"after")", {}}}, true},
        {"500 with its body after acting", {{R"("status":500,"body":{"error":"INTERNAL_ERROR","message":"Could not be processed."},"act":"after")", {}}}, true},
        {"503 page after acting", {{R"("status":503,"body":"<html><body>503 Service Unavailable</body></html>","act":"after")", {}}}, true},
        {"503 page, nothing done", {{R"("status":503,"body":"<html><body>503 Service Unavailable</body></html>")", {}}}},
        {"408 after acting", {{R"("status":408,"act":"after")", {}}}, true},
        {"408, nothing done", {{R"("status":408)", {}}}},
        {"refused 409", {{R"("status":409,"error":"CONFLICT")", {}}}},
        {"lost after, look-up 503", {{R"("drop":"after")", {R"("status":503)"}}}, true},
        {"lost before, look-up {}", {{R"("drop":"before")", {R"("body":{})"}}}},
        {"lost after, look-up {}", {{R"("drop":"after")", {R"("body":{})"}}}, true},
        {"lost before, look-up of the wrong kinds", {{R"("drop":"before")", {R"("body":{"rows":"x","requotedRows":7})"}}}},
        {"{} after acting, look-up page", {{R"("body":{},"act":"after")", {R"("body":"<html>Checking your browser</html>")"}}}, true},
        // Two faults in a row on one press: its look-up fails, then the next press's read fails too.
        {"lost after, two look-ups fail", {{R"("drop":"after")", {R"("status":503)"}}, {{}, {R"("status":503)"}}}, true},
        {"lost before, two look-ups fail", {{R"("drop":"before")", {R"("status":503)"}}, {{}, {R"("body":{})"}}}},
        {"500 after acting, then 500 again", {{R"("status":500,"act":"after")", {R"("status":503)"}}, {R"("status":500)", {}}}, true},
    };

    // whatNames is indexed by the enum value, so the enum and both arrays must keep the same
    // order.
    enum class What { Shown, Account, Accept, Reject, Requote, TwoDesks };
    const What whats[] = {What::Shown, What::Account, What::Accept, What::Reject, What::Requote, What::TwoDesks};
    const char* whatNames[] = {"close shown", "close account", "accept", "reject", "requote", "two desks"};
    const QString closePath = QStringLiteral("/api/manage/positions/close-bulk");
    int account = 8800, presses = 0, orders = 0;

    const auto openOn = [&](const QString& number) {
        const auto open = Await(desk.Office->FetchAccountManagePositionsAsync(number));
        EXPECT_TRUE(open.Ok());
        return open.Ok() ? open.Value() : QList<ManagePosition>();
    };
    const auto traderBuys = [&] {
        const auto placed = Await(trader.Api->PlaceMarketOrderAsync("EURUSD", "BUY", "0.01", "", "", "", QStringLiteral("dsoak-%1").arg(++orders)));
        EXPECT_TRUE(placed.Ok() && placed.Value().Get(u"queued").Bool().value_or(false)) << placed.ErrorBody().toStdString();
        return placed.Value().Get(u"order").Get(u"id").String();
    };
    const auto statusOf = [&](const QString& id) {
        const auto all = Await(trader.Api->FetchOrdersAsync(true));
        for (const auto& o : all.Value())
            if (o.Id == id)
                return o.Status;
        return QString();
    };
    // The desk's decisions on an order as its audit shows them, by action and actor.
    const auto decided = [&](const QString& id, const char* action, const QString& actor) {
        // Rows are counted rather than looked for, so a decision booked twice gives 2. The actor's
        // email is compared without regard to case.
        const auto audit = Await(other.Office->FetchDealingAuditAsync());
        EXPECT_TRUE(audit.Ok());
        int n = 0;
        for (const auto& e : audit.Value())
            n += e.Row.EntityId == id && e.Action == QLatin1String(action) && e.Row.ActorEmail.compare(actor, Qt::CaseInsensitive) == 0;
        return n;
    };
    // Busy counts as unknown, so the dealer presses again. Refused leaves the switch and returns
    // at the end.
    const auto ofRun = [](const DecisionRun& r) {
        switch (r.Outcome) {
        case Kind::Done: return SoakTold::Done;
        case Kind::Overtaken: return SoakTold::Overtaken;
        case Kind::Unknown:
        case Kind::Busy: return SoakTold::Unknown;
        case Kind::Refused: break;
        }
        return SoakTold::Refused;
    };

    // The fixed seed makes row counts and requote steps repeat from run to run.
    QRandomGenerator random(2027);
    for (int round = 0; presses < target; ++round) {
        // The case changes every round and the kind after each pass over the 32 cases: round 70 is
        // case 70 % 32 = 6 with kind 70 / 32 = 2, Accept. The full grid takes 32 * 6 = 192 rounds,
        // at most 960 presses, so the default of 1000 covers every pair.
        DeskSoakCase& k = cases[size_t(round) % cases.size()];
        const What what = whats[size_t(round / int(cases.size())) % std::size(whats)];
        SCOPED_TRACE(std::string(k.Name) + ", " + whatNames[int(what)]);
        ClearFaults();
        dealingMode(what != What::Shown && what != What::Account);
        // Starts the request log afresh, since the writes of this change are counted from it after
        // the presses.
        broker->ClearRequests();

        // The change and its fault path; a look-up of closes reads the account's positions, of decisions the queue.
        QString number, orderId, price, sendPath, text;
        CloseShownPlan::Plan plan;
        if (what == What::Shown || what == What::Account) {
            // A new account number means that every position on it belongs to this round, so an
            // empty list later shows that the close happened.
            number = QString::number(++account);
            ASSERT_EQ(broker->Control("/dev/client-account", QStringLiteral(R"({"number":"%1","owner":"cli-dsoak-%1","balance":10000})").arg(number)), 200);
            // An account close gets two positions, a close of shown rows one or two, as bounded(2)
            // yields 0 or 1.
            for (int i = 0, n = what == What::Account ? 2 : 1 + int(random.bounded(2)); i < n; ++i) {
                JsonBody::Object body{{"accountId", number}, {"symbolId", "eurusd"}, {"side", "BUY"}, {"volume", "0.01"}};
                ASSERT_TRUE(Await(desk.Office->OpenPositionForAccountAsync(body)).Ok());
            }
            plan = CloseShownPlan::Of(openOn(number));
            sendPath = closePath;
        } else {
            orderId = traderBuys();
            sendPath = QStringLiteral("/api/manage/dealing-queue/") + orderId;
            if (what == What::Requote) {
                const auto queue = Await(desk.Office->FetchDealingQueueAsync());
                // One to three steps of the default size. The price is fixed before the first
                // press and reused by the repeats; accept and reject pass it along empty.
                for (const auto& o : queue.Value().Pending)
                    if (o.Id == orderId)
                        price = backoffice::RequoteSteps::Price(o, 1 + int(random.bounded(3)), 0);
            }
        }
        const QString lookUpPath = orderId.isEmpty() ? QStringLiteral("/api/manage/positions") : QStringLiteral("/api/manage/dealing-queue");
        const QString sendMethod = orderId.isEmpty() ? QStringLiteral("POST") : QStringLiteral("PATCH");

        // These live for the whole change, not for one press, so a repeated press is handed the
        // guard of the press before it. The second desk has its own.
        backoffice::CloseOnce closes(0);
        backoffice::DecisionOnce decisions(0), otherDesk(0);
        SoakTold told = SoakTold::Unknown, otherTold = SoakTold::Unknown;
        int sent = 0;
        for (int press = 0; press < 5; ++press) {
            if (press < k.Steps.size()) {
                const DeskSoakStep& step = k.Steps[press];
                if (!step.OnSend.isEmpty())
                    Fault(sendPath, sendMethod, step.OnSend);
                // A close of an account reads its positions before it sends.
                if (what == What::Account && press == 0 && !step.OnLookUp.isEmpty())
                    Fault(lookUpPath, "GET", pass);
                // The account close in "lost after, two look-ups fail" gets a drop on its write, a
                // pass for the read before it and a 503 for the look-up; the second press then
                // meets one more 503.
                for (const QString& read : step.OnLookUp)
                    Fault(lookUpPath, "GET", read);
            }
            ++presses;
            ++k.Presses;
            switch (what) {
            case What::Shown: {
                const auto run = Await(DealingCloses::CloseShownAsync(*desk.Office, closes, plan));
                text = run.Text;
                // The run is judged by Ok and its text: the wording for an unread loss means
                // unknown, any other failure a refusal. The text must match exactly, so a change
                // on one side would turn unknown into refused here.
                told = run.Ok ? SoakTold::Done
                       : run.Text == CloseShownPlan::FailedCall(plan, DealingCloses::LostUnread) ? SoakTold::Unknown
                                                                                                  : SoakTold::Refused;
                break;
            }
            case What::Account: {
                const auto run = Await(DealingCloses::CloseAccountAsync(*desk.Office, closes, number, number, "ALL", {}, {}));
                text = run.Text;
                told = run.Ok ? SoakTold::Done : run.Text == DealingCloses::LostUnread ? SoakTold::Unknown : SoakTold::Refused;
                break;
            }
            case What::Accept:
            case What::Reject:
            case What::Requote: {
                const char* verb = what == What::Accept ? "ACCEPT" : what == What::Reject ? "REJECT" : "REQUOTE";
                told = ofRun(Await(DealingDecisions::DecideAsync(*desk.Office, decisions, orderId, verb, price, "soak")));
                break;
            }
            case What::TwoDesks: {
                // Both desks answer at once; a desk already told is done with the order, one still unknown presses again.
                const bool first = press == 0 || told == SoakTold::Unknown, second = press == 0 || otherTold == SoakTold::Unknown;
                // Both tasks are made before either is awaited; a QCoro task starts running when
                // called, so the two decisions overlap. A desk that is done gets an empty task,
                // which the conditions below keep from being awaited.
                auto accept = first ? DealingDecisions::DecideAsync(*desk.Office, decisions, orderId, "ACCEPT", {}, {})
                                    : QCoro::Task<DecisionRun>();
                auto reject = second ? DealingDecisions::DecideAsync(*other.Office, otherDesk, orderId, "REJECT", {}, "soak")
                                     : QCoro::Task<DecisionRun>();
                if (first)
                    told = ofRun(Await(std::move(accept)));
                if (second)
                    otherTold = ofRun(Await(std::move(reject)));
                break;
            }
            }
            if (told != SoakTold::Unknown && (what != What::TwoDesks || otherTold != SoakTold::Unknown))
                break;
            // A rule no request used up would otherwise carry over into the next press.
            ClearFaults();
        }
        ClearFaults();
        for (const auto& r : broker->Requests())
            sent += r.Method == sendMethod && r.Target.startsWith(sendPath);

        // What the server did, and how many times.
        int times = 0, otherTimes = 0;
        switch (what) {
        case What::Shown:
        case What::Account: {
            // Closes are judged from what is left: no position means carried out once. That cannot
            // show a repeat, so where the first write went through, a second one in the log counts
            // as two. In "lost after", two writes give times = 2 and fail the round; in "lost
            // before" the second is the proper retry and gives 1.
            const int left = int(openOn(number).size());
            times = left == 0 ? 1 : 0;
            // A close carried out by its first write and sent again is twice, whatever the second was told.
            if (k.Acts && sent > 1)
                times = 2;
            break;
        }
        case What::Accept: times = decided(orderId, "DEALING_ORDER_ACCEPTED", me); break;
        case What::Reject: times = decided(orderId, "DEALING_ORDER_REJECTED", me); break;
        case What::Requote: times = decided(orderId, "DEALING_ORDER_REQUOTED", me); break;
        case What::TwoDesks:
            times = decided(orderId, "DEALING_ORDER_ACCEPTED", me);
            otherTimes = decided(orderId, "DEALING_ORDER_REJECTED", StaffBroker::Email("admin"));
            break;
        }
        ++k.Changes;
        // Being told unknown is tallied but is not an error, whatever the server did. Overtaken
        // claims that the dealer's own decision did not happen, so with n = 1 it counts in
        // RefusedDone like a refusal.
        const auto count = [&k](SoakTold t, int n) {
            k.Twice += n >= 2 ? 1 : 0;
            k.DoneNotDone += t == SoakTold::Done && n == 0 ? 1 : 0;
            k.RefusedDone += (t == SoakTold::Refused || t == SoakTold::Overtaken) && n > 0 ? 1 : 0;
            k.Unknown += t == SoakTold::Unknown ? 1 : 0;
        };
        count(told, times);
        if (what == What::TwoDesks) {
            count(otherTold, otherTimes);
            k.BothDone += told == SoakTold::Done && otherTold == SoakTold::Done ? 1 : 0;
        }
        // Repeats the tally rules per round so that a failure names its case and order. Two desks
        // both told done is left to the total below.
        EXPECT_TRUE(times <= 1 && otherTimes <= 1 && !(told == SoakTold::Done && times == 0) &&
                    !((told == SoakTold::Refused || told == SoakTold::Overtaken) && times > 0))
            << text.toStdString() << ": carried out " << times << "/" << otherTimes << ", told " << int(told) << "/" << int(otherTold) << ", order "
            << (orderId.isEmpty() ? std::string() : statusOf(orderId).toStdString());
        // Comes after the counting, so this reject cannot enter the tallies, and it keeps
        // undecided orders from piling up in the queue.
        if (!orderId.isEmpty() && statusOf(orderId) == u"PENDING")
            Await(other.Office->DealingActionAsync(orderId, "REJECT", {}, "soak end", ""));
    }

    const SoakColumn<DeskSoakCase> columns[] = {
        {"presses", &DeskSoakCase::Presses}, {"changes", &DeskSoakCase::Changes}, {"twice", &DeskSoakCase::Twice},
        {"done/0", &DeskSoakCase::DoneNotDone}, {"refd/1", &DeskSoakCase::RefusedDone}, {"unknown", &DeskSoakCase::Unknown},
        {"both", &DeskSoakCase::BothDone},
    };
    // Unknown is printed but has no limit; the four counts below must be 0 over all cases.
    const DeskSoakCase total = PrintSoakTable(cases, 44, columns);
    EXPECT_EQ(total.Twice, 0);
    EXPECT_EQ(total.DoneNotDone, 0);
    EXPECT_EQ(total.RefusedDone, 0);
    EXPECT_EQ(total.BothDone, 0);
    ASSERT_TRUE(Await(desk.Office->PatchRiskAsync({{"dealingMode", false}, {"offerExpirySeconds", 15}})).Ok());
}

}  // namespace
}  // namespace ondel::test
