/*
 * Checks the client list, its CSV export and the texts of a single client's page. Filtering takes
 * two routes that must agree: ClientList reads the account list directly, and ClientListIndex
 * prepares the same list so that repeated searches are quick. Both narrow by group or system
 * accounts first, then by chip, then by search text, and keep the list's order. Filter returns a
 * view that shares the list's records, so several tests change or destroy the list afterwards to
 * see what the view still holds. The remaining tests fix exact wording, some under a foreign
 * default locale.
 */
#include "shared/backoffice/accounts/AccountListCsv.h"
#include "shared/backoffice/accounts/ClientList.h"
#include "shared/backoffice/accounts/ClientListIndex.h"
#include "shared/backoffice/accounts/ClientPage.h"

#include <QLocale>

#include <memory>
#include <utility>

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

ManageAccount ListAccount(const char* number, const char* mode, const char* status, const char* group = "g1") {
    ManageAccount a;
    a.Id = QString::fromLatin1(number);
    // Id and number are the same here, so a test cannot notice if code mixes the two up.
    a.AccountNumber = a.Id;
    a.AccountMode = QString::fromLatin1(mode);
    a.Status = QString::fromLatin1(status);
    a.GroupId = QString::fromLatin1(group);
    return a;
}

// A template because it reads both a plain QList and the view that Filter returns.
template <class Accounts>
QStringList NumbersOf(const Accounts& accounts) {
    QStringList out;
    for (const auto& a : accounts)
        out.append(a.AccountNumber);
    return out;
}

// 1 live active, 2 demo suspended with KYC waiting, 3 live with an empty status and a partner, 4 the hedge account
// (group "cov"), 5 an internal test account, 6 in group g2 named "Ann Lee" with an e-mail.
QList<ManageAccount> ListBook() {
    // The positions matter as much as the numbers: later tests rely on rows 0, 2 and 5 being the
    // live client accounts and on row 1 being 1002.
    QList<ManageAccount> book{ListAccount("1001", "LIVE", "ACTIVE"), ListAccount("1002", "DEMO", "SUSPENDED"),
                              ListAccount("1003", "LIVE", ""), ListAccount("9001", "LIVE", "ACTIVE", "cov"),
                              ListAccount("1005", "DEMO", "ACTIVE", "cov"), ListAccount("1006", "LIVE", "CLOSED", "g2")};
    book[1].KycStatus = QStringLiteral("PENDING");
    book[2].HasIbLink = true;
    book[3].GroupCategory = QStringLiteral("COVERAGE");
    // This account sits in the group "cov" but lacks the COVERAGE category, so it is hidden as
    // internal, not as a hedge account.
    book[4].IsInternal = true;
    book[5].FullName = QStringLiteral("Ann Lee");
    book[5].Email = QStringLiteral("ANN@example.com");
    book[1].FullName = QStringLiteral("\u00E4rger");
    return book;
}

