/*
 * Parses small literal texts and compares what the elements, the walks and the writers give back
 * with values spelled out in the tests. Most tests enter through ParseJson, and those that need
 * the error or the options use JsonDocument::Parse. Number reading is checked against
 * std::from_chars bit for bit, and UTF-8 decoding against QString::fromUtf8, so a fast path can't
 * drift from the general one. The rest pins down ownership, the limits on depth and size, and
 * which accessors keep the source spelling instead of a decoded value.
 */
#include "shared/io/Json.h"
#include "shared/io/JsonWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstring>
#include <functional>
#include <random>
#include <string>

using namespace ondel::io;

namespace {

// A text as the readers meet it: a JSON string's member, read by NumberOrTextTo.
std::optional<double> TextNumber(std::string_view text) {
    // The bytes as they are, but for the controls a JSON string must escape.
    QByteArray json = "[\"";
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20)
            json += QByteArray("\\u00") + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
        else
            json += c;
    }
    const auto root = ParseJson(json + "\"]");
    double value = 0;
    // A text that doesn't parse as JSON gives a root that is no array, so it ends as nullopt just
    // like a text that is no number.
    if (!root.IsArray() || !root.At(0).View().NumberOrTextTo(value))
        return std::nullopt;
    return value;
}

}  // namespace

// A repeated name is resolved only on lookup: Names and ToJson still show both "b" members in
// their places, while root["b"] answers 2.
TEST(Json, KeepsMemberOrderNumberTextAndLastRepeatedNameWins) {
    const auto root = ParseJson(R"({"b":1,"a":"12.50","amount":12.50,"b":2,"big":123456789012345678901234567890})");
    ASSERT_TRUE(root.IsObject());
    EXPECT_EQ(root.Names(), (QStringList{"b", "a", "amount", "b", "big"}));
    EXPECT_EQ(root["b"].RawNumber(), "2");
    EXPECT_EQ(root["amount"].RawNumber(), "12.50");
    EXPECT_EQ(root["a"].String(), "12.50");
    EXPECT_EQ(root["big"].RawNumber(), "123456789012345678901234567890");
    // Thirty digits are far beyond 64 bits, so the integer accessor declines instead of wrapping,
    // while the raw text above stays complete.
    EXPECT_FALSE(root["big"].Int64().has_value());
    // A lookup on a missing value gives another undefined value, so a chain of lookups needs no
    // check at each step.
    EXPECT_TRUE(root["missing"]["deeper"].At(3).IsUndefined());
    EXPECT_EQ(root.ToJson(), R"({"b":1,"a":"12.50","amount":12.50,"b":2,"big":123456789012345678901234567890})");
}

TEST(Json, ScalarAccessorsAnswerOnlyForTheirOwnKind) {
    const auto root = ParseJson(R"({"n":9007199254740993,"f":1e400,"s":"x","t":true,"z":null,"tiny":1e-400})");
    // This is 2^53 + 1, which a double can't hold: reading it by way of a double would give
    // 9007199254740992.
    EXPECT_EQ(root["n"].Int64(), 9007199254740993LL);
    // Overflow and underflow are told apart: 1e400 is beyond the largest double and gives nothing,
    // but 1e-400 rounds to zero and is a valid answer.
    EXPECT_FALSE(root["f"].Double().has_value());
    EXPECT_EQ(root["tiny"].Double(), 0.0);
    EXPECT_FALSE(root["s"].Double().has_value());
    // String has no empty optional to return, so a wrong kind reads as empty text. Callers who
    // must tell that from a real "" have to check the kind.
    EXPECT_EQ(root["n"].String(), "");
    EXPECT_EQ(root["t"].Bool(), true);
    EXPECT_FALSE(root["z"].Bool().has_value());
    EXPECT_TRUE(root["z"].IsNull());
}

