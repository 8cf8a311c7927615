/*
 * Parses small JSON account answers and compares what AccountInfo, LinkedAccount and
 * AccountDetails read from them with literal values. AccountInfo and LinkedAccount turn an answer
 * into typed records with fallbacks, while AccountDetails turns one into display texts and leaves
 * empty ones out. Three of the tests start from the same full answer, so changing a member of it
 * shifts expectations in all three. Otherwise the tests share no state and can run in any order.
 */
#include "shared/api/records/AccountDetails.h"
#include "shared/api/records/AccountInfo.h"

#include "RecordTestSupport.h"

using namespace ondel::api;
using ondel::api::fixture::Json;

namespace {
// Numbers come both quoted and bare and some texts are padded, so one answer covers both number
// forms and the trimming. The empty tradingRights leaves the trading state to tradingState alone.
const char* kFull = R"({"accountNumber":"1001","balance":"2500.75","leverage":500,"currency":"EUR","twoFactorEnabled":true,
  "credit":"250.5","stopOutLevel":"50","marginCallLevel":62.5,"tradingState":" Close-Only ","tradingRights":"",
  "tradingRestriction":"buy-only","fullName":" Ann Lee ","accountPlan":{"name":" Pro "}})";
}

TEST(AccountInfo, ReadsTheFullAnswerAndKeepsItForTheDerivedFigures) {
    const auto a = AccountInfo::FromJson(Json(kFull));
    EXPECT_EQ(a.AccountNumber, "1001");
    EXPECT_EQ(a.Balance, 2500.75);
    EXPECT_EQ(a.Leverage, 500);
    EXPECT_EQ(a.Currency, "EUR");
    EXPECT_TRUE(a.TwoFactorEnabled);
    EXPECT_EQ(a.Credit(), 250.5);
    EXPECT_EQ(a.StopOutLevel(), 50);
    EXPECT_EQ(a.MarginCallLevel(), 62.5);
    EXPECT_EQ(a.TradingState(), TradingState::CloseOnly);
    EXPECT_EQ(a.TradingRestriction(), SideMode::BuyOnly);
    // A copy with a new balance keeps following the same account answer.
    AccountInfo copy = a;
    copy.Balance = 10;
    EXPECT_EQ(copy.Credit(), 250.5);

    // An empty object is a valid answer: leverage falls back to 100 and currency to USD, amounts
    // to 0, and trading is open on both sides.
    const auto minimal = AccountInfo::FromJson(Json("{}"));
    EXPECT_EQ(minimal.Leverage, 100);
    EXPECT_EQ(minimal.Currency, "USD");
    EXPECT_EQ(minimal.Credit(), 0);
    EXPECT_EQ(minimal.StopOutLevel(), 0);
    EXPECT_EQ(minimal.TradingState(), TradingState::Open);
    EXPECT_EQ(minimal.TradingRestriction(), SideMode::Both);
}

