/*
 * Builds the texts, menus, confirmation rows and countdowns of the dealing queue from order and
 * position records passed in by the caller. The code is stateless: the methods are static, return
 * fresh values and change nothing they are given. Price texts are parsed by one helper, which
 * feeds the live fill, then the base price and finally the requote steps offered in the picker.
 * Menu builders share two item factories, one for actions blocked by a read-only role and one for
 * screens blocked by the role's menu. The impact rows reuse the menu headers, so a confirmation
 * names an order in the same words as the menu it came from.
 */
#include "shared/backoffice/dealing/DealingQueue.h"

#include "shared/backoffice/dealing/ExposureScreen.h"
#include "shared/backoffice/dealing/PositionMenu.h"
#include "shared/core/Decimal.h"
#include "shared/io/Json.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace ondel::backoffice {

namespace {

const QString QueueDot = QStringLiteral(" \u00B7 ");
const QString QueueReadOnly = QStringLiteral("read-only role");
const QString QueueNotInMenu = QStringLiteral("not in your menu");

// Floating-point text in the invariant form: blanks around, a sign, a point and an exponent allowed.
std::optional<double> QueuePrice(const QString& text) {
    // A single leading plus is cut off before parsing, so " +1.25 " reaches the parser as "1.25".
    QStringView t = QStringView(text).trimmed();
    if (t.startsWith(u'+'))
        t = t.mid(1);
    return io::ParseInvariantDouble(t);
}

// Headers use the fixed two-decimal pattern. Confirmation totals use QueueImpactLots, whose
// decimals are optional.
QString QueueLots(double v) { return core::Decimal::Format(v, u"0.00"); }
QString QueueImpactLots(double v) { return core::Decimal::Format(v, u"0.##"); }

// Builds an item for an action that changes something. A read-only role still sees the item, but
// disabled and with the reason, so the menu keeps the same shape for both kinds of role.
EntityMenuItem QueueWrite(const char* id, const QString& label, bool readOnly, bool danger, bool submenu = false) {
    EntityMenuItem item;
    item.Id = QString::fromLatin1(id);
    item.Label = label;
    item.Enabled = !readOnly;
    item.Reason = readOnly ? QueueReadOnly : QString();
    item.Danger = danger;
    item.HasSubmenu = submenu;
    return item;
}

// Builds an item that opens another screen; code is the screen code put to allows. An empty allows
// function disables the item, because the first half of the test keeps it from being called, which
// would throw.
EntityMenuItem QueueAllowed(const char* id, const char* label, const char* code, MenuSection section, const QueueMenu::Allows& allows) {
    EntityMenuItem item;
    item.Id = QString::fromLatin1(id);
    item.Label = QString::fromLatin1(label);
    item.Section = section;
    item.Enabled = allows && allows(QString::fromLatin1(code));
    item.Reason = item.Enabled ? QString() : QueueNotInMenu;
    return item;
}

}  // namespace

// The list is built once on first use and returned by reference, so it stays valid for the life of
// the program. Each entry gives key, header, width and the numeric flag, in that order.
const QList<DealingText::Column>& DealingText::QueueColumns() {
    static const QList<Column> columns{{"status", "STATUS", 152, false},       {"kind", "TYPE", 156, false},
                                       {"acc", "ACCOUNT", 84, false},          {"client", "CLIENT", 104, false},
                                       {"sym", "SYMBOL", 66, false},           {"side", "SIDE", 56, false},
                                       {"lots", "VOLUME (LOTS)", 88, true},    {"price", "REQUESTED PRICE", 108, true},
                                       {"age", "WAITING TIME", 88, false}};
    return columns;
}

