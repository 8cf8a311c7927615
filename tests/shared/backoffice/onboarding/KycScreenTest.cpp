/*
 * Covers the KYC screen from queue entry to export. Requests from the in-app and the client portal
 * queue are both turned into a KycItem, and the menu, the impact rows, the copy picker and the CSV
 * all work from that one type. The two builders below go through KycItem::Of, so the conversion is
 * exercised by each test that uses them; a test then changes only the fields it is about. The menu
 * also depends on ResendVerificationSupport, which is reached through static calls and so can
 * outlive a single test.
 */
#include "shared/backoffice/onboarding/ClientsText.h"
#include "shared/backoffice/onboarding/KycFocus.h"
#include "shared/backoffice/onboarding/KycImpact.h"
#include "shared/backoffice/onboarding/KycMenu.h"
#include "shared/backoffice/onboarding/ResendVerificationSupport.h"
#include "support/SpreadsheetReader.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

// A pending in-app check with an address proof. The status is a parameter because the decision
// entries of the menu depend on it.
KycItem InAppCheck(const QString& status = QStringLiteral("PENDING")) {
    KycRequest r;
    r.Id = QStringLiteral("k-1");
    r.Status = status;
    r.DocumentType = QStringLiteral("passport");
    r.AccountNumber = QStringLiteral("70012");
    r.AccountFullName = QStringLiteral("Ana Lima");
    r.AccountCountry = QStringLiteral("PT");
    r.AccountPhone = QStringLiteral("+351 1");
    r.CreatedAt = QStringLiteral("2026-12-01T10:00:00Z");
    r.HasAddressProof = true;
    return KycItem::Of(r);
}

// The verified flag has three states: true, false and not told by the server. The resend entry is
// offered only for a plain false, and only with a client id, so both are parameters.
KycItem PortalCheck(std::optional<bool> verified, const QString& clientId = QStringLiteral("c-9"), bool proof = false) {
    ClientKycRequest r;
    r.Id = QStringLiteral("p-1");
    r.Status = QStringLiteral("PENDING");
    r.DocumentType = QStringLiteral("national_id");
    r.HasAddressProof = proof;
    r.ClientFullName = QStringLiteral("Bo Chan");
    r.ClientEmail = QStringLiteral("bo@example.test");
    r.ClientCountry = QStringLiteral("SG");
    r.CreatedAt = QStringLiteral("2026-12-02T10:00:00Z");
    r.ClientId = clientId;
    r.ClientEmailVerified = verified;
    return KycItem::Of(r);
}

// Says yes to each menu code, so a disabled entry in these tests gets its reason from the item or
// the role and not from menu rights.
const KycMenu::Allows AllowsAll = [](const QString&) { return true; };

TEST(KycScreen, ItemsOfBothQueuesCarryTheirDocumentsAndLevels) {
    const KycItem a = InAppCheck();
    EXPECT_TRUE(a.InApp);
    EXPECT_EQ(a.Name, "Ana Lima");
    EXPECT_EQ(a.AccountNumber, "70012");
    // An in-app check is tied to a trading account and carries no client e-mail; its verified
    // state must stay unknown, not turn into false.
    EXPECT_TRUE(a.Email.isEmpty());
    EXPECT_FALSE(a.ClientEmailVerified.has_value());
    EXPECT_EQ(a.Documents(), "passport · FRONT · BACK · ADDRESS");
    EXPECT_EQ(a.Level(), "L1 · ID");
    EXPECT_EQ(a.Grant(), "L1 · IDENTITY");

    const KycItem p = PortalCheck(false);
    EXPECT_FALSE(p.InApp);
    EXPECT_TRUE(p.AccountNumber.isEmpty());
    EXPECT_EQ(p.Email, "bo@example.test");
    EXPECT_EQ(p.ClientId, "c-9");
    EXPECT_EQ(p.ClientEmailVerified, std::optional<bool>(false));
    // Portal checks do not list the front and back sides. Only the document type is shown, plus
    // ADDRESS when there is a proof.
    EXPECT_EQ(p.Documents(), "national_id");
    EXPECT_EQ(PortalCheck(false, "c", true).Documents(), "national_id · ADDRESS");
    EXPECT_EQ(p.Level(), "L2 · SUITABILITY");

    KycItem noProof = a;
    noProof.HasAddressProof = false;
    EXPECT_EQ(noProof.Documents(), "passport · FRONT · BACK");
}

