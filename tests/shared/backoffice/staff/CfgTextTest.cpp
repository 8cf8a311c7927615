/*
 * These tests pin how typed settings text becomes values and how stored values become shown text.
 * The parsers for whole numbers, amounts and address lists return a result holding an error text,
 * an Ok flag and the parsed value, and the tests mostly compare the whole result, so a wrong
 * message fails as surely as a wrong number. Off is a successful parse without a value, which is a
 * different result from a refusal. The last test covers the opposite direction, from stored
 * setting to label, and the wording of the live pilot switch.
 */
#include "shared/backoffice/staff/CfgText.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

TEST(CfgTextTest, WholeNumberSettings) {
    // Every refused session text must give this one message, whatever is wrong with it.
    const QString session = QStringLiteral("Enter 5 to 43200 minutes, or off");
    struct Case {
        const char* text;
        bool ok;
        bool has;
        int value;
    };
    // 5 and 43200 are the inclusive ends, so 4 and 43201 are the nearest refusals. Signs, decimals
    // and thousands commas are refused even where the number would be in range. 99999999999 does
    // not fit an int and must fail rather than wrap. Blank and OFF are accepted with has false,
    // and value then stays 0.
    for (const Case& c : {Case{"5", true, true, 5}, Case{" 43200 ", true, true, 43200}, Case{"4", false, false, 0}, Case{"43201", false, false, 0},
                          Case{"+10", false, false, 0}, Case{"10.0", false, false, 0}, Case{"1,000", false, false, 0}, Case{"OFF", true, false, 0},
                          Case{"  ", true, false, 0}, Case{"99999999999", false, false, 0}, Case{"-5", false, false, 0}}) {
        const CfgText::Whole w = CfgText::ParseSession(QString::fromLatin1(c.text));
        EXPECT_EQ(w, (CfgText::Whole{c.ok ? QString() : session, c.ok, c.has, c.value})) << c.text;
    }
    EXPECT_FALSE(CfgText::ParseAudit(QStringLiteral("364")).Ok);
    EXPECT_EQ(CfgText::ParseAudit(QStringLiteral("365")).Value, 365);
    EXPECT_EQ(CfgText::ParseAudit(QStringLiteral("100000")).Value, 100000);
    // 2147483648 is one more than a 32-bit int can hold, so it has to be refused, not wrapped to a
    // negative number.
    EXPECT_EQ(CfgText::ParseAudit(QStringLiteral("2147483648")).Error, QStringLiteral("Enter at least 365 days, or leave empty to keep it forever"));
    // A field with no text at all counts as left empty, which is accepted.
    EXPECT_TRUE(CfgText::ParseAudit(std::nullopt).Ok);
    EXPECT_EQ(CfgText::ParsePasswordInterval(QStringLiteral("3651")).Error, QStringLiteral("Enter 7 to 3650 days, or off"));
}

TEST(CfgTextTest, AmountsAndAddressLists) {
    const QString error = QStringLiteral("Enter an amount above 0 with at most 2 decimals, or off");
    // The value is kept as normalised text: grouping commas, outer spaces and trailing zeros go,
    // and a missing leading zero is added. 1000000000 is still accepted, which makes it the upper
    // end for the refusals below.
    for (const auto& [text, value] : std::initializer_list<std::pair<const char*, std::optional<QString>>>{
             {"1,250.5", QStringLiteral("1250.5")}, {" 1000000000 ", QStringLiteral("1000000000")}, {"2.50", QStringLiteral("2.5")},
             {"12+", QStringLiteral("12")}, {".75", QStringLiteral("0.75")}}) {
        const CfgText::Amount a = CfgText::ParseAmount(QString::fromLatin1(text));
        EXPECT_EQ(a, (CfgText::Amount{value, {}, true})) << text;
    }
    for (const char* off : {"", "Off", "0"})
        EXPECT_EQ(CfgText::ParseAmount(QString::fromLatin1(off)), (CfgText::Amount{std::nullopt, {}, true})) << off;
    // "0" means off, but "0.00" is an error. "1,25" and "12,50.5" fail because a comma must be
    // followed by a full group of three digits, and 0.001 has a third decimal.
    for (const char* bad : {"0.00", "0.001", "-5", "5-", "1000000000.01", "1,25", "12,50.5", "1e3", "abc", "1 000"})
        EXPECT_EQ(CfgText::ParseAmount(QString::fromLatin1(bad)), (CfgText::Amount{std::nullopt, error, false})) << bad;

    // The list ends in a separator, and the size of 51 checked below shows that the empty piece
    // after it is not counted.
    QString many;
    for (int i = 1; i <= 51; ++i)
        many += QStringLiteral("10.0.0.%1;").arg(i);
    const CfgText::IpList tooMany = CfgText::ParseIpList(many);
    EXPECT_FALSE(tooMany.Ok);
    EXPECT_EQ(tooMany.Error, QStringLiteral("At most 50 addresses"));
    // A list that is too long still carries all its addresses; callers must look at Ok before
    // using them.
    EXPECT_EQ(tooMany.Addresses.size(), 51);
    // Commas, semicolons, tabs, line breaks and spaces all separate. Duplicates are found without
    // regard to case and the first spelling stays, so fe80::A is kept and fe80::a is dropped.
    const CfgText::IpList list = CfgText::ParseIpList(QStringLiteral(" fe80::A,10.0.0.1\n\tfe80::a ;10.0.0.1\r\n203.0.113.0/24 "));
    EXPECT_EQ(list, (CfgText::IpList{{QStringLiteral("fe80::A"), QStringLiteral("10.0.0.1"), QStringLiteral("203.0.113.0/24")}, {}, true}));
    EXPECT_EQ(CfgText::ParseIpList(QStringLiteral("OFF")), (CfgText::IpList{{}, {}, true}));
}

