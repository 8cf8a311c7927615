#include "ChartTestSupport.h"
#include "shared/charting/ChartTicks.h"
#include "shared/charting/CrispStroke.h"
#include "shared/charting/ChartViewport.h"
#include "shared/charting/HoverBar.h"
#include "shared/charting/PaneScale.h"
#include "shared/charting/PriceGrid.h"
#include "shared/charting/TimeAxisLabels.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace ondel::charting;
using namespace ondel::charting::test;

TEST(PriceGrid, NiceSteps) {
    struct Case { double lo, hi, pane; int digits; double px; double first, step; };
    const Case cases[] = {
        {1.0830, 1.0900, 400, 5, 50, 1.083, 0.001},
        {1.0, 1.00001, 400, 2, 50, 1.0, 0.01},        // never finer than one price unit
        {2301.3, 2355.9, 300, 2, 60, 2320, 20},       // raw 10.92: 1.092 × 10 rounds up to 2 × 10
        {100, 100, 400, 2, 50, 0, 0},
        {100, 200, 0, 2, 50, 0, 0},
        {0.5, 0.74, 480, 4, 40, 0.5, 0.02},
    };
    for (const auto& c : cases) {
        const auto [first, step] = PriceGrid::Nice(c.lo, c.hi, c.pane, c.digits, c.px);
        EXPECT_NEAR(first, c.first, 1e-9) << c.lo;
        EXPECT_NEAR(step, c.step, 1e-12) << c.lo;
    }
}

namespace {
QList<TimeAxisLabels::Label> Labels(QDateTime start, qint64 stepSecs, int count, const QString& tf, double gap,
                                    double pitch = 10) {
    return TimeAxisLabels::Build([=](int i) { return start.addSecs(stepSecs * i); }, [=](int i) { return i * pitch; }, 0,
                                 count - 1, tf, gap);
}
}  // namespace

TEST(TimeAxisLabels, HigherRanksWinAndLabelsNeverCrowd) {
    using R = TimeAxisLabels::Rank;
    const auto m5 = Labels(QDateTime(QDate(2024, 3, 4), QTime(23, 40), Qt::UTC), 300, 9, "M5", 25);
    EXPECT_EQ(m5, (QList<TimeAxisLabels::Label>{{0, "04 MAR", R::Day}, {4, "05 MAR", R::Day}, {7, "00:15", R::Time}}));

    // A day boundary beside the left edge wins over the left edge's date: the hours after it are on its day.
    const auto h1 = Labels(QDateTime(QDate(2024, 12, 22), QTime(22, 0), Qt::UTC), 3600, 30, "H1", 60);
    EXPECT_EQ(h1, (QList<TimeAxisLabels::Label>{{2, "23 DEC", R::Day}, {8, "06:00", R::Time}, {14, "12:00", R::Time},
                                                {20, "18:00", R::Time}, {26, "24 DEC", R::Day}}));
    // Far enough from it, the left edge keeps its date beside the boundary.
    EXPECT_EQ(Labels(QDateTime(QDate(2024, 12, 22), QTime(18, 0), Qt::UTC), 3600, 8, "H1", 50).mid(0, 2),
              (QList<TimeAxisLabels::Label>{{0, "22 DEC", R::Day}, {6, "23 DEC", R::Day}}));

    const auto year = Labels(QDateTime(QDate(2024, 12, 31), QTime(23, 55), Qt::UTC), 300, 2, "M5", 5);
    EXPECT_EQ(year.last(), (TimeAxisLabels::Label{1, "01 JAN 2025", R::Year}));

    for (const auto& l : Labels(QDateTime(QDate(2024, 3, 4), QTime(0, 0), Qt::UTC), 86400, 40, "D1", 1))
        EXPECT_NE(l.Rank, R::Time);

    const auto monthly = Labels(QDateTime(QDate(2024, 11, 1), QTime(0, 0), Qt::UTC), 86400 * 31, 3, "MN1", 1);
    ASSERT_EQ(monthly.size(), 3);
    EXPECT_EQ(monthly[0].Text, "NOV 2024");
    EXPECT_EQ(monthly[1].Text, "DEC");
    EXPECT_EQ(monthly[2].Text, "JAN 2025");
    EXPECT_TRUE(TimeAxisLabels::Build({}, {}, 5, 4, "M1", 10).isEmpty());
}

