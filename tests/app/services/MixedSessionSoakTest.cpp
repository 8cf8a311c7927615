// A long session of mixed use on one dev server and one trader account, not in the default run: the window's
// orders, closes, changes, pending orders and cancels, and a staff desk's balance and credit changes, funds
// decisions, reviews of held adjustments, transfers and dealer closes, with random faults on about a third of the
// writing presses. A press told "outcome unknown" is pressed again later, as a person would; every told outcome is
// then held to the server's final state. While a trading press is unknown the terminal is now and then started
// again, or switched in place to a second account (with or without a press there) and back.
#include "TradeFixture.h"

#include "app/services/OrderChanges.h"
#include "app/services/PositionCloses.h"
#include "app/services/TradingJournal.h"
#include "shared/backoffice/client/BackOfficeClient.h"
#include "shared/backoffice/dealing/DealingCloses.h"
#include "shared/backoffice/money/MoneyDecisions.h"
#include "support/ChangeMatrix.h"
#include "support/MoneyTold.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include "support/RawWrites.h"

using namespace ondel::test;
using ondel::api::Change;
using ondel::api::SlTpChange;
using ondel::backoffice::MoneyDecisions;
using ondel::backoffice::MoneyRun;
using MatrixTold = ondel::test::Told;

namespace {

enum class Act { Order, CloseWhole, ClosePart, SlTp, Pending, Cancel, Adjust, Credit, Decision, Review, Transfer, DealerClose, Count };

// One chain of presses of one change: the first press and the presses after an unknown outcome. What the server
// showed before it, so that the final state tells what the chain did.
struct Chain {
    Act Is = Act::Order;
    Change Call = Change::OrderPlace;
    QString Fault;
    QString Target;          // the position or order pressed on, or the funds request decided
    double Level = 0;        // an SL level or a pending order's price
    QString Amount;          // a staff change's typed amount
    QSet<QString> Before;    // the server's filled orders, pending orders or open positions before the first press
    double VolumeBefore = 0; // a part-closed position's volume before
    double MeasureBefore = 0;
    MatrixTold Said = MatrixTold::Unknown;
    bool Again = false;      // told to press again: the outcome is not known, nor said to be someone else's
    QString Text;
    int Presses = 0;
    QString JournalMark;     // the journal's newest line after its last press
    // What the chain did, read when it settled.
    QSet<QString> Made;      // orders filled or placed by it
    int Times = 0;
};

class MixedSessionSoakTest : public TradeFixture {
protected:
    static constexpr const char* MoneyAccount = "7801";   // balance adjustments
    static constexpr const char* CreditAccount = "7802";
    static constexpr const char* DepositAccount = "7803";   // deposits decided
    static constexpr const char* ReviewAccount = "7804";    // held adjustments another staff member asked for, reviewed
    static constexpr const char* TransferFrom = "7805";     // transfers between two accounts of one client
    static constexpr const char* TransferTo = "7806";
    static constexpr const char* Other = "100500";          // the trader's second account, switched to in place

    QString MoreAccounts() const override {
        return QStringLiteral(R"({"accountNumber":"%1","password":"pass-%1","accountMode":"DEMO","currency":"USD","balance":10000})")
            .arg(QLatin1String(Other));
    }

    QString SeedStaff() const override {
        return QStringLiteral(R"({"email":"admin@ondel.localhost","password":"staff-pass-1","role":"BROKER_ADMIN"},)"
                              R"({"email":"admin2@ondel.localhost","password":"staff-pass-2","role":"BROKER_ADMIN"})");
    }
    void BeforeSignIn() override {
        Control("/dev/balance", QStringLiteral(R"({"account":"%1","amount":"100000000"})").arg(account.Number));
        for (const char* number : {MoneyAccount, CreditAccount, DepositAccount, ReviewAccount, TransferFrom, TransferTo}) {
            // The transfer's two accounts are one client's.
            const QString owner = QLatin1String(number == TransferTo ? TransferFrom : number);
            Control("/dev/client-account",
                    QStringLiteral(R"({"number":"%1","owner":"cli-mixed-%2","balance":10000000})").arg(QLatin1String(number), owner));
            Control("/dev/kyc-state", QStringLiteral(R"({"account":"%1","approved":true})").arg(QLatin1String(number)));
        }
        staffApi = std::make_unique<ondel::api::ApiClient>();
        office = SignedInStaff(*staffApi, "admin@ondel.localhost", "staff-pass-1");
        requesterApi = std::make_unique<ondel::api::ApiClient>();
        requester = SignedInStaff(*requesterApi, "admin2@ondel.localhost", "staff-pass-2");
        ASSERT_FALSE(HasFailure()) << "a staff member could not sign in";
        // The server's clock ahead of the desk's and the terminal's by ONDEL_SOAK_CLOCK_MS, behind them when negative.
        if (const qint64 offset = qEnvironmentVariable("ONDEL_SOAK_CLOCK_MS").toLongLong(); offset != 0)
            Control("/dev/clock", QStringLiteral(R"({"offsetMs":%1})").arg(offset));
    }

