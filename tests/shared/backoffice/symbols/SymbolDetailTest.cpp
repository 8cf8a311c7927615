/*
 * Pins the rules behind a symbol's detail page: editing single fields, reordering, reading a stop
 * level and laying out the sections. SymbolEdit::Apply works on one field by key and returns an
 * edited copy or an error text. SymbolOrder returns only the positions that have to change, and
 * SymbolSections turns a symbol into labelled figures. Typed text is refused when reading it could
 * alter its meaning.
 */
#include "shared/backoffice/symbols/SymbolDetail.h"

#include <gtest/gtest.h>

namespace ondel::test {
namespace {

using backoffice::BrokerSymbol;
using backoffice::SymbolEdit;
using backoffice::SymbolOrder;

// An empty order stands for a symbol that was never given a position.
BrokerSymbol Ordered(const char* id, std::optional<int> order) {
    BrokerSymbol s;
    s.BrokerSymbolId = QString::fromUtf8(id);
    s.SymbolName = QString::fromUtf8(id).toUpper();
    s.DisplayOrder = order;
    return s;
}

TEST(SymbolEditApply, StoresPlainValuesAndRefusesWhatWouldChangeTheirMeaning) {
    const BrokerSymbol s = Ordered("bs-a", 4);
    struct Case {
        const char* key;
        const char* text;
        const char* stored;   // the field's text after the edit; nullptr: cleared
        const char* error;
    };
    // Tick size takes no comma, but tick value drops it as a thousands separator: "1,234.5" is
    // stored as 1234.5. Stored text is tidied: blanks and a trailing plus go, and currencies
    // become upper case. Eleven decimals are refused in either notation, 0.00000000001 or 1e-11.
    const Case cases[] = {
        {"tsize", "0.00001", "0.00001", ""},
        {"tsize", "0,00001", nullptr, "Tick size: a number, 0 or more, up to 10 decimals"},   // not read as 1
        {"tsize", "0.00000000001", nullptr, "Tick size: a number, 0 or more, up to 10 decimals"},
        {"tsize", "-0.1", nullptr, "Tick size: a number, 0 or more, up to 10 decimals"},
        {"tsize", "1e-11", nullptr, "Tick size: a number, 0 or more, up to 10 decimals"},
        {"tvalue", "1,234.5", "1234.5", ""},
        {"tvalue", "5+", "5", ""},
        {"minit", " 0.5 ", "0.5", ""},
        {"mcur", "  usd ", "USD", ""},
        {"pcur", "us1", nullptr, "Profit currency: 3 letters like USD"},
        {"freeze", "1.5", nullptr, "Freeze level: a whole number of points"},
        {"order", "+3", nullptr, "Display order: a whole number"},
        {"order", "99999999999", nullptr, "Display order: a whole number"},
        {"order", "12", "12", ""},
    };
    // Reads back the field that a key edits, with whole numbers turned into text so that one table
    // can hold all cases. Any key not listed ends up at DisplayOrder, so a new key in the table
    // needs its own line here.
    const auto field = [](const BrokerSymbol& b, const QString& key) -> std::optional<QString> {
        if (key == u"tsize") return b.TickSize;
        if (key == u"tvalue") return b.TickValue;
        if (key == u"minit") return b.MarginInitial;
        if (key == u"mcur") return b.MarginCurrency;
        if (key == u"pcur") return b.ProfitCurrency;
        if (key == u"freeze") return b.FreezeLevel ? std::optional(QString::number(*b.FreezeLevel)) : std::nullopt;
        return b.DisplayOrder ? std::optional(QString::number(*b.DisplayOrder)) : std::nullopt;
    };
    for (const Case& c : cases) {
        const QString key = QString::fromUtf8(c.key);
        const auto [edited, error] = SymbolEdit::Apply(s, key, QString::fromUtf8(c.text));
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.key << " " << c.text;
        // For these keys the result is either an edited symbol or an error, never both and never
        // neither.
        EXPECT_EQ(edited.has_value(), error.isEmpty()) << c.key << " " << c.text;
        if (edited) {
            EXPECT_EQ(field(*edited, key), c.stored ? std::optional(QString::fromUtf8(c.stored)) : std::nullopt) << c.key << " " << c.text;
        }
    }
    // Empty text clears the position instead of being refused as no number.
    EXPECT_EQ(SymbolEdit::Apply(s, QStringLiteral("order"), QString()).first->DisplayOrder, std::nullopt);
    EXPECT_EQ(SymbolEdit::Apply(s, QStringLiteral("desc"), QString(501, u'x')).second, QStringLiteral("Description: at most 500 characters"));
    // "digits" is not editable here: there is no symbol and no error, so a caller has to check for
    // the symbol and not rely on an empty error.
    const auto other = SymbolEdit::Apply(s, QStringLiteral("digits"), QStringLiteral("5"));
    EXPECT_FALSE(other.first);
    EXPECT_TRUE(other.second.isEmpty());
}

TEST(SymbolOrderMoves, ChangeOnlyThePositionsThatMove) {
    // The list is deliberately out of order: moves work on the sorted positions a, b, c, d. The
    // symbol without an id does not appear in any change and does not shift the numbers.
    const QList<BrokerSymbol> four{Ordered("d", 4), Ordered("a", 1), Ordered("c", 3), Ordered("b", 2), Ordered("", 0)};
    using Changes = QList<SymbolOrder::Change>;
    // Moving down, "a" takes the place of "c", and b and c each move up one; "d" stays at 4 and is
    // not listed.
    EXPECT_EQ(SymbolOrder::MovedTo(four, "a", "c"), (Changes{{"b", 1}, {"c", 2}, {"a", 3}}));
    EXPECT_EQ(SymbolOrder::MovedTo(four, "c", "a"), (Changes{{"c", 1}, {"a", 2}, {"b", 3}}));
    EXPECT_EQ(SymbolOrder::Moved(four, "d", -1), (Changes{{"d", 3}, {"c", 4}}));
    // The first symbol cannot go higher, and an unknown id moves nothing; both give an empty list.
    EXPECT_TRUE(SymbolOrder::Moved(four, "a", -1).isEmpty());
    EXPECT_TRUE(SymbolOrder::MovedTo(four, "zz", "a").isEmpty());
    // Symbols without a position are sorted after all that have one.
    const auto sorted = SymbolOrder::Sorted({Ordered("x", std::nullopt), Ordered("b", 2), Ordered("a", 1), Ordered("c", 3)});
    QStringList ids;
    for (const auto& s : sorted)
        ids << s.BrokerSymbolId;
    EXPECT_EQ(ids, (QStringList{"a", "b", "c", "x"}));
    // A step of 0 only puts out-of-line positions right.
    EXPECT_EQ(SymbolOrder::Moved({Ordered("a", 5), Ordered("b", 9)}, "a", 0), (Changes{{"a", 1}, {"b", 2}}));
}

TEST(StopLevelInputRead, AcceptsWholePointsUpToTheCap) {
    using backoffice::StopLevelInput;
    // Empty text means 0. Commas and blanks between digits are dropped, and the cap of 100000 is
    // itself allowed.
    const std::pair<const char*, std::optional<int>> typed[] = {{"", 0},          {"0", 0},           {"100,000", 100000}, {"100 000", 100000},
                                                                {"-1", std::nullopt}, {"100001", std::nullopt}, {"1.5", std::nullopt}};
    for (const auto& [text, value] : typed)
        EXPECT_EQ(StopLevelInput::TryParse(QString::fromUtf8(text)), value) << text;
    // Reading from JSON is stricter than reading typed text: the value must be a whole number, and
    // "12" as a string is not accepted.
    EXPECT_EQ(StopLevelInput::Of(io::ParseJson(R"({"stopLevel":12})")), 12);
    EXPECT_EQ(StopLevelInput::Of(io::ParseJson(R"({"stopLevel":12.5})")), std::nullopt);
    EXPECT_EQ(StopLevelInput::Of(io::ParseJson(R"({"stopLevel":"12"})")), std::nullopt);
    EXPECT_EQ(StopLevelInput::Cell(1500), QStringLiteral("1,500"));
}

TEST(SymbolSectionsFor, MarksUnsetFiguresAndTonesTheSwaps) {
    BrokerSymbol s = Ordered("bs-a", std::nullopt);
    s.MaxExposure = QStringLiteral("0");
    s.SwapLong = QStringLiteral("-1.5");
    // This minus is U+2212 and not the ASCII hyphen of SwapLong. It is not read as a negative
    // number, so the short swap below has no tone.
    s.SwapShort = QStringLiteral("\u22121.5");
    s.Sessions = {{"TRADE", 1, "00:00", "24:00"}};
    const auto sections = backoffice::SymbolSections::For(s);
    ASSERT_EQ(sections.size(), 5);
    // Returns an empty figure when the label is not in the section, so comparing a value with
    // QString() holds for a missing figure as well as for an empty one.
    const auto figure = [&](int section, const QString& label) {
        for (const auto& f : sections[section].Figures)
            if (f.Label == label)
                return f;
        return backoffice::Figure{};
    };
    EXPECT_EQ(figure(0, "Tick size"), (backoffice::Figure{"Tick size", "Not set", "mu", ""}));
    EXPECT_EQ(figure(0, "Price source").Value, QStringLiteral("Not set"));
    EXPECT_EQ(figure(1, "Min volume (lots)").Value, QString());
    // A limit of "0" means unlimited and is shown in words with the muted tone.
    EXPECT_EQ(figure(1, "Max lots per account (lots)"), (backoffice::Figure{"Max lots per account (lots)", "No limit", "mu", ""}));
    EXPECT_EQ(figure(2, "Swap long (per lot)").Tone, QStringLiteral("dn"));
    EXPECT_EQ(figure(2, "Swap short (per lot)").Tone, QString());
    // The one session is of kind TRADE, so the quote windows are unset and muted.
    EXPECT_EQ(figure(4, "Trade windows").Value, QStringLiteral("1"));
    EXPECT_EQ(figure(4, "Quote windows").Tone, QStringLiteral("mu"));
    EXPECT_EQ(figure(4, "Time zone").Value, QStringLiteral("UTC"));
}

}  // namespace
}  // namespace ondel::test
