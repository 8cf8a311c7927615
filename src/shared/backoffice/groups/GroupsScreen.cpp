/*
 * Turns a group's record into what staff see of it: a menu whose entries carry the reason they are
 * disabled, rows that describe the result of an action, detail figures, status and routing
 * wording, and a CSV export. It also builds the key for the stored height of the list pane and
 * converts that height to and from text. The functions work from their arguments alone and change
 * no group. Wording flows one way: GroupText supplies sentences that the impact rows, the figures
 * and the export reuse, so a changed phrase there shows up in several places. In the menu, an
 * empty reason is what makes an entry enabled.
 */
#include "shared/backoffice/groups/GroupsScreen.h"

#include "shared/backoffice/dealing/GroupRouting.h"
#include "shared/backoffice/groups/GroupSave.h"
#include "shared/backoffice/statements/ReportRange.h"
#include "shared/core/Decimal.h"
#include "shared/core/FormulaGuard.h"
#include "shared/io/Json.h"

#include <algorithm>
#include <cmath>

namespace ondel::backoffice {

namespace {

const QString GrpReadOnly = QStringLiteral("read-only role");
const QString GrpNotInMenu = QStringLiteral("not in your menu");

// Enabled is derived from the reason, so an entry built here cannot be disabled without a text
// that says why. Pass an empty string for "allowed"; any other text disables the entry.
EntityMenuItem GrpItem(const char* id, const QString& label, MenuSection section, const QString& reason) {
    EntityMenuItem item;
    item.Id = QString::fromUtf8(id);
    item.Label = label;
    item.Section = section;
    item.Reason = reason;
    item.Enabled = reason.isEmpty();
    return item;
}

// The pattern asks for at most two decimals and no trailing zeros: 50 reads "50" and 62.5 reads
// "62.5".
QString GrpLevel(double v) { return core::Decimal::Format(v, u"0.##"); }

}  // namespace

// The number decides both the plural and the pronoun: 1 gives "This group has 1 account. Move it
// first." and 3 gives "This group has 3 accounts. Move them first."
QString GroupMenu::HasAccounts(int n) {
    return QStringLiteral("This group has %1 account%2. Move %3 first.").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"),
                                                                           n == 1 ? QStringLiteral("it") : QStringLiteral("them"));
}

// The menu right is checked before the group, so staff without the CLI screen get that reason even
// when the group would refuse accounts too. An unset callback skips the check.
QString GroupMenu::AddAccountReason(const ManageGroup& g, const Allows& allows) {
    if (allows && !allows(QStringLiteral("CLI")))
        return GrpNotInMenu;
    return GroupRouting::NoAccountsReason(g);
}

EntityMenuDef GroupMenu::Build(const ManageGroup& g, bool readOnly, bool isAdmin, const Allows& allows) {
    const QString ro = readOnly ? GrpReadOnly : QString();
    // Returns the first reason that is not empty, so the order of the list is the priority. A
    // read-only user looking at the default group sees the role reason on the delete entry, not
    // the default-group one. No reason at all gives an empty string, which enables the entry.
    const auto first = [](std::initializer_list<QString> reasons) {
        for (const QString& r : reasons)
            if (!r.isEmpty())
                return r;
        return QString();
    };
    // Applies only to the trading entries below. Editing, symbols and leverage stay open for a
    // hedge group.
    const QString hedge = IsHedge(g) ? SystemReason : QString();
    EntityMenuDef menu{GroupDesk::Header(g), {}};
    EntityMenuItem edit = GrpItem("edit", QStringLiteral("Edit group\u2026"), MenuSection::Top, ro);
    edit.Primary = true;
    edit.KeyHint = QStringLiteral("Enter");
    menu.Items.append(edit);
    menu.Items.append(GrpItem("addAccount", QStringLiteral("Add account\u2026"), MenuSection::Top, first({ro, AddAccountReason(g, allows)})));
    menu.Items.append(GrpItem("symbols", QStringLiteral("Allowed symbols\u2026"), MenuSection::Top, ro));
    menu.Items.append(GrpItem("leverage", QStringLiteral("Apply leverage 1:%1 to existing accounts\u2026").arg(g.Leverage), MenuSection::Top, ro));
    // Just one of the two entries is added, picked by the group's flag. A halted group still lists
    // close-only, but disabled with HaltedReason, while the way back to new trades is not blocked
    // by a halt.
    if (!g.CloseOnly)
        menu.Items.append(GrpItem("closeOnly", QStringLiteral("Set close-only\u2026"), MenuSection::Trading,
                                  first({ro, hedge, g.TradingHalted ? HaltedReason : QString()})));
    else
        menu.Items.append(GrpItem("opens", QStringLiteral("Allow new trades again\u2026"), MenuSection::Trading, first({ro, hedge})));
    // Halt and resume replace each other in the same way. Only halting is marked as dangerous.
    if (!g.TradingHalted) {
        EntityMenuItem halt = GrpItem("halt", QStringLiteral("Halt group trading\u2026"), MenuSection::Trading, first({ro, hedge}));
        halt.Danger = true;
        menu.Items.append(halt);
    } else {
        menu.Items.append(GrpItem("resume", QStringLiteral("Resume group trading\u2026"), MenuSection::Trading, first({ro, hedge})));
    }
    // The read-only reason is left out here and on the statement entry, so read-only staff can
    // still use both.
    menu.Items.append(GrpItem("accounts", QStringLiteral("Trading accounts"), MenuSection::Manage,
                              allows && !allows(QStringLiteral("CLI")) ? GrpNotInMenu : QString()));
    menu.Items.append(GrpItem("statement", QStringLiteral("Group statement\u2026"), MenuSection::Manage, {}));
    // A system group gets no delete entry at all, not a disabled one. For other groups the role
    // comes first, then the admin right, then the default flag: an admin on the default group sees
    // DefaultReason.
    if (!IsSystem(g)) {
        EntityMenuItem del = GrpItem("delete", QStringLiteral("Delete group\u2026"), MenuSection::Manage,
                                     first({ro, isAdmin ? QString() : QStringLiteral("admin only"), g.IsDefault ? DefaultReason : QString()}));
        del.Danger = true;
        menu.Items.append(del);
    }
    return menu;
}

