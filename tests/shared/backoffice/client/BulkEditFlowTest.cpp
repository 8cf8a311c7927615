/*
 * Takes bulk edits and display-order moves through the whole path: list symbols, plan the calls in
 * the library, send them to the test broker, then list again. BulkPlan turns the ticked symbols
 * and a BulkSet into one or more calls, and BulkOutcome gathers the answers into one row for each
 * symbol. The tests check the planned calls, the summary shown to staff and what the broker
 * stored, with the request log as evidence of what was really sent.
 */
#include "BackOfficeSupport.h"

#include "shared/backoffice/symbols/BulkEdit.h"
#include "shared/backoffice/symbols/SymbolDetail.h"

namespace ondel::test {
namespace {

using backoffice::BrokerSymbol;
using backoffice::BulkOutcome;
using backoffice::BulkPlan;

class BulkEditFlowTest : public StaffSuite {};

// Four ticked symbols meet four fates: EURUSD is changed, GONE is unknown to the server, GBPUSD is
// in a call refused as a whole, and NEWSYM has no id and is not sent. Only the first may count as
// changed.
TEST_F(BulkEditFlowTest, AMissingIdAndAWholeRefusalAreFailedRowsAndEarlierRowsStay) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    backoffice::BackOfficeClient& o = *c.Office;
    const auto listed = Await(o.FetchBrokerSymbolsAsync());
    ASSERT_TRUE(listed.Ok());
    QList<BrokerSymbol> ticked;
    for (const BrokerSymbol& s : listed.Value())
        if (s.SymbolId == u"eurusd" || s.SymbolId == u"gbpusd")
            ticked.append(s);
    ASSERT_EQ(ticked.size(), 2);
    // Changes the local copy only. It relies on the listing having EURUSD before GBPUSD, as do the
    // copies of ticked[0] below.
    ticked[1].Digits = 0;   // its own pip value: a call of its own
    BrokerSymbol gone = ticked[0];
    gone.BrokerSymbolId = QStringLiteral("bs-gone");
    gone.SymbolName = QStringLiteral("GONE");
    BrokerSymbol unsaved = ticked[0];
    unsaved.BrokerSymbolId.clear();
    unsaved.SymbolName = QStringLiteral("NEWSYM");
    ticked << gone << unsaved;
    // The markup is given in points and stored in pips: 15 points become 1.5 for EURUSD, as
    // checked at the end.
    const backoffice::BulkSet set{.MarkupPoints = QStringLiteral("15")};
    ASSERT_EQ(BulkPlan::Check(set, true), QString());
    QHash<QString, QString> names;
    for (const BrokerSymbol& s : ticked)
        names.insert(s.BrokerSymbolId, s.SymbolName);

    const auto calls = BulkPlan::Calls(ticked, set);
    // EURUSD and its copy GONE share a pip value and so a call; GBPUSD gets the second. The
    // unsaved symbol is in neither.
    ASSERT_EQ(calls.size(), 2);
    BulkOutcome out;
    // Added before any answer arrives, which is why NEWSYM is the first row of the outcome.
    out.AddUnsaved(BulkPlan::Unsaved(ticked));
    for (int i = 0; i < calls.size(); ++i) {
        // The fault is set only after the first call has been answered, so it hits the GBPUSD call
        // and leaves the EURUSD change stored.
        if (i == 1) {
            ASSERT_EQ(broker->Control(QStringLiteral("/dev/fault"),
                                      QStringLiteral(R"({"path":"/api/manage/symbols/bulk","status":409,"error":"SYMBOL_LOCKED"})")),
                      200);
        }
        const auto r = Await(o.PatchSymbolsBulkAsync(calls[i].Ids, calls[i].Set));
        if (r.Ok())
            out.AddCall(calls[i].Ids, r.Value(), names);
        else
            out.AddRefused(calls[i].Ids, r.Error(), names);
    }
    ASSERT_EQ(out.Rows.size(), 4);
    EXPECT_EQ(out.Rows[0], (backoffice::BulkRowResult{"", "NEWSYM", false, "save the symbol first"}));
    EXPECT_EQ(out.Rows[1], (backoffice::BulkRowResult{"bs-eurusd", "EURUSD", true, ""}));
    // The call as a whole succeeded, but its answer says nothing about this id. The row must still
    // appear as failed, or a symbol would silently drop out of the count.
    EXPECT_EQ(out.Rows[2], (backoffice::BulkRowResult{"bs-gone", "GONE", false, BulkOutcome::NoAnswer}));
    EXPECT_EQ(out.Rows[3].Id, QStringLiteral("bs-gbpusd"));
    EXPECT_FALSE(out.Rows[3].Ok);
    EXPECT_FALSE(out.Rows[3].Error.isEmpty());
    EXPECT_EQ(out.Summary(), QStringLiteral("1 changed · 3 not changed"));

