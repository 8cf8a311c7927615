/*
 * Checks the margin screen's logic on hand-built rows: status, the pick of accounts close to
 * stop-out, the close plan, menus, figures and CSV export. One helper builds the rows, with a call
 * level of 100 and a stop-out level of 50 unless a test passes others. The close plan's two lists
 * are handed on to the impact summary, so that path is tested as one. No test reads a clock; the
 * flag tracker gets its times as arguments.
 */
#include "shared/backoffice/risk/MarginScreen.h"
#include "shared/backoffice/risk/RiskImpact.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

// The id and full name are derived from the number, so "5001" gives "id-5001" and "Client 5001".
// An empty level stands for a row without a price.
MarginRow Row(const char* number, int positions, std::optional<double> level, double call = 100, double stop = 50, double pnl = 0) {
    MarginRow r;
    r.AccountId = QStringLiteral("id-") + QString::fromLatin1(number);
    r.AccountNumber = QString::fromLatin1(number);
    r.AccountFullName = QStringLiteral("Client ") + r.AccountNumber;
    r.PositionCount = positions;
    r.MarginLevel = level;
    r.MarginCallLevel = call;
    r.StopOutLevel = stop;
    r.FloatingPnl = pnl;
    return r;
}

TEST(MarginScreenTest, StatusOfARow) {
    struct Case {
        int positions;
        std::optional<double> level;
        const char* label;
        const char* tone;
    };
    // Positions are looked at before the level, so a row with none is NO POSITIONS even at level
    // 10. Both thresholds are inclusive: exactly 50 is STOP-OUT and exactly 100 is MARGIN CALL.
    for (const Case& c : {Case{0, 10, "NO POSITIONS", "b"}, Case{2, std::nullopt, "NO PRICE", "wait"}, Case{2, 50, "STOP-OUT", "bad"},
                          Case{2, 49.9, "STOP-OUT", "bad"}, Case{2, 100, "MARGIN CALL", "wait"}, Case{2, 100.01, "OK", "ok"}}) {
        const MarginRow r = Row("1", c.positions, c.level);
        EXPECT_EQ(MarginStatus::Of(r), (MarginStatus::Pair{QString::fromLatin1(c.label), QString::fromLatin1(c.tone)}))
            << c.positions << " " << c.level.value_or(-1);
    }
    EXPECT_FALSE(MarginStatus::AtCall(Row("1", 0, 10)));
    EXPECT_TRUE(MarginStatus::AtStopOut(Row("1", 1, 50)));
    EXPECT_TRUE(MarginStatus::IsSystem(Row("9001", 1, 10), QStringLiteral("9001")));
    // An empty system account number matches nothing, not even a row whose own number is empty.
    EXPECT_FALSE(MarginStatus::IsSystem(Row("", 1, 10), QString()));
}

TEST(MarginScreenTest, TheTrackerKeepsAFlagRaisedUntilTheLevelHasRecovered) {
    // The tracker carries state from one call to the next, so the calls below depend on their
    // order and on rising times.
    MarginFlagTracker tracker;
    const QDateTime t0 = QDateTime::fromString(QStringLiteral("2026-03-02T10:00:00Z"), Qt::ISODate);
    const auto at = [&](std::optional<double> level, int positions, qint64 seconds) {
        return MarginStatus::Of(Row("7", positions, level), tracker, t0.addSecs(seconds)).Label;
    };
    EXPECT_EQ(at(45, 1, 0), QStringLiteral("STOP-OUT"));
    // Back above the stop-out level but inside the clearing band: still stop-out, where the plain status says call.
    EXPECT_EQ(at(55, 1, 10), QStringLiteral("STOP-OUT"));
    EXPECT_EQ(MarginStatus::Of(Row("7", 1, 55)).Label, QStringLiteral("MARGIN CALL"));
    EXPECT_EQ(at(200, 1, 30), QStringLiteral("STOP-OUT"));   // the flag holds for its minimum time
    // The flag was raised at second 0. With the level at 200, second 30 is too early to drop it
    // and second 61 is late enough.
    EXPECT_EQ(at(200, 1, 61), QStringLiteral("OK"));
    // A row without positions hands the tracker no level.
    EXPECT_EQ(at(10, 0, 70), QStringLiteral("NO POSITIONS"));
    // Had level 10 from the row without positions reached the tracker, it would have raised a new
    // stop-out flag, still held one second later.
    EXPECT_EQ(at(200, 1, 71), QStringLiteral("OK"));
}

