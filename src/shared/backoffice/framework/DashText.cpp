/*
 * Produces the dashboard's tile tips, amounts, activity feed lines and right-click menus from
 * records the caller has already loaded. For the feed, Filter narrows the audit rows, Group folds
 * runs of read notifications into one line, and Kind and Tone label and colour a row; who acted
 * comes from AudText, so the feed and the audit screen agree. The menus go through DashMenu::Nav,
 * which greys out screens the user cannot open. Nothing here changes shared state; the static
 * lists are built once and then only read.
 */
#include "shared/backoffice/framework/DashText.h"

#include "shared/backoffice/accounts/GroupsAndSymbols.h"
#include "shared/backoffice/framework/AuditScreen.h"
#include "shared/backoffice/framework/DashAttention.h"
#include "shared/backoffice/framework/DashboardTexts.h"
#include "shared/core/Decimal.h"
#include "shared/core/ExactDecimal.h"
#include "shared/core/NumberFormat.h"

#include <QLocale>
#include <QMap>

#include <cmath>

namespace ondel::backoffice {

namespace {

const QString DashDot = QStringLiteral(" \u00B7 ");

}  // namespace

// Indexed by tile number in step with Tips: entry 6 is MRG and tip 6 opens Margin. Adding or
// moving a tile means changing both lists and the cases in TipFor.
const QStringList& DashText::TileScreens() {
    static const QStringList screens{"DEP", "DEP", "DEP", "CLI", "EXP", "EXP", "MRG", "CLI", "DEAL", "RDR"};
    return screens;
}

const QStringList& DashText::Tips() {
    static const QStringList tips{
        QStringLiteral("Net deposits, 7 days: deposits minus withdrawals in the last 7 days, client accounts only (internal and test "
                       "accounts excluded) \u00B7 opens Deposits & withdrawals"),
        QStringLiteral("Deposits, 30 days: completed deposits in the last 30 days, client accounts only (internal and test accounts "
                       "excluded; Deposits & withdrawals lists every account) \u00B7 opens Deposits & withdrawals"),
        QStringLiteral("Withdrawals waiting: withdrawal requests waiting for a decision \u00B7 opens Deposits & withdrawals"),
        QStringLiteral("Active traders: client accounts with at least one open position (hedge account excluded) \u00B7 opens Clients"),
        QStringLiteral("Open volume (lots): open client positions (hedge account excluded) \u00B7 opens Live exposure"),
        QStringLiteral("Book (B-book) floating P/L: live client positions you keep, your side \u00B7 opens Live exposure"),
        QStringLiteral("Margin calls: accounts at or below the margin call level \u00B7 opens Margin"),
        QStringLiteral("New clients, 7 days: accounts opened in the last 7 days \u00B7 opens Clients"),
        QStringLiteral("Orders waiting for dealer: orders that need a dealer's decision now \u00B7 opens Dealing"),
        QStringLiteral("Risk flags: accounts the risk radar flags (30 days) \u00B7 opens Risk radar")};
    return tips;
}

QString DashText::TipFor(int tile, const QString& scope) {
    // The range check guards the list lookups below, so Tiles must not exceed the length of Tips.
    if (tile < 0 || tile >= Tiles)
        return {};
    switch (tile) {
    case 3:
        return Tips()[3] + QStringLiteral(" \u00B7 follows the toggle (") + scope + u')';
    case 7:
        // Replaces the list's text for this tile, since the count ignores the toggle and the tip
        // has to say so.
        return QStringLiteral("New clients, 7 days: every client account opened in the last 7 days, live and demo together (the toggle "
                              "does not change it) \u00B7 opens Clients");
    case 8:
    case 9:
        return Tips()[tile];
    default:
        // The remaining tiles get the note on which accounts the money covers, which changes only
        // under ALL.
        return Tips()[tile] + DashScope::MoneyTail(scope);
    }
}

// The ten tiles make one row from a width of 1600 upwards and two rows of five below it.
int DashText::TilesPerRow(double width) { return width >= 1600 ? 10 : 5; }

// Any funds event counts, but of the account family only a balance change does; other account
// events leave the money as it was.
bool DashText::IsMoneyEvent(const QString& family, const QString& type) {
    if (family == u"funds")
        return true;
    return family == u"account" && type.compare(QLatin1String("balancechanged"), Qt::CaseInsensitive) == 0;
}

QString DashText::TypeText(const QString& type) { return type == u"DEPOSIT" ? QStringLiteral("DEPOSIT") : QStringLiteral("WITHDRAWAL"); }

QString DashText::FundsState(bool markedSent) { return markedSent ? QStringLiteral("MARKED SENT") : QStringLiteral("WAITING"); }

// Uses the C locale so month names stay English on any machine, as in "5 Mar". Text that is not a
// date is shown as it came.
QString DashText::FlowDay(const QString& text) {
    const QDateTime at = DayLabels::ParseUtc(text);
    return at.isValid() ? QLocale::c().toString(at.date(), QStringLiteral("d MMM")) : text;
}

QString DashText::Money(double x) { return core::NumberFormat::Unsigned(x, 2, true); }

QString DashText::Signed(double x) { return core::NumberFormat::Unsigned(x, 2, true); }

QString DashText::Lots(double x) { return core::Decimal::Format(x, u"#,##0.00"); }

QString DashText::SignedLots(double x) {
    // Rounded before the sign is chosen, so that -0.004 shows as a plain zero and not as a
    // negative one.
    const double r = core::Decimal::RoundHalfEven(x, 2);
    const QString sign = r > 0 ? QStringLiteral("+") : r < 0 ? core::NumberFormat::MinusText : QString();
    return sign + core::Decimal::Format(std::abs(r), u"#,##0.00");
}

// System and internal accounts and blank codes are skipped. "USD" and " usd " together give USD,
// adding EUR gives MIXED CCY, and no usable code gives empty text, for which WithCcy adds nothing.
QString DashText::TotalsCcy(const QList<ManageAccount>& accounts) {
    QString found;
    for (const ManageAccount& a : accounts) {
        if (ClientList::IsSystem(a) || a.IsInternal.value_or(false))
            continue;
        const QString ccy = a.Currency.trimmed().toUpper();
        if (ccy.isEmpty() || ccy == found)
            continue;
        if (!found.isEmpty())
            return QStringLiteral("MIXED CCY");
        found = ccy;
    }
    return found;
}

QString DashText::WithCcy(const QString& text, const QString& ccy) {
    if (!text.isEmpty() && !ccy.isEmpty())
        return text + DashDot + ccy;
    return text.isEmpty() ? ccy : text;
}

QString DashText::PerCurrency(const QList<std::pair<QString, double>>& amounts) {
    // QMap keeps the codes in ordinal order; USD is written first.
    QMap<QString, core::ExactDecimal> sums;
    for (const auto& [ccy, amount] : amounts) {
        // The entry is made before the amount is converted, so a currency whose amount has no
        // exact form keeps its part in the text and only that amount is left out.
        core::ExactDecimal& sum = sums[ccy];
        if (const auto exact = core::ExactDecimal::FromDouble(amount))
            sum += *exact;
    }
    QStringList parts;
    const auto write = [&parts](const QString& ccy, const core::ExactDecimal& sum) {
        parts << core::NumberFormat::Unsigned(sum.ToDouble(), 2, true) + u' ' + ccy;
    };
    // USD is written here and skipped in the loop below, or it would appear twice. EUR 5, USD 10
    // and EUR 2.5 give the USD sum of 10 first, then EUR with 7.5.
    if (const auto usd = sums.constFind(QStringLiteral("USD")); usd != sums.cend())
        write(usd.key(), usd.value());
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        if (it.key() != u"USD")
            write(it.key(), it.value());
    return parts.join(DashDot);
}

QString DashActivity::Line::Label() const {
    return Count < 2 ? Row.ActionLabel : QStringLiteral("Marked ") + QString::number(Count) + QStringLiteral(" notifications read");
}

// Blank for a folded line, because one record's name would not stand for the others.
QString DashActivity::Line::Entity() const { return Count <= 1 ? Row.EntityLabel : QString(); }

QString DashActivity::Kind(const ManageAuditRow& row) {
    // Underscores and case are dropped, so "Trading_Account" and "TradingAccount" both become
    // "tradingaccount". Names in the lists below must be written in that form or they never match.
    const QString type = QString(row.EntityType).remove(u'_').toLower();
    const QString action = row.ActionLabel.toLower();
    const auto has = [&action](const char* word) { return action.contains(QLatin1String(word)); };
    const auto in = [&type](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (type == QLatin1String(n))
                return true;
        return false;
    };
    if (type == u"lead")
        return QStringLiteral("LEAD");
    if (type == u"client")
        return QStringLiteral("CLIENT");
    if (in({"admin", "adminuser"}))
        return QStringLiteral("STAFF");
    if (in({"risk", "group", "broker", "symbol", "settings", "mirrorrule", "accounttype", "pricesource", "brokersymbol", "risksettings",
            "lproutingrule", "paymentmethod", "liquidityprovider"}))
        return QStringLiteral("SETTINGS");
    if (in({"order", "position", "dealingorder"}))
        return has("stop") ? QStringLiteral("STOP-OUT") : QStringLiteral("TRADE");
    // The record type alone does not tell money from other account changes, so the action's
    // wording decides.
    if (in({"account", "tradingaccount"}))
        return has("fund") || has("balance") || has("credit") || has("adjust") ? QStringLiteral("FUNDS") : QStringLiteral("ACCOUNT");
    // Withdraw is tested first, so a label with both words reads WITHDRAW; one with neither stays
    // FUNDS.
    if (in({"transaction", "fundsrequest"}))
        return has("withdraw") ? QStringLiteral("WITHDRAW") : has("deposit") ? QStringLiteral("DEPOSIT") : QStringLiteral("FUNDS");
    if (in({"kycrecord", "kycrequest", "clientkycrecord", "clientkycrequest"}))
        return QStringLiteral("KYC");
    if (type == u"ibrelationship")
        return QStringLiteral("PARTNER");
    if (type == u"liveaccountrequest")
        return QStringLiteral("APPLY");
    return QStringLiteral("OTHER");
}

// The order of the tests is the priority: a direct change wins over the kind, and the kind wins
// over the words reject and delete. A rejected KYC row is "dn", while a rejected withdrawal keeps
// "am".
QString DashActivity::Tone(const ManageAuditRow& row) {
    if (AudText::IsDirect(row))
        return QStringLiteral("am");
    const QString kind = Kind(row);
    if (kind == u"STOP-OUT")
        return QStringLiteral("dn");
    if (kind == u"WITHDRAW")
        return QStringLiteral("am");
    if (kind == u"DEPOSIT")
        return QStringLiteral("up");
    if (row.ActionLabel.contains(QLatin1String("reject"), Qt::CaseInsensitive) ||
        row.ActionLabel.contains(QLatin1String("delete"), Qt::CaseInsensitive))
        return QStringLiteral("dn");
    return QStringLiteral("t2");
}

bool DashActivity::IsStaff(const ManageAuditRow& row) {
    const QString actor = AudText::ActorOf(row);
    return actor != AudText::System && actor != AudText::Client;
}

QList<ManageAuditRow> DashActivity::Filter(const QList<ManageAuditRow>& rows, const QString& chip) {
    // Every chip other than ALL means staff only. The order of the rows is kept, which Group
    // depends on.
    if (chip == u"ALL")
        return rows;
    QList<ManageAuditRow> out;
    for (const ManageAuditRow& r : rows)
        if (IsStaff(r))
            out.append(r);
    return out;
}

bool DashActivity::IsMarkedRead(const ManageAuditRow& row) { return row.ActionLabel.compare(MarkedReadLabel, Qt::CaseInsensitive) == 0; }

// Folds only neighbouring rows, so the feed keeps its order. If A marks two as read, then B one,
// then A one, the result is three lines with counts 2, 1 and 1.
QList<DashActivity::Line> DashActivity::Group(const QList<ManageAuditRow>& rows) {
    QList<Line> out;
    for (const ManageAuditRow& r : rows) {
        if (IsMarkedRead(r) && !out.isEmpty()) {
            Line& last = out.last();
            // This row is known to be a read mark, so an equal label proves the last line is one
            // too. The actor must also match, without regard to case. The line keeps its first row
            // and only the count grows.
            if (last.Row.ActionLabel.compare(r.ActionLabel, Qt::CaseInsensitive) == 0 &&
                last.Row.ActorEmail.compare(r.ActorEmail, Qt::CaseInsensitive) == 0) {
                ++last.Count;
                continue;
            }
        }
        out.append({r, 1});
    }
    return out;
}

// An empty inMenu leaves the item disabled instead of being called. A disabled item keeps its
// place and gives the reason, but is never primary, so Enter is not offered for a screen the user
// cannot open.
EntityMenuItem DashMenu::Nav(const QString& id, const QString& label, const QString& code, const InMenu& inMenu, bool primary) {
    EntityMenuItem item;
    item.Id = id;
    item.Label = label;
    item.Enabled = inMenu && inMenu(code);
    item.Reason = item.Enabled ? QString() : QStringLiteral("not in your menu");
    item.Primary = item.Enabled && primary;
    item.KeyHint = item.Primary ? QStringLiteral("Enter") : QString();
    return item;
}

// Only the first item may be primary; when EXP is not in the user's menu, no other item takes over
// the Enter key.
EntityMenuDef DashMenu::Symbol(const QString& symbol, const InMenu& inMenu) {
    return {symbol,
            {Nav(QStringLiteral("exposure"), QStringLiteral("Live exposure for this symbol"), QStringLiteral("EXP"), inMenu, true),
             Nav(QStringLiteral("settings"), QStringLiteral("Symbol settings"), QStringLiteral("SYM"), inMenu, false)}};
}

EntityMenuDef DashMenu::Funds(const FundsRequest& request, const QString& currency, const InMenu& inMenu) {
    // The amount is shown without its sign because the type in front already tells the direction.
    // Without a currency its space is dropped as well.
    const QString header = DashText::TypeText(request.Type) + DashDot + core::NumberFormat::Unsigned(std::abs(request.Amount), 2, true) +
                           (currency.isEmpty() ? QString() : u' ' + currency) + DashDot + request.AccountNumber;
    return {header,
            {Nav(QStringLiteral("open"), QStringLiteral("Open in Deposits & withdrawals"), QStringLiteral("DEP"), inMenu, true),
             Nav(QStringLiteral("client"), QStringLiteral("Open client"), QStringLiteral("CLI"), inMenu, false)}};
}

}  // namespace ondel::backoffice