TEST(ClientListTest, FilterAppliesGroupOrSystemThenChipThenSearch) {
    const struct {
        const char* chip;
        bool system;
        // May be null, which has to filter like an empty text. Blanks around a search are trimmed,
        // so a text of blanks alone filters nothing either.
        const char* search;
        const char* group;
        QStringList expected;
    } cases[] = {
        {"ALL", false, "", "", {"1001", "1002", "1003", "1006"}},
        {"ALL", true, nullptr, "", {"1001", "1002", "1003", "9001", "1005", "1006"}},
        {"LIVE", false, "", "", {"1001", "1003", "1006"}},
        {"DEMO", true, "", "", {"1002", "1005"}},
        {"KYC PENDING", false, "", "", {"1002"}},
        {"SUSPENDED OR CLOSED", false, "", "", {"1002", "1003", "1006"}},   // an empty status is not active
        {"REFERRED CLIENTS", false, "", "", {"1003"}},
        {"NO SUCH CHIP", false, "", "", {"1001", "1002", "1003", "1006"}},
        // A group filter keeps the group's hedge and internal accounts even with system accounts hidden.
        {"ALL", false, "", "cov", {"9001", "1005"}},
        {"DEMO", false, "", "cov", {"1005"}},
        {"ALL", false, "   ", "", {"1001", "1002", "1003", "1006"}},
        {"ALL", false, " ann@EXAMPLE ", "", {"1006"}},
        {"ALL", false, "lee", "", {"1006"}},
        {"ALL", false, "100", "", {"1001", "1002", "1003", "1006"}},
        {"ALL", false, "900", "", {}},
        {"ALL", true, "900", "", {"9001"}},
        {"ALL", false, "1006LEE", "", {}},   // never across two fields
        {"ALL", false, "\xC3\x84", "", {"1002"}},   // a non-ASCII name, folded alike
    };
    // The book must stay unchanged below, since the index answers with row positions that are
    // looked up in it.
    const auto book = ListBook();
    const ClientListIndex index(book);
    for (const auto& c : cases) {
        // Adding a null pointer to a std::string is undefined, so the case without a search gets a
        // readable name.
        SCOPED_TRACE(std::string(c.chip) + " / " + (c.search ? c.search : "(none)") + " / " + c.group);
        const QString chip = QString::fromLatin1(c.chip), search = QString::fromUtf8(c.search), group = QString::fromLatin1(c.group);
        EXPECT_EQ(NumbersOf(ClientList::Filter(book, chip, c.system, search, group)), c.expected);
        // The prepared list passes the same rows.
        QStringList indexed;
        // Same arguments through the index. A rule changed in only one of the two routes fails
        // here.
        for (const qsizetype i : index.Matching(chip, c.system, search, group))
            indexed.append(book[i].AccountNumber);
        EXPECT_EQ(indexed, c.expected);
    }
}

// A long list is filtered through an index kept between keystrokes, by both functions: they pass what the records'
// own scan passes on the short list it repeats (never a match that runs from one row into the next), and a change
// to the list (or another list) is filtered at once by what it now holds.
TEST(ClientListTest, ALongListFiltersAsTheRecordsScanAndFollowsEveryChange) {
    const QList<ManageAccount> shortBook = ListBook();
    QList<ManageAccount> book;
    // 250 copies of six accounts make 1500 rows, each copy in the same order, so the right answer
    // for the long list can be worked out from the short one.
    for (int i = 0; i < 250; ++i)
        book += shortBook;
    // Builds the index ahead of the first search. The edits further down are not followed by
    // another Prepare, and the filter must still notice them.
    ClientList::Prepare(book);
    // Joins number and position, such as "1003#2". The number alone could not tell the 250 copies
    // apart.
    const auto rows = [](const QList<ManageAccount>& list, const char* chip, bool system, const char* search, const char* group) {
        QStringList out;
        for (const qsizetype i : ClientList::Matching(list, QString::fromLatin1(chip), system, QString::fromUtf8(search), QString::fromLatin1(group)))
            out.append(list[i].AccountNumber + u'#' + QString::number(i));
        return out;
    };
    const auto filter = [](const QList<ManageAccount>& list, const char* chip, bool system, const char* search, const char* group) {
        return NumbersOf(ClientList::Filter(list, QString::fromLatin1(chip), system, QString::fromUtf8(search), QString::fromLatin1(group)));
    };
    // The search "example.com1001" would match only if the e-mail that ends one copy ran into the
    // number that starts the next. It must find nothing.
    const struct {
        const char* chip;
        bool system;
        const char* search;
        const char* group;
    } cases[] = {{"ALL", false, "", ""},     {"LIVE", true, "", ""},         {"KYC PENDING", false, "", ""},
                 {"SUSPENDED OR CLOSED", false, "", ""}, {"REFERRED CLIENTS", false, "", ""}, {"DEMO", false, "", "cov"},
                 {"ALL", false, " ann@EXAMPLE ", ""},   {"ALL", true, "900", ""},      {"ALL", false, "1006LEE", ""},
                 {"ALL", false, "\xC3\x84", ""},       {"ALL", true, "example.com1001", ""}, {"LIVE", false, "1", ""},
                 {"ALL", true, "\xEF\xBF\xBF", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.chip) + " / " + c.search + " / " + c.group);
        // The short list gives the reference answer, already checked against written-out rows in
        // the test above.
        const QStringList once = rows(shortBook, c.chip, c.system, c.search, c.group);
        QStringList expected, numbers;
        for (int k = 0; k < 250; ++k)
            for (const QString& r : once) {
                const qsizetype hash = r.indexOf(u'#');
                // Copy k begins at row k * 6, so "1003#2" from the short list becomes "1003#8" in
                // the second copy.
                expected.append(r.left(hash + 1) + QString::number(r.mid(hash + 1).toLongLong() + k * shortBook.size()));
                numbers.append(r.left(hash));
            }
        EXPECT_EQ(rows(book, c.chip, c.system, c.search, c.group), expected);
        // Filter and Matching are compared separately because either could use a stale or
        // different index.
        EXPECT_EQ(filter(book, c.chip, c.system, c.search, c.group), numbers);
    }
    EXPECT_EQ(filter(book, "ALL", false, "lee", "").size(), 250);

    // Row 7 is account 1002 in the second copy. The list keeps its size and its variable, so
    // neither is enough to tell that an index is out of date.
    book[7].FullName = QStringLiteral("Zed Quux");
    EXPECT_EQ(filter(book, "ALL", false, "quux", ""), QStringList{"1002"});
    EXPECT_EQ(filter(book, "ALL", false, "lee", "").size(), 250);
    QList<ManageAccount> other = book;
    // Both lists share their records until this write, which gives the copy its own. Its 251st
    // "lee" must not appear in the original.
    other[7].FullName = QStringLiteral("Ann Lee");
    EXPECT_EQ(filter(other, "ALL", false, "lee", "").size(), 251);
    // Back to the first list after filtering another one: the answer must again come from this
    // list's content.
    EXPECT_EQ(filter(book, "ALL", false, "quux", ""), QStringList{"1002"});
    book.removeLast();
    // The last row was a 1006, one of the 250 matches, so 249 remain. An index that was not
    // renewed would still point past the end.
    EXPECT_EQ(filter(book, "ALL", false, "lee", "").size(), 249);
}

