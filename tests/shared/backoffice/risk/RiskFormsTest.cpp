/*
 * Checks, without a server, the request bodies and texts that the risk forms make from typed
 * input. A form returns a RiskBody with either a JSON body or an error message, and one helper
 * turns both into a string, so a single table can hold good and bad input side by side. The later
 * tests cover expiry times, the slippage cap and number texts, which must come out the same
 * whatever locale the user has.
 */
#include "shared/backoffice/risk/ExpirySettings.h"
#include "shared/backoffice/risk/RiskForms.h"
#include "shared/backoffice/risk/RiskText.h"
#include "shared/backoffice/risk/SlippageCap.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace ondel::backoffice {
namespace {

// The body as JSON text, or "error: <message>".
QString Shown(const RiskBody& b) {
    // A body and an error message exclude each other. Since the check sits in the helper, each
    // case that goes through it is tested for this as well.
    EXPECT_NE(b.Ok(), !b.Error.isEmpty());
    return b.Ok() ? *api::JsonBody::Serialize(*b.Body) : QStringLiteral("error: ") + b.Error;
}

TEST(RiskFormsTest, SlippageAndLimitsForms) {
    // Each pair of texts goes to both forms, which shows where their rules differ on the same
    // input.
    struct Case {
        const char* a;
        const char* b;
        const char* slippage;
        const char* limits;
    };
    for (const Case& c : {
             // Slippage needs both values or neither, while the limits accept one alone. A "0" is
             // a real slippage percentage but means "no limit" in the other form, where it is sent
             // as null. Accept and reject may be equal, and they are compared as numbers: 12.50
             // against +7 fails because 7 is lower. Accepted decimals are sent as typed, so "1e1"
             // stays "1e1". A grouping comma, as in "1,000", is refused.
             Case{"", "  ", R"({"smartDealerAcceptPct":null,"smartDealerRejectPct":null})",
                  R"({"totalExposureLimit":null,"maxOpenPositionsPerAccount":null})"},
             Case{"0.5", "0.5", R"({"smartDealerAcceptPct":"0.5","smartDealerRejectPct":"0.5"})",
                  "error: max positions per account must be 0 (no limit) or a whole number"},
             Case{" 1 ", "0.5", "error: reject must be at least accept",
                  "error: max positions per account must be 0 (no limit) or a whole number"},
             Case{"", "2", "error: accept must be a number, 0 or more", R"({"totalExposureLimit":null,"maxOpenPositionsPerAccount":2})"},
             Case{"0", "0", R"({"smartDealerAcceptPct":"0","smartDealerRejectPct":"0"})",
                  R"({"totalExposureLimit":null,"maxOpenPositionsPerAccount":null})"},
             Case{"1e1", " 12 ", R"({"smartDealerAcceptPct":"1e1","smartDealerRejectPct":"12"})",
                  R"({"totalExposureLimit":"1e1","maxOpenPositionsPerAccount":12})"},
             Case{"12.50", "+7", "error: reject must be at least accept",
                  R"({"totalExposureLimit":"12.50","maxOpenPositionsPerAccount":7})"},
             Case{"-1", "3", "error: accept must be a number, 0 or more",
                  "error: max open volume must be 0 (no limit) or a positive number of lots"},
             Case{"1", "inf", "error: reject must be a number, 0 or more", "error: max positions per account must be 0 (no limit) or a whole number"},
             Case{"1,000", "5", "error: accept must be a number, 0 or more",
                  "error: max open volume must be 0 (no limit) or a positive number of lots"},
         }) {
        const QString a = QString::fromLatin1(c.a), b = QString::fromLatin1(c.b);
        EXPECT_EQ(Shown(RiskForms::Slippage(a, b)), QString::fromUtf8(c.slippage)) << c.a << " / " << c.b;
        EXPECT_EQ(Shown(RiskForms::Limits(a, b)), QString::fromUtf8(c.limits)) << c.a << " / " << c.b;
    }
    EXPECT_EQ(RiskForms::SlippagePreview(QStringLiteral(" 0.5"), QStringLiteral("2 ")),
              QStringLiteral("Slippage up to 0.5 % fills automatically; over 2 % is rejected; in between waits for a dealer."));
    EXPECT_EQ(RiskForms::SlippagePreview({}, {}), QStringLiteral("No slippage rules: every dealer order waits for a dealer."));
    // For an invalid pair the preview shows the form's error in place of a sentence.
    EXPECT_EQ(RiskForms::SlippagePreview(QStringLiteral("3"), QStringLiteral("1")), QStringLiteral("reject must be at least accept"));
}

TEST(RiskFormsTest, TheOneLineLimitsField) {
    const QString positions = QStringLiteral("error: max positions per account must be 0 (no limit) or a whole number");
    // A blank line clears both limits, but a single number sends only the lots and leaves the
    // positions key out, so that limit is not touched. Any run of spaces separates the two
    // numbers. 99999999999 is a whole number but does not fit a 32-bit int, so it gets the same
    // error as 2.5.
    for (const auto& [text, shown] : std::initializer_list<std::pair<const char*, QString>>{
             {"   ", R"({"totalExposureLimit":null,"maxOpenPositionsPerAccount":null})"},
             {"12.5", R"({"totalExposureLimit":"12.5"})"},
             {" 0 ", R"({"totalExposureLimit":null})"},
             {"12.5  40", R"({"totalExposureLimit":"12.5","maxOpenPositionsPerAccount":40})"},
             {"0 0", R"({"totalExposureLimit":null,"maxOpenPositionsPerAccount":null})"},
             {"1 2 3", "error: type at most two numbers: lots, then positions"},
             {"5 -1", positions},
             {"5 2.5", positions},
             {"5 99999999999", positions},
             {"lots 5", "error: total open lots must be 0 (no limit) or a positive number"},
             {"-0.1", "error: total open lots must be 0 (no limit) or a positive number"},
         })
        EXPECT_EQ(Shown(RiskLimitsInput::Parse(QString::fromLatin1(text))), shown) << text;
}

TEST(RiskFormsTest, ExpirySecondsReadGroupedAndPaddedNumbers) {
    struct Case {
        const char* text;
        bool ok;
        int seconds;
    };
    // Commas and spaces between digits are dropped, and so are leading zeros, so the thirteen
    // digits of 0000000000060 still give 60. The range of 10 to 86400 includes both ends: 9 and
    // 86401 fail. Signs, decimal points and full-width digits are refused. The twenty nines would
    // overflow even 64 bits and have to fail, not wrap into some valid number.
    for (const Case& c : {Case{"86,400", true, 86400}, Case{"0010", true, 10}, Case{" 60 ", true, 60}, Case{"86 400", true, 86400},
                          Case{"9", false, 0}, Case{"86401", false, 0}, Case{"", false, 0}, Case{"+60", false, 0}, Case{"60.0", false, 0},
                          Case{"0000000000060", true, 60}, Case{"1000000000", false, 0}, Case{"99999999999999999999", false, 0},
                          Case{"６０", false, 0}}) {
        const ExpirySettings::Parsed p = ExpirySettings::Parse(QString::fromUtf8(c.text));
        EXPECT_EQ(p.Ok, c.ok) << c.text;
        // A failed parse leaves the seconds at 0, a value outside the valid range.
        EXPECT_EQ(p.Seconds, c.seconds) << c.text;
        EXPECT_EQ(p.Error, c.ok ? QString() : ExpirySettings::Garbage) << c.text;
    }
    // The flag picks the key: true writes the requote expiry, false the offer expiry. It also
    // picks the default named in the hint, 60 or 300.
    EXPECT_EQ(Shown(ExpirySettings::Body(true, QStringLiteral("86,400"))), QStringLiteral(R"({"requoteExpirySeconds":86400})"));
    EXPECT_EQ(Shown(ExpirySettings::Body(false, QStringLiteral("0010"))), QStringLiteral(R"({"offerExpirySeconds":10})"));
    EXPECT_EQ(Shown(ExpirySettings::Body(false, QStringLiteral("5"))), QStringLiteral("error: ") + ExpirySettings::Garbage);
    EXPECT_EQ(ExpirySettings::Hint(true), QStringLiteral("Whole seconds, 10 to 86400 (default 60)"));
    EXPECT_EQ(ExpirySettings::Hint(false), QStringLiteral("Whole seconds, 10 to 86400 (default 300)"));
    EXPECT_EQ(ExpirySettings::Value(86400), QStringLiteral("86,400 s"));
    EXPECT_EQ(ExpirySettings::Value(std::nullopt), QString());

    const QString supported = QStringLiteral("BROKER_ADMIN");
    // Several reasons can apply at once and the order decides. With the last flag false, Coming is
    // given even when the middle flag marks the user as read-only, and a wrong role outranks
    // read-only. The role is matched without regard to case, and an empty text means nothing
    // stands in the way.
    EXPECT_EQ(ExpirySettings::Reason(supported, true, false), ExpirySettings::Coming);
    EXPECT_EQ(ExpirySettings::Reason(std::nullopt, false, true), ExpirySettings::NotAdminReason);
    EXPECT_EQ(ExpirySettings::Reason(QStringLiteral("MANAGER"), true, true), ExpirySettings::NotAdminReason);
    EXPECT_EQ(ExpirySettings::Reason(QStringLiteral("broker_admin"), true, true), ExpirySettings::ReadOnlyReason);
    EXPECT_EQ(ExpirySettings::Reason(supported, false, true), QString());
}

TEST(RiskFormsTest, SlippageCapInPointsAndPips) {
    struct Case {
        const char* points;
        const char* pips;
        const char* shown;
    };
    // Points win over pips when both are given, so " 30.500 " with 9 pips shows 30.5. Pips alone
    // are multiplied by ten: 0.5 becomes 5, and 0.123456789 keeps all its digits as 1.23456789.
    // Unreadable points are shown as typed, but unreadable pips count as unlimited.
    for (const Case& c : {Case{"", "0.5", "5"}, Case{" 30.500 ", "9", "30.5"}, Case{"", "", "unlimited"}, Case{"", "wide", "unlimited"},
                          Case{"abc", "1", "abc"}, Case{"", "0.123456789", "1.23456789"}, Case{"1e2", "", "100"}}) {
        RiskSettings s;
        s.DefaultMaxSlippagePoints = QString::fromLatin1(c.points);
        s.DefaultMaxSlippagePips = QString::fromLatin1(c.pips);
        EXPECT_EQ(SlippageCap::Text(s), QString::fromLatin1(c.shown)) << c.points << " / " << c.pips;
    }
    RiskSettings s;
    s.DefaultMaxSlippagePips = QStringLiteral("3");
    const RiskSettings after = SlippageCap::After(s, QStringLiteral("7"));
    EXPECT_EQ(after.DefaultMaxSlippagePoints, QStringLiteral("7"));
    // The pips are worked out again from the new points, 7 / 10 = 0.7, so the old value of 3 does
    // not linger beside them.
    EXPECT_EQ(after.DefaultMaxSlippagePips, QStringLiteral("0.7"));
    // Removing the cap, or giving text that is no number, empties the pips as well.
    EXPECT_EQ(SlippageCap::After(s, QString()).DefaultMaxSlippagePips, QString());
    EXPECT_EQ(SlippageCap::After(s, QStringLiteral("x")).DefaultMaxSlippagePips, QString());
    EXPECT_EQ(SlippageCap::Norm(std::nullopt), std::nullopt);
    EXPECT_EQ(SlippageCap::Saved(QStringLiteral("7")), QStringLiteral("max slippage · 7 points"));
    EXPECT_EQ(SlippageCap::Saved({}), QStringLiteral("max slippage · unlimited"));

    // Blank is valid and means no cap, which is why 0 is refused and not read as unlimited. The
    // text "nan" needs its own refusal, because number parsers commonly accept it.
    for (const auto& [text, ok] : std::initializer_list<std::pair<const char*, bool>>{
             {"", true}, {"  ", true}, {"2.5", true}, {"0", false}, {"-3", false}, {"nan", false}, {"1,5", false}})
        EXPECT_EQ(SlippageInput::Validate(QString::fromLatin1(text)), ok ? std::nullopt : std::optional(SlippageInput::Rule)) << text;
}

TEST(RiskFormsTest, NumberWordsIgnoreTheUserLocale) {
    // The default locale belongs to the whole process, so it is saved here and put back below. The
    // checks in between use EXPECT, which carries on after a failure, so the restore is still
    // reached.
    const QLocale before;
    // German swaps the roles of comma and point, so code that used the default locale would write
    // 1.234,5 and accept 0,5.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(RiskText::Lots(QStringLiteral("1234.5")), QStringLiteral("1,234.5 lots"));
    EXPECT_EQ(Shown(RiskForms::Slippage(QStringLiteral("0,5"), QStringLiteral("1"))), QStringLiteral("error: accept must be a number, 0 or more"));
    EXPECT_EQ(RiskText::SignedMoney(-1234.5, QStringLiteral("EUR")), QStringLiteral("\u22121,234.50 EUR"));
    QLocale::setDefault(before);

    // Text that is no number reads the same as an empty limit.
    EXPECT_EQ(RiskText::Lots(QStringLiteral("lots")), QStringLiteral("no limit"));
    EXPECT_EQ(RiskText::Lots({}), QStringLiteral("no limit"));
    EXPECT_EQ(RiskText::MaxPositions(0), QStringLiteral("no limit"));
    EXPECT_EQ(RiskText::MaxPositions(12000), QStringLiteral("12,000"));
    EXPECT_EQ(RiskText::Pct({}), QStringLiteral("not set"));
    EXPECT_EQ(RiskText::LevelText(150.25), QStringLiteral("150.3"));
    // -0.001 rounds to zero and has to lose its minus sign too.
    EXPECT_EQ(RiskText::SignedMoney(-0.001), QStringLiteral("0.00"));
    // A single account gets the title without a count.
    EXPECT_EQ(RiskText::CloseManyTitle(1), QStringLiteral("CLOSE ALL POSITIONS"));
    EXPECT_EQ(RiskText::CloseManyTitle(3), QStringLiteral("CLOSE ALL POSITIONS IN 3 ACCOUNTS"));
}

}  // namespace
}  // namespace ondel::backoffice
