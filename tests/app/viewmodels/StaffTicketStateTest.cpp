/*
 * Checks the staff part of the order ticket without a server: the client header, the open time of
 * a manual position, and the checks an order passes before it is prepared. The clock is fixed and
 * the price look-up answers at once from a built-in rule, so results can be read on the next line
 * without an event loop. The open time has three sources that replace one another: the clock when
 * manual entry starts, the look-up when the price changes, and the user's typing.
 */
#include "app/views/TicketTerms.h"

#include "app/viewmodels/OrderTicketViewModel.h"
#include "app/viewmodels/StaffTicketState.h"

#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace ondel::app;
using ondel::backoffice::PriceTimeAnswer;

namespace {

// The present for each state built here. Times up to one minute later still pass as an open time,
// so 14:06:30 is accepted and 14:07:00 is refused.
const QDateTime kNow(QDate(2026, 10, 29), QTime(14, 5, 30), Qt::UTC);

// A staff state whose lookups answer at once: 1.08412 traded at 12:05, any other price never.
struct StaffSetup {
    QStringList asked;
    // Returns a new object that the caller must take over, in a smart pointer or through a ticket.
    // The list is kept by pointer and written on each look-up, so it has to outlive the state;
    // tests declare it first for that reason.
    static StaffTicketState* Make(QStringList* asked, bool canManual = true, const QString& name = "Ana Lima") {
        auto lookup = [asked](QString price, std::stop_token) -> QCoro::Task<std::optional<PriceTimeAnswer>> {
            *asked << price;
            // The price is compared as text, so the same number written with other digits would
            // count as never traded.
            if (price == "1.08412")
                co_return PriceTimeAnswer{QDateTime(QDate(2026, 10, 29), QTime(12, 5), Qt::UTC), "minute", "bid"};
            co_return PriceTimeAnswer::NotFound();
        };
        auto now = [](int, std::stop_token) -> QCoro::Task<void> { co_return; };
        return new StaffTicketState("acc-1", "5001", name, canManual, lookup, nullptr, now, [] { return kNow; });
    }
};

// EURUSD on a ticket that carries a staff state.
void StaffEurusd(OrderTicketViewModel& t, StaffTicketState* staff) {
    t.SetStaff(staff);
    ondel::app::test::Eurusd(t, 1.08400, 1.08410);
}

}  // namespace

TEST(StaffTicketState, HeaderNamesTheClientWhenKnown) {
    QStringList asked;
    // Both states share one list of questions, which does no harm because the header needs no
    // look-up.
    std::unique_ptr<StaffTicketState> named(StaffSetup::Make(&asked));
    std::unique_ptr<StaffTicketState> unnamed(StaffSetup::Make(&asked, true, ""));
    EXPECT_EQ(named->Header(), QString::fromUtf8("5001 \u00B7 Ana Lima"));
    EXPECT_EQ(unnamed->Header(), "5001");
}

TEST(StaffTicketState, TheOpenTimeFollowsTheClockTheLookupAndTyping) {
    QStringList asked;
    std::unique_ptr<StaffTicketState> s(StaffSetup::Make(&asked));
    // Starting manual entry fills in the clock's time, and the text is read back as the same
    // moment, seconds included.
    s->StartManual();
    EXPECT_EQ(s->OpenTimeValue(), "29 Oct 2026 14:05:30");
    EXPECT_EQ(s->ParsedOpenTime(), kNow);

    s->OpenTime().PriceChanged("1.5");
    EXPECT_TRUE(s->PriceNotFound());
    EXPECT_EQ(s->NotFoundText(), QString::fromUtf8("price not found in history \u2014 set the time manually"));
    s->OpenTime().PriceChanged("1.08412");
    EXPECT_FALSE(s->PriceNotFound());
    EXPECT_EQ(s->OpenTimeValue(), "29 Oct 2026 12:05:00");
    EXPECT_TRUE(s->HasTimeNote());
    EXPECT_EQ(s->OpenTimeNote(), QString::fromUtf8("to the minute \u00B7 matched on the bid"));

    // Typing wins over the look-up, but the found time is remembered. UseLookup can therefore
    // bring back 12:05:00 without asking again.
    s->SetOpenTimeValue("29 Oct 2026 11:00:00");  // typed: the note goes, the lookup is offered back
    EXPECT_FALSE(s->HasTimeNote());
    EXPECT_TRUE(s->CanUseLookup());
    EXPECT_EQ(s->OpenTime().Source(), "edited");
    s->UseLookup();
    EXPECT_EQ(s->OpenTimeValue(), "29 Oct 2026 12:05:00");
    EXPECT_FALSE(s->CanUseLookup());

    QSignalSpy value(s.get(), &StaffTicketState::OpenTimeValueChanged);
    QSignalSpy lookup(&s->OpenTime(), &ondel::backoffice::ManualOpenTime::Changed);
    // The field already holds this text. Writing it again must not count as typing, or the source
    // would change to edited although the user changed nothing.
    s->SetOpenTimeValue("29 Oct 2026 12:05:00");
    EXPECT_EQ(value.count(), 0);
    EXPECT_EQ(lookup.count(), 0);
    // Text that is not a time is kept out of the parsed value, which is then empty; the order
    // check turns that into a message.
    s->SetOpenTimeValue("tomorrow");
    EXPECT_FALSE(s->ParsedOpenTime());
}