TEST(Json, EscapedAndNonAsciiTextReadsAndMatchesLikePlainText) {
    // Names and values mix escapes, raw UTF-8, a surrogate pair and a lone surrogate, so that
    // lookups have to compare characters and not source bytes.
    const QByteArray text = "{\"s\\u0079mbol\":\"EUR\\/USD\",\"caf\xC3\xA9\":\"cr\xC3\xA8me\",\"pair\":\"\\ud83d\\ude00\","
                            "\"lone\":\"a\\ud800b\",\"tab\":\"a\\tb\",\"\xE2\x82\xAC\":1}";
    const auto root = ParseJson(text);
    ASSERT_TRUE(root.IsObject());
    EXPECT_EQ(root["symbol"].String(), "EUR/USD");
    EXPECT_EQ(root.Get(QStringView(u"symbol")).String(), "EUR/USD");
    // In Latin-1 the last letter is the single byte E9, but in the document it is the two bytes C3
    // A9. The next lookup asks for the same name in UTF-16.
    EXPECT_EQ(root.Get(QLatin1StringView("caf\xE9")).String(), QString::fromUtf8("cr\xC3\xA8me"));
    EXPECT_EQ(root.Get(QStringView(u"caf\u00e9")).String(), QString::fromUtf8("cr\xC3\xA8me"));
    // Near misses must fail too: an unaccented last letter, and a name that is only a prefix of
    // the member's name.
    EXPECT_TRUE(root.Get(QStringView(u"cafe")).IsUndefined());
    EXPECT_TRUE(root.Get(QLatin1StringView("caf")).IsUndefined());
    EXPECT_EQ(root.Get(QStringView(u"\u20ac")).RawNumber(), "1");
    // The escapes d83d and de00 join into one character, U+1F600, whose UTF-8 form is these four
    // bytes.
    EXPECT_EQ(root["pair"].String(), QString::fromUtf8("\xF0\x9F\x98\x80"));
    // Half a pair has no UTF-8 form, yet it survives in the QString as the single unit D800.
    EXPECT_EQ(root["lone"].String(), QStringLiteral("a") + QChar(char16_t(0xD800)) + QStringLiteral("b"));
    EXPECT_EQ(root["tab"].String(), "a\tb");
    EXPECT_EQ(root.Names(), (QStringList{"symbol", QString::fromUtf8("caf\xC3\xA9"), "pair", "lone", "tab", QStringView(u"\u20ac").toString()}));
    // The same values written plainly are equal to the escaped ones.
    EXPECT_EQ(root["symbol"], ParseJson(R"("EUR/USD")"));
    EXPECT_EQ(ParseJson(R"({"symbol":"EUR/USD"})"), ParseJson(R"({"s\u0079mbol":"EUR\/USD"})"));
    EXPECT_FALSE(ParseJson(R"({"a":1})") == ParseJson(R"({"b":1})"));
    // Strings are equal by their decoded content, but numbers by their text: 1.0 and 1 are
    // different values here although they are the same number.
    EXPECT_FALSE(ParseJson(R"([1.0])") == ParseJson(R"([1])"));
}

TEST(Json, AByteOrderMarkInsideATextOrNameIsKept) {
    // QString::fromUtf8 drops a leading byte order mark, but inside a JSON string the mark is
    // content. The cases put it at the start of a name, twice at the start of a value, and right
    // after an escape, where a decoder working piece by piece would meet it as the start of a new
    // piece.
    const auto root = ParseJson("{\"\xEF\xBB\xBFl\":1,\"s\":\"\xEF\xBB\xBF\xEF\xBB\xBFx\",\"e\":\"\\n\xEF\xBB\xBFy\"}");
    ASSERT_TRUE(root.IsObject());
    EXPECT_TRUE(root["l"].IsUndefined());
    EXPECT_TRUE(root.Get(QStringView(u"l")).IsUndefined());
    EXPECT_EQ(root.Get(QStringView(u"\ufeffl")).RawNumber(), "1");
    EXPECT_EQ(root["s"].String(), QStringView(u"\ufeff\ufeffx").toString());
    EXPECT_EQ(root["e"].String(), QStringView(u"\n\ufeffy").toString());
    EXPECT_EQ(root.Names().first(), QStringView(u"\ufeffl").toString());
}