TEST(KycScreen, WordingFollowsCountsAndStatuses) {
    // The portal tab opens first only if the in-app count is zero or below and the flag is set. A
    // count of -1 is treated like an empty queue.
    EXPECT_EQ(KycText::DefaultTab(0, true), "CLIENT PORTAL");
    EXPECT_EQ(KycText::DefaultTab(-1, true), "CLIENT PORTAL");
    EXPECT_EQ(KycText::DefaultTab(0, false), "IN-APP");
    EXPECT_EQ(KycText::DefaultTab(3, true), "IN-APP");
    EXPECT_EQ(KycText::Tab(false, 4), "CLIENT PORTAL · 4");
    // Matching is exact in case: lower-case "approved" is not recognised and is shown as it came.
    // An empty status and NONE both mean that nothing was verified.
    const std::pair<const char*, const char*> words[] = {
        {"PENDING", "PENDING"}, {"APPROVED", "VERIFIED"}, {"REJECTED", "REJECTED"}, {"", "NOT VERIFIED"}, {"NONE", "NOT VERIFIED"}, {"approved", "approved"}};
    for (const auto& [in, out] : words)
        EXPECT_EQ(KycText::StatusWord(in), QString::fromUtf8(out)) << in;
    EXPECT_EQ(KycText::Stat(0), "NOTHING PENDING");
    EXPECT_EQ(KycText::Stat(7), "7 PENDING");
    EXPECT_EQ(KycText::DocTitle("70012", "Ana Lima"), "DOCUMENTS · 70012 · ANA LIMA");
    // Without an account number the title names the queue instead, so staff can still tell where
    // the check came from.
    EXPECT_EQ(KycText::DocTitle("", "Bo Chan"), "DOCUMENTS · BO CHAN · CLIENT PORTAL");
    EXPECT_EQ(KycText::RejectManyTitle(1), "REJECT KYC");
    EXPECT_EQ(KycText::RejectManyTitle(3), "REJECT 3 KYC");
    // The client list says WAITING where StatusWord above keeps PENDING; the two wordings are
    // separate on purpose of this check and must not be merged unnoticed.
    EXPECT_EQ(ClientsText::Status("PENDING"), "WAITING");
    EXPECT_EQ(ClientsText::Status("pending"), "pending");
}

TEST(KycScreen, MenuReasonsFollowRoleStatusAndQueue) {
    // What an earlier test left in this static state could otherwise change whether the resend
    // entry is listed.
    ResendVerificationSupport::Reset();
    const struct {
        const char* Name;
        KycItem Item;
        bool ReadOnly;
        const char* Decision;
        const char* Client;
        // None and an empty string differ: with none the entry must be absent, with an empty
        // string it is listed without a reason against it.
        std::optional<QString> Resend;   // none: not listed
    } cases[] = {
        {"pending in-app", InAppCheck(), false, "", "", std::nullopt},
        {"decided, read-only", InAppCheck("APPROVED"), true, "read-only role", "", std::nullopt},
        {"decided", InAppCheck("REJECTED"), false, "already decided", "", std::nullopt},
        {"portal, unverified", PortalCheck(false), false, "", "no trading account yet", QString()},
        {"portal, unverified, read-only", PortalCheck(false), true, "read-only role", "no trading account yet", QStringLiteral("read-only role")},
        {"portal, verified", PortalCheck(true), false, "", "no trading account yet", std::nullopt},
        {"portal, state unknown", PortalCheck(std::nullopt), false, "", "no trading account yet", std::nullopt},
        {"portal, no client id", PortalCheck(false, ""), false, "", "no trading account yet", std::nullopt},
    };
    // The table also shows which reason wins. A decided check opened with a read-only role reports
    // the role, not "already decided". The client entry depends on the queue alone here, since a
    // portal check has no trading account to open.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const EntityMenuDef m = KycMenu::Build(c.Item, c.ReadOnly, AllowsAll);
        EXPECT_EQ(m.Item("approve")->Reason, QString::fromUtf8(c.Decision));
        // An entry is enabled exactly when it has no reason, so both are checked from the same
        // column.
        EXPECT_EQ(m.Item("approve")->Enabled, QString::fromUtf8(c.Decision).isEmpty());
        EXPECT_EQ(m.Item("reject")->Reason, QString::fromUtf8(c.Decision));
        EXPECT_TRUE(m.Item("reject")->Danger);
        EXPECT_EQ(m.Item("client")->Reason, QString::fromUtf8(c.Client));
        EXPECT_TRUE(m.Item("review")->Primary);
        EXPECT_EQ(m.Item("review")->KeyHint, "Enter");
        const auto resend = m.Item("resendVerify");
        // Must be an ASSERT: the block below reads *c.Resend, which is only valid if both sides
        // agree that the entry exists.
        ASSERT_EQ(resend.has_value(), c.Resend.has_value());
        if (resend) {
            EXPECT_EQ(resend->Reason, *c.Resend);
            EXPECT_EQ(resend->Section, MenuSection::Account);
        }
    }
    EXPECT_EQ(KycMenu::Build(InAppCheck(), false, AllowsAll).Header, "Ana Lima · IN-APP");
    // Refusing the single code CLI is enough to block the client entry of an in-app check, which
    // is otherwise open.
    EXPECT_EQ(KycMenu::Build(InAppCheck(), false, [](const QString& code) { return code != u"CLI"; }).Item("client")->Reason,
              "not in your menu");
}

