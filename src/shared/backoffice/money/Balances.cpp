/*
 * Builds the filter chips, summary line, row menu, copy picker, figures and CSV export for account
 * balances. Equity and free margin come from AccountMoney, which gets the account and an optional
 * margin row, so screen and export share one calculation. They differ on missing data: the figures
 * blank live values when there is no live source, while the export still writes equity and free
 * margin. CopyItems and CopyValue are a pair, linked by the picker ids.
 */
#include "shared/backoffice/money/Balances.h"

#include "shared/backoffice/accounts/AccountImpact.h"
#include "shared/backoffice/statements/ReportRange.h"

#include "shared/core/FormulaGuard.h"
#include "shared/core/NumberFormat.h"

namespace ondel::backoffice {

namespace {

QString WalMoney(double v) { return core::NumberFormat::Unsigned(v, 2, true); }

// Availability is tested first, so a negative number that is not shown can't colour its blank
// cell.
QString LiveTone(bool available, double v) {
    if (!available)
        return QStringLiteral("mu");
    return v < 0 ? QStringLiteral("dn") : QString();
}

}  // namespace

const QList<std::pair<QString, QString>>& WalText::Chips() {
    static const QList<std::pair<QString, QString>> chips{{QStringLiteral("ALL"), QStringLiteral("ALL")},
                                                          {QStringLiteral("LIVE"), QStringLiteral("LIVE")},
                                                          {QStringLiteral("DEMO"), QStringLiteral("DEMO")},
                                                          {QStringLiteral("WITH CREDIT"), QStringLiteral("WITH CREDIT")},
                                                          {QStringLiteral("NEGATIVE"), QStringLiteral("NEGATIVE BALANCE")}};
    return chips;
}

// The three amounts arrive already formatted; only the count is turned into text here.
QString WalText::Stat(int count, const QString& balance, const QString& credit, const QString& equity) {
    return QString::number(count) + QStringLiteral(" ACCOUNTS \u00B7 LIVE BALANCE ") + balance + QStringLiteral(" \u00B7 CREDIT ") + credit +
           QStringLiteral(" \u00B7 EQUITY ") + equity;
}

EntityMenuDef WalMenu::Build(const ManageAccount& account, const std::function<bool(const QString&)>& allows) {
    EntityMenuDef menu;
    menu.Header = account.AccountNumber + QStringLiteral(" \u00B7 ") + account.FullName;
    // The entries share one loop, so a new screen needs only a row here. One row at most should be
    // primary, since the primary item takes the Enter key.
    const struct {
        const char16_t* Id;
        const char16_t* Label;
        const char16_t* Screen;
        bool Primary;
    } items[] = {{u"client", u"Open client (funds, leverage, limits)", u"CLI", true},
                 {u"exposure", u"Open in Live exposure", u"EXP", false},
                 {u"funds", u"Deposit & withdrawal history", u"DEP", false},
                 {u"transfer", u"Internal transfer", u"TRX", false}};
    for (const auto& i : items) {
        // An empty callback turns every item off instead of being called, which would throw.
        const bool on = allows && allows(QString::fromUtf16(i.Screen));
        // The Enter key goes with permission: if the client screen is not allowed, no item is
        // primary and no other item takes its place.
        const bool primary = on && i.Primary;
        menu.Items.append(EntityMenuItem{QString::fromUtf16(i.Id), QString::fromUtf16(i.Label), MenuSection::Top, on,
                                         on ? QString() : QStringLiteral("not in your menu"), primary ? QStringLiteral("Enter") : QString(), false,
                                         primary});
    }
    return menu;
}

PickerModel WalMenu::CopyItems(const ManageAccount& account) {
    return PickerModel{{PickerItem{QStringLiteral("account"), QStringLiteral("Account number"), account.AccountNumber},
                        PickerItem{QStringLiteral("client"), QStringLiteral("Client name"), account.FullName},
                        PickerItem{QStringLiteral("id"), QStringLiteral("Account ID"), account.Id}},
                       QString()};
}

// Takes the ids handed out by CopyItems. "account", an unknown id and no id at all give the
// account number, since an empty optional equals neither text. A new picker item needs its own
// branch here, or it would copy the account number.
QString WalMenu::CopyValue(const ManageAccount& account, const std::optional<QString>& id) {
    if (id == u"client")
        return account.FullName;
    if (id == u"id")
        return account.Id;
    return account.AccountNumber;
}

QList<Figure> WalFigures::For(const ManageAccount& account, const std::optional<MarginRow>& row, bool balanceFallback) {
    // Decides whether equity, free margin and floating P/L are shown or left blank. The fallback
    // flag counts as live even without a margin row.
    const bool live = balanceFallback || row.has_value();
    const double equity = AccountMoney::Equity(account, row), free = AccountMoney::FreeMargin(account, row);
    // True only when a row exists, so the row-> reads that depend on it can't touch an empty
    // optional.
    const bool positions = row && row->PositionCount != 0;
    QString floatingTone = QStringLiteral("mu");
    // A row with 2 positions and a floating result of -15.5 gets "dn", and a result of exactly 0
    // gets "up". Without open positions the tone stays "mu".
    if (positions)
        floatingTone = row->FloatingPnl >= 0 ? QStringLiteral("up") : QStringLiteral("dn");
    const int count = row ? row->PositionCount : 0;
    // Floating P/L has three cases: blank when nothing is live, "0.00" when live without open
    // positions, and the row's value otherwise.
    return {
        {QStringLiteral("Status"), account.Status, account.Status == u"ACTIVE" ? QStringLiteral("ok") : QStringLiteral("am")},
        {QStringLiteral("Live / Demo"), account.AccountMode, {}},
        {QStringLiteral("Currency"), account.Currency, {}},
        {QStringLiteral("Balance"), WalMoney(account.Balance), account.Balance < 0 ? QStringLiteral("dn") : QString()},
        {QStringLiteral("Credit"), WalMoney(account.Credit), account.Credit > 0 ? QStringLiteral("am") : QStringLiteral("mu")},
        {QStringLiteral("Equity"), live ? WalMoney(equity) : QString(), LiveTone(live, equity)},
        {QStringLiteral("Free margin"), live ? WalMoney(free) : QString(), LiveTone(live, free)},
        {QStringLiteral("Floating P/L"), !live ? QString() : positions ? WalMoney(row->FloatingPnl) : QStringLiteral("0.00"), floatingTone},
        {QStringLiteral("Open positions"), QString::number(count), count > 0 ? QString() : QStringLiteral("mu")},
    };
}

// The ten headings must keep the order of the cells in Build, because they are matched by position
// alone.
const QStringList& WalCsv::Header() {
    static const QStringList header{"Account",  "Client", "Live / Demo", "Status",      "Currency",
                                    "Balance",  "Credit", "Equity",      "Free margin", "Floating P/L"};
    return header;
}

// The guard is for text cells; Build writes its numbers through NumberFormat::Csv without it.
QString WalCsv::G(const QString& text) { return core::FormulaGuard::Cell(text); }

QString WalCsv::Build(const QList<ManageAccount>& accounts, const std::function<std::optional<MarginRow>(const QString&)>& marginOf) {
    QList<QStringList> rows;
    rows.reserve(accounts.size());
    for (const ManageAccount& a : accounts) {
        // Without a lookup function every account is treated as having no margin row.
        const std::optional<MarginRow> row = marginOf ? marginOf(a.Id) : std::nullopt;
        // Floating P/L is an empty cell when there are no open positions, where the figures may
        // show "0.00". A reader of the export can so tell no positions from a result of zero.
        rows.append({G(a.AccountNumber), G(a.FullName), G(a.AccountMode), G(a.Status), G(a.Currency), core::NumberFormat::Csv(a.Balance, 2),
                     core::NumberFormat::Csv(a.Credit, 2), core::NumberFormat::Csv(AccountMoney::Equity(a, row), 2),
                     core::NumberFormat::Csv(AccountMoney::FreeMargin(a, row), 2),
                     row && row->PositionCount != 0 ? core::NumberFormat::Csv(row->FloatingPnl, 2) : QString()});
    }
    return ReportRange::Csv(Header(), rows);
}

}  // namespace ondel::backoffice
