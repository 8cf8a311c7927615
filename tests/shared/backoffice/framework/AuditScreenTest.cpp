/*
 * Checks how audit records become text on screen, menu entries, clipboard values and CSV, and how
 * a chosen history range becomes a time window. Rows are built by hand, and the functions under
 * test derive everything from the row's fields: who acted, where a change came from and which
 * account it concerns. Several results depend on each other, since a "source:" line among the
 * changes alters both the actor and the list of changes. Outputs are compared as exact strings.
 */
#include "shared/backoffice/framework/AuditScreen.h"
#include "shared/backoffice/framework/NtfScreen.h"
#include "shared/backoffice/statements/ReportRange.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

// Tests that need a record type, label or time set it afterwards; the rest of the row stays at its
// defaults.
ManageAuditRow AuditRow(const char* kind, const char* email, QStringList diff = {}) {
    ManageAuditRow r;
    r.Id = QStringLiteral("au-1");
    r.ActorKind = QString::fromLatin1(kind);
    r.ActorEmail = QString::fromLatin1(email);
    r.ActionLabel = QStringLiteral("Symbol changed");
    r.DiffLines = std::move(diff);
    return r;
}

TEST(AuditScreenTest, WhoDidItAndWhatChanged) {
    const auto staff = AuditRow("STAFF", "ann@x");
    EXPECT_EQ(AudText::ActorOf(staff), QStringLiteral("ann@x"));
    EXPECT_EQ(AudText::ActorTone(staff), QString());
    // An empty kind is settled from the other fields; here the email "system" gives the word
    // "System".
    EXPECT_EQ(AudText::ActorOf(AuditRow("", "system")), QStringLiteral("System"));
    EXPECT_EQ(AudText::ActorTone(AuditRow("", "")), QStringLiteral("mu"));
    // A client's email is not shown, unlike a staff member's.
    EXPECT_EQ(AudText::ActorOf(AuditRow("CLIENT", "c@x")), QStringLiteral("Client"));
    EXPECT_EQ(AudText::DirectSource(AuditRow("DIRECT", "")), QStringLiteral("no note"));

    // With neither kind nor email, the source line marks the row as a direct change. Its text
    // becomes the source and is removed from the changes, so it does not appear twice.
    const auto direct = AuditRow("", "", {"source: nightly import", "swapLong: - \u2192 2.5"});
    EXPECT_EQ(AudText::ActorOf(direct), QStringLiteral("Platform change"));
    EXPECT_EQ(AudText::DirectSource(direct), QStringLiteral("nightly import"));
    EXPECT_EQ(AudText::Changes(direct), QStringList{"swapLong: (blank: inherits) \u2192 2.5"});
    // An email makes this a staff action, so the same source line is kept as an ordinary change
    // and there is no direct source.
    const auto byStaff = AuditRow("", "ann@x", {"source: nightly import", "leverage: 100 \u2192 -"});
    EXPECT_EQ(AudText::DirectSource(byStaff), QString());
    EXPECT_EQ(AudText::Changes(byStaff), (QStringList{"source: nightly import", "leverage: 100 \u2192 (empty)"}));

    // A lone dash stands for no value. For commission and swap fields, in any letter case, it
    // reads as inherited, and for others as empty. Lines without a field name before a colon, or
    // without such a dash, pass through unchanged.
    const struct {
        const char* In;
        const char* Out;
    } lines[] = {
        {"commissionPerLot: - \u2192 3", "commissionPerLot: (blank: inherits) \u2192 3"},
        {"SWAPSHORT: - (removed)", "SWAPSHORT: (blank: inherits) (removed)"},
        {"name: -", "name: (empty)"},
        {"no colon here", "no colon here"},
        {": leading", ": leading"},
        {"a: b: c", "a: b: c"},
    };
    for (const auto& row : lines)
        EXPECT_EQ(AudText::Readable(QString::fromUtf8(row.In)), QString::fromUtf8(row.Out)) << row.In;
}