    // A staff member signed in through the back office's own sign-in, so that the client knows whom it signed in as
    // and the server's records name it.
    std::unique_ptr<ondel::backoffice::BackOfficeClient> SignedInStaff(ondel::api::ApiClient& api, const char* email, const char* password) {
        api.SetHost(Host());
        auto client = std::make_unique<ondel::backoffice::BackOfficeClient>(api);
        const auto signedIn = Drive(client->ManageLoginAsync(QLatin1String(email), QLatin1String(password), false));
        EXPECT_TRUE(signedIn.Ok() && !signedIn.Value().RequiresTwoFactor) << email << ": " << signedIn.Error().toStdString();
        EXPECT_EQ(client->SignedInEmail(), QLatin1String(email));
        return client;
    }

    static MatrixTold Of(const TradeOutcome& out) {
        return out.second ? MatrixTold::Done : out.first.contains(OrderSend::TradeTimeoutText) ? MatrixTold::Unknown : MatrixTold::Refused;
    }
    QSet<QString> OrdersOf(const char* status) {
        QSet<QString> out;
        for (const auto& o : ServerOrders())
            if (o.Status == QLatin1String(status))
                out.insert(o.Id);
        return out;
    }
    double Measured(const char* number, bool credit) {
        const auto accounts = Drive(office->FetchManageAccountsAsync());
        EXPECT_TRUE(accounts.Ok()) << accounts.Error().toStdString();
        for (const auto& a : accounts.Value())
            if (a.AccountNumber == QLatin1String(number))
                return credit ? a.Credit : a.Balance;
        ADD_FAILURE() << "no account " << number;
        return 0;
    }
    int FilledOnOther() { return FilledOnAccount(QLatin1String(Other), QStringLiteral("pass-") + QLatin1String(Other)); }
    // Waits until the holds the window found on going live are settled by its read.
    void UntilHoldsFromBeforeSettled() {
        const auto fromBefore = [this] {
            for (const auto& list : std::as_const(State().UnsettledOrders))
                for (const auto& e : list)
                    if (!e.Since.isEmpty())
                        return true;
            for (const auto& e : std::as_const(State().UnsettledCloses))
                if (!e.Since.isEmpty())
                    return true;
            for (const auto& e : std::as_const(State().UnsettledCancels))
                if (!e.Since.isEmpty())
                    return true;
            return false;
        };
        EXPECT_TRUE(UntilAdvancing([&] { return !fromBefore(); })) << "the holds found on going live were never settled";
    }
    QString Made(const char* path, const QString& json) {
        const auto r = Drive(ondel::api::Raw(*control).PostJsonAsync(QString::fromLatin1(path), ondel::io::ParseJson(json.toUtf8())));
        EXPECT_EQ(r.Status(), 200) << path;
        return r.Ok() ? r.Value().Get(u"id").String() : QString();
    }

    // The route and method a chain's press sends to.
    static std::pair<QString, const char*> Route(const Chain& c) {
        switch (c.Is) {
        case Act::Order:
        case Act::Pending: return {QStringLiteral("/api/trade/orders"), "POST"};
        case Act::CloseWhole:
        case Act::ClosePart: return {QStringLiteral("/api/trade/positions/%1/close").arg(c.Target), "POST"};
        case Act::SlTp: return {QStringLiteral("/api/trade/positions/") + c.Target, "PATCH"};
        case Act::Cancel: return {QStringLiteral("/api/trade/orders/") + c.Target, "DELETE"};
        case Act::Adjust: return {QStringLiteral("/api/manage/accounts/%1/adjust-balance").arg(QLatin1String(MoneyAccount)), "POST"};
        case Act::Credit: return {QStringLiteral("/api/manage/accounts/%1/credit").arg(QLatin1String(CreditAccount)), "POST"};
        case Act::Decision: return {QStringLiteral("/api/manage/funds-requests/") + c.Target, "PATCH"};
        case Act::Review: return {QStringLiteral("/api/manage/balance-adjustment-requests/%1/approve").arg(c.Target), "POST"};
        case Act::Transfer: return {QStringLiteral("/api/manage/transfers"), "POST"};
        case Act::DealerClose: return {QStringLiteral("/api/manage/positions/close-bulk"), "POST"};
        case Act::Count: break;
        }
        return {};
    }