TEST(KycScreen, InspectorOfADecidedCheckDropsOnlyTheDecision) {
    KycItem rejected = PortalCheck(false);
    rejected.Status = QStringLiteral("REJECTED");
    const EntityMenuDef full = KycMenu::Build(rejected, false, AllowsAll);
    // The inspector is cut down from the full menu instead of being built anew, so the remaining
    // entries keep their order and the header stays the same. Only approve and reject go, and a
    // pending check keeps everything.
    const EntityMenuDef inspector = KycMenu::ForInspector(full, rejected.Status);
    QStringList ids;
    for (const auto& it : inspector.Items)
        ids << it.Id;
    EXPECT_EQ(ids, QStringList({"review", "client", "resendVerify"}));
    EXPECT_EQ(inspector.Header, full.Header);
    EXPECT_EQ(KycMenu::ForInspector(full, "PENDING"), full);

    EXPECT_EQ(KycMenu::KeepSelection("k-1", {"k-0", "k-1"}), "k-1");
    // A selected check that has left the list clears the selection. An empty id also stays empty,
    // even if the list holds an empty id.
    EXPECT_EQ(KycMenu::KeepSelection("k-2", {"k-0", "k-1"}), "");
    EXPECT_EQ(KycMenu::KeepSelection("", {""}), "");
}

TEST(KycScreen, CopyPickerOffersTheAccountOrTheEmail) {
    const PickerModel a = KycMenu::CopyItems(InAppCheck());
    ASSERT_EQ(a.Items.size(), 3);
    EXPECT_EQ(a.Items[1], (PickerItem{"account", "Account number", "70012"}));
    KycItem noMail = PortalCheck(false);
    // A missing e-mail disables the entry and gives a reason; it is not removed, so the check ID
    // stays third.
    noMail.Email.clear();
    const PickerModel p = KycMenu::CopyItems(noMail);
    EXPECT_EQ(p.Items[1].Id, "email");
    EXPECT_FALSE(p.Items[1].Enabled);
    EXPECT_EQ(p.Items[1].Reason, "no e-mail");
    EXPECT_EQ(p.Items[2], (PickerItem{"id", "Check ID", "p-1"}));

    const KycItem item = PortalCheck(false);
    EXPECT_EQ(KycMenu::CopyValue(item, QStringLiteral("email")), "bo@example.test");
    EXPECT_EQ(KycMenu::CopyValue(item, QStringLiteral("id")), "p-1");
    // An unknown or absent choice falls back to the name.
    EXPECT_EQ(KycMenu::CopyValue(item, QStringLiteral("other")), "Bo Chan");
    EXPECT_EQ(KycMenu::CopyValue(item, std::nullopt), "Bo Chan");
}

