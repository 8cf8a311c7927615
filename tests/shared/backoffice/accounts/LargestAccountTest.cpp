/*
 * Checks three calculations: the largest holding of one account in one symbol against its limit,
 * the actions and score for a risk row, and the parts of a client view to reload after events.
 * Volumes are summed and compared as exact decimals, because a rounding error at the limit would
 * change the reported state. The reload tracker is stateful: Note records events and Take returns
 * the result and resets it, so the order of calls in its test matters.
 */
#include "shared/backoffice/accounts/LargestAccount.h"
#include "shared/backoffice/accounts/RdrMarks.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

// Account id and number are derived from the same text, so two calls with the same account belong
// to one holding when the symbol matches too.
ManagePosition Held(const char* symbol, const char* account, double lots, bool leg = false) {
    ManagePosition p;
    p.SymbolName = QString::fromLatin1(symbol);
    p.AccountId = QStringLiteral("id-") + QString::fromLatin1(account);
    p.AccountNumber = QString::fromLatin1(account);
    p.Volume = lots;
    p.IsCoverageLeg = leg;
    return p;
}

BrokerSymbol Limited(const char* name, const char* maxExposure) {
    BrokerSymbol s;
    s.SymbolName = QString::fromLatin1(name);
    s.MaxExposure = QString::fromLatin1(maxExposure);
    return s;
}

// Dereferences the parse result unchecked, so the text must be a valid decimal.
core::ExactDecimal D(const char* text) { return *core::ExactDecimal::Parse(QString::fromLatin1(text)); }

TEST(LargestAccountTest, SumsPerAccountExactlyAndComparesWithTheLimit) {
    EXPECT_EQ(LargestAccount::Compute({}, {}), std::nullopt);
    // A position with zero volume counts as no holding at all.
    EXPECT_EQ(LargestAccount::Compute({Held("EURUSD", "1", 0)}, {}), std::nullopt);
    // Two accounts in one symbol are two holdings; the hedge leg is left out.
    const auto one = LargestAccount::Compute({Held("EURUSD", "1", 0.7), Held("EURUSD", "2", 0.75), Held("EURUSD", "1", 0.1),
                                              Held("EURUSD", "9", 50, true)},
                                             {Limited("eurusd", " 8e-1 "), Limited("EURUSD", "100")});
    // Account 1 holds 0.7 + 0.1 = 0.8 and beats account 2 with 0.75; counting the leg would have
    // made account 9 win with 50. The limit is found without regard to case, " 8e-1 " parses to
    // 0.8 despite the blanks and exponent, and the first of the two EURUSD entries is the one
    // used.
    ASSERT_TRUE(one);
    EXPECT_EQ(one->AccountNumber, QStringLiteral("1"));
    EXPECT_EQ(one->Lots, D("0.8"));
    EXPECT_EQ(one->State(), QStringLiteral("AT LIMIT"));   // binary addition would make it 0.7999…: "NEAR LIMIT"
    EXPECT_EQ(LargestAccount::Value(one), QStringLiteral("0.8"));
    EXPECT_EQ(LargestAccount::Tip(one), QStringLiteral("EURUSD \u00B7 1 \u00B7 max 0.8 \u00B7 AT LIMIT"));
    // Equal volumes: the symbol first in text order.
    const auto tie = LargestAccount::Compute({Held("XAUUSD", "1", 2), Held("EURUSD", "2", 2)}, {Limited("XAUUSD", "abc"), Limited("EURUSD", "0")});
    EXPECT_EQ(tie->Symbol, QStringLiteral("EURUSD"));
    // A limit of "0" means unlimited, not that nothing may be held.
    EXPECT_EQ(tie->State(), QStringLiteral("NO LIMIT"));
    EXPECT_EQ(LargestAccount::Tip(tie), QStringLiteral("EURUSD \u00B7 2 \u00B7 no limit \u00B7 NO LIMIT"));
    EXPECT_EQ(LargestAccount::Value(tie), QStringLiteral("2"));

    // Reaching the limit exactly is already AT LIMIT, and so is exceeding it. 9.5 of 10 is near
    // the limit while 9 of 10 is still OK, so the warning starts somewhere above 90 percent and no
    // later than 95.
    const struct {
        const char* lots;
        const char* limit;
        const char* state;
    } states[] = {{"10", "10", "AT LIMIT"}, {"9.5", "10", "NEAR LIMIT"}, {"9", "10", "OK"}, {"11", "10", "AT LIMIT"}, {"1.5", "0", "NO LIMIT"}};
    for (const auto& s : states)
        EXPECT_EQ((LargestAccountInfo{"1", "X", D(s.lots), D(s.limit)}.State()), QString::fromLatin1(s.state)) << s.lots;
    // Trailing zeros are dropped for display: 1.50 becomes "1.5".
    EXPECT_EQ(LargestAccount::Value(LargestAccountInfo{"1", "X", D("1.50"), {}}), QStringLiteral("1.5"));
    EXPECT_EQ(LargestAccount::Note(std::nullopt), QStringLiteral("no open positions"));
    EXPECT_EQ(LargestAccount::Value(std::nullopt), QStringLiteral("0"));
    EXPECT_EQ(LargestAccount::Tip(std::nullopt), QString());
}

