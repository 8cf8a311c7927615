/*
 * These tests check which plug-ins a staff member is shown and how each plug-in's state and
 * settings are worded. Visibility depends on a permission test passed in by the caller, while the
 * state texts are computed from the rules, risk settings and groups handed to them. A state pairs
 * a short text with a flag that tells whether the plug-in is on.
 */
#include "shared/backoffice/staff/PluginCatalog.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

// Joining in list order lets one string comparison check both which plug-ins are present and their
// order.
QString Keys(const QList<PluginDef>& defs) {
    QStringList out;
    for (const PluginDef& d : defs)
        out.append(d.Key);
    return out.join(u',');
}

TEST(PluginCatalogTest, WhatAStaffMemberSees) {
    const auto nothing = [](const QString&) { return false; };
    const auto riskOnly = [](const QString& code) { return code == u"RISK"; };
    EXPECT_EQ(Keys(PluginCatalog::For(nothing)), QStringLiteral("autohedge,nbp,hours,bonus"));
    // Passing no permission test at all gives the same list as one that refuses everything.
    EXPECT_EQ(Keys(PluginCatalog::For({})), QStringLiteral("autohedge,nbp,hours,bonus"));
    // Four plug-ins are listed even without a permission, yet the catalogue as a whole is not
    // allowed: being listed and being allowed are separate answers.
    EXPECT_FALSE(PluginCatalog::Allows(nothing));
    EXPECT_EQ(Keys(PluginCatalog::For(riskOnly)), QStringLiteral("smartdealer,slippage,autohedge,nbp,hours,bonus"));
    EXPECT_TRUE(PluginCatalog::Allows(riskOnly));
    // An unavailable plug-in's empty gate is never taken as allowed by a test that allows "".
    EXPECT_FALSE(PluginCatalog::Allows([](const QString& code) { return code.isEmpty(); }));
    EXPECT_EQ(PluginCatalog::Find(QStringLiteral("SmartDealer"))->Name, QStringLiteral("Smart dealer"));
    EXPECT_EQ(PluginCatalog::Find(QStringLiteral("mirror")), std::nullopt);
}

TEST(PluginCatalogTest, StatesAndSettingsTexts) {
    using S = PluginCatalog::State;
    MirrorRule active, paused;
    active.Status = QStringLiteral("ACTIVE");
    paused.Status = QStringLiteral("PAUSED");
    // Only ACTIVE rules count, so two active and one paused give "2 rules". With none active the
    // flag turns false.
    EXPECT_EQ(PluginCatalog::ReverseState({active, paused, active}), (S{QStringLiteral("2 rules"), true}));
    EXPECT_EQ(PluginCatalog::ReverseState({active}), (S{QStringLiteral("1 rule"), true}));
    EXPECT_EQ(PluginCatalog::ReverseState({paused}), (S{QStringLiteral("none"), false}));

    RiskSettings s;
    ManageGroup dealing, book;
    dealing.Category = QStringLiteral("DEALING");
    // Lower case on purpose: a group counts only when its category is exactly DEALING, so this one
    // adds nothing to the totals below.
    book.Category = QStringLiteral("dealing");
    // Without a threshold the plug-in is off, even though a dealing group exists.
    EXPECT_EQ(PluginCatalog::SmartDealerState(s, {dealing}), (S{QStringLiteral("none"), false}));
    EXPECT_EQ(PluginCatalog::SmartDealerSettings(s), QStringLiteral("no thresholds"));
    EXPECT_EQ(PluginCatalog::ReviewBand(s), QStringLiteral("every dealing-desk order goes to a dealer"));
    s.SmartDealerRejectPct = QStringLiteral("2.5");
    // A single threshold is enough to switch it on; the number of matching groups changes the text
    // but not the flag.
    EXPECT_EQ(PluginCatalog::SmartDealerState(s, {book}), (S{QStringLiteral("0 groups"), true}));
    EXPECT_EQ(PluginCatalog::SmartDealerState(s, {dealing, book}), (S{QStringLiteral("1 group"), true}));
    EXPECT_EQ(PluginCatalog::SmartDealerSettings(s), QStringLiteral("Reject from 2.5 %"));
    EXPECT_EQ(PluginCatalog::ReviewBand(s), QStringLiteral("below 2.5 % goes to a dealer"));
    s.SmartDealerAcceptPct = QStringLiteral("0.5");
    s.SmartDealerRejectPct = QStringLiteral("2");
    EXPECT_EQ(PluginCatalog::SmartDealerSettings(s), QStringLiteral("Accept up to 0.5 % · reject from 2 %"));
    // The band is what neither threshold decides: accepted up to 0.5 %, rejected from 2 %, and a
    // dealer gets what lies between. With only a reject limit, as above, it has no lower end.
    EXPECT_EQ(PluginCatalog::ReviewBand(s), QStringLiteral("0.5 % to 2 % goes to a dealer"));

    EXPECT_EQ(PluginCatalog::SlippageState(s), (S{QStringLiteral("none"), false}));
    EXPECT_EQ(PluginCatalog::SlippageSettings(s), QStringLiteral("Unlimited"));
    s.DefaultMaxSlippagePips = QStringLiteral("1.5");
    EXPECT_EQ(PluginCatalog::SlippageState(s), (S{QStringLiteral("all clients"), true}));
    // The setting is stored in pips but shown in points, ten to the pip, so 1.5 becomes 15.
    EXPECT_EQ(PluginCatalog::SlippageSettings(s), QStringLiteral("Max 15 points"));
}

}  // namespace
}  // namespace ondel::backoffice
