/*
 * Pins the rules and wording for moving money between two accounts of the same client. Accounts
 * are first matched to a client, then a pair is refused or allowed, then the amount and note are
 * checked, and the dialog's choices and messages have to agree with those rules. Later tests
 * follow an allowed transfer through its preview, its impact rows and the exact amount text for
 * the server, and then through the menu, copy and CSV export of the history. Messages are compared
 * word for word, so a change in wording has to be made here as well.
 */
#include "shared/backoffice/money/FundsTransfer.h"
#include "support/SpreadsheetReader.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

// The defaults describe an active live USD account without a portal client, so each case spells
// out only what matters to it.
ManageAccount Acct(const char* id, const char* number, const char* email, const char* portal = "", double balance = 0,
                   const char* mode = "LIVE", const char* ccy = "USD", const char* status = "ACTIVE") {
    ManageAccount a;
    a.Id = QString::fromUtf8(id);
    a.AccountNumber = QString::fromUtf8(number);
    a.FullName = QStringLiteral("Name ") + a.AccountNumber;
    a.Email = QString::fromUtf8(email);
    // Empty text leaves the reference unset, so the cases test an account with no portal client
    // and not one whose id is empty.
    if (*portal)
        a.PortalClient = PortalClientRef{QString::fromUtf8(portal), a.Email};
    a.Balance = balance;
    a.AccountMode = QString::fromUtf8(mode);
    a.Currency = QString::fromUtf8(ccy);
    a.Status = QString::fromUtf8(status);
    return a;
}

// Keeps the order of the list, so the comparisons below check sorting as well as membership.
QStringList Numbers(const QList<ManageAccount>& list) {
    QStringList out;
    for (const ManageAccount& a : list)
        out << a.AccountNumber;
    return out;
}