TEST(Json, ElementsOutliveTheirDocumentAndItsText) {
    JsonElement kept;
    {
        QByteArray text = R"({"rows":[{"id":"a"},{"id":"b"}]})";
        // The JsonDocument is a temporary that ends with this statement, and the text is
        // overwritten right after it. The kept element must therefore hold on to whatever it reads
        // from.
        kept = JsonDocument::Parse(text).Root()["rows"].At(1);
        text.fill('x');
    }
    EXPECT_EQ(kept["id"].String(), "b");
    char buffer[] = R"(["borrowed"])";
    // fromRawData wraps the buffer without copying it, so clearing the buffer afterwards shows
    // whether parsing took its own copy of the bytes. The size leaves out the closing NUL.
    const JsonElement borrowed = JsonDocument::Parse(QByteArray::fromRawData(buffer, sizeof buffer - 1)).Root();
    std::memset(buffer, ' ', sizeof buffer - 1);
    EXPECT_EQ(borrowed.At(0).String(), "borrowed");
}

struct BadCase { const char* name; QByteArray text; JsonParseOptions options; };

TEST(Json, MalformedInputGivesAnErrorNeverACrash) {
    // The NUL case passes its length, 4, because a plain literal would stop at the NUL and leave
    // the valid text "[1]". Depth 65 is one more than the default limit accepts, and the last case
    // sets a limit of 4 against a text of 7 bytes. In the UTF-8 case, C3 needs a continuation byte
    // and 28 is not one.
    const BadCase cases[] = {
        {"empty", "", {}},
        {"truncated", R"({"a":)", {}},
        {"trailing comma", R"({"a":1,})", {}},
        {"comment", "{/*c*/}", {}},
        {"two roots", "{} {}", {}},
        {"NaN", "[NaN]", {}},
        {"bad utf-8", "[\"\xC3\x28\"]", {}},
        {"nul byte", QByteArray("[1]\0", 4), {}},
        {"too deep", QByteArray(65, '[') + QByteArray(65, ']'), {}},
        {"too big", "[1,2,3]", {false, false, 64, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = JsonDocument::Parse(c.text, c.options);
        EXPECT_FALSE(doc.IsValid());
        EXPECT_FALSE(doc.Error().isEmpty());
        // Root may be called on a failed document: it gives an undefined value, so code that skips
        // the validity check finds nothing instead of half a tree.
        EXPECT_TRUE(doc.Root().IsUndefined());
    }
}

TEST(Json, DepthLimitAndOptionalLeniency) {
    // Exactly 64 levels still pass. Together with the case of 65 in the test above, this fixes the
    // limit on both sides.
    EXPECT_TRUE(JsonDocument::Parse(QByteArray(64, '[') + QByteArray(64, ']')).IsValid());
    const JsonParseOptions lenient{true, true};
    const auto doc = JsonDocument::Parse(QByteArray("// note\n{\"a\":[1,2,],}"), lenient);
    ASSERT_TRUE(doc.IsValid()) << doc.Error().toStdString();
    // The trailing comma adds no element, so the size is 2 and not 3.
    EXPECT_EQ(doc.Root()["a"].Size(), 2);
    // A byte order mark before the document is accepted without the lenient options.
    EXPECT_TRUE(JsonDocument::Parse(QByteArray("\xEF\xBB\xBF{}")).IsValid());
}

TEST(Json, InvariantDoubleParsing) {
    struct Case { const char* text; std::optional<double> expected; };
    // Blanks around the number, a plus sign and a missing leading zero are accepted, though JSON
    // itself allows none of the last two. Decimal commas, blanks inside, hex, names such as NaN
    // and values too large for a double give nothing, so a result is a finite number in one fixed
    // notation.
    const Case cases[] = {
        {"1.5", 1.5}, {" -2.25 ", -2.25}, {"+3", 3.0}, {"1e3", 1000.0}, {".5", 0.5},
        {"1,5", std::nullopt}, {"NaN", std::nullopt}, {"Infinity", std::nullopt}, {"1e400", std::nullopt},
        {"0x10", std::nullopt}, {"", std::nullopt}, {"--1", std::nullopt}, {"1 000", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseInvariantDouble(QString::fromLatin1(c.text)), c.expected);
    }
}

// The one-pass walk gives every member in order, repeats included, with names as UTF-8 (escapes decoded) and
// values that read exactly as the elements do.
TEST(Json, MemberWalkGivesNamesAsUtf8AndValuesThatReadLikeElements) {
    // The literal is split before "bom" because b is a hex digit: written in one piece, the escape
    // \xBF would swallow it.
    const QByteArray text = "{\"id\":\"a\",\"s\\u0079m\":\"EUR\\/USD\",\"caf\xC3\xA9\":1.50,\"lone\\ud800\":null,"
                            "\"id\":\"b\",\"rows\":[1,\"x\",{\"k\":true}],\"\xEF\xBB\xBF" "bom\":\" 2.5 \"}";
    const JsonElement root = ParseJson(text);
    ASSERT_TRUE(root.IsObject());
    QList<std::string> names;
    QStringList exact;
    QList<JsonValue> values;
    // Three lists are filled in step, so one index means the same member in names, exact and
    // values, even where "id" occurs twice.
    root.View().ForEachMember([&](std::string_view name, const JsonValue& v) {
        names << std::string(name);
        exact << v.Name();
        values << v;
    });
    // The name with a lone surrogate can't be UTF-8, so the walk hands out the replacement
    // character, EF BF BD, in its place. The exact name, compared on the next line, keeps the
    // surrogate.
    EXPECT_EQ(names, (QList<std::string>{"id", "sym", "caf\xC3\xA9", "lone\xEF\xBF\xBD", "id", "rows", "\xEF\xBB\xBF" "bom"}));
    EXPECT_EQ(exact, root.Names());
    ASSERT_EQ(values.size(), 7);
    // PlainString hands out the text only where the source has no escape. The second member has
    // escapes in both name and value, so its plain forms are empty and String has to decode it.
    EXPECT_EQ(values[0].PlainString(), std::optional<std::string_view>("a"));
    EXPECT_EQ(values[1].String(), "EUR/USD");
    EXPECT_FALSE(values[1].PlainString().has_value());
    EXPECT_EQ(values[1].PlainName(), std::nullopt);
    EXPECT_EQ(values[2].NumberText(), "1.50");
    EXPECT_EQ(values[2].RawNumber(), "1.50");
    EXPECT_EQ(values[2].Double(), 1.5);
    EXPECT_TRUE(values[3].IsNull());
    EXPECT_EQ(values[5].Element(), root["rows"]);
    EXPECT_EQ(values[6].String(), root.Members()[6].second.String());
    int items = 0;
    values[5].ForEachItem([&](const JsonValue& item) {
        EXPECT_EQ(item.Element(), root["rows"].At(items));
        ++items;
    });
    EXPECT_EQ(items, 3);
    int none = 0;
    // Walking with the wrong kind, or walking an undefined value, makes no call and raises no
    // error.
    values[5].ForEachMember([&](std::string_view, const JsonValue&) { ++none; });
    JsonValue().ForEachItem([&](const JsonValue&) { ++none; });
    EXPECT_EQ(none, 0);
    EXPECT_EQ(JsonElement().View().Kind(), JsonKind::Undefined);
}

TEST(Json, InvariantDoubleParsingOfUtf8TextMatchesTheTextForm) {
    // No result is written out here: the two readers only have to agree, whether they accept or
    // refuse. The literals with \xA0 and \xBF are split because the digit after them would be read
    // as part of the escape.
    for (const char* text : {"1.5", " 2.5 ", "\t3", "1,5", "", "-", "+1", "1e400", "1e-400", "\xC2\xA0" "4", "\xEF\xBB\xBF" "5", "inf", "0x10"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TextNumber(text), ParseInvariantDouble(Utf8Text(text, qsizetype(std::strlen(text)))));
    }
}

TEST(Json, ShortDecimalsReadExactlyAsTheGeneralReaderReadsThem) {
    // Every length up to past the short form's 15 digits, every place of the point, both signs.
    std::mt19937_64 random(7);
    for (int n = 0; n < 20000; ++n) {
        // Lengths run from 1 to 18, so both sides of 15 digits are covered.
        const int length = 1 + int(random() % 18);
        std::string text;
        for (int i = 0; i < length; ++i)
            text += char('0' + random() % 10);
        // The point can fall anywhere from 0 to length, and at either end none is inserted, which
        // leaves a whole number. With the digits 123, point 1 gives 1.23, while points 0 and 3
        // give 123.
        const int point = int(random() % (length + 1));
        if (point > 0 && point < length)
            text.insert(size_t(point), 1, '.');
        if (random() % 2)
            text.insert(0, 1, '-');
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected, std::chars_format::general);
        SCOPED_TRACE(text);
        // The text goes to ReadJsonDouble directly, so leading zeros such as 007, which a JSON
        // document would refuse as a number, are compared as well.
        const auto json = ReadJsonDouble(text);
        const auto invariant = TextNumber(text);
        ASSERT_TRUE(json && invariant);
        // Comparing bits catches an error in the last place and also tells -0 from 0, which ==
        // treats as equal.
        EXPECT_EQ(std::bit_cast<uint64_t>(*json), std::bit_cast<uint64_t>(expected));
        EXPECT_EQ(std::bit_cast<uint64_t>(*invariant), std::bit_cast<uint64_t>(expected));
    }
    for (const char* text : {"-0", "0.0", "-0.000", "1.", ".5", "1e5", "999999999999999", "0.000000000000001"}) {
        SCOPED_TRACE(text);
        double expected = 0;
        // The sign is taken off before the reference read and put back at the comparison, so "-0"
        // expects the negated zero with its sign bit set.
        const char* begin = text[0] == '-' ? text + 1 : text;
        const auto [ptr, ec] = std::from_chars(begin, text + std::strlen(text), expected, std::chars_format::general);
        const auto read = TextNumber(text);
        // The reference counts as a success only if it used up the whole text, since from_chars
        // also succeeds on a valid beginning followed by something else.
        ASSERT_EQ(read.has_value(), ec == std::errc() && ptr == text + std::strlen(text));
        if (read) {
            EXPECT_EQ(std::bit_cast<uint64_t>(*read), std::bit_cast<uint64_t>(text[0] == '-' ? -expected : expected));
        }
    }
}

TEST(JsonWriter, WritesAParsedValueBackWithItsEscapesAndNumberTexts) {
    const auto root = ParseJson(R"({"a\"b":["x\u0001y","\u00e9\\",{"\u00e9":[1.50,-0,1E+2,true,false,null,{}]},[]],"k":"\ud800z"})");
    ASSERT_TRUE(root.IsObject());
    const QByteArray e = "\xC3\xA9";
    // The text with the lone surrogate is expected in whatever form Quote gives it, so this ties
    // ToJson to Quote without fixing the replacement.
    EXPECT_EQ(root.ToJson(), QByteArray(R"({"a\"b":["x\u0001y",")") + e + R"(\\",{")" + e +
                                 R"(":[1.50,-0,1E+2,true,false,null,{}]},[]],"k":)" + JsonWriter::Quote(root["k"].String()) + "}");
    EXPECT_EQ(root["a\"b"].At(2).ToJson(), QByteArray(R"({")") + e + R"(":[1.50,-0,1E+2,true,false,null,{}]})");
    JsonWriter inside;
    // Parsed elements can be placed inside a text being written, and the writer puts the comma
    // between them.
    inside.BeginArray().Element(root["a\"b"].At(3)).Element(root["k"]).EndArray();
    EXPECT_EQ(inside.Take(), "[[]," + JsonWriter::Quote(root["k"].String()) + "]");
}

