/*
 * Checks how client links become partners, and the menu, plan and money rules built on them.
 * IbPartner::Of groups the links, and the partner then answers for its owed sum, plan text, last
 * payout and suspension. IbMenu turns that state, together with role, admin right and menu
 * permissions, into entries with a reason when disabled. Amounts stay in core::ExactDecimal until
 * IbText formats them, which keeps sums and rounding exact.
 */
#include "shared/backoffice/partners/IbPartner.h"
#include "shared/backoffice/partners/PayoutReport.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

// The partner and client names are derived from the ids, so an expected value such as "Na" or
// "Partner a" can be read off the arguments.
IbRelationship Link(const QString& ib, const QString& client, const QString& type, const QString& rate, double pending,
                    const QString& lastPaid = {}) {
    IbRelationship l;
    l.Id = ib + u'-' + client;
    l.IbAccountId = ib;
    l.IbAccountNumber = QStringLiteral("N") + ib;
    l.IbAccountFullName = QStringLiteral("Partner ") + ib;
    l.ClientAccountNumber = client;
    l.ClientAccountFullName = QStringLiteral("Client ") + client;
    l.CommissionType = type;
    l.CommissionRate = rate;
    l.PendingCommission = pending;
    l.LastPayoutAt = lastPaid;
    l.Currency = QStringLiteral("USD");
    return l;
}

TEST(IbPartner, LinksGroupIntoPartnersWithExactOwedPlansAndLastPayout) {
    // Partner "a" is split around "b", so grouping cannot rely on neighbouring links.
    const QList<IbRelationship> links{
        Link("a", "1", "PER_LOT", "5", 0.1, "2026-11-01T00:00:00Z"),
        Link("b", "2", "PERCENTAGE", "30", 0),
        Link("a", "3", "PER_LOT", "5", 0.2, "2026-12-01T00:00:00Z"),
        Link("a", "4", "PERCENTAGE", "10", 0.7),
    };
    const QList<IbPartner> partners = IbPartner::Of(links);
    ASSERT_EQ(partners.size(), 2);
    EXPECT_EQ(partners[0].Id, "a");
    EXPECT_EQ(partners[0].Number, "Na");
    EXPECT_EQ(partners[0].Relationships.size(), 3);
    // Links keep their input order inside a partner: client 3 follows client 1.
    EXPECT_EQ(partners[0].Relationships[1].ClientAccountNumber, "3");
    EXPECT_EQ(partners[0].Owed(), *core::ExactDecimal::Parse(u"1.0"));   // 0.1 + 0.2 + 0.7 exactly
    // Three links but two distinct plans, as 5 per lot occurs twice. With a single distinct plan
    // the cell shows the plan itself.
    EXPECT_EQ(partners[0].PlanCell(), "2 PLANS");
    // The latest payout wins, and the last link, which has no payout time, does not blank it.
    EXPECT_EQ(partners[0].LastPaid(), "2026-12-01T00:00:00Z");
    EXPECT_EQ(partners[1].PlanCell(), "30% OF COMMISSION");
    EXPECT_EQ(partners[1].LastPaid(), "");
    EXPECT_FALSE(partners[1].Suspended());
    EXPECT_EQ(IbPartner::Of({Link("a", "1", "PER_LOT", "5", 0), Link("a", "2", "PER_LOT", "5", 0)})[0].PlanCell(), "5 PER LOT");
    // A partner without links has to be handled as well, giving a count of 0.
    EXPECT_EQ(IbPartner{}.PlanCell(), "0 PLANS");

    // Partner "b" owes nothing, so it is counted as skipped and left out of the pay run.
    const auto [due, skipped] = IbMenu::PayPlan(partners);
    ASSERT_EQ(due.size(), 1);
    EXPECT_EQ(due[0].Id, "a");
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(IbText::PayManyTitle(1), "PAY PARTNER");
    EXPECT_EQ(IbText::PayManyTitle(3), "PAY 3 PARTNERS");
}