TEST(FundsTransfer, SameClientPrefersPortalIdsOverEmails) {
    const struct {
        ManageAccount A, B;
        bool Same;
    } cases[] = {
        {Acct("1", "1", " Ann@X.com "), Acct("2", "2", "ann@x.com"), true},
        {Acct("1", "1", "ann@x.com", "p1"), Acct("2", "2", "ann@x.com", "p2"), false},
        {Acct("1", "1", "ann@x.com", "p1"), Acct("2", "2", "other@x.com", "p1"), true},
        {Acct("1", "1", "ann@x.com", "p1"), Acct("2", "2", "ann@x.com"), true},   // one side without a portal id
        // Nothing to match on is no match: unrelated clients without e-mail or portal id.
        {Acct("1", "1", ""), Acct("2", "2", ""), false},
        {Acct("1", "1", "  "), Acct("2", "2", " "), false},
        {Acct("1", "1", "", "p1"), Acct("2", "2", ""), false},
        {Acct("1", "1", "", "p1"), Acct("2", "2", "", "p1"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransferRules::SameClient(c.A, c.B), c.Same) << c.A.Email.toStdString() << " / " << c.B.Email.toStdString();
}

TEST(FundsTransfer, OwnAccountsAndCandidatesLeaveOutTheAccountItselfAndTheHedgeAccountAndSortAsText) {
    // The hedge account has the same e-mail as the others, so nothing but its IsCoverage flag
    // keeps it out of the lists.
    ManageAccount hedge = Acct("h", "1", "ann@x.com");
    hedge.IsCoverage = true;
    const QList<ManageAccount> all{Acct("a", "9", "ann@x.com"),  Acct("b", "10", "ANN@x.com"), hedge,
                                   Acct("c", "5", "bob@x.com"),  Acct("d", "7", "ann@x.com", "p1"),
                                   Acct("e", "8", "cy@x.com", "p1")};
    // "10" comes before "7" because account numbers are sorted as text. Matching does not carry
    // over: "9" matches "7" by e-mail and "7" matches "8" by portal id, yet "8" is not offered to
    // "9".
    EXPECT_EQ(Numbers(TransferRules::OwnAccounts(all[0], all)), (QStringList{"10", "7"}));
    // "8" shares only a portal id with "7"; "5" has nobody; the hedge account never sends.
    EXPECT_EQ(Numbers(TransferDialog::FromCandidates(all)), (QStringList{"10", "7", "8", "9"}));
    // The choices are made from the list as given: one account without a partner still gets an
    // entry. Leaving out accounts that cannot send is the work of FromCandidates. The first part
    // is the id, the second the label.
    EXPECT_EQ(TransferDialog::FromChoices({all[1]}).at(0),
              std::make_pair(QStringLiteral("b"), QStringLiteral("10 \u00B7 Name 10 \u00B7 LIVE \u00B7 0.00 USD")));
    EXPECT_EQ(TransferDialog::ToChoices(all[3], all), TransferDialog::Choices{});
    EXPECT_EQ(TransferDialog::ToChoices(std::nullopt, all), TransferDialog::Choices{});
    EXPECT_EQ(TransferDialog::BlockReason(all[3], all), QStringLiteral("This client has no other account to transfer to."));
    // With nothing picked there is no reason to show as long as some client has two accounts. The
    // next check passes a list without any such pair and gets the general message.
    EXPECT_EQ(TransferDialog::BlockReason(std::nullopt, all), QString());
    EXPECT_EQ(TransferDialog::BlockReason(std::nullopt, {all[0], all[3]}),
              QStringLiteral("No client has a second account to move money between."));
    // Accounts without e-mail or portal id offer no transfer at all.
    const QList<ManageAccount> bare{Acct("x", "1", ""), Acct("y", "2", " ")};
    EXPECT_TRUE(TransferDialog::FromCandidates(bare).isEmpty());
    EXPECT_TRUE(TransferRules::OwnAccounts(bare[0], bare).isEmpty());
    // Two blank e-mails are not the same client, so the pair is refused even if it is put together
    // without the choices.
    EXPECT_EQ(TransferRules::Refusal(bare[0], bare[1]), QStringLiteral("Transfers are only between accounts of the same client."));
}

TEST(FundsTransfer, RefusalAndValidationWordTheFirstProblem) {
    // The currency is in lower case on purpose: the transfer to the USD account must still be
    // allowed, and messages must show USD.
    const ManageAccount from = Acct("a", "100", "ann@x.com", "", 500, "LIVE", "usd");
    // Differs in both mode and currency, so the expected message shows that the mode is checked
    // first.
    const ManageAccount demoEur = Acct("b", "101", "ann@x.com", "", 0, "DEMO", "EUR");
    const ManageAccount eur = Acct("c", "102", "ann@x.com", "", 0, "LIVE", "eur");
    const ManageAccount suspended = Acct("d", "103", "ann@x.com", "", 0, "LIVE", "USD", "SUSPENDED");
    const ManageAccount to = Acct("e", "104", "ann@x.com", "", 25.5);
    const ManageAccount stranger = Acct("f", "105", "bob@x.com");
    const QList<ManageAccount> all{from, demoEur, eur, suspended, to, stranger};

    const struct {
        std::optional<ManageAccount> To;
        const char* Refusal;
    } refusals[] = {
        {std::nullopt, ""},
        {stranger, "Transfers are only between accounts of the same client."},
        {demoEur, "A demo account and a live account cannot transfer to each other."},
        {eur, "Transfers between accounts in different currencies are not supported (USD to EUR)."},
        {suspended, "The other account must be active."},
        {to, ""},
    };
    for (const auto& r : refusals)
        EXPECT_EQ(TransferRules::Refusal(from, r.To), QString::fromUtf8(r.Refusal));

    const QString positive = QStringLiteral("Amount must be greater than 0.");
    const struct {
        std::optional<QString> Amount;
        // The most that open positions allow to move, or none. Reaching it exactly is allowed, as
        // 1e2 against 100 shows, and a negative limit is worded as 0.00.
        std::optional<double> Limit;
        const char* Currency;
        std::optional<QString> Error;
    } amounts[] = {
        {std::nullopt, {}, "USD", positive},
        {"NaN", {}, "USD", positive},
        {"0x10", {}, "USD", positive},
        {"1,000", {}, "USD", positive},
        {"0", {}, "USD", positive},
        {" 500 ", {}, "usd ", std::nullopt},   // the whole balance may move
        {"500.01", {}, "usd ", "The balance is 500.00 USD: this would take it below 0."},
        {"1e2", 100, "", std::nullopt},
        {"100.01", 100, "", "Open positions need their margin: at most 100.00 can move."},
        {"1", -50, "USD", "Open positions need their margin: at most 0.00 USD can move."},
    };
    // The balance is 500 in every row. Text that cannot be read, such as "0x10" or "1,000", gets
    // the same message as zero. With an empty currency, the message must not keep a stray space
    // where the code would stand.
    for (const auto& a : amounts)
        EXPECT_EQ(TransferRules::Validate(a.Amount, 500, a.Limit, QString::fromUtf8(a.Currency)), a.Error)
            << a.Amount.value_or("(none)").toStdString();

    // The dialog checks in field order: accounts, refusal, amount, then the note.
    const struct {
        std::optional<ManageAccount> From, To;
        const char* Amount;
        const char* Note;
        std::optional<QString> Error;
    } dialog[] = {
        {std::nullopt, std::nullopt, "", "", "Pick the account the money leaves first."},
        {from, std::nullopt, "", "", "Pick the account it goes to."},
        {stranger, std::nullopt, "", "", "This client has no other account to transfer to."},
        {from, demoEur, "1", "x", "A demo account and a live account cannot transfer to each other."},
        {from, to, "600", "x", "The balance is 500.00 USD: this would take it below 0."},
        {from, to, "10", "  ", "Add a note: it goes in the audit trail."},
        {from, to, "10", "refund", std::nullopt},
    };
    // The full list is passed so that a sender without a partner is told so before being asked for
    // a target, as in the stranger's row. A note of spaces counts as empty.
    for (const auto& d : dialog)
        EXPECT_EQ(TransferDialog::Validate(d.From, d.To, QString::fromUtf8(d.Amount), QString::fromUtf8(d.Note), all, std::nullopt),
                  d.Error);
}

TEST(FundsTransfer, PreviewImpactAndSentAmountAreExact) {
    const ManageAccount from = Acct("a", "100", "ann@x.com", "", 0.3, "LIVE", "usd");
    const ManageAccount to = Acct("b", "101", "ann@x.com", "", 1234.5, "LIVE", "usd");
    // Both sides are shown before and after: 0.30 - 0.10 = 0.20 and 1,234.50 + 0.10 = 1,234.60.
    EXPECT_EQ(TransferDialog::Preview(from, to, QStringLiteral("0.1")),
              QStringLiteral("100 0.30 to 0.20 \u00B7 101 1,234.50 to 1,234.60 USD"));
    // An unreadable amount or a missing target gives an empty preview, while a refused pair puts
    // the reason in its place.
    EXPECT_EQ(TransferDialog::Preview(from, to, QStringLiteral("abc")), QString());
    EXPECT_EQ(TransferDialog::Preview(from, std::nullopt, QStringLiteral("1")), QString());
    EXPECT_EQ(TransferDialog::Preview(from, Acct("c", "102", "bob@x.com"), QStringLiteral("1")),
              QStringLiteral("Transfers are only between accounts of the same client."));

    ManageAccount bare = to;
    // With the currency cleared, the row ends in a space, which shows that each account row uses
    // its own currency and does not borrow the sender's. Unlike the preview, these rows keep "usd"
    // as written.
    bare.Currency.clear();
    const QList<ImpactRow> rows = TrxImpact::Transfer(from, bare, 0.1, QStringLiteral("n"), true);
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0], (ImpactRow{"From account", "100 \u00B7 0.30 \u2192 0.20 usd", "dn"}));
    EXPECT_EQ(rows[1], (ImpactRow{"To account", "101 \u00B7 1,234.50 \u2192 1,234.60 ", "up"}));
    EXPECT_EQ(rows[2], (ImpactRow{"Amount", "0.10 usd", ""}));
    EXPECT_EQ(rows[5].Tone, QStringLiteral("am"));
    // The last argument decides the closing row: false gives "MOVED now" in the "up" tone, true
    // gives the "am" tone above.
    EXPECT_EQ(TrxImpact::Transfer(from, to, 1, {}, false)[5], (ImpactRow{"After", "MOVED now", "up"}));

    // What leaves for the server is plain decimal text, never an exponent and never rounded.
    const struct {
        const char* Typed;
        // Empty means the amount is not sent at all.
        const char* Sent;
        // Decides which fractions are allowed: 1.005 is refused for USD but sent for KWD, which
        // has three decimals. JPY allows no fraction, so 1250.5 is refused, yet a whole 1250 is
        // still written as 1250.00.
        const char* Currency;
    } sent[] = {{"1e3", "1000.00", "USD"}, {" +5 ", "5.00", "USD"}, {"1250.5", "1250.50", "USD"}, {"1.005", "", "USD"},
                {"1.005", "1.005", "KWD"}, {"1250", "1250.00", "JPY"}, {"1250.5", "", "JPY"},
                {"12345678901234567.89", "12345678901234567.89", "USD"}, {"Infinity", "", "USD"}, {"-3", "", "USD"},
                {"1.00000000000000000000000000001", "", "USD"}};
    // The long 1.000…1 must be refused; reading it through a double would turn it into a plain 1
    // and send 1.00.
    for (const auto& s : sent)
        EXPECT_EQ(TransferRules::AmountText(QString::fromUtf8(s.Typed), QString::fromUtf8(s.Currency)), QString::fromUtf8(s.Sent))
            << s.Typed << " " << s.Currency;
}