namespace {
// The bars of an FX symbol (open Sunday 22:00 to Friday 22:00 UTC) of a step from start on, as display times.
QList<QDateTime> FxBars(const QDateTime& start, qint64 step, int count, const QTimeZone& zone) {
    const auto open = [](const QDateTime& t) {
        const int day = t.date().dayOfWeek(), hour = t.time().hour();
        return day == 6 ? false : day == 7 ? hour >= 22 : day == 5 ? hour < 22 : true;
    };
    QList<QDateTime> bars;
    for (QDateTime t = start; bars.size() < count; t = t.addSecs(step)) {
        bool any = false;
        for (qint64 s = 0; s < step && !any; s += 3600 > step ? 60 : 3600)
            any = open(t.addSecs(s));
        if (any)
            bars.append(t.toTimeZone(zone));
    }
    return bars;
}

// The labels of the bars a chart 800 px wide shows from a left edge at a pitch, as the renderer asks for them.
QList<TimeAxisLabels::Label> Axis(const QList<QDateTime>& bars, const QString& tf, double left, double pitch) {
    ChartViewport view;
    view.PitchPx = pitch;
    const PaneScale scale{1, 0, 400, left, pitch};
    const int first = int(std::floor(left));
    const int end = std::min(int(bars.size()), first + view.VisibleCount(800) + 2);
    return TimeAxisLabels::Build([&](int i) { return bars[i]; }, [&](int i) { return scale.X(i); }, first, end - 1, tf, 90);
}

// Why a painted axis misleads: an hour whose nearest dated label to its left names another day, or a dated label
// that does not stand at the first shown bar of its day. Empty when it reads true.
std::string Misread(const QList<QDateTime>& bars, const QList<TimeAxisLabels::Label>& labels, int first) {
    const TimeAxisLabels::Label* dated = nullptr;
    for (const auto& l : labels) {
        const QDate day = bars[l.Index].date();
        if (l.Rank != TimeAxisLabels::Rank::Time) {
            if (l.Index != first && bars[l.Index - 1].date() == day)
                return l.Text.toStdString() + " is not at its day's first bar";
            dated = &l;
        } else if (!dated || bars[dated->Index].date() != day) {
            return l.Text.toStdString() + " of " + day.toString(Qt::ISODate).toStdString() + " reads as " +
                   (dated ? dated->Text.toStdString() : std::string("no day"));
        }
    }
    return {};
}

// A day on screen without a name, unless a named day with at least as many bars on screen stood too near it.
std::string Nameless(const QList<QDateTime>& bars, const QList<TimeAxisLabels::Label>& labels, int first, int end,
                     double pitch) {
    const auto count = [&](int start) {
        int n = 0;
        while (start + n < end && bars[start + n].date() == bars[start].date())
            ++n;
        return n;
    };
    for (int i = first; i < end; i += count(i)) {
        bool named = false, crowded = false;
        for (const auto& l : labels)
            if (l.Rank != TimeAxisLabels::Rank::Time) {
                named = named || l.Index == i;
                crowded = crowded || (std::abs(l.Index - i) * pitch < 90.5 && count(l.Index) >= count(i));
            }
        if (!named && !crowded)
            return bars[i].date().toString(Qt::ISODate).toStdString() + " has no name";
    }
    return {};
}

QStringList Texts(const QList<TimeAxisLabels::Label>& labels) {
    QStringList out;
    for (const auto& l : labels)
        out << l.Text;
    return out;
}
}  // namespace

