/*
 * Checks how account transactions are read from JSON and how Label turns a type code, and for
 * adjustments the sign of the amount, into display text. Unusable fields fall back to empty text
 * or 0.
 */
#include "shared/api/records/TransactionRow.h"

#include "RecordTestSupport.h"

using namespace ondel::api;
using ondel::api::fixture::Json;

TEST(TransactionRow, ReadsTheFullAndTheMinimalAnswer) {
    const auto t = TransactionRow::FromJson(Json(
        R"({"id":"t-1","type":"DEPOSIT","amount":" -25.5 ","note":"wire","status":"DONE","createdAt":"2024-03-01"})"));
    // The values are matched to fields by position, so reordering the members of TransactionRow
    // breaks this line. The outer parentheses keep the macro from splitting at the commas.
    EXPECT_EQ(t, (TransactionRow{"t-1", "DEPOSIT", -25.5, "wire", "DONE", "2024-03-01"}));
    EXPECT_EQ(TransactionRow::FromJson(Json("{}")), TransactionRow{});
    EXPECT_EQ(TransactionRow::FromJson(Json("{}")).Label(), "");
}

TEST(TransactionRow, AmountIsReadOnlyFromText) {
    // Unlike a position's volume, a bare number is not accepted here: 100 reads as 0, while the
    // text "1e3" gives 1000.
    const std::pair<const char*, double> cases[] = {
        {R"({"amount":100})", 0}, {R"({"amount":"1e3"})", 1000}, {R"({"amount":"1,000"})", 0},
        {R"({"amount":null})", 0}, {R"({"amount":"+5"})", 5},
    };
    for (const auto& [row, amount] : cases)
        EXPECT_EQ(TransactionRow::FromJson(Json(row)).Amount, amount) << row;
    fixture::ExpectWrongKindsFallBack<TransactionRow>(
        R"({"id":"a","type":"x","note":"n","status":"s","createdAt":"c"})", TransactionRow::FromJson,
        {{"id", "1", [](TransactionRow& t) { t.Id = ""; }},
         {"type", "[]", [](TransactionRow& t) { t.Type = ""; }},
         {"note", "{}", [](TransactionRow& t) { t.Note = ""; }},
         {"status", "true", [](TransactionRow& t) { t.Status = ""; }},
         {"createdAt", "0", [](TransactionRow& t) { t.CreatedAt = ""; }}});
}

struct TransactionLabelCase { QString type; double amount; QString label; };

TEST(TransactionRow, LabelsTypesWhateverTheirCase) {
    // An adjustment is a Debit only below zero, so an amount of 0 is labelled Credit. Unlisted
    // codes keep a capital first character, and the rest is lower-cased with underscores turned
    // into blanks; in _IB_FEE the first character is the underscore itself, which therefore stays.
    const TransactionLabelCase cases[] = {
        {"deposit", 0, "Deposit"},           {"WITHDRAWAL", 0, "Withdrawal"},
        {"CREDIT", 0, "Credit used"},        {"credit_in", 0, "Credit added"},
        {"CREDIT_OUT", 0, "Credit removed"}, {"ADJUSTMENT", -10, "Debit"},
        {"ADJUSTMENT", 0, "Credit"},         {"Adjustment", 10, "Credit"},
        {"NEGATIVE_BALANCE_PROTECTION", 0, "Neg-bal protect"},
        {"BONUS_PAYOUT", 0, "Bonus payout"}, {"x", 0, "X"},
        {"_IB_FEE", 0, "_ib fee"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        EXPECT_EQ((TransactionRow{"", c.type, c.amount, "", "", ""}).Label(), c.label);
    }
}