TEST(AuditScreenTest, AccountsRecordNamesAndCounts) {
    // The label's layout depends on the record type: an account puts its number first, an order
    // puts it last. An order account on the row is used even when the record is a symbol.
    const auto labelled = [](const char* type, const char* label, const char* orderAccount = "") {
        ManageAuditRow r;
        r.EntityType = QString::fromLatin1(type);
        r.EntityLabel = QString::fromUtf8(label);
        r.OrderAccount = QString::fromLatin1(orderAccount);
        return AudText::AccountOf(r);
    };
    EXPECT_EQ(labelled("Account", "100234 \u00B7 John Smith"), QStringLiteral("100234"));
    EXPECT_EQ(labelled("ORDER", "EURUSD \u00B7 100234"), QStringLiteral("100234"));
    EXPECT_EQ(labelled("position", "EURUSD"), QString());
    EXPECT_EQ(labelled("trading_account", "ACC-7 \u00B7 x"), QString());
    EXPECT_EQ(labelled("symbol", "x", "AB-1"), QStringLiteral("AB-1"));
    // Known types are matched in any letter case; an unknown one is returned exactly as it came.
    EXPECT_EQ(AudText::EntityName(QStringLiteral("Broker_Symbol")), QStringLiteral("Symbol"));
    EXPECT_EQ(AudText::EntityName(QStringLiteral("BROKER")), QStringLiteral("Settings"));
    EXPECT_EQ(AudText::EntityName(QStringLiteral("trading_account")), QStringLiteral("trading_account"));
    // The arguments are the entries shown, whether older ones exist, the search text and the
    // number loaded. When shown and loaded are equal the loaded part is dropped, and with -1 the
    // shown figure is itself called loaded.
    EXPECT_EQ(AudText::Stat(1, false, QString(), 1), QStringLiteral("1 ENTRY"));
    EXPECT_EQ(AudText::Stat(12, true, QStringLiteral("eur"), 1250),
              QStringLiteral("12 ENTRIES SHOWN \u00B7 1,250 LOADED \u00B7 OLDER EXIST \u00B7 \"eur\""));
    EXPECT_EQ(AudText::Stat(12, true, QString(), -1), QStringLiteral("12 ENTRIES LOADED \u00B7 OLDER EXIST"));
}

TEST(AuditScreenTest, MenusCopyAndFigures) {
    ManageAuditRow r = AuditRow("STAFF", "ann@x", {"lots: 1 \u2192 2"});
    r.EntityType = QStringLiteral("Account");
    r.EntityLabel = QStringLiteral("5001 \u00B7 Ada");
    const auto all = [](const QString&) { return true; };
    // The third argument decides which screens the user may open.
    const EntityMenuDef toClient = AudMenu::Build(r, RecordLink{"CLI", "5001"}, all);
    EXPECT_EQ(toClient.Header, QStringLiteral("Symbol changed \u00B7 ann@x"));
    EXPECT_EQ(toClient.Items.size(), 2);   // the link is the client already
    // Without a link the related entry stays in the menu but is disabled, and the client entry is
    // refused by the callback. Each gives its own reason, so the user can tell the cases apart.
    const EntityMenuDef unlinked = AudMenu::Build(r, std::nullopt, [](const QString& c) { return c != u"CLI"; });
    ASSERT_EQ(unlinked.Items.size(), 3);
    EXPECT_FALSE(unlinked.Items[1].Enabled);
    EXPECT_EQ(unlinked.Items[1].Reason, QStringLiteral("no related screen"));
    EXPECT_EQ(unlinked.Items[2].Reason, QStringLiteral("not in your menu"));

    // The entry for a missing ticket stays in the list with a reason, so positions are stable. The
    // account note 5001 is derived from the record label.
    const PickerModel copy = AudMenu::CopyItems(r);
    ASSERT_EQ(copy.Items.size(), 5);
    EXPECT_EQ(copy.Items[1].Reason, QStringLiteral("no ticket"));
    EXPECT_EQ(copy.Items[2].Note, QStringLiteral("5001"));
    EXPECT_EQ(AudMenu::CopyValue(r, QStringLiteral("changes")), QStringLiteral("lots: 1 \u2192 2"));
    // An empty key falls back to the record label.
    EXPECT_EQ(AudMenu::CopyValue(r, QString()), QStringLiteral("5001 \u00B7 Ada"));
    // 41 characters are one too many: the first 40 are kept and an ellipsis is added.
    EXPECT_EQ(NtfMenu::Short(QString(41, u'x')), QString(40, u'x') + QStringLiteral("\u2026"));
    const auto figures = AudFigures::For(r, QStringLiteral("18 Dec 07:00"));
    ASSERT_EQ(figures.size(), 5);
    EXPECT_EQ(figures[3], (Figure{"Record", "5001 \u00B7 Ada", "t2", {}}));
}