TEST(MarginScreenTest, LevelTextsAndTheCappedNote) {
    struct Case {
        double level;
        bool percent;
        int decimals;
        const char* text;
    };
    // Levels above 9,999 are capped, while 9,999 itself is written out. The decimals are an upper
    // bound, not a fixed width: 150 with two decimals stays "150", and 1234.567 becomes
    // "1,234.57".
    for (const Case& c : {Case{12345, false, 0, ">9,999"}, Case{12345, true, 2, ">9,999%"}, Case{9999, false, 0, "9,999"},
                          Case{150.5, true, 1, "150.5%"}, Case{150, false, 2, "150"}, Case{1234.567, false, 2, "1,234.57"},
                          Case{0.4, false, 0, "0"}})
        EXPECT_EQ(MarginLevelText::Format(c.level, c.percent, c.decimals), QString::fromLatin1(c.text)) << c.level;
    EXPECT_EQ(MarginWatch::Capped(200, 12345), QStringLiteral("SHOWING 200 OF 12,345 · LOWEST MARGIN LEVEL FIRST"));
}

TEST(MarginScreenTest, CloseToStopOutPick) {
    const auto numbers = [](const CloseToStopOutList::Pick& p) {
        QStringList out;
        for (const MarginRow& r : p.Rows)
            out.append(r.AccountNumber);
        return out.join(u',');
    };
    // Server levels: only rows at or below their own call level, lowest first.
    const QList<MarginRow> rows{Row("a", 1, 90), Row("b", 1, 300), Row("c", 1, 60), Row("d", 0, 10), Row("e", 1, std::nullopt),
                                Row("f", 1, 100), Row("g", 1, 0)};
    // Row d drops out for having no positions, e for having no level, b because 300 is above its
    // call level of 100, and g, at level 0, is not picked either. That leaves c at 60, a at 90 and
    // f at exactly 100.
    CloseToStopOutList::Pick p = CloseToStopOutList::Of(rows, 5);
    EXPECT_EQ(p.Title, CloseToStopOutList::Title);
    EXPECT_TRUE(p.ByServerLevel);
    EXPECT_EQ(numbers(p), QStringLiteral("c,a,f"));
    // The cut comes after sorting, so the two lowest levels remain and not the first two rows.
    EXPECT_EQ(numbers(CloseToStopOutList::Of(rows, 2)), QStringLiteral("c,a"));
    // No levels from the server: the lowest levels, stable, cut to the asked number.
    p = CloseToStopOutList::Of({Row("a", 1, 300, 0, 0), Row("b", 1, 120, 0, 0), Row("c", 1, 300, 0, 0), Row("d", 1, 90, 0, 0)}, 3);
    // Call and stop-out levels of 0 count as not sent. Rows a and c tie at 300, and a takes the
    // third place because it came first.
    EXPECT_EQ(p.Title, CloseToStopOutList::FallbackTitle);
    EXPECT_FALSE(p.ByServerLevel);
    EXPECT_EQ(numbers(p), QStringLiteral("d,b,a"));
    p = CloseToStopOutList::Of({Row("d", 0, 10)}, 3);
    // A list whose only row has no positions gives an empty pick under the normal title; it does
    // not switch to the fallback.
    EXPECT_EQ(p, (CloseToStopOutList::Pick{CloseToStopOutList::Title, {}, true}));
    EXPECT_TRUE(CloseToStopOutList::Of(rows, -1).Rows.isEmpty());
}