TEST(AccountInfo, EachMemberOfTheWrongKindFallsBackAlone) {
    // Raw differs with every change, so compare the plain fields and the derived ones.
    struct View {
        AccountInfo a;
        bool operator==(const View& o) const {
            return a.AccountNumber == o.a.AccountNumber && a.Balance == o.a.Balance && a.Leverage == o.a.Leverage
                && a.Currency == o.a.Currency && a.TwoFactorEnabled == o.a.TwoFactorEnabled && a.Credit() == o.a.Credit()
                && a.StopOutLevel() == o.a.StopOutLevel() && a.MarginCallLevel() == o.a.MarginCallLevel()
                && a.TradingState() == o.a.TradingState() && a.TradingRestriction() == o.a.TradingRestriction();
        }
    };
    auto read = [](const ondel::io::JsonElement& e) { return View{AccountInfo::FromJson(e)}; };
    // Credit and the two levels are worked out from Raw, so the expected view gets the same member
    // swapped into its Raw. Such a row shows that the other members stay as they were; the derived
    // zeros themselves are pinned by the literal checks after the table.
    auto raw = [](const char* key, const char* value) {
        return [key, value](View& v) { v.a.Raw = fixture::WithMember(v.a.Raw, key, value); };
    };
    // Each row gives a member, the JSON value put in its place and the edit that makes the
    // expected view. Leverage rounds halves to the even number: 100.5 gives 100, which is also the
    // fallback, so 101.5 giving 102 is what tells rounding from falling back. A quoted "200" still
    // counts as a number, but true does not.
    fixture::ExpectWrongKindsFallBack<View>(kFull, read, {
        {"accountNumber", "1001", [&](View& v) { v.a.AccountNumber = ""; }},
        {"balance", "\"lots\"", [](View& v) { v.a.Balance = 0; }},
        {"leverage", "100.5", [](View& v) { v.a.Leverage = 100; }},
        {"leverage", "101.5", [](View& v) { v.a.Leverage = 102; }},
        {"leverage", "\"200\"", [](View& v) { v.a.Leverage = 200; }},
        {"leverage", "true", [](View& v) { v.a.Leverage = 100; }},
        {"currency", "978", [](View& v) { v.a.Currency = "USD"; }},
        {"twoFactorEnabled", "\"true\"", [](View& v) { v.a.TwoFactorEnabled = false; }},
        {"credit", "250.5", raw("credit", "250.5")},
        {"credit", "\"abc\"", raw("credit", "\"abc\"")},
        {"stopOutLevel", "-5", raw("stopOutLevel", "-5")},
        {"marginCallLevel", "\"x\"", raw("marginCallLevel", "\"x\"")},
    });
    // Credit is read from a quoted number only, so a bare 250.5 gives 0 although "250.5" is
    // accepted in the full answer. A negative level and one that is no number both give 0.
    const auto credit = AccountInfo::FromJson(Json(R"({"credit":250.5,"stopOutLevel":-5,"marginCallLevel":"x"})"));
    EXPECT_EQ(credit.Credit(), 0);
    EXPECT_EQ(credit.StopOutLevel(), 0);
    EXPECT_EQ(credit.MarginCallLevel(), 0);
}

struct StateCase { const char* state; const char* rights; TradingState expected; };

TEST(AccountInfo, TradingStateWeighsRightsAboveTheStateWord) {
    // The state word is trimmed and matched in any case, with a hyphen or nothing between its
    // parts, but not a space. Rights must match exactly, in lower case with an underscore:
    // "read_only" overrides HALTED, while "read-only" leaves it halted and " READ_ONLY" counts as
    // no right at all.
    const StateCase cases[] = {
        {" Close-Only ", "", TradingState::CloseOnly}, {"close only", "", TradingState::Open},
        {"closeonly", "", TradingState::CloseOnly},     {"HALTED", "read_only", TradingState::ReadOnly},
        {"halted", "read-only", TradingState::Halted},  {"halted", "CLOSE_ONLY", TradingState::Halted},
        {"", "close_only", TradingState::CloseOnly},    {"", " READ_ONLY", TradingState::Open},
        {"open", "", TradingState::Open},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.state) + "/" + c.rights);
        // The texts are spliced into the JSON unescaped, so a case must not hold quotes or
        // backslashes.
        const auto a = AccountInfo::FromJson(Json(
            (std::string(R"({"tradingState":")") + c.state + R"(","tradingRights":")" + c.rights + "\"}").c_str()));
        EXPECT_EQ(a.TradingState(), c.expected);
    }
}

TEST(LinkedAccount, ReadsEntriesOfAnArrayOrOfAnAccountsObject) {
    // Seven entries go in and three come out: a numeric or empty account number, a bare string and
    // null are dropped. An unreadable balance does not drop its entry, it only leaves the balance
    // unset.
    const auto list = LinkedAccount::ListFromJson(Json(R"({"accounts":[
        {"accountNumber":"2001","accountMode":"demo","currency":"USD","balance":"1000","fullName":" Ann ","accountPlan":"Standard"},
        {"accountNumber":"2002","balance":12.5,"accountPlan":{"name":"Pro"}},
        {"accountNumber":"2003","balance":"n/a"},
        {"accountNumber":2004}, {"accountNumber":""}, "2005", null]})"));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0], (LinkedAccount{"2001", "DEMO", "USD", 1000.0, "Standard", "Ann"}));
    EXPECT_TRUE(list[0].IsDemo());
    EXPECT_EQ(list[0].Label(), "Standard \u00B7 Ann \u00B7 2001");
    EXPECT_EQ(list[1].Balance, 12.5);
    EXPECT_EQ(list[1].Plan, "Pro");
    EXPECT_FALSE(list[2].Balance.has_value());
    EXPECT_EQ(list[2].Label(), "2003");
    EXPECT_EQ(LinkedAccount::ListFromJson(Json(R"([{"accountNumber":"9"}])")).size(), 1);
    for (const char* other : {R"({"list":[]})", R"({"accounts":{}})", "\"x\"", "null"})
        EXPECT_TRUE(LinkedAccount::ListFromJson(Json(other)).isEmpty()) << other;
}

