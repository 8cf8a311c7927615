/*
 * Turns the group form's volume texts, swap-free choice and dealing-desk switch into checks and
 * the key-value body of a create or save. Check parses the three volume fields, reports the first
 * problem as a sentence and leaves the step rules to CheckStep. GroupDesk derives a category and
 * force flag from the group's present state, and Body writes them out. DeskToggleBody joins the
 * two halves: it takes the pair from GroupDesk::Click, copies the rest of the group into a
 * GroupEdit and passes that to Body.
 */
#include "shared/backoffice/groups/GroupSave.h"

#include "shared/backoffice/accounts/GroupsAndSymbols.h"
#include "shared/backoffice/dealing/GroupRouting.h"

namespace ondel::backoffice {

using api::JsonBody;
using core::ExactDecimal;

namespace {

const QString DealingCode = QStringLiteral("DEALING");
const QString BookCode = QStringLiteral("B_BOOK");

std::optional<ExactDecimal> GroupNumber(const QString& text) { return ExactDecimal::Parse(text); }

bool MoreDecimalsThanTwo(const ExactDecimal& v) { return v != v.Round(2, ExactDecimal::Rounding::HalfEven); }

// The whole-value form with at most two decimals ("0.##").
QString GroupLevel(double level) {
    const auto v = ExactDecimal::FromDouble(level);
    return v ? v->Format(u"0.##") : QString();
}

// An empty text becomes a default value, so the key still goes into the body instead of being
// dropped.
JsonBody::Value TextOrNull(const QString& text) { return text.isEmpty() ? JsonBody::Value() : JsonBody::Value(text); }

}  // namespace

QString SwapFreeSetting::ToChoice(std::optional<bool> setting) {
    if (!setting)
        return Inherit;
    return *setting ? On : Off;
}

// Reverses ToChoice. An absent choice, "INHERIT" and any unknown word all end as no setting.
std::optional<bool> SwapFreeSetting::FromChoice(const std::optional<QString>& choice) {
    if (choice == On)
        return true;
    if (choice == Off)
        return false;
    return std::nullopt;
}

// An absent field stays absent. "1" becomes "1.00", while text that does not parse comes back
// unchanged for Check to judge.
std::optional<QString> GroupSave::Lots(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const auto v = GroupNumber(*text);
    return v ? v->Format(u"0.00") : *text;
}

QString GroupSave::Check(const QString& minimum, const QString& maximum, const QString& step) {
    std::optional<ExactDecimal> min, max;
    // An empty field leaves its number unset, and the checks below skip unset numbers, so blank
    // fields pass.
    if (!minimum.isEmpty() && !(min = GroupNumber(minimum)))
        return QStringLiteral("Minimum volume must be a number, for example 0.10.");
    if (!maximum.isEmpty() && !(max = GroupNumber(maximum)))
        return QStringLiteral("Maximum volume must be a number.");
    if (min && *min <= ExactDecimal())
        return QStringLiteral("Minimum volume must be more than 0.");
    if (min && MoreDecimalsThanTwo(*min))
        return QStringLiteral("Minimum volume can have at most 2 decimals.");
    if (max && *max <= ExactDecimal())
        return QStringLiteral("Maximum volume must be more than 0.");
    // Equal limits pass: a minimum and maximum of 1 allow just that volume.
    if (min && max && *max < *min)
        return QStringLiteral("Minimum volume cannot be above the maximum.");
    return CheckStep(step, min, max);
}

QString GroupSave::CheckStep(const QString& stepText, const std::optional<ExactDecimal>& minimum, const std::optional<ExactDecimal>& maximum) {
    if (stepText.isEmpty())
        return {};
    const auto step = GroupNumber(stepText);
    if (!step)
        return QStringLiteral("Volume step must be a number, for example 0.05.");
    if (*step <= ExactDecimal())
        return QStringLiteral("Volume step must be more than 0.");
    if (*step > ExactDecimal(100))
        return QStringLiteral("Volume step cannot be above 100.");
    if (MoreDecimalsThanTwo(*step))
        return QStringLiteral("Volume step can have at most 2 decimals.");
    const ExactDecimal slack = *ExactDecimal::Parse(u"0.000000001");
    // With a step of 0.05, a minimum of 0.10 passes (ratio 2) and 0.12 fails (ratio 2.4). The
    // slack forgives a shortfall of up to 0.000000001.
    if (minimum && (*minimum < *step - slack || OffGrid(*minimum, *step)))
        return QStringLiteral("Minimum volume must be a multiple of the volume step.");
    // Needed only without a minimum: otherwise the minimum has already reached the step and Check
    // has put the maximum at or above it. The maximum need not be a multiple of the step, so 0.12
    // passes with 0.05.
    if (maximum && !minimum && *maximum < *step - slack)
        return QStringLiteral("Maximum volume cannot be below the volume step.");
    return {};
}

bool GroupSave::OffGrid(const ExactDecimal& value, const ExactDecimal& step) {
    const ExactDecimal q = value / step;
    // A quotient that is not valid counts as off the grid, so the volume is refused.
    if (!q.IsValid())
        return true;
    return (q - q.Round(0, ExactDecimal::Rounding::HalfEven)).Abs() > *ExactDecimal::Parse(u"0.000001");
}

// The first eleven keys are sent on every call, so the edit must carry real values for them. The
// dealing mode is not part of the edit: it comes from the group, or is "INHERIT" for a new group
// or an empty mode.
JsonBody::Object GroupSave::Body(const std::optional<ManageGroup>& group, const GroupEdit& e) {
    JsonBody::Object body{
        {QStringLiteral("name"), e.Name},
        {QStringLiteral("leverage"), e.Leverage},
        {QStringLiteral("marginCallLevel"), e.MarginCall},
        {QStringLiteral("stopOutLevel"), e.StopOut},
        {QStringLiteral("modeRestriction"), e.Mode},
        {QStringLiteral("tradingRestriction"), e.Sides},
        {QStringLiteral("forceDealingMode"), e.Force},
        {QStringLiteral("dealingMode"), group && !group->DealingMode.isEmpty() ? group->DealingMode : QStringLiteral("INHERIT")},
        {QStringLiteral("maxLotSize"), TextOrNull(e.MaxLot)},
        {QStringLiteral("swapFree"), e.SwapFree},
        {QStringLiteral("isDefault"), e.IsDefault},
    };
    if (e.Category)
        body.emplace_back(QStringLiteral("category"), *e.Category);
    if (e.DisplayName)
        body.emplace_back(QStringLiteral("displayName"), e.DisplayName->trimmed());
    // Unset leaves the key out, whereas a set but empty text sends the key with an empty value.
    // The volume step below works the same way.
    if (e.MinLot)
        body.emplace_back(QStringLiteral("minLotSize"), TextOrNull(*e.MinLot));
    if (e.LotStep)
        body.emplace_back(QStringLiteral("lotStep"), TextOrNull(*e.LotStep));
    return body;
}

// Fills each field that Body sends unconditionally, since one left out would go out with its
// GroupEdit default, such as a leverage of 0. MinLot, LotStep and DisplayName stay unset, so their
// keys are not sent.
JsonBody::Object GroupSave::DeskToggleBody(const ManageGroup& g) {
    const auto [category, force] = GroupDesk::Click(g);
    GroupEdit e;
    e.Name = g.Name;
    e.Leverage = g.Leverage;
    e.MarginCall = GroupLevel(g.MarginCallLevel);
    e.StopOut = GroupLevel(g.StopOutLevel);
    e.MaxLot = g.MaxLotSize;
    e.Mode = g.ModeRestriction.isEmpty() ? QStringLiteral("ANY") : g.ModeRestriction;
    e.Sides = g.TradingRestriction.isEmpty() ? QStringLiteral("BOTH") : g.TradingRestriction;
    // An explicit setting wins. Without one, a true SwapFree flag is sent as on and a false one as
    // no setting.
    e.SwapFree = g.SwapFreeSetting ? g.SwapFreeSetting : (g.SwapFree ? std::optional(true) : std::nullopt);
    e.IsDefault = g.IsDefault;
    e.Category = category;
    e.Force = force;
    return Body(g, e);
}

bool GroupDesk::Editable(const ManageGroup& g) { return g.Category == BookCode || g.Category == DealingCode; }

// The force flag counts only in a "DEALING" group; a "B_BOOK" group carrying it is still 0.
int GroupDesk::State(const ManageGroup& g) {
    if (g.Category != DealingCode)
        return 0;
    return g.ForceDealingMode ? 2 : 1;
}

bool GroupDesk::FormChecked(const std::optional<ManageGroup>& g) { return g && g->Category == DealingCode; }

// Works out what the form's tick means on save. Unlike Click, an unchanged tick keeps the force
// flag, so a "DEALING" group in state 1 stays in state 1.
GroupDesk::Choice GroupDesk::Resolve(const std::optional<ManageGroup>& g, bool wanted) {
    const Choice on{DealingCode, true};
    const Choice off{BookCode, false};
    if (!g)
        return wanted ? on : off;
    // Other categories ignore the tick: no category is sent and the force flag stays as it was.
    if (!Editable(*g))
        return {std::nullopt, g->ForceDealingMode};
    if ((g->Category == DealingCode) == wanted)
        return {g->Category, g->ForceDealingMode};
    return wanted ? on : off;
}

// States 0 and 1 both go to 2, and 2 goes to 0, so a click does not lead to state 1.
GroupDesk::Choice GroupDesk::Click(const ManageGroup& g) {
    if (!Editable(g))
        return {std::nullopt, g.ForceDealingMode};
    if (State(g) == 2)
        return {BookCode, false};
    return {DealingCode, true};
}

QString GroupDesk::Text(const ManageGroup& g) {
    const QString& c = g.Category;
    if (c == BookCode)
        return QStringLiteral("No");
    if (c == DealingCode)
        return g.ForceDealingMode ? QStringLiteral("Yes") : SameAsSwitch;
    if (c == u"A_BOOK")
        return LpRouting::HedgingOn().value_or(false) ? QStringLiteral("Hedged") : QStringLiteral("A-book");
    if (c == u"REVERSAL")
        return QStringLiteral("Reverse trading");
    if (c == u"COVERAGE")
        return QStringLiteral("Hedge account");
    return c;
}

QString GroupDesk::Header(const ManageGroup& g) {
    const QString word = GroupText::Handling(g);
    // Leaves the word off when the name already says it, or the word contains the name, ignoring
    // case. An empty name also returns here, as every string contains the empty one.
    if (word.isEmpty() || g.Name.contains(word, Qt::CaseInsensitive) || word.contains(g.Name, Qt::CaseInsensitive))
        return g.Name;
    return g.Name + QStringLiteral(" \u00B7 ") + word;
}

QString GroupDesk::Tip(const ManageGroup& g, bool readOnly) {
    if (readOnly)
        return QStringLiteral("read-only role");
    if (!Editable(g))
        return Text(g);
    switch (State(g)) {
    case 0:
        return QStringLiteral("Orders fill automatically. Click to make every order wait for manual dealing.");
    case 1:
        return QStringLiteral("Orders wait for manual dealing while the dealing switch is Manual. Click to make them always wait.");
    default:
        return QStringLiteral("Every order waits for manual dealing. Click to switch off.");
    }
}

QString GroupDesk::ConfirmTitle(bool turnOn) {
    return turnOn ? QStringLiteral("TURN ON DEALING DESK") : QStringLiteral("TURN OFF DEALING DESK");
}

// The "now" row reads the group as passed, so build this before the switch is applied.
QList<ImpactRow> GroupDesk::Impact(const ManageGroup& g, bool turnOn) {
    return {{QStringLiteral("Group"), g.Name, {}},
            {QStringLiteral("Dealing desk now"), Text(g), {}},
            turnOn ? ImpactRow{QStringLiteral("After"), QStringLiteral("Yes: every order waits for manual dealing"), QStringLiteral("am")}
                   : ImpactRow{QStringLiteral("After"), QStringLiteral("No: orders fill automatically"), QStringLiteral("ok")}};
}

}  // namespace ondel::backoffice