// Looks for an exact, case-sensitive match and returns an unknown head unchanged. Two different
// heads shorten to PRICE, so a short head can't be turned back into its full one.
QString DealingText::ShortHead(const QString& head) {
    static const QList<std::pair<QString, QString>> shorts{
        {"SYMBOL", "SYM"},         {"TICKET #", "TICKET"},      {"EXPIRES IN", "LEFT"},    {"OPEN PRICE", "OPEN"},
        {"FLOATING P/L", "P/L"},   {"OPENED (UTC)", "OPENED"},  {"WAITING TIME", "WAITING"}, {"VOLUME (LOTS)", "LOTS"},
        {"CURRENT PRICE", "PRICE"}, {"REQUESTED PRICE", "PRICE"}};
    for (const auto& [full, shortHead] : shorts)
        if (full == head)
            return shortHead;
    return head;
}

// The age is ignored when nothing waits. Otherwise it is put in capitals to match the rest: 3 and
// "2m" give "3 WAITING · OLDEST 2M".
QString DealingText::QueueStat(int waiting, const QString& oldestAge) {
    if (waiting == 0)
        return QStringLiteral("0 WAITING FOR DEALER");
    return QString::number(waiting) + QStringLiteral(" WAITING \u00B7 OLDEST ") + oldestAge.toUpper();
}

QString DealingText::ViewChip(const QString& key) {
    if (key == u"TRADES")
        return QStringLiteral("POSITIONS");
    if (key == u"HISTORY")
        return QStringLiteral("CLOSED TRADES");
    return key;
}

// Both sides of the quote must parse and be above zero, even if the fill ends up using just one of
// them. Otherwise there is no live fill, and callers fall back to a word or offer no steps.
std::optional<double> RequoteSteps::LiveFill(const DealingOrder& o) {
    const auto bid = QueuePrice(o.LiveBid);
    const auto ask = QueuePrice(o.LiveAsk);
    if (!bid || !ask || *bid <= 0 || *ask <= 0)
        return std::nullopt;
    return o.FillPriceAt(*bid, *ask);
}

// Tells whether executing the order buys. Closing reverses the side: a close with side BUY sells,
// and a close with side SELL buys.
bool RequoteSteps::Buys(const DealingOrder& o) { return (o.Side == u"BUY") != o.IsClose(); }

// A requested price that is empty, unreadable, zero or negative counts as absent, and the live
// fill takes its place.
std::optional<double> RequoteSteps::Base(const DealingOrder& o) {
    if (const auto requested = QueuePrice(o.RequestedPrice); requested && *requested > 0)
        return requested;
    return LiveFill(o);
}

// Moves the base up when the order buys and down when it sells. With base 1.10000, 5 digits, 10
// points a step and 2 steps, the shift is 2 * 10 * 0.00001, so a buy is offered 1.10020 and a sell
// 1.09980.
QString RequoteSteps::Price(const DealingOrder& o, int steps, int stepPoints) {
    const std::optional<double> base = Base(o);
    if (!base)
        return {};
    // A step size of zero or less falls back to 10 points. The footer in Items repeats this
    // fallback, so both must change together or the footer would misstate the step.
    const int size = stepPoints > 0 ? stepPoints : 10;
    const double point = std::pow(10.0, -o.Digits);
    const double direction = Buys(o) ? 1 : -1;
    return core::Decimal::Format(*base + direction * steps * size * point, o.Digits);
}

PickerModel RequoteSteps::Items(const DealingOrder& o, int stepPoints) {
    // Without a requested or a live price a step would offer a price near zero: only a custom price is offered.
    const bool priced = Base(o).has_value();
    PickerModel model;
    for (int step = 1; step <= 3; ++step)
        model.Items.append({QStringLiteral("+%1").arg(step), QStringLiteral("+%1 step%2").arg(step).arg(step > 1 ? "s" : ""),
                            Price(o, step, stepPoints), priced, priced ? QString() : QStringLiteral("no price"), QString()});
    // The custom entry needs no base price and stays enabled even when the three steps are not.
    // Its id is the shared CustomId, so that it can be told apart from the steps, whose ids are
    // "+1" to "+3".
    model.Items.append({CustomId, QStringLiteral("Custom price\u2026"), QString(), true, QString(), QString()});
    model.Footer = QStringLiteral("Step %1 points (10 points = 1 pip)").arg(stepPoints > 0 ? stepPoints : 10);
    return model;
}

