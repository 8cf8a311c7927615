/*
 * Checks the rows that spell out what paying, suspending, resuming or releasing a partner does,
 * plus the partner figures and the CSV export. IbLinkOf makes single client links, IbPartner::Of
 * groups them by IbAccountId, and the resulting partners go to IbImpact, IbFigures or IbCsv. Whole
 * lists are compared where possible, so labels, order, values and tones are pinned together. The
 * currency is handed in by the caller, as text or as a function of the partner.
 */
#include "shared/backoffice/partners/IbCsv.h"
#include "shared/backoffice/partners/IbFigures.h"
#include "shared/backoffice/partners/IbImpact.h"
#include "support/SpreadsheetReader.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

// Links with the same ib value end up in one partner, whose number is "N" plus that value. The
// plan is fixed at 5 per lot, so a test that needs another one overwrites the type and rate.
IbRelationship IbLinkOf(const QString& ib, const QString& name, const QString& client, double pending, const QString& currency = "USD") {
    IbRelationship l;
    l.IbAccountId = ib;
    l.IbAccountNumber = QStringLiteral("N") + ib;
    l.IbAccountFullName = name;
    l.ClientAccountNumber = client;
    l.ClientAccountFullName = QStringLiteral("Client ") + client;
    l.CommissionType = QStringLiteral("PER_LOT");
    l.CommissionRate = QStringLiteral("5");
    l.PendingCommission = pending;
    l.Currency = currency;
    return l;
}

QString IbRowValue(const QList<ImpactRow>& rows, const QString& label) {
    for (const ImpactRow& r : rows)
        if (r.Label == label)
            return r.Value;
    return QStringLiteral("<none>");
}

TEST(IbImpact, PayNamesOneCountsManySumsExactlyPerCurrencyAndWordsDualAsWaiting) {
    // Five links make three partners, but the client count below is 4: Ann's third link has
    // nothing pending and is left out.
    const QList<IbPartner> partners = IbPartner::Of({IbLinkOf("a", "Ann", "1", 0.1), IbLinkOf("a", "Ann", "2", 0.2),
                                                     IbLinkOf("a", "Ann", "3", 0), IbLinkOf("b", "Bo", "4", 1000, "EUR"),
                                                     IbLinkOf("c", "Cy", "5", 0.7)});
    const auto currency = [](const IbPartner& p) { return p.Currency(); };
    // The last two arguments are the second-admin approval and the number skipped. That 2 is
    // passed in, not derived, as the three partners here are all owed something. Amounts are added
    // per currency: 0.1 + 0.2 + 0.7 in USD, with the 1000 EUR kept apart.
    const QList<ImpactRow> many = IbImpact::Pay(partners, currency, false, 2);
    EXPECT_EQ(many, (QList<ImpactRow>{{"Partners", "3", ""},
                                      {"Referred clients", "4", ""},
                                      {"Amount", "1,000.00 EUR · 1.00 USD", "am"},   // 0.1 + 0.2 + 0.7 is exactly 1
                                      {"After", "PAID: credited to the partner account now", "ok"},
                                      {"Skipped", "2 with nothing owed", "mu"}}));

    // A single partner is named by number and owner instead of counted.
    const QList<ImpactRow> one = IbImpact::Pay({partners[1]}, currency, true, 0);
    EXPECT_EQ(one.size(), 4);   // nothing skipped: no "Skipped" row
    EXPECT_EQ(IbRowValue(one, "Partners"), "Nb · Bo");
    EXPECT_EQ(one[3], (ImpactRow{"After", "WAITING: a second admin approves each payout (Approvals); nothing is credited yet", "am"}));
    // An empty selection still gets an amount row, written without a currency.
    EXPECT_EQ(IbRowValue(IbImpact::Pay({}, currency, false, 0), "Amount"), "0.00");

    const QList<ImpactRow> payOne = IbImpact::PayOne(IbLinkOf("a", "Ann", "1", 1234.5), "USD", true);
    EXPECT_EQ(payOne, (QList<ImpactRow>{{"Partner", "Na · Ann", ""},
                                        {"For client", "1 · Client 1", ""},
                                        {"Amount", "1,234.50 USD", "am"},
                                        {"After", "WAITING: a second admin approves the payout (Approvals)", "am"}}));
    // Without a second approval the tone of "After" turns from "am" to "ok".
    EXPECT_EQ(IbImpact::PayOne(IbLinkOf("a", "Ann", "1", 1), "", false)[3].Tone, "ok");
}

TEST(IbImpact, SuspendResumeAndReleaseStateTheOwedPay) {
    // Both links count as referred clients here, including the one with nothing owed, unlike in
    // the pay summary.
    const IbPartner p = IbPartner::Of({IbLinkOf("a", "Ann", "1", 12.5), IbLinkOf("a", "Ann", "2", 0)})[0];
    EXPECT_EQ(IbImpact::Suspend(p, "USD"),
              (QList<ImpactRow>{{"Partner", "Na · Ann", ""},
                                {"New pay", "stops: nothing accrues until the partner is resumed", ""},
                                {"Owed pay", "12.50 USD kept, frozen: payouts are refused (an admin can release it)", ""},
                                {"Referred clients", "2: unchanged; no new clients can be linked while suspended", ""}}));
    // With no currency the amount is followed directly by the colon, without a stray space.
    EXPECT_EQ(IbImpact::Resume(p, "")[2].Value, "12.50: payable again with Pay");
    // Two rows carry the label "Partner", so a lookup by label would find just the first; the full
    // list is compared instead.
    EXPECT_EQ(IbImpact::Release(p, "USD"), (QList<ImpactRow>{{"Partner", "Na · Ann", ""},
                                                             {"Paid now", "12.50 USD, credited to the partner account", "am"},
                                                             {"Partner", "stays suspended: no new pay accrues", ""}}));
}

