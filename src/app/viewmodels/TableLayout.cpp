/*
 * Keeps the order, visibility and widths of one table's columns, and turns them into a string map
 * and back. Fit chooses the widths for the available space: it scales the user's widths when auto
 * fit is off, and otherwise stretches the defaults or squeezes them towards the measured text
 * widths. ResizeWithin moves width between neighbours during a drag and turns auto fit off. The
 * _loading flag is shared by these paths: while it is set, column notifications are ignored, so a
 * batch of width changes neither emits Changed for each column nor starts another fit.
 */
#include "app/viewmodels/TableLayout.h"

#include <QJSEngine>

#include <QSet>

#include <algorithm>
#include <cmath>

namespace ondel::app {

namespace {

constexpr double Tolerance = 0.5;
// A column giving up width in RaiseToContentFloors is not taken below this, even when its own text
// needs less.
constexpr double DonorKeeps = 24;
// Lower limit for widths that come from the user, in ScaleInto and ResizeWithin; the auto fit
// paths do not use it.
constexpr double LeastFloor = 28;
// Caps a drag only when ResizeWithin has no row to share width in; otherwise the room of the
// neighbours is the limit.
constexpr double DragMax = 600;
// Load ignores a saved width outside SavedMin to SavedMax and keeps the default one.
constexpr double SavedMin = 24;
constexpr double SavedMax = 600;

// The key is what Save writes and Load looks up, so changing one drops the user's saved settings
// for that column. The label is free to change: the history table shows its "side" column as TYPE.
struct Col {
    const char* key;
    const char* label;
    double width;
    bool shown;
    bool right;
};

QList<std::shared_ptr<ColumnDef>> Make(std::initializer_list<Col> cols) {
    QList<std::shared_ptr<ColumnDef>> out;
    for (const Col& c : cols)
        out.append(std::make_shared<ColumnDef>(QString::fromUtf8(c.key), QString::fromUtf8(c.label), c.width, c.shown, c.right));
    return out;
}

// Any other text gives no value, so that the caller can tell a damaged entry from a saved "False"
// and keep its default.
std::optional<bool> ReadBool(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

QString BoolText(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

}  // namespace

TableLayout::TableLayout(const QString& name, const QList<std::shared_ptr<ColumnDef>>& columns, const Options& options, QObject* parent)
    : QObject(parent), _name(name), _options(options) {
    for (const auto& c : columns) {
        _columns.Append(c);
        // The map holds plain pointers; the shared pointers in _columns keep the columns alive.
        // Keys are case-folded here, so lookups must fold as well.
        _byKey.insert(c->Key().toCaseFolded(), c.get());
        _defaultOrder.append(c->Key());
        connect(c.get(), &ColumnDef::Notified, this, &TableLayout::OnColumnNotified);
        // Only a table fitted to its texts can do better; the others cut long texts by design.
        connect(c.get(), &ColumnDef::TextCut, this, [this] {
            if (_minimums)
                emit TextOutgrown();
        });
    }
}

TableLayout::TableLayout(const QString& name, const QList<std::shared_ptr<ColumnDef>>& columns)
    : TableLayout(name, columns, Options{}) {}

std::shared_ptr<TableLayout> TableLayout::Positions() {
    return std::make_shared<TableLayout>(
        QStringLiteral("positions"),
        Make({{"ticket", "TICKET", 82, true, false},
              {"opened", "OPENED", 90, true, false},
              {"symbol", "SYMBOL", 75, true, false},
              {"side", "SIDE", 55, true, false},
              {"lots", "LOTS", 50, true, true},
              {"open", "OPEN", 72, true, true},
              {"current", "CURRENT", 72, true, true},
              {"duration", "DURATION", 72, false, false},
              {"sl", "S/L \u270E", 80, true, true},
              {"tp", "T/P \u270E", 80, true, true},
              {"swap", "SWAP", 56, true, true},
              {"comm", "COMM", 56, false, true},
              {"pl", "P/L", 80, true, true},
              {"comment", "COMMENT \u270E", 100, false, false}}),
        Options{{QStringLiteral("opened"), QStringLiteral("duration"), QStringLiteral("ticket")}});
}

std::shared_ptr<TableLayout> TableLayout::Pending() {
    return std::make_shared<TableLayout>(QStringLiteral("pending"),
                                         Make({{"ticket", "TICKET", 82, true, false},
                                               {"created", "CREATED", 90, true, false},
                                               {"symbol", "SYMBOL", 75, true, false},
                                               {"type", "TYPE", 55, true, false},
                                               {"side", "SIDE", 55, true, false},
                                               {"lots", "LOTS", 50, true, true},
                                               {"price", "PRICE", 80, true, true},
                                               {"sl", "S/L", 80, true, true},
                                               {"tp", "T/P", 80, true, true},
                                               {"status", "STATUS", 80, true, false}}),
                                         Options{{QStringLiteral("created"), QStringLiteral("ticket")}});
}

std::shared_ptr<TableLayout> TableLayout::Orders() {
    Options o;
    // Layouts saved under a version below 2, or without a readable one, get the default column
    // order back, but keep their widths and visibility. Raise the number when the default order
    // changes and should reach existing users.
    o.Version = 2;
    o.ResetOrderOnUpgrade = true;
    return std::make_shared<TableLayout>(QStringLiteral("orders"),
                                         Make({{"ticket", "TICKET", 82, true, false},
                                               {"created", "CREATED", 90, true, false},
                                               {"symbol", "SYMBOL", 75, true, false},
                                               {"lots", "LOTS", 50, true, true},
                                               {"side", "SIDE", 55, true, false},
                                               {"type", "TYPE", 55, true, false},
                                               {"price", "PRICE", 80, true, true},
                                               {"status", "STATUS", 90, true, false}}),
                                         o);
}

std::shared_ptr<TableLayout> TableLayout::History() {
    Options o;
    o.Version = 4;
    // For a layout saved below version 4 the stored visibility of these three is ignored, so S/L
    // and T/P come back shown and REASON hidden. Their saved widths still count.
    o.ResetOnUpgrade = {QStringLiteral("sl"), QStringLiteral("tp"), QStringLiteral("reason")};
    // Squeeze takes width from these columns before it touches the others.
    o.NarrowFirst = {QStringLiteral("opened"), QStringLiteral("closed"), QStringLiteral("ticket")};
    return std::make_shared<TableLayout>(QStringLiteral("history"),
                                         Make({{"ticket", "TICKET", 82, true, false},
                                               {"symbol", "SYMBOL", 75, true, false},
                                               {"side", "TYPE", 55, true, false},
                                               {"lots", "VOLUME", 64, true, true},
                                               {"opened", "OPEN TIME", 90, true, false},
                                               {"open", "OPEN", 86, true, true},
                                               {"sl", "S/L", 80, true, true},
                                               {"tp", "T/P", 80, true, true},
                                               {"closed", "CLOSE TIME", 90, true, false},
                                               {"close", "CLOSE", 86, true, true},
                                               {"comm", "COMM", 60, false, true},
                                               {"swap", "SWAP", 60, true, true},
                                               {"reason", "REASON", 64, false, false},
                                               {"duration", "DURATION", 72, false, false},
                                               {"pl", "PROFIT", 96, true, true}}),
                                         o);
}

std::shared_ptr<TableLayout> TableLayout::Log() {
    return std::make_shared<TableLayout>(QStringLiteral("log"), Make({{"time", "TIME", 120, true, false},
                                                                      {"src", "SRC", 60, true, false},
                                                                      {"exec", "EXEC", 64, true, true},
                                                                      {"message", "MESSAGE", 400, true, false}}));
}

std::shared_ptr<TableLayout> TableLayout::Balance() {
    return std::make_shared<TableLayout>(QStringLiteral("balance"), Make({{"date", "DATE", 130, true, false},
                                                                          {"type", "TYPE", 90, true, false},
                                                                          {"amount", "AMOUNT", 100, true, true},
                                                                          {"reason", "REASON", 200, true, false},
                                                                          {"status", "STATUS", 90, true, false}}));
}

// One object shared by all layouts and not freed. It is hidden and has no width; a change made to
// it would show up under every unknown key.
ColumnDef* TableLayout::Placeholder() {
    static ColumnDef* const placeholder = new ColumnDef(QStringLiteral("?"), QStringLiteral("?"), 0, false, false);
    return placeholder;
}

ColumnDef* TableLayout::item(const QString& key) const {
    // The layout owns its columns: a script that asks for one must not collect it.
    ColumnDef* column = Item(key);
    QJSEngine::setObjectOwnership(column, QJSEngine::CppOwnership);
    return column;
}

// Does not return null: an unknown key gives the shared "?" column. Case is ignored here, unlike
// in IndexOfExact.
ColumnDef* TableLayout::Item(const QString& key) const {
    return _byKey.value(key.toCaseFolded(), Placeholder());
}

void TableLayout::SetAutoFit(bool value) {
    if (_autoFit == value)
        return;
    _autoFit = value;
    emit AutoFitChanged();
    // Load and ResetDefaults switch auto fit while _loading is set and refit themselves once all
    // columns are in place; fitting here would use half-restored widths.
    if (!_loading) {
        emit Changed();
        Refit();
    }
}

void TableLayout::SetTight(bool value) {
    if (_tight == value)
        return;
    _tight = value;
    for (int i = 0; i < _columns.Count(); ++i)
        _columns.Raw(i)->SetShort(value);
    emit TightChanged();
}

void TableLayout::SetPencilRoom(bool value) {
    if (_pencilRoom == value)
        return;
    _pencilRoom = value;
    emit PencilRoomChanged();
}

void TableLayout::OnColumnNotified(const QString& property) {
    if (_loading)
        return;
    emit Changed();
    // Showing or hiding a column changes how the row is shared out, while a new width alone is
    // only reported.
    if (property == QLatin1String("Visible"))
        Refit();
}

QList<ColumnDef*> TableLayout::VisibleColumns() const {
    QList<ColumnDef*> out;
    for (int i = 0; i < _columns.Count(); ++i)
        if (_columns.Raw(i)->Visible())
            out.append(_columns.Raw(i));
    return out;
}

double TableLayout::TotalWidth() const {
    double sum = 0;
    for (const ColumnDef* c : VisibleColumns())
        sum += c->Width();
    return sum;
}

double TableLayout::MinTotalWidth() const {
    double sum = 0;
    for (const ColumnDef* c : VisibleColumns())
        sum += c->DefaultWidth();
    return sum;
}

// The whole width the column's text needs, rounded up so that a fraction is not cut off; 0 when
// nothing was measured for it.
double TableLayout::ContentFloor(const ColumnDef* c) const {
    if (!_minimums)
        return 0;
    const auto it = _minimums->constFind(c->Key());
    return it == _minimums->constEnd() ? 0 : std::ceil(*it);
}

double TableLayout::ColumnFloor(const ColumnDef* c) const { return std::max(ContentFloor(c), LeastFloor); }

// An unmeasured column answers with its default width, which leaves Squeeze nothing to take from
// it.
double TableLayout::SqueezeMinimum(const ColumnDef* c) const {
    if (_minimums) {
        const auto it = _minimums->constFind(c->Key());
        if (it != _minimums->constEnd())
            return std::ceil(*it);
    }
    return c->DefaultWidth();
}

void TableLayout::Fit(double available, const std::optional<ContentMinimums>& minimums) {
    // Stored even when there is no space yet, because ResizeWithin checks _available to see
    // whether a row width is known.
    _available = available;
    _minimums = minimums;
    if (available <= 0)
        return;
    const QList<ColumnDef*> visible = VisibleColumns();
    // The user's widths act as proportions, so a resized window keeps their ratio. The table
    // counts as tight once a visible column is more than half a unit below its default.
    if (!_autoFit) {
        _loading = true;
        QHash<ColumnDef*, double> weights;
        for (ColumnDef* c : visible)
            weights.insert(c, c->Width());
        ScaleInto(visible, weights, available);
        _loading = false;
        bool narrower = false;
        for (const ColumnDef* c : visible)
            narrower = narrower || c->Width() < c->DefaultWidth() - Tolerance;
        SetTight(narrower);
        return;
    }
    const double defaults = MinTotalWidth();
    // Also covers a table with no visible column, for which visible.last() below would be invalid.
    if (defaults <= 0)
        return;
    // Needs measured texts. Without them a narrow space leaves the columns at their default
    // widths, and the row is wider than the space.
    if (minimums && defaults > available + Tolerance) {
        Squeeze(available, visible);
        return;
    }
    SetTight(false);
    // Defaults of 82, 90 and 75 add up to 247. In a space of 500 the factor is about 2.024, which
    // rounds down to 165, 182 and 151, or 498; the last column takes the missing 2 and becomes
    // 153.
    const double factor = available > defaults ? available / defaults : 1;
    _loading = true;
    double sum = 0;
    for (ColumnDef* c : visible) {
        const double w = std::floor(factor * c->DefaultWidth());
        c->SetWidth(w);
        sum += w;
    }
    ColumnDef* remainder = visible.last();
    if (factor > 1)
        remainder->SetWidth(remainder->Width() + std::max(0.0, available - sum));
    if (minimums)
        RaiseToContentFloors(visible);
    // Donors were rounded down while raising the floors, so the row may have lost a few units
    // again; the last column gets the whole ones back.
    if (factor > 1) {
        const double now = TotalWidth();
        if (now < available)
            remainder->SetWidth(remainder->Width() + std::floor(available - now));
    }
    _loading = false;
}

// Moves width from columns with more than their text needs to those with less, in proportion to
// what each can spare. With a need of 20 and a spare of 80 the ratio is 0.25, so a donor with 40
// to spare gives 10. If the need is larger than the spare, the short columns are still raised in
// full and the row grows.
void TableLayout::RaiseToContentFloors(const QList<ColumnDef*>& visible) {
    double need = 0;
    double spare = 0;
    for (const ColumnDef* c : visible) {
        const double floor = ContentFloor(c);
        need += std::max(0.0, floor - c->Width());
        spare += std::max(0.0, c->Width() - std::max(DonorKeeps, floor));
    }
    if (need <= 0 || spare <= 0)
        return;
    const double ratio = std::min(1.0, need / spare);
    for (ColumnDef* c : visible) {
        const double floor = ContentFloor(c);
        if (floor <= c->Width())
            c->SetWidth(std::floor(c->Width() - std::max(0.0, c->Width() - std::max(DonorKeeps, floor)) * ratio));
    }
    // Runs after the donors have shrunk. Floors are whole numbers, so rounding a donor down does
    // not put it below its own floor and this loop leaves it alone.
    for (ColumnDef* c : visible) {
        const double floor = ContentFloor(c);
        if (floor > c->Width())
            c->SetWidth(floor);
    }
}

// Starts each column at its default width, or at its text width if that is larger, and removes the
// excess in two rounds: the NarrowFirst columns, then the rest. With an excess of 60 and 40 to
// take in the first group, that group goes down to its minimums, and the second, with 80 to take,
// gives a quarter of it, 20.
void TableLayout::Squeeze(double available, const QList<ColumnDef*>& visible) {
    _loading = true;
    QHash<ColumnDef*, double> want;
    double excess = -available;
    for (ColumnDef* c : visible) {
        want.insert(c, std::max(c->DefaultWidth(), SqueezeMinimum(c)));
        excess += want.value(c);
    }
    QList<ColumnDef*> first;
    QList<ColumnDef*> rest;
    for (ColumnDef* c : visible)
        (_options.NarrowFirst.contains(c->Key()) ? first : rest).append(c);
    for (const QList<ColumnDef*>* group : {&first, &rest}) {
        double room = 0;
        for (ColumnDef* c : *group)
            room += want.value(c) - SqueezeMinimum(c);
        if (excess <= 0 || room <= 0)
            continue;
        const double ratio = std::min(1.0, excess / room);
        for (ColumnDef* c : *group) {
            const double take = (want.value(c) - SqueezeMinimum(c)) * ratio;
            want[c] -= take;
            excess -= take;
        }
    }
    double sum = 0;
    for (ColumnDef* c : visible) {
        const double w = std::floor(want.value(c));
        c->SetWidth(w);
        sum += w;
    }
    // Hands out what rounding down left over. If even the minimums are too wide, excess stays
    // above the tolerance, and the columns keep their minimums in a row wider than the space.
    if (!visible.isEmpty() && excess <= Tolerance && available > sum)
        visible.last()->SetWidth(visible.last()->Width() + std::floor(available - sum));
    SetTight(true);
    _loading = false;
}

// Shares the space by weight, but holds each column at its floor or above. With a space of 200,
// weights of 100, 100 and 20 and floors of 28, the third would get about 18, so it is pinned at 28
// and the next pass splits the remaining 172 into 86 and 86.
void TableLayout::ScaleInto(const QList<ColumnDef*>& columns, const QHash<ColumnDef*, double>& weights, double available) {
    if (columns.isEmpty() || available <= 0)
        return;
    QSet<ColumnDef*> pinned;
    QHash<ColumnDef*, double> share;
    // Each pass pins at least one more column or ends the loop, so one pass more than there are
    // columns is enough.
    for (int pass = 0; pass <= columns.size(); ++pass) {
        double pinnedTotal = 0;
        double weightTotal = 0;
        for (ColumnDef* c : columns) {
            if (pinned.contains(c))
                pinnedTotal += ColumnFloor(c);
            else
                weightTotal += std::max(1.0, weights.value(c));
        }
        bool newlyPinned = false;
        // New pins go into a copy, so that all columns of a pass are judged by the same totals.
        QSet<ColumnDef*> next = pinned;
        for (ColumnDef* c : columns) {
            if (pinned.contains(c)) {
                share[c] = ColumnFloor(c);
                continue;
            }
            const double left = available - pinnedTotal;
            share[c] = left > 0 && weightTotal > 0 ? std::max(1.0, weights.value(c)) * left / weightTotal : ColumnFloor(c);
            if (ColumnFloor(c) > share[c]) {
                next.insert(c);
                newlyPinned = true;
            }
        }
        pinned = next;
        if (!newlyPinned)
            break;
    }
    double sum = 0;
    for (ColumnDef* c : columns) {
        const double w = std::floor(std::max(ColumnFloor(c), share.value(c)));
        c->SetWidth(w);
        sum += w;
    }
    if (available > sum)
        columns.last()->SetWidth(columns.last()->Width() + std::floor(available - sum));
}

void TableLayout::ResizeWithin(ColumnDef* column, double newWidth, const QHash<ColumnDef*, double>& startWidths) {
    if (!column)
        return;
    // Must come before _loading is set, or SetAutoFit would skip its Changed signal and the refit.
    SetAutoFit(false);
    const auto start = [&](ColumnDef* c) { return startWidths.value(c, c->Width()); };
    const QList<ColumnDef*> visible = VisibleColumns();
    const qsizetype at = visible.indexOf(column);
    // No row to share width in: its width is unknown, the column is hidden, or it is the only one
    // visible.
    if (_available <= 0 || at < 0 || visible.size() < 2) {
        column->SetWidth(std::clamp(newWidth, LeastFloor, DragMax));
        return;
    }
    // Nearest first: the columns to the right, or those to the left when the last column is
    // dragged.
    QList<ColumnDef*> neighbours;
    if (at < visible.size() - 1) {
        for (qsizetype i = at + 1; i < visible.size(); ++i)
            neighbours.append(visible.at(i));
    } else {
        for (qsizetype i = at - 1; i >= 0; --i)
            neighbours.append(visible.at(i));
    }
    _loading = true;
    // Each step of a drag is worked out from the widths at its start, so neighbours squeezed by an
    // earlier step get their width back when the pointer returns.
    for (ColumnDef* c : visible)
        c->SetWidth(start(c));
    double room = 0;
    for (ColumnDef* n : neighbours)
        room += start(n) - ColumnFloor(n);
    const double wanted = std::floor(newWidth) - start(column);
    // Both limits are relative to the start width. A column of 80 with a floor of 28 has a lower
    // limit of -52, so a drag to 10 stops at 28 and the first neighbour grows by 52.
    const double lower = ColumnFloor(column) - start(column);
    double change = 0;
    if (wanted < lower)
        change = lower;
    else if (room >= lower)
        change = std::min(wanted, room);
    // Otherwise the neighbours are already below their floors: keep the start widths.
    column->SetWidth(start(column) + change);
    if (change >= 0) {
        double left = change;
        // The nearest neighbour gives all it can before the next is asked. For a change of 50, one
        // of width 50 with a floor of 28 gives 22 and the next gives 28. A neighbour that started
        // below its floor has a negative give: it is raised, and those after it are asked for
        // more.
        for (ColumnDef* n : neighbours) {
            const double give = std::min(left, start(n) - ColumnFloor(n));
            n->SetWidth(start(n) - give);
            left -= give;
            if (left <= 0)
                break;
        }
    } else {
        neighbours.first()->SetWidth(start(neighbours.first()) - change);
    }
    const double sum = TotalWidth();
    // Start widths that did not fill the row exactly leave a difference, which the last column
    // absorbs in either direction.
    if (std::abs(sum - _available) >= Tolerance)
        visible.last()->SetWidth(visible.last()->Width() + (_available - sum));
    _loading = false;
    emit Changed();
}

int TableLayout::IndexOfExact(const QString& key) const {
    for (int i = 0; i < _columns.Count(); ++i)
        if (_columns.Raw(i)->Key() == key)
            return i;
    return -1;
}

// The target is an index among all columns, hidden ones included. An unknown key, a target out of
// range or the column's present place returns false and emits nothing.
bool TableLayout::Move(const QString& key, int target) {
    const int from = IndexOfExact(key);
    if (from < 0 || target < 0 || target >= _columns.Count() || target == from)
        return false;
    _columns.Move(from, target);
    emit Changed();
    return true;
}

// Moves the named columns to the front in the given order; the others follow in the order they
// had. Columns a, b, c, d with the keys c, x, a become c, a, b, d: the unknown x takes no place.
// Emits no Changed itself.
void TableLayout::RestoreOrder(const QStringList& keys) {
    int target = 0;
    for (const QString& key : keys) {
        const int from = IndexOfExact(key);
        if (from < 0)
            continue;
        if (from != target)
            _columns.Move(from, target);
        ++target;
    }
}

void TableLayout::ResetDefaults() {
    _loading = true;
    RestoreOrder(_defaultOrder);
    for (int i = 0; i < _columns.Count(); ++i) {
        ColumnDef* c = _columns.Raw(i);
        c->SetWidth(c->DefaultWidth());
        c->SetVisible(c->DefaultVisible());
    }
    SetAutoFit(true);
    _loading = false;
    emit Changed();
    Refit();
}

void TableLayout::Load(const std::optional<Entries>& entries) {
    _loading = true;
    std::optional<bool> fit;
    if (entries && entries->contains(QStringLiteral("*fit")))
        fit = ReadBool(entries->value(QStringLiteral("*fit")));
    // A missing or unreadable value turns auto fit on.
    SetAutoFit(fit.value_or(true));
    bool older = false;
    if (entries) {
        bool ok = false;
        const int saved = entries->value(QStringLiteral("*v")).toInt(&ok);
        // A missing or unreadable version counts as older, so the upgrade resets apply to it too.
        older = !ok || saved < _options.Version;
    }
    const bool resetVisibility = entries && !_options.ResetOnUpgrade.isEmpty() && older;
    const bool resetOrder = _options.ResetOrderOnUpgrade && entries && older;
    const QString order = entries ? entries->value(QStringLiteral("*order")) : QString();
    if (!resetOrder && !order.isEmpty())
        RestoreOrder(order.split(u','));
    else
        RestoreOrder(_defaultOrder);
    for (int i = 0; i < _columns.Count(); ++i) {
        ColumnDef* c = _columns.Raw(i);
        // Defaults go in first, so a missing or damaged entry leaves the column at its default,
        // not at its state before the load. Width and visibility are read separately: "900|False"
        // keeps the default width but hides the column.
        c->SetWidth(c->DefaultWidth());
        c->SetVisible(c->DefaultVisible());
        if (!entries || !entries->contains(c->Key()))
            continue;
        const QStringList pieces = entries->value(c->Key()).split(u'|');
        bool ok = false;
        const double w = pieces.value(0).trimmed().toDouble(&ok);
        if (ok && w >= SavedMin && w <= SavedMax)
            c->SetWidth(w);
        if (pieces.size() > 1) {
            const auto shown = ReadBool(pieces.at(1));
            if (shown && !(resetVisibility && _options.ResetOnUpgrade.contains(c->Key())))
                c->SetVisible(*shown);
        }
    }
    _loading = false;
    Refit();
}

// Writes one "width|shown" entry per column, such as "82|True", with the layout's own settings
// beside them under names starting with "*". A column key must therefore not be one of those
// names, nor contain a comma, at which Load splits the order.
TableLayout::Entries TableLayout::Save() const {
    Entries out;
    QStringList order;
    for (int i = 0; i < _columns.Count(); ++i) {
        const ColumnDef* c = _columns.Raw(i);
        out.insert(c->Key(), QString::number(std::round(c->Width()), 'f', 0) + u'|' + BoolText(c->Visible()));
        order.append(c->Key());
    }
    out.insert(QStringLiteral("*fit"), BoolText(_autoFit));
    out.insert(QStringLiteral("*order"), order.join(u','));
    out.insert(QStringLiteral("*v"), QString::number(_options.Version));
    return out;
}

}  // namespace ondel::app
