#include "app/viewmodels/MwDisplayRows.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include <gtest/gtest.h>

using namespace ondel::app;

namespace {

std::shared_ptr<MwLiveGroupViewModel> MwGroup(const QString& title, const QStringList& symbols) {
    auto group = std::make_shared<MwLiveGroupViewModel>(title);
    for (const auto& s : symbols)
        group->Rows().Append(std::make_shared<MwLiveRowViewModel>(s, s + "-id", 5));
    return group;
}

// Headers as "#TITLE" and rows by symbol, in the order the view draws them.
QStringList Shown(const MwDisplayRows& rows) {
    QStringList out;
    for (int i = 0; i < rows.rowCount(); ++i) {
        const QModelIndex at = rows.index(i);
        if (at.data(MwDisplayRows::IsHeaderRole).toBool())
            out << "#" + at.data(MwDisplayRows::GroupRole).value<MwLiveGroupViewModel*>()->Title();
        else
            out << at.data(MwDisplayRows::RowRole).value<MwLiveRowViewModel*>()->Symbol();
    }
    return out;
}

}  // namespace

// Every change the market watch makes reaches the flat list through notifications the item-model checks accept.
TEST(MwDisplayRows, FollowsGroupsFilterCollapseAndRemovalsUnderTheModelChecks) {
    MarketWatchViewModel mw;
    MwDisplayRows rows;
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto fx = MwGroup("FX", {"EURUSD", "USDJPY", "GBPCHF"});
    auto metals = MwGroup("METALS", {"XAUUSD"});
    mw.Groups().Append(fx);
    rows.SetSource(&mw);
    EXPECT_EQ(Shown(rows), QStringList({"#FX", "EURUSD", "USDJPY", "GBPCHF"}));

    mw.Groups().Append(metals);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows.rowCount() == 6; }, 1000));
    EXPECT_EQ(Shown(rows), QStringList({"#FX", "EURUSD", "USDJPY", "GBPCHF", "#METALS", "XAUUSD"}));

    mw.SetFilter("usd");
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows.rowCount() == 5; }, 1000));
    EXPECT_EQ(Shown(rows), QStringList({"#FX", "EURUSD", "USDJPY", "#METALS", "XAUUSD"}));
    mw.SetFilter("");

    mw.ToggleCollapsed(fx.get());
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows.rowCount() == 3; }, 1000));
    EXPECT_EQ(Shown(rows), QStringList({"#FX", "#METALS", "XAUUSD"}));

    // A removal is taken at once: the list never holds a group or row that has gone.
    metals->Rows().RemoveAt(0);
    EXPECT_EQ(Shown(rows), QStringList({"#FX", "#METALS"}));
    mw.Groups().RemoveAt(1);
    metals.reset();
    EXPECT_EQ(Shown(rows), QStringList({"#FX"}));

    rows.SetSource(nullptr);
    EXPECT_EQ(rows.rowCount(), 0);
}
