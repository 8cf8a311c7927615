#include "shared/api/records/ExecutionFields.h"
#include "shared/api/records/RecordFields.h"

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
