/*
 * Decides which tabs one account's funds window offers, which of them opens first, and how the
 * header line reads. FundsTabs::For collects the permitted keys in a set and then filters AllTabs
 * through it, so the order and labels come from that one list. Opening works on the list that For
 * returns.
 */
#include "shared/backoffice/money/FundsTabs.h"

#include "shared/backoffice/accounts/GroupsAndSymbols.h"
#include "shared/backoffice/money/StaffFundsGate.h"
#include "shared/core/ExactDecimal.h"
#include "shared/core/NumberFormat.h"

#include <QSet>
#include <QStringList>

namespace ondel::backoffice {

// For compares its own literals with these keys, so a key changed here alone would make its tab
// vanish. Key and label can differ: "WITHDRAWAL" is shown as "WITHDRAW".
const FundsTabList& FundsWindowText::AllTabs() {
    static const FundsTabList tabs{{QStringLiteral("DEPOSIT"), QStringLiteral("DEPOSIT")},
                                   {QStringLiteral("WITHDRAWAL"), QStringLiteral("WITHDRAW")},
                                   {QStringLiteral("ADJUSTMENT"), QStringLiteral("ADJUSTMENT")},
                                   {QStringLiteral("CREDIT"), QStringLiteral("CREDIT")},
                                   {QStringLiteral("TRANSFER"), QStringLiteral("TRANSFER")},
                                   {QStringLiteral("HISTORY"), QStringLiteral("HISTORY")}};
    return tabs;
}

QString FundsWindowText::Header(double balance, double credit, std::optional<double> equity,
                                std::optional<double> freeMargin, const QString& currency) {
    const auto money = [](double v) { return core::NumberFormat::Pattern(v, core::NumberFormat::MoneyPattern); };
    double shownEquity = 0;
    if (equity) {
        shownEquity = *equity;
    } else {
        // Summed as decimals to avoid binary rounding, as with 0.1 + 0.2; plain addition steps in
        // when either value has no decimal form. A balance of 100 and a credit of 50 give an
        // equity of 150.
        const auto b = core::ExactDecimal::FromDouble(balance), c = core::ExactDecimal::FromDouble(credit);
        shownEquity = b && c ? (*b + *c).ToDouble() : balance + credit;
    }
    QStringList parts{QStringLiteral("Balance ") + money(balance), QStringLiteral("Credit ") + money(credit),
                      QStringLiteral("Equity ") + money(shownEquity)};
    // An unknown free margin is left out, as a 0 would read as a real figure.
    if (freeMargin)
        parts.append(QStringLiteral("Free margin ") + money(*freeMargin));
    QString text = parts.join(QStringLiteral(" \u00B7 "));
    const QString ccy = currency.trimmed().toUpper();
    if (!ccy.isEmpty())
        text += u' ' + ccy;
    return text;
}

QString FundsWindowText::CrossCurrencyRefusal(const QString& from, const QString& to) {
    return QStringLiteral("Transfers between accounts in different currencies are not supported (") + from +
           QStringLiteral(" to ") + to + QStringLiteral(").");
}

FundsTabList FundsTabs::For(const ManageAccount& account, const FundsContext& context) {
    const bool system = ClientList::IsSystem(account);
    // A read-only user can never write; a system account also demands a broker admin.
    const bool write = system ? context.BrokerAdmin && !context.ReadOnly : !context.ReadOnly;
    // An empty optional is not equal to false, so support that is still unknown counts as present
    // and just a known "no" hides the tabs.
    const bool staffFunds = context.CanRecordFunds && context.StaffFundsServer != false;
    const bool open = StaffFundsGate::IsOpen(account.Status);
    const bool withdrawOnly = StaffFundsGate::WithdrawOnly(account.Status);
    QSet<QString> offered;
    if (write && staffFunds && open)
        offered.insert(QStringLiteral("DEPOSIT"));
    // A withdraw-only account gets this tab without DEPOSIT.
    if (write && staffFunds && (open || withdrawOnly))
        offered.insert(QStringLiteral("WITHDRAWAL"));
    // Unlike deposits and withdrawals, these two do not look at the account's status.
    if (write && context.CanFinance) {
        offered.insert(QStringLiteral("ADJUSTMENT"));
        if (!system)
            offered.insert(QStringLiteral("CREDIT"));
    }
    if (!system && write && context.CanTransfer && context.HasOtherAccount && account.Status == u"ACTIVE")
        offered.insert(QStringLiteral("TRANSFER"));
    // Does not depend on the right to write, so a read-only user can still get HISTORY.
    if (context.CanHistory)
        offered.insert(QStringLiteral("HISTORY"));
    FundsTabList tabs;
    for (const auto& tab : FundsWindowText::AllTabs())
        if (offered.contains(tab.first))
            tabs.append(tab);
    return tabs;
}

// With DEPOSIT and HISTORY offered, a wanted "CREDIT" opens DEPOSIT.
QString FundsTabs::Opening(const FundsTabList& tabs, const QString& wanted) {
    for (const auto& tab : tabs)
        if (tab.first == wanted)
            return wanted;
    return tabs.isEmpty() ? QString() : tabs.first().first;
}

}  // namespace ondel::backoffice