TEST(JsonWriter, WritesCompactAndIndentedLayouts) {
    JsonWriter compact;
    // Only quotes, backslashes and controls need escapes, so the accented letter goes out as its
    // two UTF-8 bytes. Commas and colons come from the writer, and the callers only give keys and
    // values in order.
    compact.BeginObject().Key("a").String("q\"\n\x01é").Key("n").Double(0.1).Key("e").BeginArray().EndArray().EndObject();
    EXPECT_EQ(compact.Take(), QByteArray("{\"a\":\"q\\\"\\n\\u0001\xC3\xA9\",\"n\":0.1,\"e\":[]}"));

    JsonWriter indented(JsonWriter::Layout::Indented);
    indented.BeginObject().Key("a").Int(1).Key("b").BeginArray().Bool(true).Null().EndArray().EndObject();
    EXPECT_EQ(indented.Take(), QByteArray("{\n  \"a\": 1,\n  \"b\": [\n    true,\n    null\n  ]\n}"));
}

TEST(Json, Utf8TextReadsEveryTextAsTheDecoderDoesAndKeepsALeadingByteOrderMark) {
    // The cases built on this are 127, 128 and 129 bytes long, one on each side of the length
    // where the method changes and one exactly on it.
    const QByteArray ascii127(127, 'a');
    const QByteArray cases[] = {
        "a",
        QByteArray("x\0y", 3),           // a NUL inside the text is content
        "\x01\x7F tab\t",
        ascii127,
        ascii127 + "b",                  // the longest text widened directly
        ascii127 + "bc",                 // one past it
        ascii127 + "\xC3\xA9",           // a letter beyond ASCII at the end
        "\xC3\xA9t\xC3\xA9",
        "bad \xFF byte",                 // invalid UTF-8 as the decoder replaces it
        "\xF0\x9F\x92\xB6 money",
    };
    // None of these texts starts with a byte order mark, because there the two functions differ on
    // purpose.
    for (const QByteArray& bytes : cases)
        EXPECT_EQ(Utf8Text(bytes.constData(), bytes.size()), QString::fromUtf8(bytes)) << bytes.toHex().constData();
    EXPECT_TRUE(Utf8Text("", 0).isEmpty());
    // Five bytes become three characters, the mark and "ok". QString::fromUtf8 would give only
    // "ok".
    EXPECT_EQ(Utf8Text("\xEF\xBB\xBFok", 5), QString(QChar(0xFEFF)) + QStringLiteral("ok"));
}