TEST(KycScreen, BulkRejectListsFourNamesAndCountsTheRest) {
    QList<KycItem> six;
    for (const char* n : {"A", "B", "C", "D", "E", "F"}) {
        KycItem k = InAppCheck();
        k.Name = QString::fromLatin1(n);
        six.append(k);
    }
    // The second argument is the number of skipped checks. Zero adds no row, so there are three
    // rows here and four in the call with 2.
    const auto rows = KycImpact::RejectMany(six, 0);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (ImpactRow{"KYC", "6", ""}));
    // Four names are written out and the rest are counted: 6 - 4 gives +2. Exactly four names need
    // no counter.
    EXPECT_EQ(rows[1].Value, "A, B, C, D +2");
    EXPECT_EQ(rows[2].Tone, "dn");
    const auto four = KycImpact::RejectMany(six.mid(0, 4), 2);
    EXPECT_EQ(four[1].Value, "A, B, C, D");
    ASSERT_EQ(four.size(), 4);
    EXPECT_EQ(four[3], (ImpactRow{"Skipped", "2 already decided", "mu"}));

    QList<KycItem> mixed = six.mid(0, 3);
    mixed[1].Status = QStringLiteral("APPROVED");
    // Only pending checks are rejected. B is approved, so the plan keeps A and C in their order
    // and reports one skipped.
    const auto [pending, skipped] = KycMenu::RejectPlan(mixed);
    EXPECT_EQ(pending.size(), 2);
    EXPECT_EQ(pending[1].Name, "C");
    EXPECT_EQ(skipped, 1);

    const auto decide = KycImpact::Decide(PortalCheck(false), true);
    ASSERT_EQ(decide.size(), 5);
    EXPECT_EQ(decide[0].Value, "Bo Chan · bo@example.test");
    EXPECT_EQ(decide[1].Value, "Client portal");
    EXPECT_EQ(decide[3].Value, "L2 · SUITABILITY");
    // The last row carries the tone of the decision, here "ok" for an approval.
    EXPECT_EQ(decide[4].Tone, "ok");
    EXPECT_EQ(KycImpact::Decide(InAppCheck(), false)[3].Value, "L1 · ID");
}

TEST(KycScreen, ExportGuardsNamesAndEmailsAndReadsBack) {
    KycItem a = InAppCheck();
    // Spreadsheet programs may run a cell that starts with =, +, - or @ as a formula. The export
    // puts an apostrophe in front so that the cell stays text.
    a.Name = QStringLiteral("=HYPERLINK(\"x\")");
    KycItem p = PortalCheck(false);
    // Comma, quotes and the line break below test the CSV quoting as well, which is why the result
    // is read back through a parser and not compared as raw text.
    p.Email = QStringLiteral("@evil, \"quoted\"");
    p.Name = QStringLiteral("Line\nbreak");
    // Every other cell of server text is guarded too.
    KycItem s = InAppCheck(QStringLiteral("=cmd"));
    s.Id = QStringLiteral("=1+1");
    s.AccountNumber = QStringLiteral("+70012");
    s.Country = QStringLiteral("-PT");
    s.DocumentType = QStringLiteral("@passport");
    s.CreatedAt = QStringLiteral("-2026-12-01");
    const auto table = test::ReadCsv(KycCsv::Build({a, p, s}));
    // One header row and three checks; the line break inside a name must not add a fifth row.
    ASSERT_EQ(table.size(), 4);
    EXPECT_EQ(table[0].size(), 10);
    EXPECT_EQ(table[0][9], "Submitted (UTC)");
    EXPECT_EQ(table[1][2], "'=HYPERLINK(\"x\")");
    EXPECT_EQ(table[1][1], "In-app");
    EXPECT_EQ(table[1][8], "WAITING");
    EXPECT_EQ(table[2][2], "Line\nbreak");
    EXPECT_EQ(table[2][4], "'@evil, \"quoted\"");
    EXPECT_EQ(table[2][6], "L2 · SUITABILITY");
    // An unknown status is exported as it came and still gets its guard. The document cell is
    // guarded once at its front, after the type and sides have been joined.
    EXPECT_EQ(table[3], (QStringList{"'=1+1", "In-app", "Ana Lima", "'+70012", "", "'-PT", "L1 · ID", "'@passport · FRONT · BACK · ADDRESS",
                                     "'=cmd", "'-2026-12-01"}));

    // Negative numbers are guarded too, since only the leading character counts. Text that already
    // starts with an apostrophe does not get a second one.
    EXPECT_EQ(ClientsText::G("-12.5"), "'-12.5");
    EXPECT_EQ(ClientsText::G(" =x"), " =x");
    EXPECT_EQ(ClientsText::G("'=x"), "'=x");
    EXPECT_EQ(ClientsText::Csv(std::nullopt), "");
}

