/*
 * Builds the wording, menus, impact tables and figures for trading halts, close-only mode, group
 * halts and symbol switches, plus the result lines of session sign-outs. The functions work from
 * their arguments and return values, keeping no state between calls. Menu items carry a reason as
 * well as an enabled flag, and Toggle later reads those items to find what Enter runs. Impact rows
 * and figures take their status words from the same text helpers, so a wording change there
 * reaches several tables at once.
 */
#include "shared/backoffice/dealing/Emergency.h"

#include "shared/api/records/JsonExt.h"
#include "shared/backoffice/accounts/GroupsAndSymbols.h"

namespace ondel::backoffice {

namespace {

const QString EmgDot = QStringLiteral(" \u00B7 ");
const QString EmgReadOnly = QStringLiteral("read-only role");

// Builds an entry that opens another screen. The callback is tested before it is called, because
// calling an empty std::function throws; without one the entry is disabled with the same reason as
// a refused code.
EntityMenuItem EmgNav(const char* id, const char* label, const char* code, const EmergencyMenu::Allows& allows) {
    EntityMenuItem item;
    item.Id = QString::fromLatin1(id);
    item.Label = QString::fromLatin1(label);
    item.Enabled = allows && allows(QString::fromLatin1(code));
    item.Reason = item.Enabled ? QString() : QStringLiteral("not in your menu");
    return item;
}

// Builds an entry that changes something. The reason doubles as the lock: an empty reason enables
// the item, any other text disables it and explains why. The "Enter" hint is more than display,
// since Toggle searches for it.
EntityMenuItem EmgWrite(const char* id, const QString& label, const QString& reason, bool danger, bool enter) {
    EntityMenuItem item;
    item.Id = QString::fromLatin1(id);
    item.Label = label;
    item.Section = MenuSection::Trading;
    item.Reason = reason;
    item.Enabled = reason.isEmpty();
    item.Danger = danger;
    item.KeyHint = enter ? QStringLiteral("Enter") : QString();
    return item;
}

}  // namespace

// A kind outside the table is returned as it came, so an incident of an unfamiliar kind still has
// a name.
QString EmergencyText::IncidentWhat(const QString& kind) {
    static const QList<std::pair<QString, QString>> words{{"HALT", "Trading halted"},
                                                          {"CLOSE_ONLY", "Close-only"},
                                                          {"GROUP_HALT", "Group halted"},
                                                          {"GROUP_CLOSE_ONLY", "Group close-only"},
                                                          {"SIGN_OUT_CLIENTS", "Signed out all clients"}};
    for (const auto& [k, word] : words)
        if (k == kind)
            return word;
    return kind;
}

// Shows at most two units and drops the remainder instead of rounding: 59 gives "59 s", 150 gives
// "2 min" and 90000 gives "1 d 1 h". A missing, zero or negative length gives empty text.
QString EmergencyText::Length(std::optional<int> seconds) {
    if (!seconds || *seconds <= 0)
        return {};
    const int s = *seconds;
    if (s < 60)
        return QString::number(s) + QStringLiteral(" s");
    if (s < 3600)
        return QString::number(s / 60) + QStringLiteral(" min");
    // The operators run left to right, so 3660 % 3600 / 60 is 1 and the text is "1 h 1 min"; 7200
    // leaves no minutes and reads "2 h".
    if (s < 86400)
        return QString::number(s / 3600) + QStringLiteral(" h") + (s % 3600 / 60 > 0 ? u' ' + QString::number(s % 3600 / 60) + QStringLiteral(" min") : QString());
    return QString::number(s / 86400) + QStringLiteral(" d") + (s % 86400 / 3600 > 0 ? u' ' + QString::number(s % 86400 / 3600) + QStringLiteral(" h") : QString());
}

// Joins the starting and ending reasons. "then: " marks the ending one even when no starting
// reason was given, so the two cannot be mistaken for each other.
QString EmergencyText::IncidentReason(const IncidentRow& r) {
    if (r.EndReason.isEmpty())
        return r.Reason;
    return r.Reason.isEmpty() ? QStringLiteral("then: ") + r.EndReason : r.Reason + QStringLiteral(" \u00B7 then: ") + r.EndReason;
}

QString EmergencyText::IncidentStat(const QList<IncidentRow>& rows) {
    const auto active = std::count_if(rows.cbegin(), rows.cend(), [](const IncidentRow& r) { return r.Active; });
    const QString log = QString::number(rows.size()) + QStringLiteral(" IN LOG");
    // The log count includes the active incidents: two active among five rows read "2 ACTIVE · 5
    // IN LOG".
    return active > 0 ? QString::number(active) + QStringLiteral(" ACTIVE \u00B7 ") + log : log;
}

QString EmergencyText::HaltStatus(std::optional<bool> halted) {
    // An unknown state must not read as normal trading, so it gives empty text.
    if (!halted)
        return {};
    return *halted ? QStringLiteral("TRADING HALTED \u00B7 NO NEW TRADES") : QStringLiteral("TRADING NORMALLY");
}

QString EmergencyText::CloseOnlyStatus(std::optional<bool> on) {
    if (!on)
        return {};
    return *on ? QStringLiteral("CLOSE-ONLY") : QStringLiteral("NEW TRADES ALLOWED");
}

// Counts of 2, 1 and 9 give "2 OF 9 HALTED · 1 CLOSE-ONLY"; the second part disappears when no
// group is close-only.
QString EmergencyText::GroupStat(int halted, int closeOnly, int total) {
    return QString::number(halted) + QStringLiteral(" OF ") + QString::number(total) + QStringLiteral(" HALTED") +
           (closeOnly > 0 ? EmgDot + QString::number(closeOnly) + QStringLiteral(" CLOSE-ONLY") : QString());
}

QString EmergencyText::SymbolStat(int disabled, int total) {
    return QString::number(disabled) + QStringLiteral(" OF ") + QString::number(total) + QStringLiteral(" DISABLED");
}

QString EmergencyText::GroupName(const ManageGroup& g) { return g.Name + (g.IsDefault ? QStringLiteral(" \u00B7 default") : QString()); }

QString EmergencyText::SymbolStatus(const BrokerSymbol& s) { return s.Enabled ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"); }

// Answers "ok" or "bad", while the symbol's figures and impact rows mark a disabled symbol with
// "dn".
QString EmergencyText::SymbolStatusKind(const BrokerSymbol& s) { return s.Enabled ? QStringLiteral("ok") : QStringLiteral("bad"); }

QString EmergencyText::GroupsTitle(int n, bool halt) { return halt ? GroupText::HaltManyTitle(n) : GroupText::ResumeManyTitle(n); }

// One symbol uses the fixed titles without a number; any other count is spelled out, as in
// "DISABLE 3 SYMBOLS".
QString EmergencyText::SymbolsTitle(int n, bool enable) {
    if (n == 1)
        return enable ? EnableSymbolTitle : DisableSymbolTitle;
    return (enable ? QStringLiteral("ENABLE ") : QStringLiteral("DISABLE ")) + QString::number(n) + QStringLiteral(" SYMBOLS");
}

QString EmergencyText::Failed(const QString& refusalMessage) { return QStringLiteral("FAILED \u00B7 ") + refusalMessage; }

EntityMenuDef EmergencyMenu::Group(const ManageGroup& g, bool readOnly, const Allows& allows, const QString& noPermission) {
    // One reason blocks the write entries, picked in order: the read-only role, then the missing
    // permission, then a hedge group. Only the first that applies is shown.
    const QString blocking = readOnly ? EmgReadOnly : !noPermission.isEmpty() ? noPermission : GroupMenu::IsHedge(g) ? QStringLiteral("hedge group") : QString();
    EntityMenuDef menu{g.Name + EmgDot + GroupText::Handling(g.Category).value_or(QString()), {EmgNav("open", "Open in Groups", "GRP", allows)}};
    // Offers the change opposite to the current state. Setting close-only is also blocked while
    // the group is halted, but lifting it is not, so a halted group can still have its close-only
    // flag cleared.
    if (g.CloseOnly)
        menu.Items << EmgWrite("opens", QStringLiteral("Allow new trades again\u2026"), blocking, false, false);
    else
        menu.Items << EmgWrite("closeOnly", QStringLiteral("Set close-only\u2026"),
                               !blocking.isEmpty() ? blocking : g.TradingHalted ? QStringLiteral("trading halted") : QString(), false, false);
    // Only this halt or resume entry gets the Enter hint, which keeps Enter from running the
    // close-only change. Halting is marked as dangerous, resuming is not.
    if (g.TradingHalted)
        menu.Items << EmgWrite("resume", QStringLiteral("Resume group trading\u2026"), blocking, false, true);
    else
        menu.Items << EmgWrite("halt", QStringLiteral("Halt group trading\u2026"), blocking, true, true);
    return menu;
}

EntityMenuDef EmergencyMenu::Symbol(const BrokerSymbol& s, bool readOnly, const Allows& allows, const QString& noPermission) {
    // The permission text is used as it is, so an empty one leaves the write entry enabled. Unlike
    // groups, symbols have no further block here.
    const QString reason = readOnly ? EmgReadOnly : noPermission;
    return {SymbolMenu::Header(s),
            {EmgNav("open", "Open in Symbols", "SYM", allows), EmgNav("exposure", "Open in Live exposure", "EXP", allows),
             s.Enabled ? EmgWrite("disable", QStringLiteral("Disable symbol\u2026"), reason, true, true)
                       : EmgWrite("enable", QStringLiteral("Enable symbol\u2026"), reason, false, true)}};
}

// A blocked entry keeps its hint but is passed over, so a read-only role gets an empty id. Callers
// must take the empty id as no action.
QString EmergencyMenu::Toggle(const EntityMenuDef& menu) {
    for (const EntityMenuItem& item : menu.Items)
        if (item.Enabled && item.KeyHint == u"Enter")
            return item.Id;
    return {};
}

// An unknown current state leaves the "Status now" value and tone empty. "After" comes from the
// plain bool, so it has a text in both directions.
QList<ImpactRow> EmergencyImpact::Halt(std::optional<bool> haltedNow, bool halt) {
    return {{QStringLiteral("Applies to"), QStringLiteral("Every group and symbol"), {}},
            {QStringLiteral("Status now"), EmergencyText::HaltStatus(haltedNow), haltedNow.value_or(false) ? QStringLiteral("dn") : QString()},
            {QStringLiteral("After"), EmergencyText::HaltStatus(halt), halt ? QStringLiteral("dn") : QStringLiteral("ok")}};
}

QList<ImpactRow> EmergencyImpact::CloseOnly(std::optional<bool> onNow, bool on) {
    // The "After" row spells out what clients may still do, while "Status now" uses the short
    // status words.
    return {{QStringLiteral("Applies to"), QStringLiteral("Every group and symbol"), {}},
            {QStringLiteral("Status now"), EmergencyText::CloseOnlyStatus(onNow), onNow.value_or(false) ? QStringLiteral("am") : QString()},
            on ? ImpactRow{QStringLiteral("After"), QStringLiteral("CLOSE-ONLY: clients may close, not open"), QStringLiteral("am")}
               : ImpactRow{QStringLiteral("After"), QStringLiteral("NEW TRADES ALLOWED"), QStringLiteral("ok")}};
}

QList<ImpactRow> EmergencyImpact::Symbol(const BrokerSymbol& s, bool enable) {
    return {{QStringLiteral("Symbol"), s.SymbolName, {}},
            {QStringLiteral("Asset class"), s.Category.toUpper(), {}},
            {QStringLiteral("Status now"), EmergencyText::SymbolStatus(s), s.Enabled ? QString() : QStringLiteral("dn")},
            enable ? ImpactRow{QStringLiteral("After"), QStringLiteral("ENABLED: new orders accepted"), QStringLiteral("ok")}
                   : ImpactRow{QStringLiteral("After"), QStringLiteral("DISABLED: no new orders on it"), QStringLiteral("dn")}};
}

// Delegates the split, so a bulk change here follows the same rule as GroupImpact.
std::pair<QList<ManageGroup>, QList<ManageGroup>> EmergencyImpact::GroupPlan(const QList<ManageGroup>& selected, bool halt) {
    return GroupImpact::Plan(selected, halt);
}

std::pair<QList<BrokerSymbol>, QList<BrokerSymbol>> EmergencyImpact::SymbolPlan(const QList<BrokerSymbol>& selected, bool enable) {
    return SymbolMenu::Plan(selected, enable);
}

QList<ImpactRow> EmergencyImpact::Symbols(const QList<BrokerSymbol>& apply, const QList<BrokerSymbol>& skip, bool enable) {
    QStringList names;
    // Eight names at most keep the confirmation readable: eleven symbols show eight names and "
    // +3", while the "Symbols" row still gives the full 11.
    for (qsizetype i = 0; i < apply.size() && i < 8; ++i)
        names << apply[i].SymbolName;
    QList<ImpactRow> rows{{QStringLiteral("Symbols"), QString::number(apply.size()), {}},
                          {QStringLiteral("Names"),
                           names.join(QStringLiteral(", ")) + (apply.size() > 8 ? QStringLiteral(" +") + QString::number(apply.size() - 8) : QString()), {}},
                          enable ? ImpactRow{QStringLiteral("After"), QStringLiteral("ENABLED"), QStringLiteral("ok")}
                                 : ImpactRow{QStringLiteral("After"), QStringLiteral("DISABLED: no new orders"), QStringLiteral("dn")}};
    // Symbols left out of the change are reported by count, and the row is absent when there are
    // none.
    if (!skip.isEmpty())
        rows.append({QStringLiteral("Skipped"), QString::number(skip.size()) + QStringLiteral(" already ") + (enable ? QStringLiteral("enabled") : QStringLiteral("disabled")),
                     QStringLiteral("mu")});
    return rows;
}

QString EmergencyImpact::NothingToDo(int skipped, const QString& what) {
    return QStringLiteral("nothing to change \u00B7 ") + QString::number(skipped) + QStringLiteral(" already ") + what;
}

QList<Figure> EmergencyFigures::Group(const ManageGroup& g) {
    const QString status = GroupText::Status(g);
    // A halt outranks close-only in the tone when both flags are set. The text comes from
    // GroupText::Status but the tone is chosen here, so a change of precedence has to be made in
    // both places.
    return {{QStringLiteral("Status"), status, g.TradingHalted ? QStringLiteral("dn") : g.CloseOnly ? QStringLiteral("am") : QStringLiteral("ok"), {}},
            {QStringLiteral("Trade handling"), GroupText::Handling(g.Category).value_or(QString()), {}, {}},
            {QStringLiteral("Leverage"), QStringLiteral("1:") + QString::number(g.Leverage), {}, {}},
            {QStringLiteral("Allowed sides"), GroupText::Sides(g.TradingRestriction), {}, {}},
            g.IsDefault ? Figure{QStringLiteral("Default group"), QStringLiteral("Yes"), {}, {}}
                        : Figure{QStringLiteral("Default group"), QStringLiteral("No"), QStringLiteral("mu"), {}}};
}

QList<Figure> EmergencyFigures::Symbol(const BrokerSymbol& s) {
    return {{QStringLiteral("Status"), EmergencyText::SymbolStatus(s), s.Enabled ? QStringLiteral("ok") : QStringLiteral("dn"), {}},
            {QStringLiteral("Asset class"), s.Category.toUpper(), {}, {}},
            {QStringLiteral("Allowed sides"), SymbolText::Sides(s.TradingMode), {}, {}},
            s.MaxExposure.isEmpty() ? Figure{QStringLiteral("Max lots per account (lots)"), QStringLiteral("no limit"), QStringLiteral("mu"), {}}
                                    : Figure{QStringLiteral("Max lots per account (lots)"), s.MaxExposure, {}, {}}};
}

// The server's word is trimmed and lower-cased, so " Desk.Example " becomes "desk.example". The
// session host is the fallback and is returned unchanged, which matters if the typed word is
// compared exactly.
QString EmgHost::Pick(const QString& serverExpected, const QString& sessionHost) {
    const QString expected = serverExpected.trimmed();
    return expected.isEmpty() ? sessionHost : expected.toLower();
}

// True in just those cases where the three-argument Pick uses the broker address, because both
// apply the same trimmed test.
bool EmgHost::FromShell(const QString& brokerAddress) { return !brokerAddress.trimmed().isEmpty(); }

QString EmgHost::Pick(const QString& brokerAddress, const QString& serverExpected, const QString& sessionHost) {
    // The first candidate that is not blank wins, so a broker address made only of spaces gives
    // way to the server's word.
    for (const QString& candidate : {brokerAddress, serverExpected})
        if (const QString t = candidate.trimmed(); !t.isEmpty())
            return t.toLower();
    return sessionHost;
}

// The type is checked before the conversion, so a missing count, or one sent as text such as "3",
// becomes 0.
int Step2Text::N(const io::JsonElement& o, QStringView k) {
    if (!o.IsObject() || !o.Get(k).IsNumber())
        return 0;
    return api::JsonExt::GetIntOr(o, k, 0);
}

// Accepts the amount as a number or as numeric text. None keeps an absent amount apart from a real
// zero.
std::optional<double> Step2Text::Released(const io::JsonElement& o) {
    if (!o.IsObject())
        return std::nullopt;
    const io::JsonElement v = o.Get(u"released");
    if (v.IsNumber())
        return v.Double();
    if (v.IsString())
        return io::ParseInvariantDouble(v.String());
    return std::nullopt;
}

// Only 1 takes the bare noun: "1 session", but "0 sessions" and "2 sessions". The noun must be one
// that forms its plural with "s".
QString Step2Text::Plural(int n, const QString& one) { return QString::number(n) + u' ' + one + (n == 1 ? QString() : QStringLiteral("s")); }

QString Step2Text::Sessions(const io::JsonElement& o) { return Plural(N(o, u"revoked"), QStringLiteral("session")) + QStringLiteral(" ended"); }

// Counts of 3, 5, 1 and 2 read "all clients signed out: 3 accounts · 5 sessions ended; 1 portal
// client · 2 sessions ended". A count missing from the answer shows as 0, not as an error.
QString Step2Text::SignOutAllResult(const io::JsonElement& o) {
    return QStringLiteral("all clients signed out: ") + Plural(N(o, u"accounts"), QStringLiteral("account")) + EmgDot +
           Plural(N(o, u"accountSessionsRevoked"), QStringLiteral("session")) + QStringLiteral(" ended; ") +
           Plural(N(o, u"portalClients"), QStringLiteral("portal client")) + EmgDot + Plural(N(o, u"portalSessionsRevoked"), QStringLiteral("session")) +
           QStringLiteral(" ended");
}

}  // namespace ondel::backoffice