// The matches are the list's own records, read in place, and stay what they were when the list changes or goes.
TEST(ClientListTest, TheMatchesReadTheRecordsInPlaceAndOutliveTheList) {
    // On the heap so that the list can be destroyed while the matches live on.
    auto book = std::make_unique<QList<ManageAccount>>(ListBook());
    const ClientListMatches live = ClientList::Filter(*book, ClientList::Live, false, {}, {});
    ASSERT_EQ(live.size(), 3);
    // Equal addresses prove that nothing was copied. The as_const is needed: a plain operator[] on
    // a shared QList detaches it first, and the address would then belong to a new copy.
    EXPECT_EQ(&live[1], &std::as_const(*book)[2]);
    EXPECT_EQ(live.Rows(), (QList<qsizetype>{0, 2, 5}));
    EXPECT_EQ(std::prev(live.end())->AccountNumber, "1006");
    (*book)[2].AccountNumber = QStringLiteral("changed");
    // The write above detached the list, so the matches kept the old records, and destroying the
    // list takes only its own share away. They still read 1003, not "changed".
    book.reset();
    EXPECT_EQ(NumbersOf(live), (QStringList{"1001", "1003", "1006"}));
    EXPECT_EQ(NumbersOf(live.ToList()), (QStringList{"1001", "1003", "1006"}));
}