TEST(TimeAxisLabels, EveryHourIsPaintedUnderItsOwnDay) {
    const QTimeZone utc = QTimeZone::utc();
    // Frames that read wrong before: day boundaries crowded out near the right edge left their hours under the
    // day before ("12 MAR | 14 MAR | 06:00" with 06:00 on 15 MAR, "12 MAR | 04:00" with 04:00 on 13 MAR), and
    // after a weekend Monday's hours stood under the Sunday open ("27 DEC · 05:00" with 05:00 on 28 DEC), and
    // then the Sunday open's name left all of Monday without one.
    const struct {
        const char* Tf;
        qint64 Step;
        QDate From;
        int Bars;
        double Pitch, Left;
        QStringList Shown;
    } worked[] = {
        {"H1", 3600, QDate(2024, 3, 11), 103, 3, 12.5, {"12 MAR", "14 MAR"}},
        {"H4", 14400, QDate(2024, 3, 11), 14, 14, 0.5, {"12 MAR"}},
        // After a weekend the Monday is named over the two-bar Sunday open beside it, at every pitch where they crowd.
        {"H1", 3600, QDate(2026, 12, 24), 200, 13, 20, {"25 DEC", "07:00", "14:00", "28 DEC", "07:00", "14:00", "29 DEC"}},
        {"H1", 3600, QDate(2026, 12, 24), 200, 20, 30, {"25 DEC", "11:00", "16:00", "28 DEC", "05:00", "10:00", "15:00", "20:00"}},
        {"H1", 3600, QDate(2026, 12, 24), 200, 30, 36, {"25 DEC", "15:00", "18:00", "21:00", "28 DEC", "03:00", "06:00", "09:00", "12:00"}},
        // From 46 px the Sunday open stands clear of Monday and both are named.
        {"H1", 3600, QDate(2026, 12, 24), 200, 46, 40, {"25 DEC", "18:00", "20:00", "27 DEC", "28 DEC", "02:00", "04:00", "06:00", "08:00"}},
    };
    for (const auto& w : worked) {
        const auto bars = FxBars(QDateTime(w.From, QTime(0, 0), Qt::UTC), w.Step, w.Bars, utc);
        EXPECT_EQ(Texts(Axis(bars, w.Tf, w.Left, w.Pitch)).join(" | ").toStdString(), w.Shown.join(" | ").toStdString()) << w.Tf << " pitch " << w.Pitch;
    }

    const struct {
        const char* Tf;
        qint64 Step;
    } frames[] = {{"M1", 60}, {"M5", 300}, {"M15", 900}, {"M30", 1800}, {"H1", 3600}, {"H4", 14400}, {"D1", 86400}};
    const double pitches[] = {1, 1.5, 2, 2.5, 3, 3.6, 3.75, 4, 5, 6, 7, 7.5, 8, 9, 10, 11, 12, 12.9, 13, 14, 15, 16, 17, 18, 19, 20, 30, 46};
    const QTimeZone zones[] = {utc, QTimeZone("Europe/Berlin"), QTimeZone("America/New_York"), QTimeZone("Asia/Tokyo")};
    int hours = 0;
    for (const auto& f : frames)
        for (const QTimeZone& zone : zones) {
            // From a Thursday, so that every frame's view holds a weekend somewhere along the left edges.
            const QDateTime start = QDateTime(QDate(2026, 12, 17), QTime(0, 0), Qt::UTC).addSecs(-f.Step * 800);
            const auto bars = FxBars(start, f.Step, 2400, zone);
            for (const double pitch : pitches)
                for (int k = 0; k < 48; ++k) {
                    const double left = k * 31.37 + k % 4 * 0.25;
                    const auto labels = Axis(bars, f.Tf, left, pitch);
                    for (const auto& l : labels)
                        hours += l.Rank == TimeAxisLabels::Rank::Time;
                    const int first = int(std::floor(left));
                    ChartViewport view;
                    view.PitchPx = pitch;
                    const int end = std::min(int(bars.size()), first + view.VisibleCount(800) + 2);
                    std::string why = Misread(bars, labels, first);
                    if (why.empty())
                        why = Nameless(bars, labels, first, end, pitch);
                    ASSERT_EQ(why, "") << f.Tf << " " << zone.id().toStdString() << " pitch " << pitch << " left " << left << ": "
                                       << Texts(labels).join(" | ").toStdString();
                }
        }
    EXPECT_GT(hours, 10000);   // the sweep paints hours, not only days
}

TEST(ChartTicks, CalendarAndDealTicks) {
    const auto utc = [](int y, int mo, int d, int h = 0, int mi = 0) { return double(Utc(y, mo, d, h, mi) / 1000); };
    EXPECT_EQ(ChartTicks::MaxCount(400), 5);
    EXPECT_EQ(ChartTicks::MaxCount(100), 2);
    EXPECT_EQ(ChartTicks::MaxCount(2000), 8);

    const auto hours = ChartTicks::Date(utc(2024, 3, 4, 10, 10), utc(2024, 3, 4, 13, 10), 400);
    EXPECT_EQ(hours, (QList<ChartTicks::Tick>{{"11:00", utc(2024, 3, 4, 11)}, {"12:00", utc(2024, 3, 4, 12)},
                                               {"13:00", utc(2024, 3, 4, 13)}}));
    const auto days = ChartTicks::Date(utc(2024, 3, 4, 6), utc(2024, 3, 8, 6), 400);
    ASSERT_EQ(days.size(), 4);
    EXPECT_EQ(days.first(), (ChartTicks::Tick{"05 Mar", utc(2024, 3, 5)}));
    const auto midnight = ChartTicks::Date(utc(2024, 3, 4, 22), utc(2024, 3, 5, 1), 400);
    EXPECT_EQ(midnight.first().first, "04 Mar 22:00");   // the ticks cross a day
    EXPECT_EQ(ChartTicks::Date(utc(2024, 3, 4, 9, 30), utc(2024, 3, 4, 9, 30), 400),
              (QList<ChartTicks::Tick>{{"09:30", utc(2024, 3, 4, 9, 30)}}));

    EXPECT_EQ(ChartTicks::Boundaries(utc(2024, 2, 15), utc(2024, 12, 31), -3),
              (QList<double>{utc(2024, 4, 1), utc(2024, 7, 1), utc(2024, 10, 1)}));
    EXPECT_EQ(ChartTicks::Boundaries(utc(2024, 3, 1), utc(2024, 3, 20), 604800),
              (QList<double>{utc(2024, 3, 4), utc(2024, 3, 11), utc(2024, 3, 18)}));   // Mondays
    EXPECT_EQ(ChartTicks::Label(utc(2024, 4, 1), false, -1), "Apr 24");

    EXPECT_EQ(ChartTicks::Deals(1, 37, 6), (QList<ChartTicks::Tick>{{"#10", 10}, {"#20", 20}, {"#30", 30}}));
    EXPECT_EQ(ChartTicks::Deals(5, 5, 8), (QList<ChartTicks::Tick>{{"#5", 5}}));
    EXPECT_EQ(ChartTicks::Deals(1, 4, 8).size(), 4);
    EXPECT_EQ(ChartTicks::Unique({{"a", 1}, {"b", 2}, {"a", 3}}), (QList<ChartTicks::Tick>{{"a", 1}, {"b", 2}}));
}