// Every cell of server text goes through the one guard, the server's time label included.
TEST(AuditScreenTest, TheExportGuardsServerTextAndQuotesWhatNeedsIt) {
    ManageAuditRow r = AuditRow("STAFF", "-ann@x", {"note: a, b"});
    r.CreatedAtLabel = QStringLiteral("=HYPERLINK(\"x\")");
    r.EntityType = QStringLiteral("Symbol");
    r.EntityLabel = QStringLiteral("@EURUSD");
    const QString csv = AudCsv::Build({r});
    // A cell starting with =, - or @ gets a leading apostrophe so that a spreadsheet reads it as
    // text. Quoting comes afterwards: the apostrophe lies inside the quotes, and inner quotes are
    // doubled.
    EXPECT_EQ(csv, QStringLiteral("When (UTC),Done by,Source,Action,Record type,Record,Ticket #,Account,Changes\n"
                                  "\"'=HYPERLINK(\"\"x\"\")\",'-ann@x,,Symbol changed,Symbol,'@EURUSD,,,\"note: a, b\"\n"));
    // A line break inside a cell forces quotes; a row with one empty cell becomes an empty line.
    EXPECT_EQ(ReportRange::Csv({"a"}, {{"x\ny"}, {""}}), QStringLiteral("a\n\"x\ny\"\n\n"));
}

TEST(AuditScreenTest, HistoryRangesResolveToWindows) {
    const QDateTime now(QDate(2026, 12, 18), QTime(7, 30), Qt::UTC);
    const auto today = HistoryRange::Resolve(QStringLiteral("TODAY"), now, {}, {});
    EXPECT_EQ(today.From, QDateTime(QDate(2026, 12, 18), QTime(0, 0), Qt::UTC));
    // An unknown range name falls back to the last 90 days.
    EXPECT_EQ(HistoryRange::Resolve(QStringLiteral("nope"), now, {}, {}).From, now.addDays(-90));
    // The dates are given in reverse and with spaces; they are trimmed and put in order. The end
    // runs to the last millisecond of its day, so the whole of 10 December is included.
    const auto custom = HistoryRange::Resolve(QStringLiteral("CUSTOM"), now, QStringLiteral(" 2026-12-10 "), QStringLiteral("2026-12-01"));
    EXPECT_TRUE(custom.Ok);
    EXPECT_EQ(custom.From, QDateTime(QDate(2026, 12, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(custom.To, QDateTime(QDate(2026, 12, 10), QTime(23, 59, 59, 999), Qt::UTC));
    // An unreadable date is reported through Ok and is not replaced by a default range.
    EXPECT_FALSE(HistoryRange::Resolve(QStringLiteral("CUSTOM"), now, QStringLiteral("10/12/2026"), QStringLiteral("2026-12-01")).Ok);
}

}  // namespace
}  // namespace ondel::backoffice
