#include "shared/backoffice/records/DealingOrder.h"
#include "shared/backoffice/records/ManageAuditRow.h"
#include "shared/backoffice/records/ManagePosition.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>
#include <limits>

namespace ondel::backoffice {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

ManagePosition Position(double volume, std::optional<double> pnl) {
    ManagePosition p;
    p.Id = QStringLiteral("p1");
    p.Volume = volume;
    p.FloatingPnl = pnl;
    return p;
}

// Records compare field by field with a not-a-number equal to itself and 0 equal to -0, and hash alike when equal.
TEST(RecordEquality, NaNEqualsItselfZeroEqualsMinusZeroAndEqualRecordsHashAlike) {
    const struct {
        ManagePosition A, B;
        bool Equal;
    } cases[] = {
        {Position(NaN, NaN), Position(NaN, NaN), true},
        {Position(NaN, 1), Position(-NaN, 1), true},
        {Position(0.0, -0.0), Position(-0.0, 0.0), true},
        {Position(1, NaN), Position(1, std::nullopt), false},
        {Position(NaN, 1), Position(1, 1), false},
        {Position(1, 2), Position(1, 2.5), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.A.Volume << "/" << c.B.Volume);
        EXPECT_EQ(c.A == c.B, c.Equal);
        EXPECT_EQ(c.A != c.B, !c.Equal);
        if (c.Equal) {
            EXPECT_EQ(qHash(c.A), qHash(c.B));
        }
    }
    // Every field takes part, the ones a reader sets after construction included.
    ManagePosition internal = Position(1, 1);
    internal.IsInternal = true;
    EXPECT_NE(internal, Position(1, 1));
    EXPECT_NE(qHash(internal), qHash(Position(1, 1)));

    // Nested lists compare element by element, NaN inside them too; a set finds a record by its value.
    DealingDesk a, b;
    a.Feed.append(DealerFeedRow{});
    a.Feed[0].RealizedPnl = NaN;
    b = a;
    b.Feed.detach();
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    const QSet<ManagePosition> seen{Position(NaN, 1), Position(2, 2)};
    EXPECT_TRUE(seen.contains(Position(NaN, 1)));
    EXPECT_FALSE(seen.contains(Position(2, 3)));
}

TEST(RecordEquality, RecordsReadFromOneAnswerAreEqual) {
    const io::JsonElement row = io::ParseJson(R"({"id":"a1","diffLines":["x",{"a": 1}],"order":{"symbol":"EURUSD","ticket":7}})");
    const auto a = ManageAuditRow::FromJson(row);
    const auto b = ManageAuditRow::FromJson(row);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(qHash(*a), qHash(*b));
    EXPECT_NE(*a, ManageAuditRow{});
}

}  // namespace
}  // namespace ondel::backoffice