TEST(IbPartner, MenusFollowSuspensionAccountStateRoleAndOwed) {
    const IbMenu::Allows all = [](const QString&) { return true; };
    IbRelationship owed = Link("a", "1", "PER_LOT", "5", 1234.5);
    IbPartner active = IbPartner::Of({owed})[0];
    // After the currency come the read-only role, the menu permissions and the admin right.
    const EntityMenuDef m = IbMenu::Partner(active, "USD", false, all, false);
    EXPECT_EQ(m.Header, "Na · Partner a");
    EXPECT_EQ(m.Item("pay")->Label, "Pay 1,234.50 USD owed…");
    EXPECT_TRUE(m.Item("pay")->Enabled);
    EXPECT_TRUE(m.Item("suspend")->Danger);
    // Suspend and resume replace each other: the one that does not fit the current state is
    // absent, not disabled.
    EXPECT_FALSE(m.Item("resume").has_value());
    EXPECT_EQ(IbText::StateText(active), "ACTIVE");
    EXPECT_EQ(IbText::StateChip(active), "ok");

    IbRelationship frozen = owed;
    // A non-empty suspension time is what marks the partner as suspended; the account status stays
    // untouched.
    frozen.PartnerSuspendedAt = QStringLiteral("2026-12-10T00:00:00Z");
    const IbPartner suspended = IbPartner::Of({frozen})[0];
    const EntityMenuDef s = IbMenu::Partner(suspended, "USD", false, all, false);
    EXPECT_EQ(s.Item("pay")->Reason, "suspended: pay frozen");
    // Release stays visible to a non-admin with a reason, and the same partner with the admin
    // right has it enabled.
    EXPECT_EQ(s.Item("release")->Reason, "admin only");
    EXPECT_TRUE(IbMenu::Partner(suspended, "USD", false, all, true).Item("release")->Enabled);
    EXPECT_FALSE(s.Item("suspend").has_value());
    EXPECT_EQ(IbText::StateText(suspended), "PAUSED");
    EXPECT_EQ(IbText::StateChip(suspended), "wait");
    // The menu of a single client link follows the suspension of its partner.
    EXPECT_EQ(IbMenu::Client(frozen, "USD", false, all).Item("pay")->Reason, "suspended: pay frozen");

    IbRelationship closed = owed;
    // This is the state of the trading account, separate from a partner suspension: the text is
    // SUSPENDED and the chip "bad", against PAUSED and "wait" above. Pay is refused even with the
    // admin right.
    closed.PartnerAccountStatus = QStringLiteral("SUSPENDED");
    const IbPartner blocked = IbPartner::Of({closed})[0];
    EXPECT_EQ(IbText::StateText(blocked), "SUSPENDED");
    EXPECT_EQ(IbText::StateChip(blocked), "bad");
    EXPECT_EQ(IbMenu::Partner(blocked, "USD", false, all, true).Item("pay")->Reason, "partner account is suspended: payouts are refused");

    // A suspended partner and an admin, yet the role reason wins over both the frozen pay and the
    // right to release. "clients" and "open" are exempt from this check.
    const EntityMenuDef ro = IbMenu::Partner(suspended, "USD", true, all, true);
    for (const auto& it : ro.Items)
        if (it.Id != u"clients" && it.Id != u"open") {
            EXPECT_EQ(it.Reason, "read-only role") << it.Id.toStdString();
        }
    EXPECT_EQ(IbMenu::Partner(IbPartner::Of({Link("z", "1", "PER_LOT", "1", 0)})[0], "", false, {}, true).Item("pay")->Reason,
              "nothing owed");
    // An empty permission function counts as no permission, so "open" is refused.
    EXPECT_EQ(IbMenu::Partner(active, "", false, {}, true).Item("open")->Reason, "not in your menu");
    EXPECT_EQ(IbMenu::CopyValue(active, std::nullopt), "Na");
    EXPECT_EQ(IbMenu::CopyValue(active, QStringLiteral("name")), "Partner a");
}