    // Looks at the raw requests, because an empty id could be sent and ignored without showing in
    // the outcome.
    for (const auto& logged : broker->Requests())
        if (logged.Target == u"/api/manage/symbols/bulk") {
            EXPECT_FALSE(io::ParseJson(logged.Body.toUtf8())[u"ids"].ToJson().contains("\"\"")) << "no empty id is ever sent";
        }
    const auto after = Await(o.FetchBrokerSymbolsAsync());
    for (const BrokerSymbol& s : after.Value()) {
        if (s.SymbolId == u"eurusd") {
            // The later refusal does not undo the first call: EURUSD keeps 1.5 while GBPUSD stays
            // at 0.
            EXPECT_EQ(s.SpreadMarkup, QStringLiteral("1.5"));
        }
        if (s.SymbolId == u"gbpusd") {
            EXPECT_EQ(s.SpreadMarkup, QStringLiteral("0"));
        }
    }
}

TEST_F(BulkEditFlowTest, SessionsReplaceTheWeekOfEveryTickedSymbolAndABadWindowChangesNothing) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    backoffice::BackOfficeClient& o = *c.Office;
    const auto listed = Await(o.FetchBrokerSymbolsAsync());
    ASSERT_TRUE(listed.Ok());
    QList<BrokerSymbol> ticked;
    QHash<QString, QString> names;
    for (const BrokerSymbol& s : listed.Value())
        if (s.SymbolId == u"xauusd" || s.SymbolId == u"us500") {
            ticked.append(s);
            names.insert(s.BrokerSymbolId, s.SymbolName);
        }
    ASSERT_EQ(ticked.size(), 2);
    const QList<backoffice::SymbolSession> week{{"QUOTE", 1, "07:00", "18:00"}, {"TRADE", 1, "08:00", "17:00"}};
    const backoffice::BulkSet set{.Sessions = week};
    ASSERT_EQ(BulkPlan::Check(set, true), QString());
    const auto calls = BulkPlan::Calls(ticked, set);
    // Session times do not depend on a pip value, so both symbols fit in one call.
    ASSERT_EQ(calls.size(), 1);
    const auto r = Await(o.PatchSymbolsBulkAsync(calls[0].Ids, calls[0].Set));
    ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
    BulkOutcome out;
    out.AddCall(calls[0].Ids, r.Value(), names);
    EXPECT_EQ(out.Toast(), QStringLiteral("2 symbols changed"));
    QString sent;
    // Keeps the body of the last bulk request in the log, which at this point is the call just
    // made.
    for (const auto& logged : broker->Requests())
        if (logged.Target == u"/api/manage/symbols/bulk")
            sent = logged.Body;
    // Compares only the end of the body, as the ids come before it; this fixes the field names,
    // their order and the order of the sessions.
    EXPECT_TRUE(sent.endsWith(QStringLiteral(R"("set":{"sessions":[{"kind":"QUOTE","dayOfWeek":1,"openTime":"07:00","closeTime":"18:00"},)"
                                             R"({"kind":"TRADE","dayOfWeek":1,"openTime":"08:00","closeTime":"17:00"}]}})")))
        << sent.toStdString();
    for (const BrokerSymbol& s : ticked) {
        EXPECT_EQ(Await(o.FetchSymbolWeekAsync(s.BrokerSymbolId)).Value(), week) << s.SymbolName.toStdString();
    }
    const auto relisted = Await(o.FetchBrokerSymbolsAsync());
    for (const BrokerSymbol& s : relisted.Value())
        if (names.contains(s.BrokerSymbolId)) {
            // The count is 2 because the new week replaced the old one; sessions merely added
            // would give a higher number.
            EXPECT_EQ(s.SessionCount, 2) << s.SymbolName.toStdString();
        }

    // A window that closes before it opens: the whole call is refused, naming the window, and no week changes.
    const backoffice::BulkSet bad{.Sessions = QList<backoffice::SymbolSession>{{"TRADE", 2, "09:00", "17:00"}, {"TRADE", 3, "17:00", "09:00"}}};
    const auto badCalls = BulkPlan::Calls(ticked, bad);
    const auto refused = Await(o.PatchSymbolsBulkAsync(badCalls[0].Ids, badCalls[0].Set));
    ASSERT_FALSE(refused.Ok());
    EXPECT_EQ(refused.Status(), 400);
    // The index starts at 0, so sessions[1] is the second window, 17:00 to 09:00. The first is
    // valid, but it must not be stored either.
    EXPECT_TRUE(refused.ErrorBody().contains("sessions[1].openTime")) << refused.ErrorBody().toStdString();
    for (const BrokerSymbol& s : ticked) {
        EXPECT_EQ(Await(o.FetchSymbolWeekAsync(s.BrokerSymbolId)).Value(), week) << s.SymbolName.toStdString();
    }
}

TEST_F(BulkEditFlowTest, ADisplayOrderMoveSendsOnlyTheChangedPositions) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    backoffice::BackOfficeClient& o = *c.Office;
    const auto before = Await(o.FetchBrokerSymbolsAsync());
    ASSERT_TRUE(before.Ok());
    const auto sorted = backoffice::SymbolOrder::Sorted(before.Value());
    ASSERT_GE(sorted.size(), 2);
    // Both leading symbols need a stored position; without one, the move would have to number them
    // first and the changes could differ.
    ASSERT_TRUE(sorted[0].DisplayOrder && sorted[1].DisplayOrder);
    const QString first = sorted[0].BrokerSymbolId, second = sorted[1].BrokerSymbolId;
    // The -1 moves the second symbol up by one place. Positions count from 1, so it takes 1 and
    // the former first takes 2; further changes are allowed, as other symbols may need
    // renumbering.
    const auto changes = backoffice::SymbolOrder::Moved(before.Value(), second, -1);
    ASSERT_GE(changes.size(), 2);
    EXPECT_EQ(changes[0], (backoffice::SymbolOrder::Change{second, 1}));
    EXPECT_EQ(changes[1], (backoffice::SymbolOrder::Change{first, 2}));
    ASSERT_TRUE(Await(o.SaveSymbolOrderAsync(changes)).Ok());
    const auto after = Await(o.FetchBrokerSymbolsAsync());
    // Sorts the fresh listing again instead of relying on the order in which the server returns
    // it.
    const auto again = backoffice::SymbolOrder::Sorted(after.Value());
    EXPECT_EQ(again.value(0).BrokerSymbolId, second);
    EXPECT_EQ(again.value(1).BrokerSymbolId, first);
    EXPECT_EQ(again.value(0).DisplayOrder, 1);
}

}  // namespace
}  // namespace ondel::test