TEST(MarginScreenTest, ClosePlanLeavesTheHedgeAccountOutAndSumsEachCurrencyExactly) {
    const QList<MarginRow> rows{Row("9001", 4, 80, 100, 50, 5), Row("1", 2, 80, 100, 50, 0.1), Row("2", 0, std::nullopt),
                                Row("3", 1, 80, 100, 50, 0.2), Row("4", 3, 80, 100, 50, -10.05)};
    // The hedge account goes into neither list, so five rows give three to close and one skipped.
    const MarginMenu::Plan plan = MarginMenu::ClosePlan(rows, QStringLiteral("9001"));
    ASSERT_EQ(plan.Close.size(), 3);
    EXPECT_EQ(plan.Close[0].AccountNumber, QStringLiteral("1"));
    ASSERT_EQ(plan.Skipped.size(), 1);
    EXPECT_EQ(plan.Skipped[0].AccountNumber, QStringLiteral("2"));
    // An empty hedge number excludes no row, so 9001 joins the accounts to close.
    EXPECT_EQ(MarginMenu::ClosePlan(rows, {}).Close.size(), 4);

    // Account 4 gets its own currency so that its -10.05 must stay apart from 0.1 + 0.2, which has
    // to come out as 0.30 USD.
    const auto ccy = [](const MarginRow& r) { return r.AccountNumber == u"4" ? QStringLiteral("EUR") : QStringLiteral("USD"); };
    const QList<ImpactRow> impact = RiskImpact::CloseMany(plan.Close, plan.Skipped, ccy);
    // Positions add up to 2 + 1 + 3 = 6. EUR is written before USD although the first row is in
    // USD, and the negative EUR sum gives the whole line the "dn" tone. The minus is the
    // typographic U+2212, not a hyphen.
    const QList<ImpactRow> expected{{QStringLiteral("Accounts"), QStringLiteral("3"), {}},
                                    {QStringLiteral("Numbers"), QStringLiteral("1, 3, 4"), {}},
                                    {QStringLiteral("Positions"), QStringLiteral("6"), {}},
                                    {QStringLiteral("Floating P/L"), QStringLiteral("\u221210.05 EUR · 0.30 USD"), QStringLiteral("dn")},
                                    {QStringLiteral("Skipped"), QStringLiteral("1 with no open positions"), QStringLiteral("mu")}};
    EXPECT_EQ(impact, expected);

    // -0.005 + 0.005 is exactly 0 and so "up"; 0.001 + 1.004 is exactly 1.005, written 1.01, where the binary
    // sum lies just below 1.005 and writes 1.00.
    QList<MarginRow> many;
    for (int i = 1; i <= 8; ++i)
        many.append(Row(QByteArray::number(i).constData(), 1, 80, 100, 50, i == 1 ? -0.005 : i == 2 ? 0.005 : 0));
    const QList<ImpactRow> eight = RiskImpact::CloseMany(many, {});
    // With nothing skipped the fifth row is left out altogether.
    ASSERT_EQ(eight.size(), 4);
    // Six numbers are spelled out and the remaining two are only counted.
    EXPECT_EQ(eight[1].Value, QStringLiteral("1, 2, 3, 4, 5, 6 +2"));
    EXPECT_EQ(eight[3], (ImpactRow{QStringLiteral("Floating P/L"), QStringLiteral("0.00"), QStringLiteral("up")}));
    many[0].FloatingPnl = 0.001;
    many[1].FloatingPnl = 1.004;
    EXPECT_EQ(RiskImpact::CloseMany(many, {})[3].Value, QStringLiteral("1.01"));
}

TEST(MarginScreenTest, MenusByRoleAndState) {
    // Builds a permission check that grants exactly one code, so that entries needing another one
    // show up as blocked.
    const auto allowOnly = [](const char* code) {
        return [code = QString::fromLatin1(code)](const QString& c) { return c == code; };
    };
    const MarginRow row = Row("5001", 3, 80);
    struct Case {
        bool readOnly;
        bool hedge;
        int positions;
        const char* reason;
    };
    // The second case meets all three blocking conditions and the third meets two, which fixes the
    // order: read-only first, then hedge, then no positions.
    for (const Case& c : {Case{false, false, 3, ""}, Case{true, true, 0, "read-only role"}, Case{false, true, 0, "hedge: close from Dealing"},
                          Case{false, false, 0, "no open positions"}}) {
        MarginRow r = row;
        r.PositionCount = c.positions;
        const auto item = MarginMenu::Build(r, c.readOnly, allowOnly("CLI"), c.hedge).Item(QStringLiteral("closeAll"));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->Reason, QString::fromLatin1(c.reason));
        // The reason text and the enabled state must agree: an entry is enabled exactly when it
        // has no reason.
        EXPECT_EQ(item->Enabled, item->Reason.isEmpty());
        EXPECT_TRUE(item->Danger);
    }
    const EntityMenuDef m = MarginMenu::Build(row, false, allowOnly("EXP"), false);
    EXPECT_EQ(m.Header, QStringLiteral("5001 · Client 5001"));
    EXPECT_EQ(m.Item(QStringLiteral("client"))->Reason, QStringLiteral("not in your menu"));
    EXPECT_FALSE(m.Item(QStringLiteral("client"))->Primary);
    EXPECT_EQ(m.Item(QStringLiteral("client"))->KeyHint, QString());
    EXPECT_TRUE(m.Item(QStringLiteral("exposure"))->Enabled);
    EXPECT_EQ(m.Item(QStringLiteral("closeAll"))->Label, QStringLiteral("Close all 3 positions…"));

    MarginRow nameless = row;
    nameless.AccountFullName.clear();
    EXPECT_EQ(MarginMenu::CopyItems(nameless).Items[1].Reason, QStringLiteral("no name"));
    EXPECT_EQ(MarginMenu::CopyValue(row, QStringLiteral("id")), QStringLiteral("id-5001"));
    // With no field chosen, copying falls back to the account number.
    EXPECT_EQ(MarginMenu::CopyValue(row, std::nullopt), QStringLiteral("5001"));

    RiskSettings s;
    EntityMenuDef risk = RiskSettingsMenu::Build(s, false, allowOnly("EMG"));
    EXPECT_EQ(risk.Item(QStringLiteral("clearSlippage"))->Reason, QStringLiteral("nothing set"));
    EXPECT_EQ(risk.Item(QStringLiteral("removeLimits"))->Reason, QStringLiteral("nothing set"));
    EXPECT_TRUE(risk.Item(QStringLiteral("halt"))->Enabled);
    EXPECT_EQ(risk.Item(QStringLiteral("dealing"))->Reason, QStringLiteral("not in your menu"));
    s.SmartDealerRejectPct = QStringLiteral("2");
    s.MaxOpenPositionsPerAccount = 5;
    // One value of each pair is enough to enable its clearing entry: only the reject percentage
    // and only the position limit were set.
    risk = RiskSettingsMenu::Build(s, false, {});
    EXPECT_TRUE(risk.Item(QStringLiteral("clearSlippage"))->Enabled);
    EXPECT_TRUE(risk.Item(QStringLiteral("removeLimits"))->Enabled);
    risk = RiskSettingsMenu::Build(s, true, {});
    // These entries report the role even though there are now values to clear, so read-only
    // outranks the state of the settings.
    for (const char* id : {"slippage", "limits", "clearSlippage", "removeLimits"})
        EXPECT_EQ(risk.Item(QString::fromLatin1(id))->Reason, QStringLiteral("read-only role")) << id;
}