TEST(JsonWriter, CompactTextIsToJsonAsTextThroughOneReusedBuffer) {
    // A value past the buffer's kept room, then smaller ones: each text is its own value's, none a leftover.
    QByteArray big = R"({"rows":[)";
    // The 5000 rows make a compact text of roughly 69,000 bytes, and the escaped letter in each
    // keeps the output from being a plain copy of the source.
    for (int i = 0; i < 5000; ++i)
        big += (i ? ",\"" : "\"") + QByteArray::number(i) + "-\\u00e9-row\"";
    big += "]}";
    const auto values = {ParseJson(big), ParseJson(R"({"from":1.50,"to":[true,null,"a\"b"]})"), ParseJson("[]"),
                         ParseJson(R"({"\u00e9":"x"})"),
                         ParseJson(R"({"q":"\"lead","t":"tail\\","c":"\u0001\t\u001fmid\n","p":"plain run"})")};
    for (const JsonElement& value : values) {
        // Without this, a value that failed to parse could pass by comparing two equally useless
        // texts.
        ASSERT_FALSE(value.IsUndefined());
        EXPECT_EQ(CompactJsonText(value.View()), QString::fromUtf8(value.ToJson()));
    }
    const auto upper = [](std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toUpper(); };
    // The second argument turns the UTF-8 text into the result, so its upper-casing shows in the
    // names as well as the values.
    EXPECT_EQ(CompactJsonText(ParseJson(R"({"a":"b"})").View(), upper), u"{\"A\":\"B\"}");
}