// The same row is changed step by step, so each expected score depends on the flags left by the
// lines before it.
TEST(RdrMarksTest, ActionsScoresAndBodies) {
    RiskRadarRow row;
    row.Flagged = true;
    row.Whitelisted = true;
    EXPECT_EQ(RdrMarks::Actions(row), (QList<std::pair<QString, QString>>{{"unflag", "Remove flag"}, {"unwhitelist", "Remove from whitelist"},
                                                                           {"note", "Edit note\u2026"}}));
    // The whitelist mark outranks the manual flag while both are set.
    EXPECT_EQ(RdrMarks::Score(row), std::pair(QStringLiteral("WHITELISTED"), QStringLiteral("ok")));
    row.Whitelisted = false;
    EXPECT_EQ(RdrMarks::Score(row), std::pair(QStringLiteral("FLAGGED"), QStringLiteral("bad")));
    // Flagged is still true here, so the two detector flags together outrank the manual flag and
    // give MED.
    row.ScalpFlag = row.MartingaleFlag = true;
    EXPECT_EQ(RdrMarks::Score(row), std::pair(QStringLiteral("MED"), QStringLiteral("wait")));
    row.Flagged = false;
    row.ScalpFlag = row.MartingaleFlag = false;
    EXPECT_EQ(RdrMarks::Score(row), std::pair(QString(), QString()));
    EXPECT_EQ(RdrMarks::ButtonText(QStringLiteral("reset")), QStringLiteral("RESET"));
    // Whitelisting also clears the flag in the same request body, so the two marks are not left
    // set together.
    EXPECT_EQ(api::JsonBody::Serialize(api::JsonBody::Value(RdrMarks::Body(QStringLiteral("whitelist")))),
              QStringLiteral(R"({"whitelisted":true,"flagged":false})"));
    // Neither "note" nor an empty action has a fixed body, which callers can recognise by the
    // empty result.
    EXPECT_TRUE(RdrMarks::Body(QStringLiteral("note")).empty());
    EXPECT_TRUE(RdrMarks::Body(QString()).empty());
}

TEST(Client360ReloadTest, TakesOnlyWhatEventsOfThisAccountTouched) {
    Client360Reload reload;
    // With nothing noted, Take asks for a full reload.
    EXPECT_EQ(reload.Take(), Client360Parts::All);
    reload.Note(QStringLiteral("order"), QStringLiteral("a1"), QStringLiteral("a1"));
    EXPECT_EQ(reload.Take(), Client360Parts::Positions | Client360Parts::Deals);
    reload.Note(QStringLiteral("order"), QStringLiteral("a2"), QStringLiteral("a1"));
    // An event for another account was noted, so the answer is None, which differs from having
    // noted nothing. Taking it clears that memory, and the next Take is All again.
    EXPECT_EQ(reload.Take(), Client360Parts::None);
    EXPECT_EQ(reload.Take(), Client360Parts::All);
    reload.Note(QStringLiteral("account"), QString(), QStringLiteral("a1"));
    reload.Note(QStringLiteral("quote"), QStringLiteral("a1"), QStringLiteral("a1"));
    reload.Note(QStringLiteral("position"), QStringLiteral("a1"), QString());
    // One Take covers the three notes above, two of which have an empty id on one side or the
    // other.
    EXPECT_EQ(reload.Take(), Client360Parts::Positions | Client360Parts::Deals | Client360Parts::Ledger | Client360Parts::Equity);
    reload.Note(QStringLiteral("Order"), QStringLiteral("a1"), QStringLiteral("a1"));   // entity words are exact
    // An unrecognised word falls back to a full reload, not to None as the other account's order
    // did.
    EXPECT_EQ(reload.Take(), Client360Parts::All);
}

}  // namespace
}  // namespace ondel::backoffice