TEST(IbFigures, StatusOwedAndLastPaidFollowThePartner) {
    IbRelationship a = IbLinkOf("a", "Ann", "1", 0);
    IbRelationship b = IbLinkOf("a", "Ann", "2", 0);
    b.CommissionType = QStringLiteral("PERCENTAGE");
    b.CommissionRate = QStringLiteral("30");
    const IbPartner idle = IbPartner::Of({a, b})[0];
    // The links say USD, yet the currency figure is blank because it shows the argument. An empty
    // payout time reads "never", and a zero balance gets the muted "mu" tone.
    EXPECT_EQ(IbFigures::For(idle, "", ""), (QList<Figure>{{"Owner", "Ann", "", ""},
                                                           {"Status", "Active", "ok", ""},
                                                           {"Pay plan", "5 PER LOT · 30% OF COMMISSION", "", ""},
                                                           {"Referred clients", "2", "", ""},
                                                           {"Currency", "", "mu", ""},
                                                           {"Partner pay owed", "0.00", "mu", ""},
                                                           {"Last paid (UTC)", "never", "t2", ""}}));

    // The suspension time outranks the account status: with both set, the second case still reads
    // as a suspended partner.
    const struct {
        const char* SuspendedAt;
        const char* AccountStatus;
        const char* Status;
        const char* Tone;
    } cases[] = {
        {"2026-12-01T00:00:00Z", "", "Suspended · pay is frozen", "dn"},
        {"2026-12-01T00:00:00Z", "CLOSED", "Suspended · pay is frozen", "dn"},
        {"", "SUSPENDED", "Account suspended · payouts refused", "dn"},
        {"", "ACTIVE", "Active", "ok"},
    };
    for (const auto& c : cases) {
        IbRelationship l = IbLinkOf("a", "Ann", "1", 2000);
        l.PartnerSuspendedAt = c.SuspendedAt;
        l.PartnerAccountStatus = c.AccountStatus;
        const QList<Figure> f = IbFigures::For(IbPartner::Of({l})[0], "USD", "2026-12-10T08:00:00Z");
        SCOPED_TRACE(c.Status);
        EXPECT_EQ(f[1], (Figure{"Status", c.Status, c.Tone, ""}));
        // The same figure as in the idle case, now with a balance: the tone becomes "am" and the
        // amount is grouped, with no currency attached.
        EXPECT_EQ(f[5], (Figure{"Partner pay owed", "2,000.00", "am", ""}));
        EXPECT_EQ(f[6].Value, "2026-12-10T08:00:00Z");
    }
}

TEST(IbCsv, ReadsBackWithGuardedTextAndBareNumbers) {
    IbRelationship evil = IbLinkOf("a", "=HYPERLINK(\"x\")", "1", 1234.5);
    evil.LastPayoutAt = QStringLiteral("2026-12-01T00:00:00Z");
    // A comma, quotes and a line break in one name exercise the CSV quoting, which has to bring
    // back the same text.
    IbRelationship odd = IbLinkOf("b", "Lee, \"Bo\"\nJr", "2", 0.1);
    // An unknown type goes into the plan cell as it is, so that cell needs the formula guard too.
    odd.CommissionType = QStringLiteral("@SUM(A1)");
    // The second link of partner "b": its name is dropped in favour of the first link's, while its
    // plan and its 0.2 are merged in.
    IbRelationship more = IbLinkOf("b", "ignored", "3", 0.2);
    const QList<QStringList> table = test::ReadCsv(IbCsv::Build(IbPartner::Of({evil, odd, more}), [](const IbPartner& p) {
        return p.Id == u"a" ? QStringLiteral("USD") : QStringLiteral("+EUR");
    }));
    ASSERT_EQ(table.size(), 3);
    EXPECT_EQ(table[0], IbCsv::Header());
    // The amount has neither a grouping comma nor an apostrophe, so a spreadsheet can read it as a
    // number.
    EXPECT_EQ(table[1], (QStringList{"Na", "'=HYPERLINK(\"x\")", "5 PER LOT", "1", "USD", "1234.50", "2026-12-01T00:00:00Z"}));
    // Two plans are joined in one cell, 0.1 + 0.2 gives 0.30, and a partner without a payout gets
    // an empty last cell.
    EXPECT_EQ(table[2], (QStringList{"Nb", "Lee, \"Bo\"\nJr", "'@SUM(A1) · 5 PER LOT", "2", "'+EUR", "0.30", ""}));
}

}  // namespace
}  // namespace ondel::backoffice