TEST(Json, WrittenTextIsEachValueExactlyAsTheDocumentHasIt) {
    // Spacing is deliberately uneven, so a text rebuilt from the parsed values would not match the
    // source slices.
    const QByteArray text = "\xEF\xBB\xBF [ {\"a\": 1,  \"b\" :[ 2.0 ,{} ,[ ] ]} , 1E+2, \"x\\\"y\", \"plain\", true,null , "
                            "{ \"\\u00e9\": \"\\u00e9\" }, [[ ], { }] ] ";
    const auto root = ParseJson(text);
    ASSERT_TRUE(root.IsArray());
    const auto written = [](const JsonElement& v) { return v.WrittenText() ? std::string(*v.WrittenText()) : std::string("(none)"); };
    // The slice runs from the opening to the closing bracket. The byte order mark and the blanks
    // outside are not part of it.
    EXPECT_EQ(written(root), "[ {\"a\": 1,  \"b\" :[ 2.0 ,{} ,[ ] ]} , 1E+2, \"x\\\"y\", \"plain\", true,null , "
                             "{ \"\\u00e9\": \"\\u00e9\" }, [[ ], { }] ]");
    EXPECT_EQ(written(root.At(0)), "{\"a\": 1,  \"b\" :[ 2.0 ,{} ,[ ] ]}");
    EXPECT_EQ(written(root.At(0)["b"]), "[ 2.0 ,{} ,[ ] ]");
    EXPECT_EQ(written(root.At(0)["b"].At(1)), "{}");
    EXPECT_EQ(written(root.At(0)["b"].At(2)), "[ ]");
    EXPECT_EQ(written(root.At(1)), "1E+2");
    EXPECT_EQ(written(root.At(2)), "(none)");   // escapes: only the decoded text is kept
    EXPECT_EQ(written(root.At(3)), "\"plain\"");
    EXPECT_EQ(written(root.At(4)), "true");
    EXPECT_EQ(written(root.At(5)), "null");
    // Escapes inside a container don't cost it its text, unlike the escaped string at index 2.
    EXPECT_EQ(written(root.At(6)), "{ \"\\u00e9\": \"\\u00e9\" }");
    EXPECT_EQ(written(root.At(7).At(0)), "[ ]");
    EXPECT_EQ(written(root.At(7).At(1)), "{ }");
    // The array has eight items, so index 9 is past the end and gives an undefined value, which
    // has no text.
    EXPECT_EQ(written(root.At(9)), "(none)");
    // A member walk's views give the same texts.
    root.At(0).View().ForEachMember([&](std::string_view name, const JsonValue& v) {
        EXPECT_EQ(std::string(*v.WrittenText()), name == "a" ? "1" : "[ 2.0 ,{} ,[ ] ]");
    });
    EXPECT_EQ(std::string(*ParseJson("{}").WrittenText()), "{}");
}