TEST(MarginScreenTest, FiguresImpactsAndTheListExport) {
    MarginRow r = Row("5001", 2, 75.25, 100, 50, -12.5);
    // A name starting with "=" would run as a formula in a spreadsheet, so the export has to put
    // an apostrophe in front of it. The quotes inside also test CSV quoting.
    r.AccountFullName = QStringLiteral("=HYPERLINK(\"x\")");
    r.Equity = 1000;
    r.UsedMargin = 1250.5;
    r.Exposure = 1.5;
    const QList<Figure> f = MarginFigures::For(r, {});
    ASSERT_EQ(f.size(), 11);
    EXPECT_EQ(f[0], (Figure{QStringLiteral("Status"), QStringLiteral("MARGIN CALL"), QStringLiteral("am"), {}}));
    // One decimal with the half rounded up: 75.25 is shown as 75.3, while the CSV below keeps
    // 75.25.
    EXPECT_EQ(f[1].Value, QStringLiteral("75.3"));
    EXPECT_EQ(f[4].Tone, QStringLiteral("mu"));
    // Free margin is equity less used margin, here 1000 - 1250.5 = -250.5.
    EXPECT_EQ(f[7], (Figure{QStringLiteral("Free margin"), QStringLiteral("\u2212250.50"), QStringLiteral("dn"), {}}));
    EXPECT_EQ(f[8], (Figure{QStringLiteral("Floating P/L"), QStringLiteral("\u221212.50"), QStringLiteral("dn"), {}}));

    const QList<ImpactRow> one = RiskImpact::CloseAll(r, QStringLiteral("USD"));
    EXPECT_EQ(one[4], (ImpactRow{QStringLiteral("Floating P/L"), QStringLiteral("\u221212.50 USD"), QStringLiteral("dn")}));
    EXPECT_EQ(one[5].Value, QStringLiteral("75.3"));

    MarginRow plain = Row("-5002", 0, std::nullopt);
    const QString csv = MarginListCsv::Build({r, plain}, [](const MarginRow& row) {
        return row.AccountNumber == u"5001" ? QStringLiteral("USD") : QString();
    });
    // The CSV uses plain numbers: no thousands separators and an ASCII minus. The amount -250.50
    // is left as it is, but the account number -5002 is text and gets the apostrophe. A missing
    // level and an empty currency give empty cells, so the columns stay aligned.
    EXPECT_EQ(csv, MarginListCsv::Header.join(u',') + u'\n' +
                       QStringLiteral("5001,\"'=HYPERLINK(\"\"x\"\")\",MARGIN CALL,75.25,USD,1000.00,-250.50,1250.50,-12.50,2,1.50,100,50\n"
                                      "'-5002,Client -5002,NO POSITIONS,,,0.00,0.00,0.00,0.00,0,0.00,100,50\n"));
    EXPECT_EQ(RiskImpact::RemoveLimits(RiskSettings{}).at(0).Value, QStringLiteral("no limit"));
    EXPECT_EQ(RiskImpact::ClearSlippage(RiskSettings{}).at(2).Tone, QStringLiteral("am"));
}

}  // namespace
}  // namespace ondel::backoffice