PickerModel GroupMenu::CopyItems(const ManageGroup& g) {
    return {{{QStringLiteral("name"), QStringLiteral("Group name"), g.Name, true, {}, {}},
             {QStringLiteral("id"), QStringLiteral("Group ID"), g.Id, true, {}, {}}},
            {}};
}

// Halting and close-only are separate flags, so the "After" row of a resume depends on the second
// one: a halted group that is also close-only goes back to "CLOSE-ONLY", not to "TRADING".
QList<ImpactRow> GroupImpact::Halt(const ManageGroup& g, bool halt) {
    return {{QStringLiteral("Group"), g.Name, {}},
            {QStringLiteral("Dealing desk"), GroupDesk::Text(g), {}},
            {QStringLiteral("Status now"), GroupText::Status(g), g.TradingHalted ? QStringLiteral("dn") : QString()},
            halt ? ImpactRow{QStringLiteral("After"), QStringLiteral("TRADING HALTED: no new orders or positions"), QStringLiteral("dn")}
                 : ImpactRow{QStringLiteral("After"), g.CloseOnly ? QStringLiteral("CLOSE-ONLY") : QStringLiteral("TRADING"), QStringLiteral("ok")}};
}

QList<ImpactRow> GroupImpact::CloseOnly(const ManageGroup& g, bool closeOnly) {
    return {{QStringLiteral("Group"), g.Name, {}},
            closeOnly ? ImpactRow{QStringLiteral("After"), QStringLiteral("CLOSE-ONLY: clients may close, not open"), QStringLiteral("am")}
                      : ImpactRow{QStringLiteral("After"), QStringLiteral("TRADING: new trades allowed"), QStringLiteral("ok")}};
}

QList<ImpactRow> GroupImpact::Delete(const ManageGroup& g) {
    return {{QStringLiteral("Group"), g.Name, {}}, {QStringLiteral("Dealing desk"), GroupDesk::Text(g), {}}};
}

// The toChange list holds only groups whose state will change; those already in the wanted state
// come in as a bare count and get their own row.
QList<ImpactRow> GroupImpact::Many(const QList<ManageGroup>& toChange, int already, bool halt) {
    QStringList names;
    // At most six names are written out and the rest become a count: eight groups show six names
    // followed by " +2". The bound also covers shorter and empty lists.
    for (qsizetype i = 0; i < std::min<qsizetype>(6, toChange.size()); ++i)
        names.append(toChange[i].Name);
    QString shown = names.join(QStringLiteral(", "));
    if (toChange.size() > 6)
        shown += QStringLiteral(" +%1").arg(toChange.size() - 6);
    QList<ImpactRow> rows{{QStringLiteral("Groups"), QString::number(toChange.size()), {}},
                          {QStringLiteral("Names"), shown, {}},
                          halt ? ImpactRow{QStringLiteral("After"), QStringLiteral("TRADING HALTED"), QStringLiteral("dn")}
                               : ImpactRow{QStringLiteral("After"), QStringLiteral("TRADING"), QStringLiteral("ok")}};
    if (already > 0)
        rows.append({QStringLiteral("Skipped"), QStringLiteral("%1 already %2").arg(already).arg(halt ? QStringLiteral("halted") : QStringLiteral("trading")),
                     QStringLiteral("mu")});
    return rows;
}

