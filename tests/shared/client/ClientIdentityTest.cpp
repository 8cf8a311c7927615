/*
 * Feeds small brand.json texts through ClientIdentity::LoadFrom and checks the record and the
 * names, titles and colours drawn from it. A load gives an optional record in Current and a
 * message in Problem: an unusable file gives only the message, an absent one gives neither, and a
 * partial one gives a record whose gaps the functions ending in "Of" fill with fallbacks. Colour
 * parsing, product names and prompt words are tested directly, without a file.
 */
#include "shared/client/BrandAssets.h"
#include "shared/client/ClientIdentity.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ondel::client;

namespace {

ClientIdentity::Loaded LoadText(const QByteArray& text) {
    QTemporaryDir dir;
    const QString path = dir.filePath("brand.json");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    // Closing flushes the buffered bytes; without it LoadFrom could see an empty file. The folder
    // is deleted on return, so the result must not depend on the file any more.
    f.close();
    return ClientIdentity::LoadFrom(path);
}

// Holds every required colour but not "line", which is optional. Tests edit it by text replacement
// and rely on it having one closing brace and a comma after liveBadge.
const char* kDark = R"({"accent":"#112233","accent2":"#445566","accentText":"#FFFFFF","accentInk":"#000000",
 "accentBadge":"#aaBBcc","liveBadge":"#00ff00","wordmark":"#123456","page":"#0a0a0a","panel":"#111111","text":"#eeeeee"})";

}  // namespace

TEST(ClientIdentity, ANameOnlyBrandFallsBackForEverythingElse) {
    const auto loaded = LoadText(R"({"name":"Acme Markets"})");
    ASSERT_TRUE(loaded.Current);
    EXPECT_EQ(loaded.Problem, "");
    EXPECT_EQ(ClientIdentity::DisplayNameOf(loaded.Current), "Acme Markets");
    // The slug is not derived from the name, so it stays empty.
    EXPECT_EQ(loaded.Current->Slug, "");
    EXPECT_EQ(ClientIdentity::BuildIdOf(loaded.Current), "dev");
    // Without a wordmark in the file, the whole name in capitals becomes the first part.
    EXPECT_EQ(ClientIdentity::WordmarkRunsOf(loaded.Current), (ClientIdentity::WordmarkParts{"ACME MARKETS", "", false}));
    EXPECT_EQ(BrandNames::Terminal("Acme Markets", ""), "Acme Markets Vurize");
    EXPECT_EQ(ClientIdentity::ProductTitleOf(loaded.Current, "Backoffice"), "Acme Markets Backoffice");
    EXPECT_EQ(ClientIdentity::ProductTitleOf(loaded.Current, "Vurize"), "Acme Markets Vurize");
}

