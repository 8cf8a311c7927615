/*
 * Drives the field that fills in an open time from a price, with its lookup, its posting and its
 * debounce wait replaced by functions the test controls. A price edit first waits, then looks the
 * price up, then posts an action that takes the answer in. Holding the wait or the post makes runs
 * overlap; with neither held, a run is over when PriceChanged returns, so the checks can follow
 * directly.
 */
#include "shared/backoffice/dealing/ManualOpenTime.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace ondel::backoffice;

namespace {

// Holds every debounce wait until the test opens it.
class Gate : public QObject {
    Q_OBJECT
public:
    // Counts the waits ever started and is not lowered when they end.
    int waiting = 0;
    QCoro::Task<void> Wait() {
        ++waiting;
        co_await qCoro(this, &Gate::Opened);
    }
    void Open() {
        // One signal wakes all the waits pending at this moment; a wait started later needs
        // another Open.
        emit Opened();
        QCoreApplication::processEvents();  // the awaiters resume from the event loop
    }
signals:
    void Opened();
};

QDateTime Utc(int h, int m) { return QDateTime(QDate(2026, 10, 29), QTime(h, m), Qt::UTC); }

// A field whose lookups are answered at once from a table of price -> time (no time: not found).
struct Field {
    QStringList asked;
    QHash<QString, QDateTime> times;
    // With queuePosts set, answers are kept here so that a test can run them in an order of its
    // choice.
    QList<std::function<void()>> posted;
    bool queuePosts = false;
    Gate gate;
    bool holdDelay = false;
    // Declared last because its functions use the members above: it is built after them and
    // destroyed before them.
    ManualOpenTime f{
        [this](QString price, std::stop_token) -> QCoro::Task<std::optional<PriceTimeAnswer>> {
            // Noted before the table is read, so a price that is not found counts as asked too.
            asked << price;
            if (!times.contains(price))
                co_return PriceTimeAnswer::NotFound();
            co_return PriceTimeAnswer{times.value(price), "minute", "bid"};
        },
        [this](std::function<void()> action) {
            if (queuePosts)
                posted << action;
            else
                action();
        },
        [this](int, std::stop_token) -> QCoro::Task<void> {
            // The delay and the stop token are both ignored: no real time passes, and an overtaken
            // run still wakes when the gate opens.
            if (holdDelay)
                co_await gate.Wait();
        },
        ManualOpenTime::DebounceMs};
};

}  // namespace

TEST(ManualOpenTime, ABurstOfPriceEditsLooksUpOnlyTheLastPrice) {
    Field t;
    t.holdDelay = true;
    t.times["1.08412"] = Utc(12, 5);
    t.f.PriceChanged("1.08");
    t.f.PriceChanged("1.084");
    t.f.PriceChanged(" 1.08412 ");
    EXPECT_EQ(t.gate.waiting, 3);
    t.gate.Open();
    // All three runs wake, so the first two must be dropped before their lookup. The price is
    // asked for without the blanks around it.
    EXPECT_EQ(t.asked, QStringList{"1.08412"});
    EXPECT_EQ(t.f.Text(), "29 Oct 2026 12:05:00");
    EXPECT_EQ(t.f.Note(), QString::fromUtf8("to the minute \u00B7 matched on the bid"));
    EXPECT_EQ(t.f.Source(), "price-lookup");
}

TEST(ManualOpenTime, AnAnswerOvertakenByANewerEditIsIgnoredEvenWhenAlreadyPosted) {
    Field t;
    t.queuePosts = true;
    t.times["1.1"] = Utc(10, 0);
    t.times["1.2"] = Utc(11, 0);
    t.f.PriceChanged("1.1");
    t.f.PriceChanged("1.2");
    // Both lookups are already answered here, so stopping a run can no longer help: whether an
    // answer is still current has to be checked when its action runs.
    ASSERT_EQ(t.posted.size(), 2);
    t.posted[1]();
    t.posted[0]();  // the older answer arrives last
    EXPECT_EQ(t.f.Text(), "29 Oct 2026 11:00:00");
}

TEST(ManualOpenTime, ATypedTimeStaysUntilTheStaffMemberTakesTheLookedUpOne) {
    Field t;
    t.times["1.1"] = Utc(10, 0);
    t.f.SetProgrammatic("29 Oct 2026 13:00:00");
    EXPECT_EQ(t.f.Source(), "");
    t.f.TextChanged("29 Oct 2026 13:00:00");  // the system's own text typed back is no edit
    EXPECT_FALSE(t.f.Edited());
    t.f.TextChanged("29 Oct 2026 09:30:00");
    EXPECT_EQ(t.f.Source(), "edited");

    t.f.PriceChanged("1.1");
    EXPECT_EQ(t.f.Text(), "29 Oct 2026 09:30:00");
    EXPECT_TRUE(t.f.CanUseLookup());
    t.f.UseLookupTime();
    EXPECT_EQ(t.asked.size(), 1);  // taken from the answer at hand
    EXPECT_EQ(t.f.Text(), "29 Oct 2026 10:00:00");
    EXPECT_FALSE(t.f.CanUseLookup());
    EXPECT_EQ(t.f.Source(), "price-lookup");
}

TEST(ManualOpenTime, UseLookupAfterThePriceMovedLooksUpAgainAndFillsAnEditedField) {
    Field t;
    t.holdDelay = true;
    t.times["1.1"] = Utc(10, 0);
    t.f.TextChanged("29 Oct 2026 09:30:00");
    t.f.PriceChanged("1.1");
    // Two runs now wait on the gate, yet the price is asked for once, because the newer run
    // replaces the older one.
    t.f.UseLookupTime();  // no answer for this price yet: a new run that fills even an edited field
    t.gate.Open();
    EXPECT_EQ(t.asked, QStringList{"1.1"});
    EXPECT_EQ(t.f.Text(), "29 Oct 2026 10:00:00");
    EXPECT_FALSE(t.f.Edited());
}

TEST(ManualOpenTime, NoTimeFoundKeepsTheTextAndABadPriceClearsEverythingWithoutALookup) {
    Field t;
    t.times["1.1"] = Utc(10, 0);
    t.f.PriceChanged("1.1");
    t.f.PriceChanged("1.5");
    EXPECT_TRUE(t.f.NotFound());
    EXPECT_TRUE(t.f.Note().isEmpty());
    EXPECT_EQ(t.f.Text(), "29 Oct 2026 10:00:00");

    for (const char* price : {"0", "-1", "", "abc"}) {
        SCOPED_TRACE(price);
        // A good price first brings back a note and an answer, so that each bad price has
        // something to clear.
        t.f.PriceChanged("1.1");
        // Attached after the good price, so it counts only what the bad one raises.
        QSignalSpy changed(&t.f, &ManualOpenTime::Changed);
        const auto asked = t.asked.size();
        t.f.PriceChanged(QString::fromLatin1(price));
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(t.asked.size(), asked);
        EXPECT_FALSE(t.f.NotFound());
        EXPECT_TRUE(t.f.Note().isEmpty());
        EXPECT_FALSE(t.f.CanUseLookup());
    }
}

TEST(ManualOpenTime, AnEditThatChangesNothingRaisesNoEvent) {
    Field t;
    t.f.TextChanged("x");
    QSignalSpy changed(&t.f, &ManualOpenTime::Changed);
    t.f.TextChanged("x");
    EXPECT_EQ(changed.count(), 0);
}

#include "ManualOpenTimeTest.moc"
