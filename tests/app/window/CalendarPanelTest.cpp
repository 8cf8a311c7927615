#include "WindowFixture.h"
#include "support/QuickClick.h"

#include "app/viewmodels/MainViewModel.h"
#include "shared/io/Json.h"
#include "shared/api/ApiClient.h"
#include "app/services/MarketSide.h"
#include "app/services/CalendarFeed.h"

#include <QRegularExpression>
#include "support/RawWrites.h"

namespace ondel::test {
namespace {

class CalendarPanelTest : public WindowFixture {
protected:
    QQuickItem* Shown(const QString& name) { return FindIn(window->Window()->contentItem(), name); }
    void Click(QQuickItem* item) {
        QTest::mouseClick(window->Window(), Qt::LeftButton, {},
                          ondel::test::PlacedCentre(item));
    }
    // A menu that just opened places its items in its next frame; a click before that hits another item.
    void ClickWhenShown(const QString& name) {
        QQuickItem* item = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (item = Shown(name)) && item->width() > 0; }, 3000)) << name.toStdString();
        ASSERT_TRUE(NextFrame());
        ASSERT_TRUE(item = Shown(name)) << name.toStdString();
        Click(item);
    }
    QStringList Rows() {
        QStringList out;
        auto& rows = window->Vm().LiveEcoRows();
        for (int i = 0; i < rows.Count(); ++i)
            out << rows.Raw(i)->Ccy() + u' ' + rows.Raw(i)->Impact();
        return out;
    }
    // The event rows the panel draws (its list is a column of repeated rows).
    int DrawnRows() {
        QList<QQuickItem*> rows;
        FindAllIn(window->Find(QStringLiteral("EcoRows")), QStringLiteral("EcoRow"), rows);
        return int(rows.size());
    }
    QString Text(const QString& name) {
        QQuickItem* item = window->Find(name);
        return item ? item->property("text").toString() : QString();
    }
};

// An event keeps its time while the terminal runs: with the server's clock past the next hour, the calendar's next
// refresh shows every event where it was.
TEST_F(CalendarPanelTest, EventsKeepTheirTimesAcrossAnHour) {
    Open();
    ASSERT_TRUE(SignIn());
    auto& vm = window->Vm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm.LiveEcoRows().Count() == 5; }, 10000)) << vm.EcoStatus().toStdString();
    const auto times = [&] {
        QMap<QString, QDateTime> at;
        auto& rows = vm.LiveEcoRows();
        for (int i = 0; i < rows.Count(); ++i)
            at.insert(rows.Raw(i)->Event(), rows.Raw(i)->At());
        return at;
    };
    const QMap<QString, QDateTime> before = times();
    ASSERT_TRUE(before.contains(QStringLiteral("Initial Jobless Claims")));
    api::ApiClient control;
    control.SetHost(Host());
    ASSERT_EQ(QCoro::waitFor(ondel::api::Raw(control).PostJsonAsync(QStringLiteral("/dev/clock"), io::ParseJson(R"({"advanceMs":3660000})"))).Status(), 200);
    // The refresh the window's poll makes.
    QCoro::waitFor(window->Market().Market().EcoCalendar().RefreshCalendarAsync());
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm.LiveEcoRows().Count() == 5; }, 5000));
    const QMap<QString, QDateTime> after = times();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value())
            << it.key().toStdString() << " at " << after.value(it.key()).toString(Qt::ISODate).toStdString() << ", was "
            << it.value().toString(Qt::ISODate).toStdString();
}

// Signed in, the calendar panel shows the server's events; its impact and country menus filter them and the
// choice is saved. The status bar shows the measured ping.
TEST_F(CalendarPanelTest, ShowsTheServersEventsAndItsMenusFilterThem) {
    Open();
    ASSERT_TRUE(SignIn());
    app::MainViewModel& vm = window->Vm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm.LiveEcoRows().Count() == 5; }, 10000)) << vm.EcoStatus().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return DrawnRows() == 5; }, 2000)) << DrawnRows();
    EXPECT_TRUE(vm.EcoHeaderRight().startsWith("5 EVENTS \u00B7 2 HIGH")) << vm.EcoHeaderRight().toStdString();
    EXPECT_TRUE(Text(QStringLiteral("NextText")).startsWith("NEXT \u00B7 ")) << Text(QStringLiteral("NextText")).toStdString();
    EXPECT_EQ(Text(QStringLiteral("ImpactText")), "ALL IMPACT");

    // High impact off: the two high events go; the menu stays open for more levels.
    ClickWhenShown(QStringLiteral("ImpactChip"));
    ClickWhenShown(QStringLiteral("ImpactHIGH"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Rows().size() == 3; }, 2000));
    // The levels stand in their order under "All impacts" and its rule.
    auto* menu = window->Window()->findChild<QObject*>(QStringLiteral("ImpactMenu"));
    ASSERT_TRUE(menu);
    QStringList rows;
    for (int i = 0; i < menu->property("count").toInt(); ++i) {
        QQuickItem* row = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, i));
        rows << (row ? row->objectName() : QString());
    }
    EXPECT_EQ(rows, (QStringList{"AllImpacts", "", "ImpactHIGH", "ImpactMED", "ImpactLOW"}));
    EXPECT_FALSE(Rows().join(u',').contains("HIGH")) << Rows().join(u',').toStdString();
    EXPECT_NE(Text(QStringLiteral("ImpactText")), "ALL IMPACT");
    QTest::keyClick(window->Window(), Qt::Key_Escape);
    QTest::qWait(100);

    // Only the United States: one low-impact event is left.
    ClickWhenShown(QStringLiteral("CountryChip"));
    ClickWhenShown(QStringLiteral("CountryUS"));
    QTest::qWait(300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Rows() == QStringList{"US LOW"}; }, 2000)) << Rows().join(u',').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return DrawnRows() == 1; }, 2000)) << DrawnRows();
    EXPECT_EQ(Text(QStringLiteral("CountryText")).contains("US"), true) << Text(QStringLiteral("CountryText")).toStdString();
    EXPECT_EQ(Settings().EcoCountries, QStringList{"US"});
    EXPECT_NE(Settings().EcoMinImpact, "LOW");

    QQuickItem* ping = window->Find(QStringLiteral("PingLabel"));
    ASSERT_TRUE(ping);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ping->isVisible() && !ping->property("text").toString().isEmpty(); }, 10000));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Ping \\d+ ms$")).match(ping->property("text").toString()).hasMatch())
        << ping->property("text").toString().toStdString();
}

}  // namespace
}  // namespace ondel::test
