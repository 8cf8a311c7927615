/*
 * Pins how a refused request is put into words. ServerRefusal turns the status, the error text and
 * the JSON body into one full sentence and keeps the parsed field and row errors beside it, while
 * ApiRefusal makes a short phrase from the same inputs. Field errors are named through FieldLabel,
 * which draws on the symbol catalogue, so renaming a catalogue label also changes refusal
 * messages.
 */
#include "shared/backoffice/framework/ServerRefusal.h"
#include "shared/backoffice/symbols/SymbolCsv.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

TEST(RefusalReadingTest, OneMessageFromStatusFieldsAndRows) {
    // Details beat the general text: field errors replace "bad". Field names are matched ignoring
    // case (MINLOT), and the entry 5, which is no object, leaves an empty label and reason after
    // the last separator. Row numbers shown are the index plus one, so 0 gives Row 1 and the text
    // "7" gives Row 8; 0.5 gives Row 1 and 2.5 gives Row 3, while a missing index drops the
    // prefix. An unreadable body falls back to the error text, and with neither a general sentence
    // is used.
    const struct {
        int Status;
        const char* Error;
        const char* Body;
        const char* Message;
    } table[] = {
        {422, "VALIDATION", R"({"error":"bad","fieldErrors":[{"field":"targetAccountId","reason":"is required"}]})",
         "Target account id is required"},
        {422, "", R"({"fieldErrors":[{"field":"maxExposure","reason":"too big"},{"field":"MINLOT","reason":"too small"},5]})",
         "Max lots per account too big \u00B7 Min volume too small \u00B7  "},
        {400, "", R"({"rowErrors":[{"index":0,"reason":"bad symbol"},{"index":"7","reason":"bad lots"}]})",
         "Row 1: bad symbol \u00B7 Row 8: bad lots"},
        {400, "", R"({"rowErrors":[{"index":0.5,"reason":"a"},{"reason":"b"},{"index":2.5,"reason":"c"}]})", "Row 1: a \u00B7 b \u00B7 Row 3: c"},
        {403, "FORBIDDEN", R"({"error":"ignored","permissionLabel":"Client trading"})", "You need the \"Client trading\" permission to do this."},
        {403, "FORBIDDEN", "", "You do not have permission to do this."},
        {502, "the desk is closed", "<html>oops</html>", "the desk is closed"},
        {500, "", "", "Something went wrong. Try again."},
        // The recorder of an entry approving it: the code, in either shape a refusal comes in, words it.
        {403, "x", R"({"error":"A second staff member reviews this payout","code":"OWN_REQUEST"})",
         "You recorded this entry, so another admin approves it. You can still reject it."},
        {403, "", R"({"error":"OWN_REQUEST","message":"A second staff member reviews this request"})",
         "You recorded this entry, so another admin approves it. You can still reject it."},
        {403, "OWN_REQUEST", "", "You recorded this entry, so another admin approves it. You can still reject it."},
        {403, "", R"({"error":"NOT_MARKER","code":"NOT_MARKER"})", "You do not have permission to do this."},
        // An account outside the caller's scope is no missing permission, with the route's label or without a body.
        {403, "ACCOUNT_OUT_OF_SCOPE", R"({"error":"ACCOUNT_OUT_OF_SCOPE","permissionLabel":"Client money"})",
         "This account is outside your scope. Ask an admin to add it."},
        {403, "ACCOUNT_OUT_OF_SCOPE", "", "This account is outside your scope. Ask an admin to add it."},
    };
    for (const auto& row : table) {
        const ServerRefusal r = ServerRefusal::From(row.Status, QString::fromUtf8(row.Error), QString::fromUtf8(row.Body));
        EXPECT_EQ(r.Message, QString::fromUtf8(row.Message)) << row.Body;
        EXPECT_EQ(r.Status, row.Status);
        // The status alone decides this, so refusals of one's own entry or of an account out of
        // scope count too, although their sentences do not mention a permission.
        EXPECT_EQ(r.IsPermission(), row.Status == 403);
    }
    // With both kinds present the message is built from the field errors only, but the rows are
    // still parsed. The stored index stays zero-based; only the wording adds one.
    const ServerRefusal both = ServerRefusal::From(
        422, QString(), QStringLiteral(R"({"fieldErrors":[{"field":"lots","reason":"x"}],"rowErrors":[{"index":1,"reason":"y"}],"permissionLabel":"P"})"));
    EXPECT_EQ(both.FieldErrors.size(), 1);
    EXPECT_EQ(both.RowErrors, (QList<QPair<int, QString>>{{1, "y"}}));
    EXPECT_EQ(both.PermissionLabel, QStringLiteral("P"));
    EXPECT_EQ(both.Message, QStringLiteral("Lots x"));
}