TEST(FundsTransfer, HistoryMenuCopyAndExport) {
    // The note starts with an equals sign and contains quotes, which matters for the export at the
    // end.
    TransferRow out{"t-1", "100", "TRANSFER_OUT", -1234.5, "=HYPERLINK(\"x\")", "2026-12-18T10:00:00Z", "USD"};
    // SOMETHING is no transfer type, and with a positive amount the row is shown as IN.
    TransferRow in{"t-2", "101", "SOMETHING", 0.1, "", "2026-12-18T10:00:00Z", "USD"};
    const EntityMenuDef denied = TrxMenu::Build(out, [](const QString&) { return false; });
    EXPECT_EQ(denied.Header, QStringLiteral("OUT \u00B7 100"));
    // Without access the entry stays in the menu, disabled and with the reason, instead of
    // vanishing.
    EXPECT_EQ(denied.Items[0], (EntityMenuItem{"client", "Open client", MenuSection::Top, false, "not in your menu"}));
    // Grants the one code CLI, which is enough to enable "Open client".
    const EntityMenuDef allowed = TrxMenu::Build(in, [](const QString& code) { return code == u"CLI"; });
    EXPECT_EQ(allowed.Header, QStringLiteral("IN \u00B7 101"));
    EXPECT_EQ(allowed.Items[0], (EntityMenuItem{"client", "Open client", MenuSection::Top, true, "", "Enter", false, true}));
    EXPECT_TRUE(allowed.Items[1].Enabled);

    const PickerModel copy = TrxMenu::CopyItems(in);
    // An empty note is still listed but cannot be picked, and the hint says why.
    EXPECT_EQ(copy.Items[2], (PickerItem{"note", "Note", "", false, "no note"}));
    EXPECT_EQ(TrxMenu::CopyValue(out, QStringLiteral("id")), QStringLiteral("t-1"));
    // An unknown key and no key both fall back to the account number.
    EXPECT_EQ(TrxMenu::CopyValue(out, QStringLiteral("other")), QStringLiteral("100"));
    EXPECT_EQ(TrxMenu::CopyValue(out, std::nullopt), QStringLiteral("100"));

    // Added after the menu checks so that the cell holds a comma, a line break and quotes at once.
    // Without correct quoting, reading the file back would give more cells or more than three
    // rows.
    out.Note += QStringLiteral(",\nsecond line");
    const auto table = test::ReadCsv(TrxCsv::Build({out, in}, [](const TransferRow& r) { return r.Currency; }));
    ASSERT_EQ(table.size(), 3);
    EXPECT_EQ(table[0], (QStringList{"When (UTC)", "Account", "Direction", "Currency", "Amount", "Note"}));
    // The apostrophe makes a spreadsheet take the note as text and not as a formula. The amount
    // also starts with a sign but stays a plain number, without grouping, so it can be added up.
    EXPECT_EQ(table[1], (QStringList{"2026-12-18T10:00:00Z", "100", "OUT", "USD", "-1234.50", "'=HYPERLINK(\"x\"),\nsecond line"}));
    EXPECT_EQ(table[2], (QStringList{"2026-12-18T10:00:00Z", "101", "IN", "USD", "0.10", ""}));
}

}  // namespace
}  // namespace ondel::backoffice