// A close starts with CLOSE and, when the closed ticket is above zero, its number: "CLOSE #42
// EURUSD BUY 1.00 · " and then the account. Other orders start at the symbol.
QString QueueMenu::Header(const DealingOrder& o) {
    QString head;
    if (o.IsClose())
        head = QStringLiteral("CLOSE") + (o.ClosesTicket > 0 ? QStringLiteral(" #") + QString::number(o.ClosesTicket) : QString()) + u' ';
    return head + o.Symbol + u' ' + o.Side + u' ' + QueueLots(o.Volume) + QueueDot + o.AccountNumber;
}

QString QueueMenu::RestingHeader(const RestingOrder& r) {
    return r.OrderType + u' ' + r.Symbol + u' ' + r.Side + u' ' + QueueLots(r.Volume) + QueueDot + r.AccountNumber;
}

// These items depend on allows alone and not on the read-only flag, since they open screens and
// change nothing.
QList<EntityMenuItem> QueueMenu::Nav(const Allows& allows) {
    return {QueueAllowed("client", "Open client", "CLI", MenuSection::Account, allows),
            QueueAllowed("exposure", "Open in Live exposure", "EXP", MenuSection::Account, allows)};
}

// Menu of an order that waits for the dealer. The requested price is shown as received, while the
// live fill is formatted to the order's digits. A missing price only changes the label to
// "requested" or "live"; the item stays enabled, because readOnly alone decides that.
EntityMenuDef QueueMenu::Waiting(const DealingOrder& o, bool readOnly, const Allows& allows) {
    const QString verb = o.IsClose() ? QStringLiteral("Close") : QStringLiteral("Accept");
    const std::optional<double> live = RequoteSteps::LiveFill(o);
    EntityMenuDef menu{Header(o), {}};
    menu.Items << QueueWrite("acceptRequested",
                             verb + QStringLiteral(" at requested price \u00B7 ") + (o.RequestedPrice.isEmpty() ? QStringLiteral("requested") : o.RequestedPrice),
                             readOnly, false)
               << QueueWrite("acceptMarket",
                             verb + QStringLiteral(" at current price \u00B7 ") + (live ? core::Decimal::Format(*live, o.Digits) : QStringLiteral("live")),
                             readOnly, false)
               << QueueWrite("requote", QStringLiteral("Offer new price"), readOnly, false, true)
               << QueueWrite("reject", QStringLiteral("Reject\u2026"), readOnly, true) << Nav(allows);
    return menu;
}

// Once a price has been offered, the accept, requote and reject actions give way to a single
// withdraw. The header adds the offered price when there is one.
EntityMenuDef QueueMenu::Offered(const DealingOrder& o, bool readOnly, const Allows& allows) {
    EntityMenuDef menu{Header(o) + (o.RequotedPrice.isEmpty() ? QString() : QStringLiteral(" \u00B7 offered ") + o.RequotedPrice), {}};
    menu.Items << QueueWrite("withdraw", QStringLiteral("Withdraw offer\u2026"), readOnly, true) << Nav(allows);
    return menu;
}

EntityMenuDef QueueMenu::Resting(const RestingOrder& r, bool readOnly, const Allows& allows) {
    EntityMenuDef menu{RestingHeader(r), {}};
    menu.Items << QueueWrite("cancel", QStringLiteral("Cancel pending order\u2026"), readOnly, true) << Nav(allows);
    return menu;
}

// Returns a copy of the given menu with one hedge item at the end; def itself stays as it was. A
// covered position gets "unhedge" and an uncovered one gets "hedge", so the two never appear
// together.
EntityMenuDef HedgeMenu::WithHedge(const EntityMenuDef& def, const ManagePosition& p, const std::optional<ManagePosition>& leg, bool readOnly) {
    EntityMenuDef menu = def;
    EntityMenuItem item;
    item.Section = MenuSection::Trading;
    if (p.Covered) {
        item.Id = QStringLiteral("unhedge");
        item.Label = QStringLiteral("Remove hedge\u2026");
        item.Danger = true;
    } else {
        item.Id = QStringLiteral("hedge");
        item.Label = QStringLiteral("Hedge now\u2026");
    }
    // The read-only reason wins over the missing hedge. A missing leg blocks only a covered
    // position, as an uncovered one has no hedge to find yet. Enabled is then derived from the
    // reason, so a disabled item carries its explanation.
    item.Reason = readOnly ? QueueReadOnly : p.Covered && !leg ? QStringLiteral("hedge not found") : QString();
    item.Enabled = item.Reason.isEmpty();
    menu.Items.append(item);
    return menu;
}

