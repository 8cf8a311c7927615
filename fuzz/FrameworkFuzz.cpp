/*
 * Reads one JSON element as the dashboard's extra blocks, then as a coverage book, then as
 * notifications, and pushes the first and last of these through their text and grouping rules. The
 * three passes share only the element, so their order does not matter.
 */
#include "FrameworkFuzz.h"

#include "shared/backoffice/framework/DashboardTexts.h"
#include "shared/backoffice/framework/NtfGrouping.h"
#include "shared/backoffice/framework/NtfScreen.h"
#include "shared/backoffice/hedging/CoverageBook.h"
#include "shared/backoffice/records/DashExtras.h"

namespace ondel::fuzz {

using namespace backoffice;

namespace {

// Each block is optional and tested separately, so an answer holding just one of them still
// reaches that block's texts.
void ReadExtras(const io::JsonElement& root) {
    const DashExtras x = DashExtras::FromJson(root);
    (void)DashInsightText::Online(x.Online);
    if (x.Status) {
        (void)DashInsightText::Feed(x.Status->Feed);
        (void)DashInsightText::FeedTip(x.Status->Feed);
    }
    if (x.Period) {
        (void)DashInsightText::Label(x.Period->Range);
        (void)DashInsightText::Amounts(x.Period->BookPnl);
        for (const DashPeriodMoney& m : x.Period->Money)
            for (const DashDay& d : m.ByDay)
                (void)DayLabels::DateOf(d.From);
    }
    // Today may hold no amount: value(0) then gives a default entry, where at(0) would be out of
    // range.
    if (x.BrokerPnl) {
        const QString shown = DashInsightText::Amounts(x.BrokerPnl->Floating);
        (void)MoneyTone::Neutral(shown, MoneyTone::Of(x.BrokerPnl->Today.value(0).Amount), QStringLiteral("t2"));
    }
    if (x.Big)
        for (const DashBigTrade& t : x.Big->Rows)
            (void)DayLabels::DayTime(t.At);
    // Each row is looked up again by its own account id and number in the block it came from.
    if (x.LargePositions)
        for (const DashLargeRow& r : x.LargePositions->Rows)
            (void)x.LargePositions->For(r.AccountId, r.AccountNumber);
}

void ReadNotifications(const io::JsonElement& root) {
    // The root counts as a row itself, ahead of its items: an array of three gives four rows, and
    // the list is never empty.
    QList<ManageNotification> rows;
    rows.append(ManageNotification::FromJson(root));
    for (const io::JsonElement& item : root.Items())
        rows.append(ManageNotification::FromJson(item));
    const QList<NtfEvent> events = NtfGrouping::Build(rows);
    for (const NtfEvent& e : events)
        (void)e.Unread();
    (void)NtfGrouping::UnreadShown(int(rows.size()), NtfGrouping::UnreadEvents(rows), int(events.size()));
    for (const ManageNotification& n : rows) {
        (void)NtfGrouping::AccountOf(n);
        (void)NtfGrouping::LevelOf(n);
        (void)NtfGrouping::Hm(n.CreatedAt);
        (void)NtfWording::Broker(n.Body);
        (void)NtfText::TypeGroup(n.Type);
        (void)NtfMenu::CopyItems(n);
    }
    (void)NtfCsv::Build(rows);
}

}  // namespace

void ReadFrameworkAnswers(const io::JsonElement& root) {
    ReadExtras(root);
    (void)CoverageBook::FromJson(root);
    ReadNotifications(root);
}

}  // namespace ondel::fuzz