TEST(RefusalReadingTest, QuoteRefusalsAreFoundInTheMessageOrARowNotInFields) {
    // A status of 409 keeps the permission sentence out of the way, so the message comes from the
    // body.
    const auto from = [](const char* body) { return ServerRefusal::From(409, QString(), QString::fromUtf8(body)); };
    // The phrase is found in any case and in the middle of the message; the next check finds it in
    // the second row, so the rows are searched beyond the first.
    EXPECT_TRUE(from(R"({"error":"No price: quote SESSIONS ARRIVE later"})").IsQuoteRefusal());
    EXPECT_TRUE(from(R"({"rowErrors":[{"index":0,"reason":"x"},{"index":1,"reason":"quote sessions arrive at 08:00"}]})").IsQuoteRefusal());
    // At 403 the message is the permission sentence: a field's reason alone does not count.
    EXPECT_FALSE(ServerRefusal::From(403, QString(), QStringLiteral(R"({"fieldErrors":[{"field":"price","reason":"Quote sessions arrive at 08:00"}],"rowErrors":[{"reason":"y"}]})"))
                     .IsQuoteRefusal());
}

TEST(RefusalReadingTest, ApiRefusalWordsRefusalsAsShortPhrases) {
    // The code is trimmed and outranks the status: FORBIDDEN at 500 still reads as a role refusal.
    // A permission label is preferred, then the permission's own code in words, then the general
    // phrase. Other codes in capitals become lower-case words, while ordinary text is only
    // trimmed. Error and body may also be absent altogether, which leaves "request failed".
    const struct {
        int Status;
        std::optional<QString> Error;
        std::optional<QString> Body;
        const char* Out;
    } table[] = {
        {500, QStringLiteral("  FORBIDDEN "), QString(), "not allowed for this role"},
        {403, QStringLiteral("FORBIDDEN"), QStringLiteral(R"({"permissionLabel":"Client trading","permission":"X_Y"})"),
         "needs the Client trading permission (ask an admin)"},
        {403, QStringLiteral("FORBIDDEN"), QStringLiteral(R"({"permission":"MANUAL_POSITIONS"})"),
         "needs the Manual positions permission (ask an admin)"},
        {403, QStringLiteral("FORBIDDEN"), QStringLiteral("not json"), "not allowed for this role"},
        {409, QStringLiteral("ACCOUNT_OUT_OF_SCOPE"), std::nullopt, "account out of scope"},
        {400, QStringLiteral(" The Price Moved "), std::nullopt, "The Price Moved"},
        {0, std::nullopt, std::nullopt, "request failed"},
    };
    for (const auto& row : table)
        EXPECT_EQ(ApiRefusal::Describe(row.Status, row.Error, row.Body), QString::fromUtf8(row.Out)) << row.Out;
    EXPECT_EQ(ApiRefusal::Titled(QStringLiteral("CLIENT_TRADING")), QStringLiteral("Client trading"));
    EXPECT_EQ(ApiRefusal::Titled(QString()), QString());
}

TEST(RefusalReadingTest, FieldLabelsComeFromTheSymbolCatalogueOrTheCamelCaseName) {
    // A key outside the catalogue is split before each capital, so "groupID" becomes "Group i d"
    // with one word per letter. The first letter is raised even when it is not ASCII, and an empty
    // key gives an empty label.
    const struct {
        const char* Key;
        const char* Label;
    } table[] = {{"", ""},        {"SymbolName", "Symbol"}, {"maxExposure", "Max lots per account"}, {"x", "X"},
                 {"maxOpenPositions", "Max open positions"}, {"groupID", "Group i d"}, {"état", "État"}};
    for (const auto& row : table)
        EXPECT_EQ(ServerRefusal::FieldLabel(QString::fromUtf8(row.Key)), QString::fromUtf8(row.Label)) << row.Key;
    EXPECT_EQ(SymbolCsv::Columns().size(), 36);
    // The lookup goes from a column's key to its header and is exact in case: "MAXEXP" is unknown,
    // and so is "maxExposure", which is a header and not a key.
    EXPECT_EQ(SymbolCsv::HeaderOf(QStringLiteral("maxexp")), QStringLiteral("maxExposure"));
    for (const char* unknown : {"", "MAXEXP", "maxExposure", "nope"})
        EXPECT_EQ(SymbolCsv::HeaderOf(QString::fromUtf8(unknown)), std::nullopt) << unknown;
}

}  // namespace
}  // namespace ondel::backoffice