QString HedgeMenu::LegHeader(const ManagePosition& leg) {
    const QString ticket = leg.TicketText();
    return (ticket.isEmpty() ? QString() : ticket + u' ') + leg.SymbolName + u' ' + leg.Side + u' ' + QueueLots(leg.Volume) +
           QStringLiteral(" \u00B7 hedge");
}

// Menu of a hedge position itself. Modify is the primary item with the Enter hint, even when a
// read-only role finds it disabled. Showing the chart does not depend on the role.
EntityMenuDef HedgeMenu::Leg(const ManagePosition& leg, bool readOnly) {
    EntityMenuItem modify = QueueWrite("modify", QStringLiteral("Modify SL/TP\u2026"), readOnly, false);
    modify.KeyHint = QStringLiteral("Enter");
    modify.Primary = true;
    EntityMenuItem chart;
    chart.Id = QStringLiteral("chart");
    chart.Label = QStringLiteral("Show on chart");
    EntityMenuItem close = QueueWrite("close", QStringLiteral("Close hedge position\u2026"), readOnly, true);
    close.Section = MenuSection::Trading;
    return {LegHeader(leg), {modify, chart, close}};
}

// Here the chart is the primary item, and the two screen links follow the same allows rule as the
// queue menus.
EntityMenuDef DealingSymbolMenu::Build(const QString& symbol, const QueueMenu::Allows& allows) {
    EntityMenuItem chart;
    chart.Id = QStringLiteral("chart");
    chart.Label = QStringLiteral("Show on chart");
    chart.KeyHint = QStringLiteral("Enter");
    chart.Primary = true;
    return {symbol,
            {chart, QueueAllowed("exposure", "Open in Live exposure", "EXP", MenuSection::Top, allows),
             QueueAllowed("settings", "Symbol settings", "SYM", MenuSection::Top, allows)}};
}

// Lists each account once, in the order first met, and names at most four. Six different accounts
// give the first four followed by " +2 more".
QString DealingImpact::Who(const QList<DealingOrder>& os) {
    QStringList accounts;
    for (const DealingOrder& o : os)
        if (!accounts.contains(o.AccountNumber))
            accounts.append(o.AccountNumber);
    if (accounts.size() <= 4)
        return accounts.join(QStringLiteral(", "));
    return accounts.mid(0, 4).join(QStringLiteral(", ")) + QStringLiteral(" +") + QString::number(accounts.size() - 4) + QStringLiteral(" more");
}

namespace {

QString QueueVolume(const QList<DealingOrder>& os) {
    double sum = 0;
    for (const DealingOrder& o : os)
        sum += o.Volume;
    return QueueImpactLots(sum);
}

}  // namespace

// Opens are counted as the orders that are not closes, so the two figures add up to the order
// count: 5 orders with 2 closes show "3 / 2".
QList<ImpactRow> DealingImpact::Accept(const QList<DealingOrder>& os) {
    const auto closes = std::count_if(os.cbegin(), os.cend(), [](const DealingOrder& o) { return o.IsClose(); });
    return {{QStringLiteral("Orders"), QString::number(os.size()), {}},
            {QStringLiteral("Volume (lots)"), QueueVolume(os), {}},
            {QStringLiteral("Accounts"), Who(os), {}},
            {QStringLiteral("Opens / closes"), QString::number(os.size() - closes) + QStringLiteral(" / ") + QString::number(closes), QStringLiteral("mu")},
            {QStringLiteral("Fills at"), QStringLiteral("the current price, one order at a time"), {}}};
}

