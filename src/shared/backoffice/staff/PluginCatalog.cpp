/*
 * Holds the fixed list of plugins and words the current state of the ones that can be used. Find,
 * For and Allows walk the same list, and access is decided by a callback that is asked about each
 * plugin's gate. The State functions give a short text with an on/off flag, the Settings functions
 * a longer description, both worked out afresh from the settings, rules or groups passed in.
 * Slippage texts go through SlippageCap, so a cap stored only in pips counts too.
 */
#include "shared/backoffice/staff/PluginCatalog.h"

#include "shared/backoffice/risk/SlippageCap.h"

#include <QStringList>

namespace ondel::backoffice {

const QList<PluginDef>& PluginCatalog::All() {
    // Built on the first call and then shared, so the returned reference stays valid afterwards.
    // The order here is the order For lists them in. Entries that are not available have an empty
    // gate.
    static const QList<PluginDef> all{
        {Reverse, QStringLiteral("Reverse"),
         QStringLiteral("Opens the same or the opposite trade on a target account for every trade of a source account or group."),
         QStringLiteral("MIR"), true},
        {SmartDealer, QStringLiteral("Smart dealer"),
         QStringLiteral("Accepts or rejects dealing-desk orders by slippage; the orders in between wait for a dealer."), QStringLiteral("RISK"), true},
        {Slippage, QStringLiteral("Slippage"), QStringLiteral("Caps how far a fill may land from the price the client asked for."),
         QStringLiteral("RISK"), true},
        {QStringLiteral("autohedge"), QStringLiteral("Auto-hedge"), QStringLiteral("Hedges every book fill on the hedge account."), {}, false},
        {QStringLiteral("nbp"), QStringLiteral("Negative balance protection"), QStringLiteral("Keeps an account from going below zero."), {}, false},
        {QStringLiteral("hours"), QStringLiteral("Trading hours"), QStringLiteral("Opens and closes trading by day and time."), {}, false},
        {QStringLiteral("bonus"), QStringLiteral("Bonus rules"), QStringLiteral("Grants and removes bonus credit by rule."), {}, false},
    };
    return all;
}

// Ignores case and returns a copy, so "NBP" finds "nbp"; an unknown key gives nothing.
std::optional<PluginDef> PluginCatalog::Find(const QString& key) {
    for (const PluginDef& d : All())
        if (d.Key.compare(key, Qt::CaseInsensitive) == 0)
            return d;
    return std::nullopt;
}

QList<PluginDef> PluginCatalog::For(const Access& allows) {
    QList<PluginDef> out;
    // Unavailable plugins are listed for everyone, available ones only when the callback grants
    // their gate. With no callback, just the unavailable ones remain.
    for (const PluginDef& d : All())
        if (!d.Available || (allows && allows(d.Gate)))
            out.append(d);
    return out;
}

// True when at least one available plugin is open to the user. Unavailable entries do not count,
// so this can be false while For still returns a list.
bool PluginCatalog::Allows(const Access& allows) {
    for (const PluginDef& d : All())
        if (d.Available && allows && allows(d.Gate))
            return true;
    return false;
}

// Only rules with status "ACTIVE" count: two active out of five give "2 rules" and on.
PluginCatalog::State PluginCatalog::ReverseState(const QList<MirrorRule>& rules) {
    int n = 0;
    for (const MirrorRule& r : rules)
        n += r.Status == u"ACTIVE" ? 1 : 0;
    return {n == 0 ? QStringLiteral("none") : n == 1 ? QStringLiteral("1 rule") : QString::number(n) + QStringLiteral(" rules"), n > 0};
}

bool PluginCatalog::SmartDealerOn(const RiskSettings& settings) {
    return !settings.SmartDealerAcceptPct.isEmpty() || !settings.SmartDealerRejectPct.isEmpty();
}

// Whether it is on depends on the thresholds alone; the groups only supply the number. With a
// threshold set and no "DEALING" group the text is "0 groups", still on.
PluginCatalog::State PluginCatalog::SmartDealerState(const RiskSettings& settings, const QList<ManageGroup>& groups) {
    if (!SmartDealerOn(settings))
        return {QStringLiteral("none"), false};
    int n = 0;
    for (const ManageGroup& g : groups)
        n += g.Category == u"DEALING" ? 1 : 0;
    return {n == 1 ? QStringLiteral("1 group") : QString::number(n) + QStringLiteral(" groups"), true};
}

PluginCatalog::State PluginCatalog::SlippageState(const RiskSettings& settings) {
    return SlippageCap::Points(settings).isEmpty() ? State{QStringLiteral("none"), false} : State{QStringLiteral("all clients"), true};
}

QString PluginCatalog::SmartDealerSettings(const RiskSettings& settings) {
    // Thresholds of 0.5 and 2 give "Accept up to 0.5 % · reject from 2 %". The return for an empty
    // list has to come before text[0], which needs at least one character.
    QStringList parts;
    if (!settings.SmartDealerAcceptPct.isEmpty())
        parts.append(QStringLiteral("accept up to ") + settings.SmartDealerAcceptPct + QStringLiteral(" %"));
    if (!settings.SmartDealerRejectPct.isEmpty())
        parts.append(QStringLiteral("reject from ") + settings.SmartDealerRejectPct + QStringLiteral(" %"));
    if (parts.isEmpty())
        return QStringLiteral("no thresholds");
    QString text = parts.join(QStringLiteral(" · "));
    text[0] = text[0].toUpper();   // always an ASCII letter here
    return text;
}

// Describes the orders neither threshold settles: with accept 0.5 and reject 2 that is "0.5 % to 2
// %". A missing threshold leaves its side open, and with both missing every order is left to a
// dealer.
QString PluginCatalog::ReviewBand(const RiskSettings& settings) {
    const QString& a = settings.SmartDealerAcceptPct;
    const QString& r = settings.SmartDealerRejectPct;
    if (!a.isEmpty() && !r.isEmpty())
        return a + QStringLiteral(" % to ") + r + QStringLiteral(" % goes to a dealer");
    if (!a.isEmpty())
        return QStringLiteral("above ") + a + QStringLiteral(" % goes to a dealer");
    if (!r.isEmpty())
        return QStringLiteral("below ") + r + QStringLiteral(" % goes to a dealer");
    return QStringLiteral("every dealing-desk order goes to a dealer");
}

QString PluginCatalog::SlippageSettings(const RiskSettings& settings) {
    const QString points = SlippageCap::Points(settings);
    return points.isEmpty() ? QStringLiteral("Unlimited") : QStringLiteral("Max ") + points + QStringLiteral(" points");
}

}  // namespace ondel::backoffice