TEST(ClientIdentity, ProblemsAndFallbacksOfTheFile) {
    struct Case { const char* name; QByteArray text; bool hasRecord; QString problemStart; };
    // Parsing is strict: trailing commas, comments, a root that isn't an object and 70 nested
    // arrays are all refused. The oversized text is valid JSON but longer than MaxFileBytes once
    // its wrapper is added, and it reports "cannot be read" instead of "not valid". A value of the
    // wrong type is ignored without rejecting the file.
    const Case cases[] = {
        {"array root", "[1]", false, "brand.json is not valid: "},
        {"not json", "{name:", false, "brand.json is not valid: "},
        {"trailing comma", R"({"name":"A",})", false, "brand.json is not valid: "},
        {"comment", "{/* x */}", false, "brand.json is not valid: "},
        {"too deep", QByteArray("{\"a\":") + QByteArray(70, '[') + QByteArray(70, ']') + "}", false, "brand.json is not valid: "},
        {"oversized", "{\"name\":\"" + QByteArray(ClientIdentity::MaxFileBytes, 'x') + "\"}", false, "brand.json cannot be read: "},
        {"number build id", R"({"buildId":42,"slug":"acme"})", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto loaded = LoadText(c.text);
        EXPECT_EQ(loaded.Current.has_value(), c.hasRecord);
        if (c.problemStart.isEmpty())
            EXPECT_EQ(loaded.Problem, "");
        else
            EXPECT_TRUE(loaded.Problem.startsWith(c.problemStart)) << loaded.Problem.toStdString();
    }
    EXPECT_EQ(ClientIdentity::BuildIdOf(LoadText(R"({"buildId":42})").Current), "dev");
    EXPECT_FALSE(ClientIdentity::LoadFrom("/nonexistent/brand.json").Current);
    // An absent file is not a problem, unlike one that is present but broken.
    EXPECT_EQ(ClientIdentity::LoadFrom("/nonexistent/brand.json").Problem, "");
}

TEST(ClientIdentity, IdentityLineNamesEveryValue) {
    const auto loaded = LoadText(R"({"slug":"acme","defaultHost":"trade.acme.test","buildId":"b7"})");
    EXPECT_EQ(ClientIdentity::DescribeOf(loaded, false),
              "identity: broker-build=False buildId=b7 slug=acme host=trade.acme.test problem=''");
    const auto broken = LoadText("[]");
    // Even when loading fails the line names all fields, with "dev" as the build id and blanks for
    // slug and host.
    EXPECT_TRUE(ClientIdentity::DescribeOf(broken, true)
                    .startsWith("identity: broker-build=True buildId=dev slug= host= problem='brand.json is not valid: "));
}

TEST(ClientIdentity, WordmarkNeedsAFirstPart) {
    auto loaded = LoadText(R"({"name":"Acme","wordmark":{"part2":"fx"}})");
    // A second part alone drops the wordmark as a whole, so the name is used and "fx" does not
    // appear.
    EXPECT_FALSE(loaded.Current->Wordmark);
    EXPECT_EQ(ClientIdentity::WordmarkRunsOf(loaded.Current).Part1, "ACME");
    loaded = LoadText(R"({"wordmark":{"part1":" acme ","part2":"fx","accent":"first"}})");
    // Both parts are capitalised, the first is trimmed, and an accent of "first" sets the flag.
    EXPECT_EQ(loaded.Current->Wordmark, (ClientIdentity::WordmarkParts{"ACME", "FX", true}));
}

TEST(BrandTheme, DropsAnIncompleteOrInvalidSetWhole) {
    const QByteArray dark(kDark);
    QByteArray lightWithoutLive = dark;
    // The comma is removed along with the entry, so the text stays valid JSON and only the colour
    // set is at fault.
    lightWithoutLive.replace("\"liveBadge\":\"#00ff00\",", "");
    auto loaded = LoadText("{\"theme\":{\"dark\":" + dark + ",\"light\":" + lightWithoutLive + "}}");
    ASSERT_TRUE(loaded.Current->Theme);
    EXPECT_TRUE(loaded.Current->Theme->Dark);
    EXPECT_FALSE(loaded.Current->Theme->Light);
    EXPECT_EQ(loaded.Current->Theme->Dark->AccentBadge, "#aaBBcc");

    QByteArray badLine = dark;
    // An optional colour may be absent but not malformed: five digits reject the whole set, and
    // with no set left there is no theme.
    badLine.replace("}", ",\"line\":\"#12345\"}");
    loaded = LoadText("{\"theme\":{\"dark\":" + badLine + "}}");
    EXPECT_FALSE(loaded.Current->Theme);

    QByteArray goodLine = dark;
    goodLine.replace("}", ",\"line\":\"#AbCdEf\"}");
    loaded = LoadText("{\"theme\":{\"light\":" + goodLine + "}}");
    ASSERT_TRUE(loaded.Current->Theme && loaded.Current->Theme->Light);
    // Colours are kept as written, without changing their case.
    EXPECT_EQ(loaded.Current->Theme->Light->Line, QString("#AbCdEf"));
}

TEST(BrandAssets, ParsesOnlyHashAndSixHexDigits) {
    struct Case { const char* text; bool ok; quint32 argb; };
    const Case cases[] = {
        {"#1a2B3c", true, 0xFF1A2B3C}, {"#000000", true, 0xFF000000}, {"123456", false, 0},
        {"#12345g", false, 0}, {"#12345", false, 0}, {"#1234567", false, 0}, {"", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at 1 so that the failing rows prove it is reset to 0. A parsed colour gets full
        // alpha, so black gives 0xFF000000 and differs from a failure.
        quint32 argb = 1;
        EXPECT_EQ(BrandAssets::TryParseHex(c.text, argb), c.ok);
        EXPECT_EQ(argb, c.argb);
    }
}

TEST(BrandNamesAndPrompt, DeriveProductNamesAndPromptWords) {
    EXPECT_EQ(BrandNames::Terminal("ondeltrader", ""), "ondeltrader Vurize");
    // The platform's own name is matched in any letter case and gets its own title. A blank
    // product name is ignored, while a real one is trimmed and replaces the derived title.
    EXPECT_EQ(BrandNames::Terminal("ondelvurize", "  "), "OndelVurize Terminal");
    EXPECT_EQ(BrandNames::Terminal("Acme", " Acme Pro "), "Acme Pro");
    EXPECT_EQ(BrandNames::Backoffice("Acme", ""), "Acme Backoffice");

    struct Case { const char* prompt; const char* name; const char* expected; };
    // A given prompt keeps its letters and digits, in capitals and cut to six: "fx-1" becomes FX1.
    // If nothing is left, as with "!!", the name is used: initials for several words, so "one
    // two-three_four" gives OTT, or the first three letters of a single word. A blank name and one
    // made only of dashes have different fallbacks.
    const Case cases[] = {
        {"fx-1", "Acme", "FX1"}, {"abcdefgh", "", "ABCDEF"}, {"", "Acme Markets", "AM"}, {"", "Acme", "ACM"},
        {"", "  ", "OND"}, {"", "---", "ONDEL"}, {"", "one two-three_four", "OTT"}, {"!!", "a.b", "AB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.prompt) + "|" + c.name);
        EXPECT_EQ(BrandPrompt::For(c.prompt, c.name), c.expected);
    }
}