TEST(HoverBar, ReadoutAndChangeTexts) {
    struct Case { double close, basis; int digits; QString text; bool up; };
    const Case cases[] = {
        {1.09877, 1.10000, 5, u"\u22120.00123 (\u22120.11%)"_qs, false},
        {1.10000, 1.10000, 5, "0.00000 (0.00%)", true},
        {1.10100, 1.10000, 5, "0.00100 (0.09%)", true},
        {2350, 2300, 0, "50 (2.17%)", true},
        {1.2, 0, 5, "", true},
    };
    for (const auto& c : cases) {
        const auto [text, up] = HoverBar::ChangeText(c.close, c.basis, c.digits);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(up, c.up);
    }
    // The bar whose centre, (i − left) × pitch + 4, is nearest, also with the left edge between two bars.
    EXPECT_EQ(HoverBar::IndexAt(4 + 7 * 3.4, 10.7, 7, 100, 100), 14);
    EXPECT_EQ(HoverBar::IndexAt(4 + 7 * 2.7, 10.7, 7, 100, 100), 13);
    EXPECT_EQ(HoverBar::IndexAt(4 + 7 * 3.3, 10.7, 7, 100, 100), 14);
    EXPECT_EQ(HoverBar::IndexAt(4 + 7 * 3.5, 10, 7, 100, 100), 14);   // ties to even
    EXPECT_EQ(HoverBar::IndexAt(4 + 7 * 2.5, 10, 7, 100, 100), 12);
    EXPECT_EQ(HoverBar::IndexAt(10, 10, 0, 100, 100), -1);
    EXPECT_EQ(HoverBar::IndexAt(4 + 7 * 5, 98, 7, 100, 100), -1);
    EXPECT_EQ(HoverBar::IndexAt(4, 50, 7, 100, 50), -1);

    const HoverBar h = HoverBar::From(Candle(1.1, 1.12, 1.09, 1.11, 5), 5, Utc(2024, 3, 5, 14), 1.105);
    EXPECT_EQ(h.Time, "05 MAR 14:00");
    EXPECT_EQ(h.Open, "1.10000");
    EXPECT_EQ(h.Close, "1.11000");
    EXPECT_EQ(h.Change, "0.00500 (0.45%)");
    EXPECT_EQ(HoverBar::From(Candle(1.1, 1.12, 1.09, 1.11, 5), 5, 0, std::nullopt).Change, "0.01000 (0.91%)");
}

TEST(CrispStroke, SnapsToDevicePixels) {
    EXPECT_EQ(CrispStroke::Snap(10.3f, 1, 1), 10.5f);
    EXPECT_EQ(CrispStroke::Snap(10.3f, 2, 1), 10.0f);
    EXPECT_EQ(CrispStroke::Snap(10.3f, 1, 2), 10.5f);
    EXPECT_EQ(CrispStroke::Snap(10.3f, 1, 0), 10.5f);
    EXPECT_EQ(CrispStroke::Width(0.2f, 1), 1.0f);
    EXPECT_EQ(CrispStroke::Width(1.5f, 2), 1.5f);
    EXPECT_EQ(CrispStroke::Line(0, 10.3f, 50, 10.305f, 1, 1), (std::array<float, 4>{0, 10.5f, 50, 10.5f}));
    EXPECT_EQ(CrispStroke::Line(7.2f, 0, 7.2f, 40, 2, 1), (std::array<float, 4>{7, 0, 7, 40}));
    EXPECT_EQ(CrispStroke::Line(1, 2, 3, 4, 1, 1), (std::array<float, 4>{1, 2, 3, 4}));
    EXPECT_EQ(CrispStroke::Box(1.2f, 2.7f, 9.9f, 20.1f, 1, 1), (std::array<float, 4>{1.5f, 2.5f, 9.5f, 20.5f}));
}
