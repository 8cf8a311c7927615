/*
 * Turns account, position, deal and ledger records into the labels, tags, header buttons and menu
 * of a client page, and words trading rights for a picker and for confirmation rows. Nearly all of
 * it depends on the arguments alone. The exception is one mutex-guarded set of hedge account
 * numbers: LearnHedgeAccount fills it, UseServer ties it to a host, and both Handling overloads
 * for records read it through IsHedgeAccount. The same trade can therefore read differently once
 * its account number has been learned. UseServer has to come before the learning for a new host,
 * because a host change empties the set.
 */
#include "shared/backoffice/accounts/ClientPage.h"

#include "shared/backoffice/accounts/AccountImpact.h"
#include "shared/backoffice/accounts/ClientList.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/core/Decimal.h"

#include <QSet>

#include <mutex>

namespace ondel::backoffice {

namespace {

// Lock covers Server as well as Numbers, so no thread can see a new host together with the old
// host's numbers.
struct HedgeSet {
    std::mutex Lock;
    QSet<QString> Numbers;
    QString Server;
};

// A function-local static is built once, on first use, even when threads race to it. The reference
// carries no lock of its own, so each caller takes Lock before touching the other fields.
HedgeSet& Hedges() {
    static HedgeSet set;
    return set;
}

}  // namespace

// The order is deliberate data and not that of the digits in the codes: 5 stands before 4, so
// sorting the list would change it.
const QList<std::pair<QString, QString>>& ClientPage::Panels() {
    static const QList<std::pair<QString, QString>> panels{{"1) CLI", "CLIENT"},
                                                           {"3) EQ", "BALANCE HISTORY"},
                                                           {"5) TRD", "POSITIONS & CLOSED TRADES"},
                                                           {"4) LED", "LEDGER"},
                                                           {"7) SES", "SIGN-IN HISTORY"}};
    return panels;
}

const QList<std::pair<QString, int>>& ClientPage::BalanceRanges() {
    static const QList<std::pair<QString, int>> ranges{{"7 DAYS", 7}, {"30 DAYS", 30}, {"90 DAYS", 90}, {"1 YEAR", 365}};
    return ranges;
}

QString ClientPage::Crumb(const QString& title) { return CrumbParent + u' ' + CrumbSep + u' ' + title; }

// A system account gets neither funds nor group action, whatever the permissions say. The "more"
// entry is unconditional and last, so the list is never empty: funds allowed but group not gives
// "fundsWindow", "more".
QList<ClientPage::HeaderAction> ClientPage::Actions(const ManageAccount& account, bool fundsAllowed, bool groupAllowed) {
    const bool system = ClientList::IsSystem(account);
    QList<HeaderAction> out;
    if (fundsAllowed && !system)
        out.append({QStringLiteral("fundsWindow"), QStringLiteral("Funds\u2026"), true, AdjustTip});
    if (groupAllowed && !system)
        out.append({QStringLiteral("group"), QStringLiteral("CHANGE GROUP\u2026"), false, {}});
    out.append({QStringLiteral("more"), QStringLiteral("MORE \u25BE"), false, {}});
    return out;
}

// Works on copies, so the menu passed in stays usable elsewhere. The "open" item keeps its place
// but is disabled with a reason, and loses its key hint so that it does not advertise a shortcut.
EntityMenuDef ClientPage::AccountMenuOnPage(const EntityMenuDef& menu) {
    EntityMenuDef out{menu.Header, {}};
    out.Items.reserve(menu.Items.size());
    for (EntityMenuItem item : menu.Items) {
        if (item.Id == u"open") {
            item.Enabled = false;
            item.Reason = OpenNowReason;
            item.KeyHint.clear();
        }
        out.Items.append(item);
    }
    return out;
}

// The identity check and status tags are there for every account; the others follow in a fixed
// order when they apply.
QList<std::pair<QString, QString>> ClientPage::Tags(const ManageAccount& a) {
    QList<std::pair<QString, QString>> tags{{QStringLiteral("kyc"), QStringLiteral("KYC ") + ClientList::IdCheckText(a.KycStatus)},
                                            {QStringLiteral("status"), a.Status}};
    if (a.HasIbLink)
        tags.append({QStringLiteral("ib"), QStringLiteral("REFERRED CLIENT")});
    if (a.HasCustomPricing)
        tags.append({QStringLiteral("pricing"), QStringLiteral("CUSTOM PRICING")});
    // Full rights give an empty text and so no tag; only a restriction shows.
    if (const QString rights = TradingRightsText::Tag(a.TradingRights); !rights.isEmpty())
        tags.append({QStringLiteral("rights"), rights});
    if (ClientList::IsSystem(a))
        tags.append({QStringLiteral("system"), QStringLiteral("HEDGE ACCOUNT")});
    if (ClientList::IsInternal(a))
        tags.append({QStringLiteral("internal"), QStringLiteral("TEST")});
    return tags;
}

QString ClientPage::Unavailable(const QString& what, const QString& detail) {
    return detail.isEmpty() ? what + QStringLiteral(" unavailable") : what + QStringLiteral(" unavailable \u00B7 ") + detail;
}

// The number is stored exactly as given, without trimming or case folding, so a lookup must use
// the same spelling.
void ClientPage::LearnHedgeAccount(const QString& accountNumber) {
    if (accountNumber.isEmpty())
        return;
    std::lock_guard lock(Hedges().Lock);
    Hedges().Numbers.insert(accountNumber);
}

// Server is kept, so a later UseServer with the same host returns early and does not clear again.
void ClientPage::ForgetHedgeAccounts() {
    std::lock_guard lock(Hedges().Lock);
    Hedges().Numbers.clear();
}

// Calling this again with the same host keeps what was learned. The comparison is exact, so
// another spelling of the host counts as a change and empties the set.
void ClientPage::UseServer(const QString& host) {
    std::lock_guard lock(Hedges().Lock);
    if (Hedges().Server == host)
        return;
    Hedges().Server = host;
    // Cleared directly because ForgetHedgeAccounts would lock the same non-recursive mutex a
    // second time.
    Hedges().Numbers.clear();
}

bool ClientPage::IsHedgeAccount(const QString& accountNumber) {
    if (accountNumber.isEmpty())
        return false;
    std::lock_guard lock(Hedges().Lock);
    return Hedges().Numbers.contains(accountNumber);
}

// The position's own flag is tested first, so a coverage leg is recognised even before its account
// number has been learned.
bool ClientPage::IsHedgeAccount(const ManagePosition& position) {
    return position.IsCoverageLeg || IsHedgeAccount(position.AccountNumber);
}

// A deal is judged by its account number alone, so the answer stays false until that number is
// learned.
bool ClientPage::IsHedgeAccount(const ManageDeal& deal) { return IsHedgeAccount(deal.AccountNumber); }

// The order of the tests sets the priority: a voided trade reads as voided even on a hedge
// account, and a hedge account hides the book type.
QString ClientPage::Handling(const std::optional<QString>& bookType, const QString& status, bool hedge) {
    if (status == u"VOIDED")
        return QStringLiteral("VOIDED");
    if (hedge)
        return HedgeLeg;
    // Only the first letter counts after trimming and upper-casing, so " a_book" gives "A-book". A
    // missing type becomes an empty text, matches neither letter and ends in the empty result.
    const QString t = bookType.value_or(QString()).trimmed().toUpper();
    if (t.startsWith(u'A'))
        return QStringLiteral("A-book");
    if (t.startsWith(u'B'))
        return QStringLiteral("B-book");
    return {};
}

// Passes an empty status, so a position can never read as voided.
QString ClientPage::Handling(const ManagePosition& position) { return Handling(position.BookType, QString(), IsHedgeAccount(position)); }

QString ClientPage::Handling(const ManageDeal& deal) { return Handling(deal.BookType, deal.Status, IsHedgeAccount(deal)); }

// Two open, floating "-12.50", currency "USD", 3 won of 4 closed and latest set give "2 positions
// · Floating P/L -12.50 USD · won 75% of 4 latest closed trades". With nothing open or closed only
// "0 positions" remains.
QString ClientPage::TradeStat(int open, const QString& floating, const QString& currency, int won, int closed, bool latest) {
    QString text = QString::number(open) + QStringLiteral(" position") + (open == 1 ? QString() : QStringLiteral("s"));
    if (open > 0) {
        text += QStringLiteral(" \u00B7 Floating P/L ") + floating;
        // The currency is added only when the floating text lacks it, so "5.00 USD" does not end
        // in "USD USD".
        if (!currency.isEmpty() && !floating.contains(currency))
            text += u' ' + currency;
    }
    if (closed > 0) {
        // The division is reached only with closed above zero.
        text += QStringLiteral(" \u00B7 won ") + core::Decimal::Format(double(won) * 100.0 / double(closed), u"0") + QStringLiteral("% of ") +
                QString::number(closed);
        if (latest)
            text += QStringLiteral(" latest");
        text += QStringLiteral(" closed trade") + (closed == 1 ? QString() : QStringLiteral("s"));
    }
    return text;
}

// Tries the fixed table first, then the two codes whose tone follows the sign of the amount, and
// last builds a label from the code itself.
std::pair<QString, QString> ClientPage::LedgerType(const std::optional<QString>& type, double amount) {
    // QString::toUpper follows Unicode's default mapping, never the user's locale.
    const QString t = type.value_or(QString()).toUpper();
    const QString up = QStringLiteral("up"), dn = QStringLiteral("dn"), t2 = QStringLiteral("t2");
    if (t.isEmpty())
        return {QString(), t2};
    // Here the tone comes from the code alone and the amount is ignored. Codes are compared whole,
    // so "CREDIT" does not catch "CREDIT_IN" and the order of entries does not matter.
    static const QList<std::pair<const char*, std::pair<const char*, const char*>>> fixed{
        {"DEPOSIT", {"Deposit", "up"}},
        {"WITHDRAWAL", {"Withdrawal", "dn"}},
        {"COMMISSION", {"Commission", "t2"}},
        {"SWAP", {"Swap", "t2"}},
        {"CREDIT_IN", {"Credit added", "up"}},
        {"CREDIT", {"Credit used", "dn"}},
        {"CREDIT_OUT", {"Credit removed", "dn"}},
        {"TRANSFER_IN", {"Transfer in", "up"}},
        {"TRANSFER_OUT", {"Transfer out", "dn"}},
        {"NEGATIVE_BALANCE_PROTECTION", {"Negative balance protection", "t2"}},
    };
    for (const auto& [code, word] : fixed)
        if (t == QLatin1String(code))
            return {QString::fromLatin1(word.first), QString::fromLatin1(word.second)};
    // A zero amount counts as "up", here and for adjustments.
    if (t == u"TRADE_PNL")
        return {QStringLiteral("Closed P/L"), amount >= 0 ? up : dn};
    if (t == u"ADJUSTMENT")
        return amount >= 0 ? std::pair{QStringLiteral("Funds added"), up} : std::pair{QStringLiteral("Funds deducted"), dn};
    // "BONUS_PAYOUT" becomes "Bonus payout", with the neutral tone because the direction is not
    // known.
    QString label = t.left(1) + t.mid(1).toLower();
    label.replace(u'_', u' ');
    return {label, t2};
}

const QList<TradingRightsText::Option>& TradingRightsText::Options() {
    static const QList<Option> options{{QStringLiteral("FULL"), QStringLiteral("Full"), QStringLiteral("open and close")},
                                       {QStringLiteral("CLOSE_ONLY"), QStringLiteral("Close-only"), QStringLiteral("close only, no new trades")},
                                       {QStringLiteral("READ_ONLY"), QStringLiteral("Read-only"), QStringLiteral("sign in and view only")}};
    return options;
}

// A missing value equals neither code and so reads "Full"; Tag returns empty in the same case.
QString TradingRightsText::Label(const std::optional<QString>& rights) {
    if (rights == u"CLOSE_ONLY")
        return QStringLiteral("Close-only");
    if (rights == u"READ_ONLY")
        return QStringLiteral("Read-only");
    return QStringLiteral("Full");
}

QString TradingRightsText::Tag(const std::optional<QString>& rights) {
    if (rights == u"CLOSE_ONLY")
        return QStringLiteral("CLOSE-ONLY");
    if (rights == u"READ_ONLY")
        return QStringLiteral("READ-ONLY");
    return {};
}

// The option matching the account's stored rights stays in the list but cannot be picked, and its
// note gives way to the current mark.
PickerModel TradingRightsText::Picker(const ManageAccount& account) {
    PickerModel m;
    for (const Option& o : Options()) {
        const bool current = o.Value == account.TradingRights;
        m.Items.append({o.Value, o.Label, current ? QStringLiteral("current \u2713") : o.Note, !current, current ? CurrentReason : QString(), {}});
    }
    return m;
}

// Going to CLOSE_ONLY shows new trades refused but client closes allowed; READ_ONLY refuses both.
// FULL allows both and gives five rows, the other two give six.
QList<ImpactRow> TradingRightsText::Impact(const ManageAccount& account, const QString& newRights) {
    const bool full = newRights == u"FULL";
    const bool readOnly = newRights == u"READ_ONLY";
    QList<ImpactRow> rows{
        {QStringLiteral("Account"), AccountImpact::Who(account), {}},
        {QStringLiteral("Trading rights now"), Label(account.TradingRights), QStringLiteral("mu")},
        {QStringLiteral("Trading rights after"), Label(newRights), full ? QStringLiteral("ok") : readOnly ? QStringLiteral("dn") : QStringLiteral("am")},
        {QStringLiteral("New trades"), full ? QStringLiteral("allowed") : QStringLiteral("refused (orders, pending orders, copy rules, reverse)"),
         full ? QStringLiteral("ok") : QStringLiteral("dn")},
        {QStringLiteral("Client closes, SL / TP"), readOnly ? QStringLiteral("refused") : QStringLiteral("allowed"),
         readOnly ? QStringLiteral("dn") : QStringLiteral("ok")},
    };
    // Either restriction stops new positions, so both carry the warning about pending orders.
    if (!full)
        rows.append({QStringLiteral("Pending orders"), QStringLiteral("cancelled now (orders that would open a position)"), QStringLiteral("am")});
    return rows;
}

}  // namespace ondel::backoffice