TEST(StaffTicketState, SwitchingToManualEmptiesThePriceStartsTheClockAndPriceEditsLookUp) {
    QStringList asked;
    OrderTicketViewModel t;
    StaffEurusd(t, StaffSetup::Make(&asked));
    EXPECT_TRUE(t.HasStaff());
    EXPECT_TRUE(t.ShowManualTab());
    t.SetOrderType("MANUAL");
    EXPECT_TRUE(t.ShowOpenTime());
    EXPECT_EQ(t.Price(), "");
    EXPECT_EQ(t.PriceLabel(), "OPEN PRICE");
    EXPECT_EQ(t.Staff()->OpenTimeValue(), "29 Oct 2026 14:05:30");
    t.SetPrice("1.08412");
    // Exactly one look-up is expected, so emptying the price on the switch to manual must not have
    // asked for an empty price.
    EXPECT_EQ(asked, QStringList{"1.08412"});
    EXPECT_EQ(t.Staff()->OpenTimeValue(), "29 Oct 2026 12:05:00");
    t.SetSymbol("GBPUSD");  // the price empties and the lookup forgets its answer
    EXPECT_EQ(t.Price(), "");
    EXPECT_FALSE(t.Staff()->HasTimeNote());
}

TEST(StaffTicketState, AManualPositionIsCheckedInOrder) {
    struct Case {
        const char* name;
        bool canManual;
        const char* volume, *price, *sl, *openTime, *reason;
        const char* error;
    };
    // Each row is valid but for the field it is named after, so the message shows which check
    // stopped it. The last row's open time is exactly one minute after the clock and still passes,
    // which is how the check of the blank reason is reached. The stop-loss row has no fixed text,
    // because just the start of its message is compared.
    const Case cases[] = {
        {"no manual right", false, "1.00", "1.08412", "", "29 Oct 2026 12:05:00", "fix", "Only a broker admin can add a manual position"},
        {"volume", true, "abc", "1.08412", "", "29 Oct 2026 12:05:00", "fix", "Enter a valid lot size"},
        {"price", true, "1.00", "0", "", "29 Oct 2026 12:05:00", "fix", "Open price: a number above 0"},
        {"stop-loss side", true, "1.00", "1.08412", "1.09000", "29 Oct 2026 12:05:00", "fix", nullptr},
        {"open time", true, "1.00", "1.08412", "", "yesterday", "fix", "Open time: like 29 Oct 2026 14:05:00 (UTC)"},
        {"future", true, "1.00", "1.08412", "", "29 Oct 2026 14:07:00", "fix", "Open time cannot be in the future"},
        {"reason", true, "1.00", "1.08412", "", "29 Oct 2026 14:06:30", "  ", "Enter the reason"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList asked;
        OrderTicketViewModel t;
        StaffEurusd(t, StaffSetup::Make(&asked, c.canManual));
        t.SetOrderType("MANUAL");
        t.SetVolume(c.volume);
        t.SetPrice(c.price);
        t.SetSl(c.sl);
        // Typed after the price on purpose: the price edit starts a look-up, and for 1.08412 that
        // writes 12:05:00 into the field.
        t.Staff()->SetOpenTimeValue(c.openTime);
        t.Staff()->SetReason(c.reason);
        EXPECT_FALSE(t.PrepareOrder("BUY", false, false));
        if (c.error)
            EXPECT_EQ(t.Error(), c.error);
        else
            EXPECT_TRUE(t.Error().startsWith("BUY SL must be below")) << t.Error().toStdString();
    }
}

TEST(StaffTicketState, AManualPositionIsPreparedWithoutAQuoteOrAnOpenMarket) {
    QStringList asked;
    OrderTicketViewModel t;
    StaffEurusd(t, StaffSetup::Make(&asked));
    t.SetOrderType("MANUAL");
    t.SetPrices(0, 0, 0, true, std::nullopt);  // no quote, market closed
    t.SetVolume("1.00");
    // One digit more than the symbol has. The prepared price is rounded to five digits, 1.08412,
    // and serves as the reference too, since there is no quote to take one from.
    t.SetPrice("1.084123");
    t.SetSl("1.07");
    // A second accepted way to write the time, without seconds. It lies 30 seconds after the fixed
    // clock.
    t.Staff()->SetOpenTimeValue("2026-10-29 14:06");  // within the minute of slack
    t.Staff()->SetReason("missed fill");
    const auto o = t.PrepareOrder("BUY", false, false);
    ASSERT_TRUE(o) << t.Error().toStdString();
    EXPECT_EQ(o->Type, "MANUAL");
    EXPECT_DOUBLE_EQ(o->Price, 1.08412);
    EXPECT_DOUBLE_EQ(o->Reference, 1.08412);
    EXPECT_EQ(o->Sl, 1.07);
    EXPECT_EQ(o->Summary, QString::fromUtf8("BUY MANUAL 1.00 EURUSD @ 1.08412 \u00B7 SL 1.07000"));
}