// A single order is described by its header and requested price, with "market" when no price was
// requested. Any other count, zero included, gets the totals instead.
QList<ImpactRow> DealingImpact::Reject(const QList<DealingOrder>& os) {
    if (os.size() == 1)
        return {{QStringLiteral("Order"), QueueMenu::Header(os.front()), {}},
                {QStringLiteral("Requested price"), os.front().RequestedPrice.isEmpty() ? QStringLiteral("market") : os.front().RequestedPrice,
                 QStringLiteral("mu")},
                {QStringLiteral("After"), QStringLiteral("rejected \u00B7 the client is told"), QStringLiteral("dn")}};
    return {{QStringLiteral("Orders"), QString::number(os.size()), {}},
            {QStringLiteral("Volume (lots)"), QueueVolume(os), {}},
            {QStringLiteral("Accounts"), Who(os), {}},
            {QStringLiteral("After"), QStringLiteral("rejected \u00B7 each client is told"), QStringLiteral("dn")}};
}

QList<ImpactRow> DealingImpact::Withdraw(const DealingOrder& o) {
    return {{QStringLiteral("Order"), QueueMenu::Header(o), {}},
            {QStringLiteral("Offered price"), o.RequotedPrice, QStringLiteral("am")},
            {QStringLiteral("After"), QStringLiteral("offer withdrawn \u00B7 the order is rejected"), QStringLiteral("dn")}};
}

QList<ImpactRow> DealingImpact::CancelResting(const RestingOrder& r) {
    return {{QStringLiteral("Order"), QueueMenu::RestingHeader(r), {}},
            {QStringLiteral("Price"), r.RequestedPrice, QStringLiteral("mu")},
            {QStringLiteral("After"), QStringLiteral("cancelled \u00B7 the client's terminal is told"), QStringLiteral("dn")}};
}

// One position is named in full, several are only counted. The volume is summed over the whole
// list in both cases.
QList<ImpactRow> DealingImpact::Hedge(const QList<ManagePosition>& ps, const QString& hedgeAccount) {
    double lots = 0;
    for (const ManagePosition& p : ps)
        lots += p.Volume;
    QList<ImpactRow> rows;
    if (ps.size() == 1)
        rows.append({QStringLiteral("Position"), PositionMenu::Header(ps.front()), {}});
    else
        rows.append({QStringLiteral("Positions"), QString::number(ps.size()), {}});
    rows.append({QStringLiteral("Volume (lots)"), QueueImpactLots(lots), {}});
    // An empty account name means that no hedge account exists yet, and the row warns that one
    // will be created.
    if (hedgeAccount.isEmpty())
        rows.append({QStringLiteral("Hedge on"), QStringLiteral("a new hedge account (created now)"), QStringLiteral("am")});
    else
        rows.append({QStringLiteral("Hedge on"), hedgeAccount, {}});
    rows.append({QStringLiteral("Client position"), QStringLiteral("stays open"), QStringLiteral("mu")});
    return rows;
}

// The last row appears only when the client's position is known. It tells the dealer that this
// position stays open without its hedge.
QList<ImpactRow> DealingImpact::CloseLeg(const ManagePosition& leg, const std::optional<ManagePosition>& client) {
    QList<ImpactRow> rows{{QStringLiteral("Hedge position"), HedgeMenu::LegHeader(leg), {}}};
    rows.append(PositionImpact::Pnl(QStringLiteral("Floating P/L now"), leg.FloatingPnl, u' ' + leg.PnlCurrency()));
    rows.append({QStringLiteral("Closes at"), QStringLiteral("market; the P/L is realised on the hedge account"), {}});
    if (client)
        rows.append({QStringLiteral("Client position"), PositionMenu::Header(*client) + QStringLiteral(" \u00B7 stays open, no longer hedged"),
                     QStringLiteral("am")});
    return rows;
}

