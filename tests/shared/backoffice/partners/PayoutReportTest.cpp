/*
 * Pins the summary text made from a batch of payout results and the choice of partner accounts
 * offered for a client. Both tests pass literal rows and compare exact strings, so a changed word,
 * separator or order fails here.
 */
#include "shared/backoffice/partners/PayoutReport.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

TEST(PayoutReport, CountsPaidPendingAndFailedOfAll) {
    const PayoutReport::Summary s = PayoutReport::Summarize({
        {"7001 · Ann", "", 200, true},
        {"7002 · Bo", "", 202, true},
        {"7003 · Cy", "", 0, false},
        {"7004 · Di", "", 200, true},
    });
    // A successful row with status 202 counts as sent for approval, not as paid: rows 7001 and
    // 7004 (200) give 2 paid, 7002 gives 1 sent, 7003 gives 1 failed.
    EXPECT_EQ(s.Text, "2 paid · 1 sent for approval · 1 failed of 4");
    EXPECT_EQ(s.Failures, QStringList{"7003 · Cy: failed"});
    EXPECT_FALSE(s.AllSucceeded);
    // An empty batch has no failures, so it counts as all succeeded.
    const PayoutReport::Summary none = PayoutReport::Summarize({});
    EXPECT_EQ(none.Text, " of 0");
    EXPECT_TRUE(none.AllSucceeded);
}

TEST(PayoutReport, PartnerPickerOffersOtherLiveAccountsSorted) {
    const auto account = [](const char* id, const char* number, const char* mode, const char* status, bool coverage = false) {
        ManageAccount a;
        a.Id = id;
        a.AccountNumber = number;
        a.FullName = QStringLiteral("Holder ") + number;
        a.AccountMode = mode;
        a.Status = status;
        a.Email = QStringLiteral("h%1@x.test").arg(number);
        a.IsCoverage = coverage;
        return a;
    };
    const ManageAccount client = account("c", "5000", "LIVE", "ACTIVE");
    // The client itself, the DEMO account and the coverage account drop out. The suspended one
    // stays, disabled and with a reason. 7002 is passed before 7001, so the expected order shows
    // the sort.
    const PickerModel p = PartnerPicker::For(client, {account("b", "7002", "LIVE", "SUSPENDED"), client, account("d", "6000", "DEMO", "ACTIVE"),
                                                      account("h", "1000", "LIVE", "ACTIVE", true), account("a", "7001", "LIVE", "ACTIVE")});
    EXPECT_EQ(p.Footer, "Live accounts only");
    ASSERT_EQ(p.Items.size(), 2);
    EXPECT_EQ(p.Items[0], (PickerItem{"a", "7001 · Holder 7001", "", true, "", "h7001@x.test"}));
    EXPECT_EQ(p.Items[1], (PickerItem{"b", "7002 · Holder 7002", "suspended", false, "Not active", "h7002@x.test"}));
}

}  // namespace
}  // namespace ondel::backoffice
