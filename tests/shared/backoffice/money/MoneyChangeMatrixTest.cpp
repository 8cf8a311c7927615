#include "MoneySuite.h"

#include "support/ChangeMatrix.h"
#include "support/MoneyTold.h"

#include <QTest>

#include <functional>

namespace ondel::test {
namespace {

class MoneyChangeMatrixTest : public MoneySuite {};

// One money row driven through the framework's own call: what one change needs made first (its item, for a
// decision or a review), the press, and how many times the server carried the change out since `before`.
struct MoneyDriver {
    api::Change Call;
    const char* Method;
    std::function<QString(int round)> Open;                                // the press's key or item
    std::function<QString(const QString& key)> Route;                     // the route the press sends to
    std::function<QString(const QString& key)> Read;                      // a read every look-up of the press makes
    std::function<QCoro::Task<MoneyRun>(MoneyOnce&, const QString& key)> Press;
    std::function<core::ExactDecimal()> Measure;                           // what the change moves, as the server shows it
    std::function<int(const QString& key, const core::ExactDecimal& moved)> Times;
};

// Presses as a person does: again, once told, while the outcome is unknown or the read before the send failed, at
// most four times; never again once told done or refused, that a booking like it names no desk, or that the item
// left the waiting list without saying how.
MoneyRun PressLikeAPerson(const MoneyDriver& d, MoneyOnce& once, const QString& key) {
    MoneyRun told;
    for (int press = 0; press < 4; ++press) {
        if (press > 0)
            QTest::qWait(once.DoubleClickMs + 20);
        told = Await(d.Press(once, key));
        if (!PressMoneyAgain(told))
            break;
    }
    return told;
}

// Every money row of the back office (adjustments, credit, transfers, staff deposits and withdrawals, funds
// decisions, approval reviews of balance and position changes, partner payouts) under the dev server's faults, before and after
// acting, two in a row, and with the press's look-up answered with nothing: no press is told done that was not,
// told refused that was done, or carried out twice. A seeded sample here; every fault and look-up under ONDEL_SOAK=1.
TEST_F(MoneyChangeMatrixTest, EveryMoneyRowUnderEveryFaultIsToldAsItHappened) {
    auto c = broker->SignedIn(QStringLiteral("admin2"));
    auto other = broker->Staff(QStringLiteral("admin"));   // asks for what c reviews
    const std::vector<MoneyButton> buttons = OpenMoneyButtons(*broker, 7400, true);
    // Withdrawals and transfers have room for every press.
    for (const QString& account : {buttons[2].Account, buttons[4].Account})
        ASSERT_EQ(broker->Control("/dev/client-account", QStringLiteral(R"({"number":"%1","owner":"cli-buttons-7400","balance":10000000})").arg(account)), 200);
    int amountCents = 101;
    QString amount;   // the change of the round, typed
    const auto times = [&amount](const QString&, const core::ExactDecimal& moved) {
        const core::ExactDecimal typed = *core::ExactDecimal::Parse(amount);
        return moved == core::ExactDecimal() ? 0 : moved == typed ? 1 : 2;
    };
    std::vector<MoneyDriver> drivers;
    const auto booking = [&](api::Change call, const MoneyButton& b) {
        drivers.push_back({call, b.SendMethod(), [](int round) { return QStringLiteral("matrix-%1").arg(round); },
                           [b](const QString&) { return b.SendPath(); }, [b](const QString&) { return b.CheckPath(); },
                           [b, &c, &amount](MoneyOnce& once, const QString& key) {
                               return b.Press(*c.Office, once, amount, QStringLiteral("matrix ") + key, key);
                           },
                           [b, &c] { return b.Moved(*c.Office); }, times});
    };
    booking(api::Change::BalanceAdjust, buttons[0]);
    booking(api::Change::CreditChange, buttons[1]);
    booking(api::Change::TransferCreate, buttons[2]);
    booking(api::Change::StaffFunds, buttons[3]);
    booking(api::Change::StaffFunds, buttons[4]);
    for (const MoneyButton& b : {buttons[5], buttons[6]}) {
        const bool review = b.Is == MoneyButton::Kind::Review;
        drivers.push_back({review ? api::Change::BalanceAdjustmentApprove : api::Change::FundsDecision, b.SendMethod(),
                           [b, review, &other, &amount](int round) {
                               // A review's adjustment is large enough to wait for a second staff member.
                               if (review)
                                   amount = QStringLiteral("%1.25").arg(600 + round % 300);
                               return b.Open(*broker, *other.Office, amount, QStringLiteral("matrix %1").arg(round));
                           },
                           [b](const QString& item) { return b.SendPath(item); }, [b](const QString&) { return b.CheckPath(); },
                           [b, &c](MoneyOnce& once, const QString& item) { return b.Press(*c.Office, once, {}, "matrix", item); },
                           [b, &c] { return b.Moved(*c.Office); }, times});
    }
    // A deal's delete, asked for by one staff member and reviewed by another: carried out when the request is.
    const auto actionStatus = [&c](const QString& id) {
        const auto list = Await(c.Office->FetchPositionActionRequestsAsync(true));
        for (const auto& r : list.Value())
            if (r.Id == id)
                return r.Status;
        return QString();
    };
    // Approved or rejected: each action has its own row.
    for (const bool approve : {true, false}) {
        drivers.push_back({approve ? api::Change::ActionRequestApprove : api::Change::ActionRequestReject, "POST",
                           [&other](int) {
                               api::JsonBody::Object body{{"accountId", "5001"}, {"symbolId", "eurusd"}, {"side", "BUY"}, {"volume", "0.01"}};
                               const auto opened = Await(other.Office->OpenPositionForAccountAsync(body));
                               const QString deal = opened.Value().Get(u"position").Get(u"id").String();
                               EXPECT_TRUE(Await(other.Office->AdminClosePositionAsync(deal, std::nullopt)).Ok());
                               const auto asked = Await(other.Office->DeleteDealAsync(deal, QStringLiteral("matrix")));
                               EXPECT_TRUE(asked.Ok() && asked.Value().Pending);
                               return asked.Value().RequestId;
                           },
                           [approve](const QString& id) {
                               return QStringLiteral("/api/manage/position-action-requests/") + id + (approve ? QStringLiteral("/approve") : QStringLiteral("/reject"));
                           },
                           [](const QString&) { return QStringLiteral("/api/manage/position-action-requests"); },
                           [&c, approve](MoneyOnce& once, const QString& id) {
                               return MoneyDecisions::ReviewPositionActionAsync(*c.Office, once, id, approve, "ok");
                           },
                           [] { return core::ExactDecimal(); },
                           [&actionStatus, approve](const QString& id, const core::ExactDecimal&) {
                               return actionStatus(id) == QLatin1String(approve ? "APPROVED" : "REJECTED") ? 1 : 0;
                           }});
    }

    // A held adjustment rejected: nothing moves, the request ends REJECTED.
    const auto adjustmentStatus = [&c](const QString& id) {
        const auto list = Await(c.Office->FetchBalanceAdjustmentRequestsAsync(true));
        for (const auto& r : list.Value())
            if (r.Id == id)
                return r.Status;
        return QString();
    };
    const MoneyButton& review = buttons[6];
    drivers.push_back({api::Change::BalanceAdjustmentReject, "POST",
                       [review, &other, &amount](int round) {
                           amount = QStringLiteral("%1.25").arg(600 + round % 300);
                           return review.Open(*broker, *other.Office, amount, QStringLiteral("matrix %1").arg(round));
                       },
                       [](const QString& id) { return QStringLiteral("/api/manage/balance-adjustment-requests/") + id + QStringLiteral("/reject"); },
                       [review](const QString&) { return review.CheckPath(); },
                       [&c](MoneyOnce& once, const QString& id) { return MoneyDecisions::ReviewAsync(*c.Office, once, id, false, "matrix"); },
                       [review, &c] { return review.Moved(*c.Office); },
                       [&adjustmentStatus](const QString& id, const core::ExactDecimal&) { return adjustmentStatus(id) == u"REJECTED" ? 1 : 0; }});

    // A partner's payout, asked for by one staff member and reviewed by another: what it pays the partner's account.
    drivers.push_back({api::Change::CrmIbPayoutRequests, "PATCH",
                       [&other, &amount](int) { return OpenIbPayout(*broker, *other.Office, "7492", "7491", amount); },
                       [](const QString&) { return QStringLiteral("/api/manage/crm/ib-payout-requests"); },
                       [](const QString&) { return QStringLiteral("/api/manage/crm/ib-payout-requests"); },
                       [&c](MoneyOnce& once, const QString& id) { return MoneyDecisions::ReviewIbPayoutAsync(*c.Office, once, id, true); },
                       [&c] { return core::ExactDecimal::FromDouble(StaffBalance(*c.Office, QStringLiteral("7492"))).value_or(core::ExactDecimal()); },
                       times});

    ChangeMatrix matrix;
    const bool full = FullMatrix();
    int round = 0;
    for (const MoneyDriver& d : drivers) {
        for (const int f : FaultsFor(d.Call, full ? ChangeFaultCount : 4)) {
            const ChangeFault& fault = ChangeFaults[f];
            // With every fault, the press's first look-up answers as it should, or (in turn) with nothing.
            const int silents = full ? int(std::size(SilentLookups)) + 1 : 1;
            for (int silent = 0; silent < silents; ++silent) {
                const int lookup = full ? silent - 1 : (f % 2 ? f / 2 % int(std::size(SilentLookups)) : -1);
                const QString name = QString::fromLatin1(fault.Name) + (lookup >= 0 ? QStringLiteral(", look-up ") + QString::number(lookup) : QString());
                SCOPED_TRACE(std::string(api::RowOf(d.Call).Name) + " / " + name.toStdString());
                amount = QString::number(++amountCents / 100.0, 'f', 2);
                const QString key = d.Open(++round);
                MoneyOnce once(200);
                const core::ExactDecimal before = d.Measure();
                const auto rule = [&](const QString& path, const char* method, const char* members) {
                    return broker->Control(QStringLiteral("/dev/fault"),
                                           QStringLiteral(R"({"path":"%1","method":"%2")").arg(path, QLatin1String(method)) + QLatin1String(members) + u'}');
                };
                ASSERT_EQ(rule(d.Route(key), d.Method, fault.Fault), 200);
                if (fault.Second)
                    ASSERT_EQ(rule(d.Route(key), d.Method, fault.Second), 200);
                if (lookup >= 0) {
                    // The read before the send passes; the next one (after the answer) shows nothing.
                    if (api::RowOf(d.Call).LookedUp != api::Lookup::HeldItem)
                        ASSERT_EQ(rule(d.Read(key), "GET", ""), 200);
                    ASSERT_EQ(rule(d.Read(key), "GET", SilentLookups[lookup]), 200);
                }
                const MoneyRun told = PressLikeAPerson(d, once, key);
                ClearFaults(*broker);
                const int sent = d.Times(key, d.Measure() - before);
                matrix.Note({d.Call, name, MoneyTold(told), sent > 0, sent});
            }
        }
    }
    matrix.Print("back-office money changes");
    matrix.ExpectNone();
    ExpectEveryMoneyRowDriven(matrix, Family::Money);
}

}  // namespace
}  // namespace ondel::test