TEST(ClientListTest, SystemInternalAndKycWords) {
    ManageAccount a = ListAccount("1", "LIVE", "ACTIVE");
    a.GroupCategory = QStringLiteral("COVERAGE");
    EXPECT_TRUE(ClientList::IsSystem(a));
    EXPECT_FALSE(ClientList::Selectable(a));
    // The category is compared exactly, so lower case does not make a hedge account. The
    // IsCoverage flag does so on its own, whatever the category says.
    a.GroupCategory = QStringLiteral("coverage");
    EXPECT_FALSE(ClientList::IsSystem(a));
    EXPECT_FALSE(ClientList::LeftOutOfTotals(a));
    a.IsCoverage = true;
    EXPECT_TRUE(ClientList::IsSystem(a));
    ManageAccount test = ListAccount("2", "LIVE", "ACTIVE");
    // Internal accounts stay out of the totals but can still be selected for an action, while
    // hedge accounts cannot be selected.
    test.IsInternal = true;
    EXPECT_TRUE(ClientList::LeftOutOfTotals(test));
    EXPECT_TRUE(ClientList::Selectable(test));

    // No status at all stays without a text, which differs from an empty status: that one reads
    // NOT VERIFIED.
    EXPECT_EQ(ClientList::IdCheckText(std::optional<QString>()), std::nullopt);
    // Codes are matched in upper case only. An unknown one, such as "approved", passes through
    // unchanged, so it shows up on screen instead of being taken for verified.
    for (const auto& [in, out] : {std::pair{"APPROVED", "VERIFIED"}, {"VERIFIED", "VERIFIED"}, {"", "NOT VERIFIED"}, {"NONE", "NOT VERIFIED"},
                                  {"PENDING", "PENDING"}, {"REJECTED", "REJECTED"}, {"approved", "approved"}})
        EXPECT_EQ(ClientList::IdCheckText(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
    EXPECT_EQ(ClientList::GroupChip(QStringLiteral("Pro ä")), QStringLiteral("GROUP: PRO \u00C4 \u2715"));
    // The second argument tells an empty result of filters from an empty book. Only the empty book
    // offers a button to add an account.
    EXPECT_EQ(ClientList::EmptyState(false, true).first, QStringLiteral("No accounts match these filters"));
    EXPECT_EQ(ClientList::EmptyState(false, false), std::pair(QStringLiteral("No client accounts yet"), QStringLiteral("Add account")));
}

TEST(ClientListTest, CsvGuardsTextCellsAndWritesInvariantMoneyUnderAnyLocale) {
    const QLocale before;
    // A decimal comma from this locale would split an amount into two CSV cells.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ManageAccount a = ListAccount("5001", "LIVE", "ACTIVE");
    // A spreadsheet runs a cell that begins with =, +, - or @ as a formula. The export puts an
    // apostrophe in front so that it stays text.
    a.FullName = QStringLiteral("=HYPERLINK(\"x\")");
    a.Email = QStringLiteral("@evil");
    // Needs both treatments: the apostrophe goes inside the quotes, and the quotes in the name are
    // doubled.
    a.GroupName = QStringLiteral("+Pro, \"VIP\"");
    a.Country = QStringLiteral("DE");
    a.Leverage = 500;
    a.Currency = QStringLiteral("EUR");
    a.Balance = 1234.5;
    // A negative amount begins with a minus as well but gets no apostrophe, or the column could
    // not be summed. The account number -7 below is text and gets one.
    a.Credit = -0.25;
    ManageAccount b = ListAccount("-7", "DEMO", "SUSPENDED");
    b.KycStatus = QStringLiteral("APPROVED");
    const QString csv = AccountListCsv::Build({a, b});
    QLocale::setDefault(before);
    EXPECT_EQ(csv, QStringLiteral("Account,Client,E-mail,Live / Demo,Country,KYC,Group,Leverage,Currency,Balance,Credit,Status\n"
                                  "5001,\"'=HYPERLINK(\"\"x\"\")\",'@evil,LIVE,DE,NOT VERIFIED,\"'+Pro, \"\"VIP\"\"\",1:500,EUR,1234.50,-0.25,ACTIVE\n"
                                  "'-7,,,DEMO,,VERIFIED,,1:0,USD,0.00,0.00,SUSPENDED\n"));
}

TEST(ClientPageTest, HeaderButtonsTagsAndOnPageMenu) {
    ManageAccount a = ListAccount("5001", "LIVE", "SUSPENDED");
    a.KycStatus = QStringLiteral("APPROVED");
    a.HasIbLink = true;
    a.HasCustomPricing = true;
    a.TradingRights = QStringLiteral("CLOSE_ONLY");
    a.IsInternal = true;
    using Tag = std::pair<QString, QString>;
    // The order is fixed: identity check first, then status, then the special traits. The raw
    // codes APPROVED and CLOSE_ONLY appear in their display wording.
    EXPECT_EQ(ClientPage::Tags(a), (QList<Tag>{{"kyc", "KYC VERIFIED"}, {"status", "SUSPENDED"}, {"ib", "REFERRED CLIENT"},
                                               {"pricing", "CUSTOM PRICING"}, {"rights", "CLOSE-ONLY"}, {"internal", "TEST"}}));
    QStringList ids;
    for (const auto& b : ClientPage::Actions(a, true, true))
        ids.append(b.Id);
    EXPECT_EQ(ids, (QStringList{"fundsWindow", "group", "more"}));
    ManageAccount hedge = ListAccount("9001", "LIVE", "ACTIVE");
    hedge.IsCoverage = true;
    // A hedge account loses the funds and group buttons even when both flags allow them. Only the
    // menu button is left.
    EXPECT_EQ(ClientPage::Actions(hedge, true, true), (QList<ClientPage::HeaderAction>{{"more", "MORE \u25BE", false, {}}}));
    EXPECT_EQ(ClientPage::Tags(hedge).last(), Tag("system", "HEDGE ACCOUNT"));
    EXPECT_EQ(ClientPage::Tags(hedge).first(), Tag("kyc", "KYC NOT VERIFIED"));

    EntityMenuDef menu{QStringLiteral("5001"), {{"open", "Open client", MenuSection::Top, true, {}, "Enter", false, true, false, {}},
                                                {"statement", "Statement\u2026", MenuSection::Account, true, {}, {}, false, false, false, {}}}};
    // The same menu is reused on the client's own page, where opening the client makes no sense.
    // The item stays in place but is disabled with a reason, and its key hint goes because Enter
    // no longer does that. Other items must be unchanged.
    const EntityMenuDef onPage = ClientPage::AccountMenuOnPage(menu);
    EXPECT_FALSE(onPage.Items[0].Enabled);
    EXPECT_EQ(onPage.Items[0].Reason, QStringLiteral("open now"));
    EXPECT_TRUE(onPage.Items[0].KeyHint.isEmpty());
    EXPECT_EQ(onPage.Items[1], menu.Items[1]);
    EXPECT_EQ(ClientPage::Crumb(QStringLiteral("5001 · Ann")), QStringLiteral("Trading Accounts \u203A 5001 · Ann"));
    // With no detail the separator is left out too.
    EXPECT_EQ(ClientPage::Unavailable(QStringLiteral("Ledger"), {}), QStringLiteral("Ledger unavailable"));
    EXPECT_EQ(ClientPage::Unavailable(QStringLiteral("Ledger"), QStringLiteral("503")), QStringLiteral("Ledger unavailable \u00B7 503"));
}

TEST(ClientPageTest, TradeLineAndLedgerWords) {
    // 3 of 4 is 75 percent. The last argument adds "latest", for when the trades counted are only
    // part of the history.
    EXPECT_EQ(ClientPage::TradeStat(2, QStringLiteral("\u221212.50"), QStringLiteral("USD"), 3, 4, true),
              QStringLiteral("2 positions \u00B7 Floating P/L \u221212.50 USD \u00B7 won 75% of 4 latest closed trades"));
    // With no closed trades the win rate is left out, since there is nothing to divide by.
    EXPECT_EQ(ClientPage::TradeStat(0, {}, QStringLiteral("USD"), 0, 0, false), QStringLiteral("0 positions"));
    // The amount already ends in its currency, so USD is not added a second time.
    EXPECT_EQ(ClientPage::TradeStat(1, QStringLiteral("3.00 USD"), QStringLiteral("USD"), 1, 1, false),
              QStringLiteral("1 position \u00B7 Floating P/L 3.00 USD \u00B7 won 100% of 1 closed trade"));
    // 2 of 3 is 66.7 percent, shown rounded as 67.
    EXPECT_EQ(ClientPage::TradeStat(0, {}, {}, 2, 3, false), QStringLiteral("0 positions \u00B7 won 67% of 3 closed trades"));

    // A Turkish locale would upper-case "i" to a dotted capital and miss every code.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // The sign of the amount decides some rows: an adjustment is added or deducted, and a closed
    // result of exactly 0 counts as up. Codes without wording of their own are made readable, so
    // BONUS_GIFT becomes "Bonus gift".
    const struct {
        std::optional<QString> type;
        double amount;
        const char* label;
        const char* tone;
    } cases[] = {
        {std::nullopt, 0, "", "t2"},
        {QStringLiteral("commission"), -1, "Commission", "t2"},
        {QStringLiteral("trade_pnl"), -5, "Closed P/L", "dn"},
        {QStringLiteral("TRADE_PNL"), 0, "Closed P/L", "up"},
        {QStringLiteral("credit"), 1, "Credit used", "dn"},
        {QStringLiteral("ADJUSTMENT"), -3, "Funds deducted", "dn"},
        {QStringLiteral("adjustment"), 3, "Funds added", "up"},
        {QStringLiteral("negative_balance_protection"), 3, "Negative balance protection", "t2"},
        {QStringLiteral("BONUS_GIFT"), 3, "Bonus gift", "t2"},
        {QStringLiteral("swift_in"), 3, "Swift in", "t2"},
    };
    // The checks inside are EXPECTs, so a failing row still reaches the line that puts the locale
    // back.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ClientPage::LedgerType(c.type, c.amount), std::pair(QString::fromLatin1(c.label), QString::fromLatin1(c.tone)));
    }
    QLocale::setDefault(before);
}

TEST(TradingRightsTextTest, PickerAndImpactByLevel) {
    ManageAccount a = ListAccount("5001", "LIVE", "ACTIVE");
    a.TradingRights = QStringLiteral("CLOSE_ONLY");
    const PickerModel picker = TradingRightsText::Picker(a);
    ASSERT_EQ(picker.Items.size(), 3);
    EXPECT_EQ(picker.Items[0], (PickerItem{"FULL", "Full", "open and close", true, {}, {}}));
    // The present level stays visible but cannot be chosen, so a change that changes nothing is
    // never sent.
    EXPECT_EQ(picker.Items[1], (PickerItem{"CLOSE_ONLY", "Close-only", "current \u2713", false, "current", {}}));

    const auto full = TradingRightsText::Impact(a, QStringLiteral("FULL"));
    ASSERT_EQ(full.size(), 5);
    // Only the number appears while the name is empty. Once a name is set, the two are joined with
    // a dot.
    EXPECT_EQ(full[0], (ImpactRow{"Account", "5001", {}}));
    EXPECT_EQ(full[1], (ImpactRow{"Trading rights now", "Close-only", "mu"}));
    EXPECT_EQ(full[2], (ImpactRow{"Trading rights after", "Full", "ok"}));
    a.FullName = QStringLiteral("Ann");
    const auto readOnly = TradingRightsText::Impact(a, QStringLiteral("READ_ONLY"));
    // Read-only needs one row more than full rights, because it also stops the client's own closes
    // and the SL / TP.
    ASSERT_EQ(readOnly.size(), 6);
    EXPECT_EQ(readOnly[0].Value, QStringLiteral("5001 \u00B7 Ann"));
    EXPECT_EQ(readOnly[2].Tone, QStringLiteral("dn"));
    EXPECT_EQ(readOnly[3], (ImpactRow{"New trades", "refused (orders, pending orders, copy rules, reverse)", "dn"}));
    EXPECT_EQ(readOnly[4], (ImpactRow{"Client closes, SL / TP", "refused", "dn"}));
    EXPECT_EQ(readOnly[5].Tone, QStringLiteral("am"));
    // The tone follows the target level, not the direction of change: "ok" for full, "am" for
    // close-only, "dn" for read-only.
    EXPECT_EQ(TradingRightsText::Impact(a, QStringLiteral("CLOSE_ONLY"))[2].Tone, QStringLiteral("am"));
    // An account with no stored level counts as Full.
    EXPECT_EQ(TradingRightsText::Label(std::nullopt), QStringLiteral("Full"));
    // Codes are case-sensitive here as well, so a lower-case one gives no tag.
    EXPECT_EQ(TradingRightsText::Tag(QStringLiteral("close_only")), QString());
}

}  // namespace
}  // namespace ondel::backoffice