    // One press of the chain, through the product's own call; what it was told.
    void Press(Chain& c) {
        ++c.Presses;
        TradeOutcome out;
        switch (c.Is) {
        case Act::Order: out = Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("BUY"), 0.01))); break;
        case Act::Pending: {
            PreparedOrder limit = Market(QStringLiteral("BUY"), 0.01);
            limit.Type = QStringLiteral("LIMIT");
            limit.Price = c.Level;
            out = Drive(Send().PlaceTicketOrderAsync(limit));
            break;
        }
        case Act::CloseWhole: out = Drive(service->Closes().ClosePositionByIdAsync(c.Target, std::nullopt)); break;
        case Act::ClosePart: out = Drive(service->Closes().ClosePositionByIdAsync(c.Target, 0.01)); break;
        case Act::SlTp: out = Drive(service->Changes().ModifyPositionAsync(c.Target, SlTpChange::Set(c.Level), SlTpChange::Keep)); break;
        case Act::Cancel: out = Drive(service->Changes().CancelOrderAsync(c.Target)); break;
        case Act::Adjust:
        case Act::Credit:
        case Act::Decision:
        case Act::Review:
        case Act::Transfer: {
            // Transfers booked at once, not held for a second staff member.
            if (c.Is == Act::Transfer)
                Control("/dev/transfers", QStringLiteral(R"({"dual":false})"));
            const MoneyRun run = c.Is == Act::Transfer
                                     ? Drive(MoneyDecisions::TransferAsync(*office, money, QLatin1String(TransferFrom), QLatin1String(TransferFrom),
                                                                           QLatin1String(TransferTo), c.Amount, QStringLiteral("USD"),
                                                                           QStringLiteral("mixed ") + c.Amount))
                                 : c.Is == Act::Decision
                                     ? Drive(MoneyDecisions::DecideAsync(*office, money, c.Target, QStringLiteral("APPROVE"), QStringLiteral("mixed")))
                                 : c.Is == Act::Review ? Drive(MoneyDecisions::ReviewAsync(*office, money, c.Target, true, QStringLiteral("mixed")))
                                     : Drive(MoneyDecisions::AdjustAsync(*office, money, QLatin1String(c.Is == Act::Adjust ? MoneyAccount : CreditAccount),
                                                                         c.Is == Act::Adjust ? MoneyDecisions::Adjustment : MoneyDecisions::Credit,
                                                                         c.Amount, QStringLiteral("USD"), QStringLiteral("mixed ") + c.Amount));
            c.Said = MoneyTold(run);
            c.Again = PressMoneyAgainAfterEveryDoubt(run);
            const QString text = run.Error.isEmpty() ? run.Status : run.Error;
            c.Text = c.Text.isEmpty() ? text : c.Text + QStringLiteral(" / ") + text;
            return;
        }
        case Act::DealerClose: {
            const auto run = Drive(ondel::backoffice::DealingCloses::CloseAccountAsync(*office, closes, account.Number, account.Number,
                                                                                      QStringLiteral("ALL"), {}, {}));
            c.Said = run.Ok ? MatrixTold::Done : run.Text == ondel::backoffice::DealingCloses::LostUnread ? MatrixTold::Unknown : MatrixTold::Refused;
            c.Again = c.Said == MatrixTold::Unknown;
            c.Text = c.Text.isEmpty() ? run.Text : c.Text + QStringLiteral(" / ") + run.Text;
            return;
        }
        case Act::Count: return;
        }
        c.Said = Of(out);
        // A press that settles an earlier unknown close tells that close's outcome: the chain's own.
        if (out.first.contains(QStringLiteral("(earlier close)")))
            c.Said = MatrixTold::Done;
        c.Again = c.Said == MatrixTold::Unknown;
        c.Text = c.Text.isEmpty() ? out.first : c.Text + QStringLiteral(" / ") + out.first;
    }

    // What the server held before the chain's first press, for what it measures.
    void Measure(Chain& c) {
        switch (c.Is) {
        case Act::Order: c.Before = OrdersOf("FILLED"); break;
        case Act::Pending:
            // Every order, whatever its status: a chain settled late may find its order cancelled by a later press.
            for (const auto& o : ServerOrders())
                c.Before.insert(o.Id);
            break;
        case Act::ClosePart: c.VolumeBefore = ServerPositions().value(c.Target).Volume; break;
        case Act::DealerClose: {
            const auto open = ServerPositions();
            for (const QString& id : open.keys())
                c.Before.insert(id);
            break;
        }
        case Act::Adjust: c.MeasureBefore = Measured(MoneyAccount, false); break;
        case Act::Decision: c.MeasureBefore = Measured(DepositAccount, false); break;
        case Act::Review: c.MeasureBefore = Measured(ReviewAccount, false); break;
        case Act::Transfer: c.MeasureBefore = Measured(TransferTo, false); break;
        case Act::Credit: c.MeasureBefore = Measured(CreditAccount, true); break;
        default: break;
        }
    }

    // What the settled chain did on the server, with every fault cleared.
    void Settle(Chain& c) {
        const auto positions = ServerPositions();
        switch (c.Is) {
        case Act::Order:
        case Act::Pending: {
            QSet<QString> now;
            if (c.Is == Act::Order)
                now = OrdersOf("FILLED");
            else
                for (const auto& o : ServerOrders())
                    if (o.Type == u"LIMIT")
                        now.insert(o.Id);
            for (const QString& id : now)
                if (!c.Before.contains(id))
                    c.Made.insert(id);
            c.Times = int(c.Made.size());
            break;
        }
        case Act::CloseWhole: c.Times = positions.contains(c.Target) ? 0 : 1; break;
        case Act::ClosePart: {
            const double left = positions.contains(c.Target) ? positions[c.Target].Volume : 0;
            c.Times = int(std::lround((c.VolumeBefore - left) * 100));
            break;
        }
        case Act::SlTp: {
            const auto p = positions.value(c.Target);
            c.Times = p.SlPrice && std::abs(*p.SlPrice - c.Level) < 1e-9 ? 1 : 0;
            break;
        }
        case Act::Cancel: {
            const auto o = ServerOrder(c.Target);
            c.Times = o && o->Status == u"CANCELLED" ? 1 : 0;
            break;
        }
        case Act::Adjust:
        case Act::Credit:
        case Act::Decision:
        case Act::Review:
        case Act::Transfer: {
            const char* measured = c.Is == Act::Adjust ? MoneyAccount : c.Is == Act::Review ? ReviewAccount : c.Is == Act::Transfer ? TransferTo : DepositAccount;
            const double now = c.Is == Act::Credit ? Measured(CreditAccount, true) : Measured(measured, false);
            const double moved = now - c.MeasureBefore;
            c.Times = int(std::lround(moved / c.Amount.toDouble()));
            break;
        }
        case Act::DealerClose: {
            int gone = 0;
            for (const QString& id : c.Before)
                gone += positions.contains(id) ? 0 : 1;
            c.Times = gone > 0 ? 1 : 0;
            c.Text += QStringLiteral(" [%1 of %2 open before gone]").arg(gone).arg(c.Before.size());
            break;
        }
        case Act::Count: break;
        }
    }

    std::unique_ptr<ondel::api::ApiClient> staffApi;
    std::unique_ptr<ondel::backoffice::BackOfficeClient> office;
    std::unique_ptr<ondel::api::ApiClient> requesterApi;
    std::unique_ptr<ondel::backoffice::BackOfficeClient> requester;   // asks for the held adjustments the office reviews
    ondel::backoffice::MoneyOnce money{200};
    ondel::backoffice::CloseOnce closes;
};