TEST(IbPartner, PayPlansAreCheckedByTheStrictReader) {
    // The text is read strictly: surrounding spaces and an exponent are accepted, hex and
    // "Infinity" are not, and the type is case-sensitive. The cap of 100 is tested before the
    // decimals, so 100.0000001 reports the percentage limit. Trailing zeros are ignored, which
    // lets 2.500000 through.
    const struct {
        std::optional<QString> Type;
        std::optional<QString> Rate;
        const char* Error;   // nullptr: valid
    } cases[] = {
        {QStringLiteral("PERCENTAGE"), QStringLiteral("100"), nullptr},
        {QStringLiteral("PERCENTAGE"), QStringLiteral("100.0000001"), "A percentage is at most 100."},
        {QStringLiteral("PER_LOT"), QStringLiteral(" 250 "), nullptr},
        {QStringLiteral("PER_LOT"), QStringLiteral("1.5e1"), nullptr},
        {QStringLiteral("PER_LOT"), QStringLiteral("0"), "Rate must be greater than 0."},
        {QStringLiteral("PER_LOT"), QStringLiteral("-3"), "Rate must be greater than 0."},
        {QStringLiteral("PER_LOT"), QStringLiteral("0x10"), "Rate must be greater than 0."},
        {QStringLiteral("PER_LOT"), QStringLiteral("Infinity"), "Rate must be greater than 0."},
        {QStringLiteral("PER_LOT"), std::nullopt, "Rate must be greater than 0."},
        {QStringLiteral("per_lot"), QStringLiteral("5"), "Choose per lot or % of commission."},
        {std::nullopt, QStringLiteral("5"), "Choose per lot or % of commission."},
        // The stored rate holds four decimals: a finer one would be stored as another rate.
        {QStringLiteral("PER_LOT"), QStringLiteral("0.00004"), "A rate has at most 4 decimals."},
        {QStringLiteral("PERCENTAGE"), QStringLiteral("12.34567"), "A rate has at most 4 decimals."},
        {QStringLiteral("PER_LOT"), QStringLiteral("1.00000000000000000000000000001"), "A rate has at most 4 decimals."},
        {QStringLiteral("PERCENTAGE"), QStringLiteral("12.3457"), nullptr},
        {QStringLiteral("PER_LOT"), QStringLiteral("2.500000"), nullptr},
    };
    for (const auto& c : cases) {
        const auto error = IbMenu::PlanError(c.Type, c.Rate);
        // A valid plan gives nullopt, not an empty text, hence the two separate expectations.
        if (c.Error)
            EXPECT_EQ(error, std::optional<QString>(QString::fromUtf8(c.Error))) << c.Rate.value_or("<none>").toStdString();
        else
            EXPECT_EQ(error, std::nullopt) << c.Rate.value_or("<none>").toStdString();
    }
    // Every pay-plan type the picker offers is one the check takes.
    ASSERT_EQ(PartnerPicker::PayTypes.size(), 2);
    for (const auto& [type, label] : PartnerPicker::PayTypes)
        EXPECT_EQ(IbMenu::PlanError(type, QStringLiteral("5")), std::nullopt) << label.toStdString();
}

TEST(IbPartner, MoneyIsGroupedWithTheTrueMinusAndAnUnsignedZero) {
    const struct {
        const char* Amount;
        const char* Text;
    } cases[] = {
        {"1234.5", "1,234.50"}, {"-1234.5", "\u22121,234.50"}, {"-0.004", "0.00"}, {"0.005", "0.01"}, {"-0.005", "\u22120.01"},
        {"1234567.891", "1,234,567.89"},
    };
    for (const auto& c : cases) {
        const auto amount = core::ExactDecimal::Parse(QString::fromUtf8(c.Amount));
        // Must stop the test on a failed parse, because the next line dereferences the optional.
        ASSERT_TRUE(amount) << c.Amount;
        EXPECT_EQ(IbText::Money(*amount), QString::fromUtf8(c.Text)) << c.Amount;
    }
    // The owed text in a menu carries the same sign.
    const IbPartner owing = IbPartner::Of({Link("a", "1", "PER_LOT", "5", -12.5)})[0];
    // A negative balance is not clamped to zero: -12.5 pending is shown as such.
    EXPECT_EQ(IbText::OwedText(owing.Owed(), "USD"), QString::fromUtf8("\u221212.50 USD"));
}

}  // namespace
}  // namespace ondel::backoffice
