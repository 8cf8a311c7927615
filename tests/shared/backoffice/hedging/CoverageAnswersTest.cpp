/*
 * Hand-written JSON goes through the static FromJson readers of three answer records, and the
 * typed fields are compared with what each reader should make of odd input. The records are plain
 * values that share no state, so both tests run without a server. CoverageAccountState is also
 * asked for the sentences built on its fields: why a switch of account is blocked, and how a
 * failed request is explained.
 */
#include "shared/backoffice/hedging/CloseLegsAnswer.h"
#include "shared/backoffice/hedging/CoverageAccountState.h"
#include "shared/backoffice/hedging/HedgeSymbolsAnswer.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace ondel::test {
namespace {

using namespace backoffice;

TEST(CoverageAccountState, ReadsTolerantlyAndRefusesOnlyASwitchThatOrphansLegs) {
    // The count arrives as text and one candidate is the bare number 4. That entry keeps its place
    // as a default candidate instead of being dropped, so the list still has two.
    const auto s = CoverageAccountState::FromJson(io::ParseJson(R"({"coverageAccountId":"A","coverageAccountNumber":"7001","openLegs":"3",
        "candidates":[{"id":"B","accountNumber":"7002","balance":"12.5","openPositions":2.5},4]})"));
    EXPECT_EQ(s.OpenLegs, 3);
    ASSERT_EQ(s.Candidates.size(), 2);
    // 2.5 open positions read as 2, while 1.5 open legs further down also read as 2: halves go to
    // the even neighbour, so a reader that truncates or rounds up would fail one of the two.
    EXPECT_EQ(s.Candidates[0], (CoverageCandidate{"B", "7002", "", 12.5, 2}));
    EXPECT_EQ(s.Candidates[1], CoverageCandidate{});
    // Choosing the account that is already set orphans nothing, so it passes even with 3 legs
    // open.
    EXPECT_EQ(s.SwitchBlockedReason("A"), std::nullopt);
    EXPECT_EQ(s.SwitchBlockedReason("B"),
              QStringLiteral("The current coverage account 7001 still has 3 open hedge legs. Close them first, or they would be orphaned."));
    CoverageAccountState one = s;
    one.OpenLegs = 1;
    // The full stop in the expected text matters: "leg." cannot match "legs.", so this pins the
    // singular.
    EXPECT_TRUE(one.SwitchBlockedReason("B")->contains(QStringLiteral("1 open hedge leg.")));
    // Without a current account id there is nothing to switch away from, and the one leg still
    // counted no longer blocks.
    one.CoverageAccountId.clear();
    EXPECT_EQ(one.SwitchBlockedReason("B"), std::nullopt);
    EXPECT_EQ(CoverageAccountState::FromJson(io::ParseJson(R"({"openLegs":1.5,"candidates":{}})")).OpenLegs, 2);
    const CoverageAccountState two{"acc-1", "9001", 2, {}};
    EXPECT_EQ(two.SwitchBlockedReason("acc-2"),
              QStringLiteral("The current coverage account 9001 still has 2 open hedge legs. Close them first, or they would be orphaned."));

    // At 404 the bare code NOT_FOUND gets a sentence of its own, while a message already in words,
    // as in the next check, is passed on unchanged.
    EXPECT_EQ(CoverageAccountState::ExplainError(404, "NOT_FOUND", ""),
              QStringLiteral("This server cannot set the coverage account yet: it creates one on the first BOOK NOW."));
    EXPECT_EQ(CoverageAccountState::ExplainError(404, "Account not found", ""), QStringLiteral("Account not found"));
    // 403 replaces whatever message came with it, here "x".
    EXPECT_EQ(CoverageAccountState::ExplainError(403, "x", ""), QStringLiteral("Only an admin can set the hedge account."));
    // The code in the body is consulted when the message is empty; with "busy" as the message, the
    // same 409 body is ignored.
    EXPECT_EQ(CoverageAccountState::ExplainError(409, "", R"({"error":"COVERAGE_HAS_OPEN_LEGS"})"),
              QStringLiteral("The current coverage account still has open hedge legs: close them first."));
    EXPECT_EQ(CoverageAccountState::ExplainError(409, "busy", R"({"error":"COVERAGE_HAS_OPEN_LEGS"})"), QStringLiteral("busy"));
    // A refusal never reads as an empty line.
    for (const auto& [status, body] : std::vector<std::pair<int, QString>>{{500, ""}, {409, "{}"}, {502, "not json"}})
        EXPECT_FALSE(CoverageAccountState::ExplainError(status, "", body).trimmed().isEmpty()) << status;
}

TEST(HedgeAnswers, ReadTicketsPricesAndErrorsByTheirKind) {
    // A ticket given as a number loses its fraction, 55012.9 to 55012, but the text "55013" is not
    // taken as a leg ticket here. The numeric error 7 is likewise read as no error.
    const auto h = HedgeSymbolsAnswer::FromJson(io::ParseJson(R"({"legsCreated":1,"failed":"1","results":[
        {"symbol":"EURUSD","side":"BUY","clients":3,"lots":0.3,"legTicket":55012.9,"price":1.0851},
        {"symbol":"GBPUSD","legTicket":"55013","price":null,"error":7},
        {"symbol":"USDJPY","price":2,"error":"no liquidity"}]})"));
    EXPECT_EQ(h.LegsCreated, 1);
    EXPECT_EQ(h.Failed, 1);
    ASSERT_EQ(h.Results.size(), 3);
    EXPECT_EQ(h.Results[0].LegTicket, 55012);
    EXPECT_EQ(h.Results[0].Price, QStringLiteral("1.0851"));
    EXPECT_TRUE(h.Results[0].Hedged());
    EXPECT_EQ(h.Results[1].LegTicket, std::nullopt);
    EXPECT_EQ(h.Results[1].Price, std::nullopt);
    EXPECT_EQ(h.Results[1].Error, std::nullopt);
    // With neither a ticket nor an error the row is in a third state, so code that treats "not
    // failed" as hedged would be wrong.
    EXPECT_FALSE(h.Results[1].Hedged() || h.Results[1].IsFailed());
    EXPECT_EQ(h.Results[2].Price, QStringLiteral("2"));
    EXPECT_TRUE(h.Results[2].IsFailed());