TEST_F(MixedSessionSoakTest, EveryToldOutcomeMatchesTheServer) {
    if (!FullMatrix())
        GTEST_SKIP() << "set ONDEL_SOAK=1 to run";
    const int actions = qEnvironmentVariableIntValue("ONDEL_SOAK_ACTIONS") > 0 ? qEnvironmentVariableIntValue("ONDEL_SOAK_ACTIONS") : 3000;
    const quint32 seed = qEnvironmentVariableIsSet("ONDEL_SOAK_SEED") ? quint32(qEnvironmentVariableIntValue("ONDEL_SOAK_SEED"))
                                                                      : QRandomGenerator::global()->generate();
    std::printf("mixed session soak: %d actions, seed ONDEL_SOAK_SEED=%u, server clock %lld ms from the client's (ONDEL_SOAK_CLOCK_MS)\n",
                actions, seed, qEnvironmentVariable("ONDEL_SOAK_CLOCK_MS").toLongLong());
    QRandomGenerator random(seed);

    QList<Chain> told;                 // every settled chain, in order
    QHash<int, Chain> open;            // per kind of act, the chain left unknown: its next press is this one's again
    int amountCents = 100, faulted = 0;
    const Change calls[] = {Change::OrderPlace,      Change::PositionClose, Change::PositionClose, Change::PositionModify,
                            Change::OrderPlace,      Change::OrderCancel,   Change::BalanceAdjust, Change::CreditChange,
                            Change::FundsDecision,   Change::BalanceAdjustmentApprove, Change::TransferCreate, Change::StaffCloseBulk};

    const auto faultOn = [&](const Chain& c) {
        // A third of the writing presses meet a fault on their route, a few of the trading ones a look-up that settles nothing.
        if (random.bounded(3) != 0)
            return QStringLiteral("none");
        ++faulted;
        const auto [path, method] = Route(c);
        const std::optional<Change> call = ondel::api::ChangeOfRequest(QString::fromLatin1(method), path);
        int pick = int(random.bounded(ChangeFaultCount));
        while (call && !FaultApplies(pick, *call))
            pick = int(random.bounded(ChangeFaultCount));
        const ChangeFault& f = ChangeFaults[pick];
        Fault(QStringLiteral(R"({"path":"%1","method":"%2"%3})").arg(path, QLatin1String(method), QLatin1String(f.Fault)));
        if (f.Second)
            Fault(QStringLiteral(R"({"path":"%1","method":"%2"%3})").arg(path, QLatin1String(method), QLatin1String(f.Second)));
        QString name = QString::fromLatin1(f.Name);
        const bool trading = c.Is <= Act::Cancel;
        if (trading && random.bounded(5) == 0) {
            const int lookup = int(random.bounded(int(std::size(SilentLookups))));
            for (const char* read : {"/api/trade/positions", "/api/trade/orders?status=all"})
                Fault(QStringLiteral(R"({"path":"%1","method":"GET"%2})").arg(QLatin1String(read), QLatin1String(SilentLookups[lookup])));
            name += QStringLiteral(", look-up ") + QString::number(lookup);
        } else if (!trading && c.Is != Act::DealerClose && random.bounded(5) == 0) {
            // The read before a staff send passes; the one after the answer shows nothing.
            const int lookup = int(random.bounded(int(std::size(SilentLookups))));
            const QString read = c.Is == Act::Decision ? QStringLiteral("/api/manage/funds-requests")
                                                       : QStringLiteral("/api/manage/balance-adjustment-requests");
            if (c.Is != Act::Decision && c.Is != Act::Review)
                Fault(QStringLiteral(R"({"path":"%1","method":"GET"})").arg(read));
            Fault(QStringLiteral(R"({"path":"%1","method":"GET"%2})").arg(read, QLatin1String(SilentLookups[lookup])));
            name += QStringLiteral(", look-up ") + QString::number(lookup);
        }
        return name;
    };
    const auto press = [&](Chain& c) {
        const QString fault = faultOn(c);
        if (c.Fault.isEmpty())
            c.Fault = fault;
        else if (fault != u"none")
            c.Fault += QStringLiteral(", again: ") + fault;
        Press(c);
        c.JournalMark = service->Journal().Lines().isEmpty() ? QString() : service->Journal().Lines().constFirst().Id;
        Control("/dev/reset", QStringLiteral("{}"));
    };
    // An order left unknown that the window settled since (a read after the stream showed it): the journal told what
    // it became, and a person reading it presses anew, not again.
    const auto toldSince = [&](const Chain& c) {
        if (c.Is != Act::Order && c.Is != Act::Pending)
            return QString();
        const QString head = c.Is == Act::Order ? QStringLiteral("BUY 0.01 EURUSD ") : QStringLiteral("BUY LIMIT 0.01 EURUSD ");
        for (const auto& line : service->Journal().Lines()) {
            if (line.Id == c.JournalMark)
                break;
            if (line.Message.startsWith(head) && line.Message.endsWith(QStringLiteral(" · confirmed after no response")))
                return line.Message;
        }
        return QString();
    };
    const auto settle = [&](Chain& c) {
        Settle(c);
        told.append(c);
    };
    // A press that sent nothing for an earlier order no chain holds unknown: the trader's press swallowed. An order
    // chain given up on while unknown may still be held by the window, and its later telling is no swallow.
    QStringList swallowed;
    int givenUp = 0;
    const auto swallow = [&](const QString& text) {
        if (givenUp > 0)
            --givenUp;
        else
            swallowed.append(text);
    };
    // An order press of a symbol and side first settles the earlier unknown orders of that symbol and side, one
    // line each, and sends nothing: each line is the outcome of the chain whose order it names.
    const auto earlierTold = [&](Chain& c) {
        if (c.Is != Act::Order && c.Is != Act::Pending)
            return;
        const QString last = c.Text.section(QStringLiteral(" / "), -1);
        if (!last.contains(QStringLiteral("nothing new sent")))
            return;
        bool own = false;
        for (const QString& line : last.split(u'\n')) {
            const Act owner = line.contains(QStringLiteral(" LIMIT ")) ? Act::Pending : Act::Order;
            Chain* chain = owner == c.Is ? &c : open.contains(int(owner)) ? &open[int(owner)] : nullptr;
            if (!chain)
                continue;
            own = own || chain == &c;
            if (chain == &c && c.Presses == 1)
                swallow(line);
            if (line.contains(QStringLiteral("still unknown"))) {
                chain->Said = MatrixTold::Unknown;
                chain->Again = true;
                continue;
            }
            chain->Said = line.contains(QStringLiteral("(earlier order)")) ? MatrixTold::Done : MatrixTold::Refused;
            chain->Again = false;
            if (chain != &c) {
                chain->Text += QStringLiteral(" / told by a later press: ") + line;
                Chain settled = open.take(int(owner));
                settle(settled);
            }
        }
        // This press sent nothing; it is done with unless an earlier order is still unknown.
        if (!own) {
            c.Said = last.contains(QStringLiteral("still unknown")) ? MatrixTold::Unknown : MatrixTold::Refused;
            c.Again = c.Said == MatrixTold::Unknown;
        }
    };

    // Now and then while a trading press is unknown: a restart, or an in-place switch to the second account and back
    // (with a press there on every other switch). Going live tells what became of the held trades; each such line
    // is the outcome of the chain it names.
    int restarts = 0, switches = 0, pressesOnOther = 0, toldOnGoingLive = 0, toldByTheStream = 0, nextEvent = 40, events = 0;
    QStringList strays;
    QList<ondel::test::Press> onOther;
    const auto tradingOpen = [&] {
        for (const Act a : {Act::Order, Act::CloseWhole, Act::ClosePart, Act::SlTp, Act::Pending, Act::Cancel})
            if (open.contains(int(a)))
                return true;
        return false;
    };
    const auto newestMark = [&] {
        return service->Journal().Lines().isEmpty() ? QString() : service->Journal().Lines().constFirst().Id;
    };
    const auto restartOrSwitch = [&](int kind) {
        // What the journal told since a chain's last press is read before the journal is read again.
        for (const Act a : {Act::Order, Act::Pending}) {
            if (!open.contains(int(a)))
                continue;
            if (const QString line = toldSince(open[int(a)]); !line.isEmpty()) {
                Chain c = open.take(int(a));
                c.Said = MatrixTold::Done;
                c.Again = false;
                c.Text += QStringLiteral(" / told by the journal: ") + line;
                settle(c);
                ++toldByTheStream;
            }
        }
        QSet<QString> before;
        for (const auto& line : service->Journal().Lines())
            before.insert(line.Time + u'|' + line.Message);
        if (kind == 0) {
            RestartWindow();
            ++restarts;
        } else {
            StageSwitch(QLatin1String(Other), QStringLiteral("pass-") + QLatin1String(Other));
            if (HasFatalFailure())
                return;
            CommitSwitch(QLatin1String(Other));
            if (HasFatalFailure())
                return;
            if (kind == 2) {
                // The second account's own press is its own: sent there, told there, never one of the first's.
                const int was = FilledOnOther();
                const TradeOutcome out = Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("BUY"), 0.01)));
                const int made = FilledOnOther() - was;
                if (out.first.contains(QStringLiteral("nothing new sent")))
                    swallowed.append(QStringLiteral("on the second account: ") + out.first);
                EXPECT_EQ(out, TradeOutcome(QStringLiteral("BUY 0.01 EURUSD filled"), true));
                onOther.append({Change::OrderPlace, QStringLiteral("on the second account → ") + out.first, Of(out), made > 0, made});
                ++pressesOnOther;
            }
            StageSwitch(account.Number, account.Password);
            if (HasFatalFailure())
                return;
            CommitSwitch(account.Number);
            ++switches;
        }
        if (HasFatalFailure())
            return;
        UntilHoldsFromBeforeSettled();
        static const QRegularExpression partClose(QStringLiteral("^Earlier close of [0-9.]+ of "));
        for (const auto& line : service->Journal().Lines()) {
            const QString& m = line.Message;
            if (before.contains(line.Time + u'|' + m)
                || !(m.endsWith(QStringLiteral(" · confirmed after a restart")) || m.endsWith(QStringLiteral(" · confirmed on signing in again"))))
                continue;
            const Act owner = m.startsWith(QStringLiteral("Earlier cancel of "))   ? Act::Cancel
                              : !m.startsWith(QStringLiteral("Earlier close of ")) ? (m.contains(QStringLiteral(" LIMIT ")) ? Act::Pending : Act::Order)
                              : partClose.match(m).hasMatch()                   ? Act::ClosePart
                                                                                : Act::CloseWhole;
            if (!open.contains(int(owner))) {
                strays.append(m);
                continue;
            }
            Chain c = open.take(int(owner));
            const bool refused = m.contains(QStringLiteral(" not placed")) || m.contains(QStringLiteral(" rejected"))
                                 || (owner == Act::Cancel && !m.contains(QStringLiteral(" carried out · ")))
                                 || m.contains(QStringLiteral(" not carried out")) || m.contains(ondel::app::PositionCloses::NoLongerOpenText);
            c.Said = refused ? MatrixTold::Refused : MatrixTold::Done;
            c.Again = false;
            c.Text += QStringLiteral(" / told on going live: ") + m;
            settle(c);
            ++toldOnGoingLive;
        }
        // The journal was read again and its lines named anew.
        for (Chain& c : open)
            c.JournalMark = newestMark();
    };

    for (int i = 0; i < actions; ++i) {
        if (i >= nextEvent && tradingOpen()) {
            restartOrSwitch(events++ % 3);
            if (HasFatalFailure())
                break;
            nextEvent = i + 80 + int(random.bounded(40));
        }
        const auto positions = ServerPositions();
        const QSet<QString> pending = OrdersOf("PENDING");
        Act act = Act(random.bounded(int(Act::Count)));
        // Trading presses on a position or order need one; a dealer close waits until no trading press is unknown.
        const bool tradingUnknown = open.contains(int(Act::Order)) || open.contains(int(Act::CloseWhole)) || open.contains(int(Act::ClosePart))
                                    || open.contains(int(Act::SlTp)) || open.contains(int(Act::Pending)) || open.contains(int(Act::Cancel));
        if ((act == Act::CloseWhole || act == Act::ClosePart || act == Act::SlTp) && positions.isEmpty() && !open.contains(int(act)))
            act = Act::Order;
        if (act == Act::Cancel && pending.isEmpty() && !open.contains(int(act)))
            act = Act::Pending;
        if (act == Act::DealerClose && (tradingUnknown || positions.isEmpty()))
            act = Act::Order;
        if (positions.size() > 20 && act == Act::Order)
            act = Act::CloseWhole;

        // A position an unknown press works on is left to that press.
        QStringList ids;
        for (const QString& id : positions.keys())
            if (!std::any_of(open.cbegin(), open.cend(), [&id](const Chain& o) { return o.Target == id; }))
                ids.append(id);
        if ((act == Act::CloseWhole || act == Act::SlTp) && ids.isEmpty() && !open.contains(int(act)))
            act = Act::Order;
        Chain c;
        bool again = open.contains(int(act));
        if (again) {
            // Told nothing sure last time: the same press again, unless the journal told it meanwhile.
            c = open.take(int(act));
            if (const QString line = toldSince(c); !line.isEmpty()) {
                c.Said = MatrixTold::Done;
                c.Again = false;
                c.Text += QStringLiteral(" / told by the journal: ") + line;
                settle(c);
                ++toldByTheStream;
                c = Chain{};
                again = false;
            }
        }
        if (!again) {
            c.Is = act;
            c.Call = calls[int(act)];
            if (act == Act::CloseWhole || act == Act::SlTp)
                c.Target = ids[int(random.bounded(int(ids.size())))];
            if (act == Act::ClosePart) {
                // A part close of a position that has more than the part.
                for (const QString& id : ids)
                    if (positions[id].Volume > 0.015)
                        c.Target = id;
                // Made by an order of its own, never while an order is unknown: that press would settle it.
                if (c.Target.isEmpty() && (open.contains(int(Act::Order)) || open.contains(int(Act::Pending))))
                    continue;
                if (c.Target.isEmpty()) {
                    const auto made = Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("BUY"), 0.03)));
                    if (!made.second) {
                        if (made.first.contains(QStringLiteral("nothing new sent")))
                            swallow(made.first);
                        continue;
                    }
                    c.Target = State().LastFilledPositionId;
                }
            }
            if (act == Act::Cancel)
                c.Target = *pending.begin();
            if (act == Act::SlTp)
                c.Level = 1.08000 - 0.00010 * random.bounded(50);
            if (act == Act::Pending)
                c.Level = 1.07000 - 0.00010 * random.bounded(50);
            if (act == Act::Adjust || act == Act::Credit || act == Act::Decision || act == Act::Transfer)
                c.Amount = QString::number(++amountCents / 100.0, 'f', 2);
            if (act == Act::Review) {
                // Large enough to be held for a second staff member.
                c.Amount = QString::number(600 + ++amountCents / 100.0, 'f', 2);
                const auto held = Drive(requester->AdjustBalanceAsync(QLatin1String(ReviewAccount), c.Amount, QStringLiteral("USD"),
                                                                      QStringLiteral("mixed review ") + c.Amount));
                if (!held.Ok() || !held.Value().Pending) {
                    ADD_FAILURE() << "no held adjustment: " << held.Error().toStdString();
                    continue;
                }
                c.Target = held.Value().RequestId;
            }
            if (act == Act::Decision)
                c.Target = Made("/dev/funds-request", QStringLiteral(R"({"account":"%1","type":"DEPOSIT","amount":"%2","note":"mixed %3"})")
                                                          .arg(QLatin1String(DepositAccount), c.Amount)
                                                          .arg(i));
            Measure(c);
        }
        if (c.Is >= Act::Adjust)
            QTest::qWait(money.DoubleClickMs + 20);
        press(c);
        earlierTold(c);
        if (HasFatalFailure())
            break;
        // Trading presses refresh the window's books, as the window does after each.
        Drive(service->Book().RefreshPositionsAsync({}));
        Drive(service->Book().RefreshOrdersAsync({}));
        if (c.Again && c.Presses < 4) {
            open.insert(int(c.Is), c);
        } else {
            if (c.Again && (c.Is == Act::Order || c.Is == Act::Pending))
                ++givenUp;
            settle(c);
        }
        if (i % 250 == 249) {
            std::printf("mixed session soak: %d of %d actions, %d faulted\n", i + 1, actions, faulted);
            std::fflush(stdout);
        }
    }
    // The presses still unknown are pressed once more, then held to what the server shows.
    while (!open.isEmpty()) {
        QTest::qWait(money.DoubleClickMs + 20);
        Chain c = open.take(open.keys().first());
        if (const QString line = toldSince(c); !line.isEmpty()) {
            c.Said = MatrixTold::Done;
            c.Text += QStringLiteral(" / told by the journal: ") + line;
            settle(c);
            ++toldByTheStream;
            continue;
        }
        Press(c);
        earlierTold(c);
        settle(c);
    }

    // The server's final state: every order filled once per key, every filled or placed order a chain made still in
    // the history, and the staff accounts moved by exactly what their chains did.
    const QList<ondel::api::OrderInfo> history = ServerOrders();
    QHash<QString, QString> statusOf;
    QHash<QString, int> filledPerKey;
    for (const auto& o : history) {
        statusOf.insert(o.Id, o.Status);
        if (o.Status == u"FILLED" && !o.IdempotencyKey.isEmpty())
            ++filledPerKey[o.IdempotencyKey];
    }
    for (auto it = filledPerKey.cbegin(); it != filledPerKey.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << "the order of key " << it.key().toStdString() << " filled " << it.value() << " times";
    double adjusted = 0, credited = 0, deposited = 0, reviewed = 0, transferred = 0;
    ChangeMatrix matrix;
    int doneNot = 0, refusedDid = 0, twice = 0;
    const auto note = [&](const ondel::test::Press& p) {
        matrix.Note(p);
        doneNot += p.Said == MatrixTold::Done && !p.ServerDid ? 1 : 0;
        refusedDid += p.Said == MatrixTold::Refused && p.ServerDid ? 1 : 0;
        twice += p.Sent > 1 ? 1 : 0;
    };
    for (const ondel::test::Press& p : std::as_const(onOther))
        note(p);
    for (const Chain& c : std::as_const(told)) {
        for (const QString& id : c.Made)
            EXPECT_TRUE(statusOf.contains(id)) << "order " << id.toStdString() << " is gone from the history";
        if (c.Is == Act::Adjust)
            adjusted += c.Times * c.Amount.toDouble();
        if (c.Is == Act::Decision)
            deposited += c.Times * c.Amount.toDouble();
        if (c.Is == Act::Credit)
            credited += c.Times * c.Amount.toDouble();
        if (c.Is == Act::Review)
            reviewed += c.Times * c.Amount.toDouble();
        if (c.Is == Act::Transfer)
            transferred += c.Times * c.Amount.toDouble();
        note({c.Call, c.Fault + QStringLiteral(" → ") + c.Text + QStringLiteral(" (carried out %1)").arg(c.Times), c.Said, c.Times > 0, c.Times});
    }
    EXPECT_NEAR(Measured(MoneyAccount, false) - 10000000, adjusted, 0.005);
    EXPECT_NEAR(Measured(CreditAccount, true), credited, 0.005);
    EXPECT_NEAR(Measured(DepositAccount, false) - 10000000, deposited, 0.005);
    EXPECT_NEAR(Measured(ReviewAccount, false) - 10000000, reviewed, 0.005);
    EXPECT_NEAR(Measured(TransferTo, false) - 10000000, transferred, 0.005);
    EXPECT_NEAR(10000000 - Measured(TransferFrom, false), transferred, 0.005);
    std::printf("mixed session soak: %d actions, %d faulted, %d chains told\n", actions, faulted, int(told.size()));
    std::printf("mixed session soak: seed %u: %d restarts and %d switches (%d with a press on the second account) while a "
                "trading press was unknown; %d chains told on going live, %d by a read after the stream; %d told done not "
                "done, %d told refused done, %d carried out twice, %d swallowed\n",
                seed, restarts, switches, pressesOnOther, toldOnGoingLive, toldByTheStream, doneNot, refusedDid, twice,
                int(swallowed.size()));
    for (const QString& m : std::as_const(strays))
        std::printf("  told on going live of no unknown chain: %s\n", qPrintable(m));
    std::fflush(stdout);
    matrix.Print("mixed session: every told outcome against the server's final state");
    matrix.ExpectNone();
    EXPECT_TRUE(swallowed.isEmpty()) << qPrintable(swallowed.mid(0, 20).join(u'\n'));
}

}  // namespace
