#include "shared/api/records/ExecutionFields.h"
#include "shared/api/records/RecordFields.h"
#include "shared/api/records/TextPack.h"

#include "RecordTestSupport.h"

#include <map>

using namespace ondel::api;
using ondel::api::fixture::Json;

TEST(RecordTexts, SharedTextsNeverMistakeOneTextForAnotherOfTheSameShape) {
    // Same length and the same first and last eight bytes: only the middle tells them apart.
    const std::string_view pairs[][2] = {
        {"account-000-A-0000-xyz", "account-000-B-0000-xyz"},
        {"EURUSD", "EURUSE"},
        {"123456789", "123456788"},
        {"abcdefgh-abcdefgh", "abcdefgh+abcdefgh"},
        {"0123456789012345678901234567890123456789", "0123456789012345678901234567891123456789"},
        // Shorter than a word: every length, told apart by one inner byte.
        {"A", "B"}, {"ab", "ac"}, {"abc", "axc"}, {"abcd", "abxd"}, {"abcde", "abxde"}, {"abcdef", "abcxef"},
        {"abcdefg", "abcxefg"}, {"abcdefg", "abcdefgh"},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& pair : pairs) {
            for (const std::string_view text : pair) {
                const QString read = fields::SharedUtf8(text);
                EXPECT_EQ(read, QLatin1StringView(text.data(), qsizetype(text.size()))) << text;
            }
        }
    }
}

TEST(RecordTexts, ExecutionFieldsSortByNameAndKeepTheLastOfARepeatedName) {
    // Few fields are sorted in place, many the general way: both give the map's order and values.
    for (const int count : {5, 24, 25, 60}) {
        QByteArray text = "{";
        std::map<QString, QString> expected;
        for (int i = 0; i < count; ++i) {
            const int n = (i * 37) % count;  // a shuffled order
            const QByteArray name = "f" + QByteArray::number(n);
            text += (i ? "," : "") + ("\"" + name + "\":\"v" + QByteArray::number(i) + "\"");
            expected[QString::fromLatin1(name)] = u'v' + QString::number(i);
        }
        // A repeat of the first name read: the last one wins.
        text += R"(,"f0":"last"})";
        expected[QStringLiteral("f0")] = QStringLiteral("last");
        const auto list = ExecutionFields::ListOfValue(Json(text.constData()).View());
        ASSERT_TRUE(list.has_value());
        std::map<QString, QString> read;
        QString previous;
        for (const auto entry : *list) {
            EXPECT_LT(previous, entry.Name.toString()) << count;
            previous = entry.Name.toString();
            read[previous] = entry.Value.toString();
        }
        EXPECT_EQ(read, expected) << count;
    }
}

TEST(RecordTexts, PackedTextsReadAsTextDoAndStandAlone) {
    // Plain ASCII joins the pack; escapes, other letters, empty texts and other kinds are read on their own.
    const ondel::io::JsonElement row = Json(R"({"a":"deal-1","b":"é","c":"","d":5,"e":"x\ny","f":null,"g":"2024-05-01T10:00:00Z"})");
    std::vector<QString> packed(size_t(row.Size()));
    fields::TextPack pack;
    size_t i = 0;
    row.View().ForEachMember([&](std::string_view, const ondel::io::JsonValue& v) { pack.Text(v, packed[i++]); });
    pack.Finish();
    i = 0;
    row.View().ForEachMember([&](std::string_view name, const ondel::io::JsonValue& v) {
        SCOPED_TRACE(std::string(name));
        const QString& text = packed[i++];
        EXPECT_EQ(text, fields::Text(v));
        EXPECT_EQ(text.isNull(), fields::Text(v).isNull());
        // Ended by a zero unit, as every QString is.
        EXPECT_EQ(text.utf16()[text.size()], 0);
    });
    // A change to one slice leaves the others alone, and a slice outlives the rest of the pack.
    QString first = packed[0];
    packed[0].append(u"-changed");
    EXPECT_EQ(packed[6], "2024-05-01T10:00:00Z");
    packed.clear();
    EXPECT_EQ(first, "deal-1");
    first.append(u'!');
    EXPECT_EQ(first, "deal-1!");

    // A repeated member: the last value wins, whichever way each was read.
    for (const char* json : {R"({"id":"plain","id":"esc\u0041pe"})", R"({"id":"esc\u0041pe","id":"plain"})",
                             R"({"id":"plain","id":7})"}) {
        SCOPED_TRACE(json);
        const ondel::io::JsonElement repeated = Json(json);
        QString id;
        fields::TextPack texts;
        repeated.View().ForEachMember([&](std::string_view, const ondel::io::JsonValue& v) { texts.Text(v, id); });
        texts.Finish();
        EXPECT_EQ(id, repeated.Members().last().second.String());
    }
}

TEST(RecordTexts, PacksOfManyRecordsKeepTheirTextsWhileOthersGrowOrGo) {
    // Enough records that their texts fill more than one shared block.
    constexpr int kRecords = 400;
    std::vector<std::pair<QString, QString>> records(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        const ondel::io::JsonElement row =
            Json(QStringLiteral(R"({"id":"deal-%1","at":"2024-05-01T10:00:%2Z"})").arg(i).arg(i % 60, 2, 10, QLatin1Char('0')).toUtf8());
        const ondel::io::JsonElement id = row[u"id"];
        const ondel::io::JsonElement at = row[u"at"];
        fields::TextPack texts;
        texts.Text(id.View(), records[size_t(i)].first);
        texts.Text(at.View(), records[size_t(i)].second);
        texts.Finish();
    }
    // Every other record grows its texts or goes; the rest read as they were read.
    for (int i = 0; i < kRecords; i += 2) {
        if (i % 4 == 0)
            records[size_t(i)] = {};
        else
            records[size_t(i)].first.append(QStringLiteral("-grown-by-many-units"));
    }
    for (int i = 0; i < kRecords; ++i) {
        SCOPED_TRACE(i);
        const auto& [id, at] = records[size_t(i)];
        if (i % 4 == 0)
            continue;
        EXPECT_EQ(id, QStringLiteral("deal-%1").arg(i) + (i % 2 == 0 ? QStringLiteral("-grown-by-many-units") : QString()));
        EXPECT_EQ(at, QStringLiteral("2024-05-01T10:00:%1Z").arg(i % 60, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(at.utf16()[at.size()], 0);
    }
}