TEST(Json, EveryValuesWrittenTextReadsBackAsTheSameValue) {
    // Strings hold an escaped quote and end in an escaped backslash, so finding where a container
    // ends by searching for quotes alone would go wrong.
    const QByteArray text = R"( {"rows" : [ {"id":"a\u00e9", "n": -0.0e+1 ,"o":{ "p" :[[],[ {} ],null,true]} } , [1,[2,[3, "x" ]]] ],)"
                            "\n\t\"k\":{\"\\\"q\":\"v\\\\\",\"e\":{}}, \"last\" : [ false ] }";
    const auto root = ParseJson(text);
    ASSERT_TRUE(root.IsObject());
    int containers = 0;
    // A std::function is needed because the lambda calls itself. The ASSERT inside it leaves only
    // the current call, not the whole test.
    const std::function<void(const JsonElement&)> check = [&](const JsonElement& v) {
        if (v.IsArray() || v.IsObject()) {
            ++containers;
            const auto written = v.WrittenText();
            ASSERT_TRUE(written);
            const auto again = ParseJson(QByteArray(written->data(), qsizetype(written->size())));
            EXPECT_EQ(again, v) << *written;
        }
        for (const JsonElement& item : v.Items())
            check(item);
        if (v.IsObject())
            for (const auto& [name, member] : v.Members())
                check(member);
    };
    check(root);
    // The root, ten in "rows" counting itself, "k" with its "e", and "last" make 14. The count
    // shows that the recursion reached them all and none twice.
    EXPECT_EQ(containers, 14);
}

TEST(Json, ForEachItemVisitsTheItemsInOrderAndCopiesOutliveTheWalk) {
    QList<JsonElement> kept;
    {
        const auto root = ParseJson(R"({"rows":[1,"two",{"n":3},[4],null]})");
        // Each item is copied out of the walk, and the root is gone at the end of the block, so
        // the reads below depend on the copies alone.
        root[u"rows"].ForEachItem([&](const JsonElement& item) { kept.append(item); });
        int visits = 0;
        for (const JsonElement& other : {root, root[u"rows"][0], root[u"missing"]})
            other.ForEachItem([&](const JsonElement&) { ++visits; });
        EXPECT_EQ(visits, 0) << "an object, a number and a missing value have no items";
    }
    // The document lives on in the copies.
    ASSERT_EQ(kept.size(), 5);
    EXPECT_EQ(kept[0].Int64(), 1);
    EXPECT_EQ(kept[1].String(), "two");
    EXPECT_EQ(kept[2][u"n"].Int64(), 3);
    EXPECT_EQ(kept[3].At(0).Int64(), 4);
    EXPECT_TRUE(kept[4].IsNull());
}