// The halt is tested first because both flags can be set at once; such a group gets "bad", not
// "wait".
QString GroupText::StatusKind(const ManageGroup& g) {
    if (g.TradingHalted)
        return QStringLiteral("bad");
    return g.CloseOnly ? QStringLiteral("wait") : QStringLiteral("ok");
}

QString GroupText::Stat(int groups, int halted) { return QStringLiteral("%1 GROUPS \u00B7 %2 TRADING HALTED").arg(groups).arg(halted); }

// Three answers: an unset value gives an empty text, so an unknown mode is not passed off as
// automatic.
QString GroupText::DealingSwitch(std::optional<bool> manual) {
    if (!manual)
        return {};
    return *manual ? QStringLiteral("MANUAL") : QStringLiteral("AUTOMATIC");
}

// Only B_BOOK looks at ForceDealingMode; for DEALING and A_BOOK the category alone decides. Any
// other category gives an empty text.
QString GroupText::HandlingDetail(const ManageGroup& g) {
    if (g.Category == u"B_BOOK")
        return g.ForceDealingMode ? QStringLiteral("Orders wait for the dealer (always send to dealer)") : QStringLiteral("Orders fill automatically");
    if (g.Category == u"DEALING")
        return QStringLiteral("Orders wait for the dealer (manual)");
    if (g.Category == u"A_BOOK")
        return QStringLiteral("Orders fill and are hedged with the liquidity provider");
    return {};
}

QString GroupText::Routing(const ManageGroup& g, const QString& providerName) {
    const QString& c = g.Category;
    if (c == u"B_BOOK" || c == u"DEALING" || c == u"REVERSAL")
        return QStringLiteral("B-book");
    // This test must stay ahead of the general A-book branch below, which would otherwise show a
    // provider name, or a plain "A-book", for a group that accepts no accounts. COVERAGE skips
    // this test.
    if (c == u"A_BOOK" && !g.AcceptsAccounts())
        return QStringLiteral("A-book \u00B7 no provider");
    if (c == u"A_BOOK" || c == u"COVERAGE")
        return providerName.isEmpty() ? QStringLiteral("A-book") : QStringLiteral("A-book \u00B7 ") + providerName;
    return {};
}