TEST(CfgTextTest, ShownValuesAndLivePilotTexts) {
    EXPECT_EQ(CfgText::AutoApproveValue(QStringLiteral("2500")), QStringLiteral("2,500"));
    EXPECT_EQ(CfgText::AutoApproveValue(QStringLiteral("0")), QStringLiteral("off"));
    // A stored amount that is not a number shows as off instead of appearing raw.
    EXPECT_EQ(CfgText::AutoApproveValue(QStringLiteral("lots")), QStringLiteral("off"));
    EXPECT_EQ(CfgText::AutoApproveLabel(QStringLiteral(" usd ")), QStringLiteral("Auto-approve withdrawals up to (USD)"));
    EXPECT_EQ(CfgText::Ccy(QStringLiteral("tri")), QStringLiteral(" (TRI)"));   // no dotted capital I under any locale
    EXPECT_EQ(CfgText::Ccy(QStringLiteral("  ")), QString());
    EXPECT_EQ(CfgText::AppVersion(QStringLiteral("2.4.1"), {}), QStringLiteral("development build"));
    EXPECT_EQ(CfgText::AllowedIpValue(QStringList{}), QStringLiteral("off"));
    EXPECT_EQ(CfgText::Withdrawal(QStringLiteral("single")), QString());
    EXPECT_EQ(CfgText::SwitchTo(QStringLiteral("DUAL")), QStringLiteral("SINGLE"));

    using P = std::pair<bool, bool>;
    // The pair is engineLiveEnabled, then allowlistOn. Only a JSON true counts: the string "true"
    // reads as false, and so does a missing key or a root that is not an object.
    EXPECT_EQ(EngineLiveText::Read(io::ParseJson(R"({"engineLiveEnabled":"true","allowlistOn":true})")), (P{false, true}));
    EXPECT_EQ(EngineLiveText::Read(io::ParseJson(R"({"engineLiveEnabled":true})")), (P{true, false}));
    EXPECT_EQ(EngineLiveText::Read(io::ParseJson(R"([true])")), (P{false, false}));
    EXPECT_TRUE(EngineLiveText::Offer(QStringLiteral("LIVE"), true, false));
    // The account type is matched exactly, so lower case "live" gets no offer.
    EXPECT_FALSE(EngineLiveText::Offer(QStringLiteral("live"), true, false));
    const QList<ImpactRow> on = EngineLiveText::Impact(QStringLiteral("5002"), false, true);
    EXPECT_EQ(on, (QList<ImpactRow>{{QStringLiteral("Account"), QStringLiteral("5002 · LIVE"), {}},
                                    {QStringLiteral("On the pilot now"), QStringLiteral("No"), {}},
                                    {QStringLiteral("After this"), QStringLiteral("Yes"), QStringLiteral("a")},
                                    {QStringLiteral("Brokerage pilot switch"), QStringLiteral("On: takes effect at once"), QStringLiteral("a")}}));
    EXPECT_EQ(EngineLiveText::Done(QStringLiteral("5002"), false), QStringLiteral("5002 · live pilot off"));
}

}  // namespace
}  // namespace ondel::backoffice