TEST(KycScreen, FocusKeysSplitAtTheFirstBar) {
    // Only the first bar splits, so "acct:7|a|b" gives "7" and "a|b". The prefix must match in
    // case. A key with no account fails but still hands out its second part.
    const struct {
        const char* Key;
        bool Ok;
        const char* Account;
        const char* Second;
    } cases[] = {
        {"acct:70012|k-1", true, "70012", "k-1"},
        {"acct:70012", true, "70012", ""},
        {"acct:|k-1", false, "", "k-1"},
        {"acct:7|a|b", true, "7", "a|b"},
        {"ACCT:7|a", false, "", ""},
        {"acct", false, "", ""},
    };
    for (const auto& c : cases) {
        // Filled with old text to prove that both outputs are overwritten even when parsing fails,
        // so a caller cannot be left with values from an earlier key.
        QString account = QStringLiteral("stale"), second = QStringLiteral("stale");
        EXPECT_EQ(KycFocus::TryParse(c.Key, account, second), c.Ok) << c.Key;
        EXPECT_EQ(account, c.Account) << c.Key;
        EXPECT_EQ(second, c.Second) << c.Key;
    }
    QString account, second;
    // Key and TryParse must stay a matching pair.
    EXPECT_TRUE(KycFocus::TryParse(KycFocus::Key("8", "x"), account, second));
    EXPECT_EQ(KycFocus::NoneFor("8"), "No KYC for 8 yet");
}

TEST(KycScreen, DocumentCaptionsFollowTheFirstMatchingRule) {
    // A PDF is recognised by its type in any case, or by content starting with "%PDF-"; "%PDF"
    // without the dash is treated as an image. Among the failures, 404 counts as a missing
    // document only together with the server's text for it, 403 reads as no access whatever the
    // text says, and other errors show the server's text in capitals.
    const struct {
        bool Loaded;
        int Status;
        const char* Error;
        const char* Type;
        std::optional<QByteArray> Bytes;
        const char* Caption;
        KycDocKind Kind;
    } cases[] = {
        {true, 200, "", "application/PDF", std::nullopt, "PDF DOCUMENT", KycDocKind::Pdf},
        {true, 200, "", "application/octet-stream", QByteArray("%PDF-1.7"), "PDF DOCUMENT", KycDocKind::Pdf},
        {true, 200, "", "", QByteArray("%PDF"), "", KycDocKind::Image},
        {true, 200, "", "image/png", QByteArray("\x89PNG"), "", KycDocKind::Image},
        {false, 404, "No document on this side", "", std::nullopt, "NO DOCUMENT ON THIS SIDE", KycDocKind::Missing},
        {false, 404, "", "", std::nullopt, "COULD NOT LOAD THE DOCUMENT", KycDocKind::Failed},
        {false, 403, "no document on this side", "", std::nullopt, "NO ACCESS", KycDocKind::Failed},
        {false, 500, "Document store is offline", "", std::nullopt, "COULD NOT LOAD: DOCUMENT STORE IS OFFLINE", KycDocKind::Failed},
    };
    for (const auto& c : cases) {
        const auto [caption, kind] = KycDocuments::Classify(c.Loaded, c.Status, c.Error, c.Type, c.Bytes);
        EXPECT_EQ(caption, QString::fromUtf8(c.Caption)) << c.Caption;
        EXPECT_EQ(kind, c.Kind) << c.Caption;
    }
}

}  // namespace
}  // namespace ondel::backoffice