using Rows = QList<AccountDetails::Row>;

TEST(AccountDetails, RowsLeaveOutEveryEmptyValue) {
    EXPECT_EQ(AccountDetails::Rows({}, "1001", "Demo"), (Rows{{"Account", "1001"}, {"Server", "Demo"}}));
    // With no number passed in, the account row takes the answer's own 1001. The comparison also
    // fixes the order of the rows.
    EXPECT_EQ(AccountDetails::Rows(Json(kFull), "", ""),
              (Rows{{"Account", "1001"}, {"Name", "Ann Lee"}, {"Account plan", "Pro"}, {"Leverage", "1:500"},
                    {"Currency", "EUR"}, {"Margin call", "62.5%"}, {"Stop-out", "50%"}}));
    EXPECT_TRUE(AccountDetails::Rows(Json("[]"), "", "").isEmpty());
}

TEST(AccountDetails, LeverageAndLevelTexts) {
    // Unlike AccountInfo, an unreadable leverage has no fallback of 100 here: its row is left out,
    // as for zero and negative values.
    const std::pair<const char*, QString> leverage[] = {
        {"500", "1:500"}, {"0", ""}, {"-1", ""}, {"\"x\"", ""}, {"99.5", "1:100"}, {"100.5", "1:100"}, {"\"200\"", "1:200"},
    };
    for (const auto& [value, text] : leverage) {
        // Leverage is the only member given, so its row is the first or there are none.
        const auto rows = AccountDetails::Rows(Json((std::string(R"({"leverage":)") + value + "}").c_str()), "", "");
        EXPECT_EQ(rows.isEmpty() ? QString() : rows[0].Value, text) << value;
    }
    // At most two decimals are shown, without trailing zeros. 0.125 is exact in binary, hence a
    // true tie, and it rounds up to 0.13, not to the even 0.12.
    const std::pair<double, QString> levels[] = {{50, "50%"}, {62.5, "62.5%"}, {0, ""}, {-1, ""}, {33.333, "33.33%"}, {0.125, "0.13%"}};
    for (const auto& [level, text] : levels)
        EXPECT_EQ(AccountDetails::MarginLevelText(level), text) << level;
}

TEST(AccountDetails, PlansAndPickerLabels) {
    EXPECT_EQ(AccountDetails::AccountPlan(Json(R"({"accountPlan":{"name":" Pro "}})")), "Pro");
    EXPECT_EQ(AccountDetails::AccountPlan(Json(R"({"accountPlan":{"tier":"Pro"}})")), "");
    EXPECT_EQ(AccountDetails::AccountPlan(Json(R"({"accountPlan":"Standard"})")), "Standard");
    EXPECT_EQ(AccountDetails::AccountPlan(Json(R"({"accountPlan":3})")), "");
    // Parts are trimmed before the blank ones are dropped, so no separator is left dangling where
    // the plan is missing.
    EXPECT_EQ(AccountDetails::PickerLabel("", "  Ann ", "1001"), "Ann \u00B7 1001");
    EXPECT_EQ(AccountDetails::PickerLabel("", " ", ""), "");
    EXPECT_EQ(AccountDetails::HeaderLines("a", "", " c"), (QStringList{"a", "c"}));
    EXPECT_EQ(AccountDetails::Parts({QString(), " x ", ""}), (QStringList{"x"}));
}