// Puts the watchlist first, in its own order and spelling, then adds exposure symbols not yet
// listed, sorted by name. Matching ignores case. With watchlist B, A (both enabled) and exposure
// c, a, the result is B, A, c.
QStringList WatchlistRows::Shown(const QStringList& watchlist, const QList<BrokerSymbol>& symbols, const std::optional<QStringList>& exposure) {
    QSet<QString> enabled;
    for (const BrokerSymbol& s : symbols)
        if (s.Enabled)
            enabled.insert(s.SymbolName.toUpper());
    QStringList out;
    QSet<QString> shown;
    for (const QString& entry : watchlist)
        if (enabled.contains(entry.toUpper())) {
            // Watchlist entries are not checked against shown, so a name listed twice stays twice.
            // Only the exposure names below are deduplicated.
            out.append(entry);
            shown.insert(entry.toUpper());
        }
    if (exposure) {
        QStringList extra = *exposure;
        // The sort runs on a copy, so the caller's list keeps its order. Being stable, it leaves
        // names that differ only in case in their given order, and the first of them is the one
        // kept.
        std::stable_sort(extra.begin(), extra.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        for (const QString& name : extra) {
            // Exposure names skip the enabled check, so a disabled symbol still shows while it is
            // in the exposure list, even if the watchlist pass dropped it.
            if (name.isEmpty() || shown.contains(name.toUpper()))
                continue;
            out.append(name);
            shown.insert(name.toUpper());
        }
    }
    return out;
}

// Both layouts have four entries. When covEmpty is set, the last one takes the star; otherwise the
// second and third share it and the last gets zero.
QStringList DealingRightColumn::Sizes(bool covEmpty) {
    return covEmpty ? QStringList{"Auto", "Auto", "Auto", "*"} : QStringList{"Auto", "*", "*", "0"};
}

int DealingRightColumn::MinHeight(bool empty) { return empty ? 44 : 130; }

// Wrapping needs visible buttons and a width strictly below the limit: a panel of exactly 380 does
// not wrap.
std::pair<bool, bool> DealingRightColumn::CloseButtons(bool hasLegs, double panelWidth) { return {hasLegs, hasLegs && panelWidth < CloseWrapBelow}; }

// No expiry gives no value, which differs from 0, the result for an offer that has run out. Qt's
// msecsTo returns 0 if either time is invalid, so an invalid time counts as expired.
std::optional<qint64> QueueExpiry::SecondsLeft(const std::optional<QDateTime>& expiresAt, const QDateTime& now) {
    if (!expiresAt)
        return std::nullopt;
    const qint64 ms = now.msecsTo(*expiresAt);
    if (ms <= 0)
        return 0;
    // Rounds up to whole seconds, so 0 is reached only when no time is left: 1 ms gives 1 and
    // 9,500 ms gives 10.
    return (ms + 999) / 1000;
}

// An empty optional never equals 0, so an offer without an expiry never expires.
bool QueueExpiry::IsExpired(const std::optional<QDateTime>& expiresAt, const QDateTime& now) { return SecondsLeft(expiresAt, now) == 0; }

// Covers 1 up to UrgentSeconds inclusive. Zero is left out, so an offer is never urgent and
// expired at once.
bool QueueExpiry::IsUrgent(const std::optional<QDateTime>& expiresAt, const QDateTime& now) {
    const auto left = SecondsLeft(expiresAt, now);
    return left && *left >= 1 && *left <= UrgentSeconds;
}

// Shows minutes and two-digit seconds: 75 gives "1:15" and 5 gives "0:05". Hours are not split
// off, so 3,725 gives "62:05".
QString QueueExpiry::Text(const std::optional<QDateTime>& expiresAt, const QDateTime& now) {
    const auto left = SecondsLeft(expiresAt, now);
    if (!left)
        return {};
    if (*left == 0)
        return Expired;
    return QString::number(*left / 60) + u':' + QStringLiteral("%1").arg(*left % 60, 2, 10, QLatin1Char('0'));
}

QString QueueExpiry::Tone(const std::optional<QDateTime>& expiresAt, const QDateTime& now) {
    return IsExpired(expiresAt, now) || IsUrgent(expiresAt, now) ? QStringLiteral("dn") : QString();
}

}  // namespace ondel::backoffice