// No configured symbols reads "Source". With symbols but without a breakdown by kind, the label
// falls back to "Custom", as in "Custom · 1 symbol".
QString GroupText::PricingSentence(int count, const std::optional<PricingKinds>& kinds) {
    if (count == 0)
        return QStringLiteral("Source");
    const QString tail = QStringLiteral("%1 symbol%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
    if (!kinds)
        return QStringLiteral("Custom \u00B7 ") + tail;
    // Adds up three yes/no answers, so it counts the kinds in use and not the symbols. Markup 3,
    // Fixed 0 and Fees 1 give 2, hence "Mixed"; Markup 3 alone gives 1 and reads "Markup".
    const int set = (kinds->Markup > 0) + (kinds->Fixed > 0) + (kinds->Fees > 0);
    const QString label = set >= 2            ? QStringLiteral("Mixed")
                          : kinds->Fixed > 0  ? QStringLiteral("Fixed")
                          : kinds->Markup > 0 ? QStringLiteral("Markup")
                          : kinds->Fees > 0   ? QStringLiteral("Commission / swaps")
                                              : QStringLiteral("Custom");
    return label + QStringLiteral(" \u00B7 ") + tail;
}

QList<Figure> GroupFigures::For(const ManageGroup& g) {
    // An empty text means the group sets no limit of its own, so the fallback is shown muted. The
    // label stays empty here and has to be filled in by the caller, as the three uses below do.
    const auto orMuted = [](const QString& text, const char* fallback) {
        return text.isEmpty() ? Figure{{}, QString::fromUtf8(fallback), QStringLiteral("mu"), {}} : Figure{{}, text, {}, {}};
    };
    Figure minLot = orMuted(g.MinLotSize, "symbol's own");
    minLot.Label = QStringLiteral("Min volume (lots)");
    Figure maxLot = orMuted(g.MaxLotSize, "no cap");
    maxLot.Label = QStringLiteral("Max volume (lots)");
    Figure step = orMuted(g.LotStep, "symbol's own");
    step.Label = QStringLiteral("Volume step (lots)");
    // An explicit setting wins, even when SwapFree says otherwise: a setting of false shows "Off"
    // although SwapFree is true. Without a setting, true shows "On" and false shows "Same as
    // default".
    const QString swapFree = g.SwapFreeSetting ? (*g.SwapFreeSetting ? QStringLiteral("On") : QStringLiteral("Off"))
                             : g.SwapFree       ? QStringLiteral("On")
                                                : QStringLiteral("Same as default");
    // Any value other than the two restrictions, an empty one included, reads as both kinds
    // allowed.
    const QString mode = g.ModeRestriction == u"LIVE_ONLY"   ? QStringLiteral("Live only")
                         : g.ModeRestriction == u"DEMO_ONLY" ? QStringLiteral("Demo only")
                                                             : QStringLiteral("Live and demo");
    return {{QStringLiteral("Dealing desk"), GroupDesk::Text(g), GroupDesk::Editable(g) && GroupDesk::State(g) == 0 ? QStringLiteral("mu") : QString(), {}},
            {QStringLiteral("Name shown to clients"), g.DisplayName, {}, {}},
            {QStringLiteral("Leverage"), QStringLiteral("1:%1").arg(g.Leverage), {}, {}},
            {QStringLiteral("Margin call level (%)"), GrpLevel(g.MarginCallLevel), {}, {}},
            {QStringLiteral("Stop-out level (%)"), GrpLevel(g.StopOutLevel), {}, {}},
            minLot,
            maxLot,
            step,
            {QStringLiteral("Allowed sides"), GroupText::Sides(g.TradingRestriction), {}, {}},
            {QStringLiteral("Account kinds allowed"), mode, {}, {}},
            {QStringLiteral("Swap-free"), swapFree, {}, {}},
            {QStringLiteral("Pricing"), GroupText::PricingSentence(g.SymbolConfigCount, g.PricingKinds),
             g.SymbolConfigCount > 0 ? QStringLiteral("am") : QStringLiteral("mu"), {}}};
}

// The order of the columns must match the order of the cells in Build; add or move a column in
// both places. The list is made once, on the first call, so the returned reference stays valid.
const QStringList& GroupListCsv::Header() {
    static const QStringList header{"Name", "Routing", "Leverage", "Margin call level (%)", "Stop-out level (%)", "Min volume (lots)",
                                    "Max volume (lots)", "Volume step (lots)", "Allowed sides", "Pricing", "Default group", "Status"};
    return header;
}

QString GroupListCsv::G(const QString& cell) { return core::FormulaGuard::Cell(cell); }

// One provider name serves all rows. The breakdown by kind is deliberately not passed, so the
// pricing column reads "SOURCE" or, for three symbols, "CUSTOM · 3 SYMBOLS", and never "MIXED".
QString GroupListCsv::Build(const QList<ManageGroup>& groups, const QString& providerName) {
    QList<QStringList> rows;
    for (const ManageGroup& g : groups)
        rows.append({G(g.Name), GroupText::Routing(g, providerName), QStringLiteral("1:%1").arg(g.Leverage), GrpLevel(g.MarginCallLevel),
                     GrpLevel(g.StopOutLevel), g.MinLotSize, g.MaxLotSize, g.LotStep, GroupText::Sides(g.TradingRestriction),
                     GroupText::PricingSentence(g.SymbolConfigCount, std::nullopt).toUpper(), g.IsDefault ? QStringLiteral("Yes") : QStringLiteral("No"),
                     GroupText::Status(g)});
    return ReportRange::Csv(Header(), rows);
}

// Blanks at the ends and letter case are ignored, so " Main" and "main" find the same stored
// height. The order of the two parts counts: swapping them gives another key.
QString GroupSplit::Key(const QString& a, const QString& b) {
    return QStringLiteral("grp-split|") + a.trimmed().toLower() + u'|' + b.trimmed().toLower();
}

// Only the first stored entry is read. Text that does not parse, a number below ListMin and a
// number of 10000 or more all give none: "95" is dropped, "96" is kept.
std::optional<double> GroupSplit::Parse(const QStringList& stored) {
    if (stored.isEmpty())
        return std::nullopt;
    const auto v = io::ParseInvariantDouble(stored.first().trimmed());
    if (!v || *v < ListMin || *v >= 10000)
        return std::nullopt;
    return v;
}

// The height is raised to ListMin before rounding, so a small pane is still stored as a value
// Parse takes back: 40 becomes "96" and 150.6 becomes "151".
QString GroupSplit::Format(double height) { return QString::number(std::nearbyint(std::max(height, ListMin)), 'f', 0); }

}  // namespace ondel::backoffice