    const auto c = CloseLegsAnswer::FromJson(io::ParseJson(R"({"coverageAccountNumber":"7001","requested":2,"successful":1,"failed":1,"legs":[
        {"positionId":"p1","ticket":77.9,"lots":0.3,"closed":true,"closePrice":1.08512,"realizedPnl":-3.456},
        {"positionId":"p2","closed":"true","realizedPnl":"-3.456","error":"MARKET_CLOSED"}]})"));
    EXPECT_EQ(c.Symbol, std::nullopt);
    ASSERT_EQ(c.Legs.size(), 2);
    EXPECT_EQ(c.Legs[0].Ticket, 77);
    EXPECT_TRUE(c.Legs[0].Closed);
    EXPECT_EQ(c.Legs[0].ClosePrice, QStringLiteral("1.08512"));   // a price keeps its digits; money takes two
    EXPECT_EQ(c.Legs[0].RealizedPnl, QStringLiteral("-3.46"));
    // The text "true" does not count as closed; it takes a JSON boolean. Profit sent as text is
    // kept as it came, while the number -3.456 above is rounded to -3.46.
    EXPECT_FALSE(c.Legs[1].Closed);
    EXPECT_EQ(c.Legs[1].RealizedPnl, QStringLiteral("-3.456"));
    EXPECT_EQ(c.Legs[1].Error, QStringLiteral("MARKET_CLOSED"));
    // A symbol that is present but empty stays an empty string, distinct from the missing one
    // above, which reads as nullopt.
    EXPECT_EQ(CloseLegsAnswer::FromJson(io::ParseJson(R"({"symbol":""})")).Symbol, QString());
    // Tickets past 2^53 keep every digit, as the other records read them.
    const auto big = CloseLegsAnswer::FromJson(io::ParseJson(R"({"legs":[{"ticket":9007199254740993},{"ticket":"9007199254740995"},{"ticket":1e30}]})"));
    ASSERT_EQ(big.Legs.size(), 3);
    // 2^53 is 9007199254740992, and a double cannot hold the odd number after it, so a reader
    // going through double would give a ticket ending in 992. 1e30 does not fit 64 bits and reads
    // as 0.
    EXPECT_EQ(big.Legs[0].Ticket, 9007199254740993LL);
    EXPECT_EQ(big.Legs[1].Ticket, 9007199254740995LL);
    EXPECT_EQ(big.Legs[2].Ticket, 0);
}

}  // namespace
}  // namespace ondel::test
