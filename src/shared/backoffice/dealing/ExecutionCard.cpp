/*
 * Turns the named text fields of an order's execution into labelled rows with a tone for display.
 * ExecutionCard::Of builds the card of one execution, while ForClosed and ForOpen pass through
 * TradeDetailCard::Build, which can set an opening and a closing leg side by side. Both paths
 * share PriceRows, TimeRows and RouteRows, so a change there shows in both. A field that is
 * missing or empty yields no row, and a section without rows is left out. Times are read through
 * ActivityTime and shown in UTC.
 */
#include "shared/backoffice/dealing/ExecutionCard.h"

#include "shared/backoffice/dealing/DeskAnswers.h"
#include "shared/core/Decimal.h"
#include "shared/core/ExactDecimal.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace ondel::backoffice {

using core::ExactDecimal;
using Row = ExecutionCard::Row;
using Section = ExecutionCard::Section;

namespace {

const QString kTrueMinus = QString(QChar(core::Decimal::TrueMinus));

// The C locale keeps month names and digits the same whatever language the machine uses.
QString UtcText(const QDateTime& at, const QString& format) { return QLocale::c().toString(at.toUTC(), format); }

ExecFields Or(const std::optional<ExecFields>& fields) { return fields.value_or(ExecFields()); }

// A leg that is present but has no fields counts as absent.
bool Filled(const std::optional<ExecFields>& fields) { return fields && !fields->isEmpty(); }

// A price text as the invariant reader takes it: blanks, a sign, a point and an exponent, no grouping.
std::optional<ExactDecimal> PriceOf(const QString& text) { return ExactDecimal::Parse(text); }

}  // namespace

QList<Row> ExecutionCard::Card::AllRows() const {
    QList<Row> rows;
    for (const Section& s : Sections)
        rows += s.Rows;
    return rows;
}

// An empty value counts as missing. The fallbacks from one field name to another depend on this,
// as an empty first field would otherwise stop the search.
std::optional<QString> ExecutionCard::Field(const ExecFields& fields, const QString& name) {
    const auto hit = fields.constFind(name);
    if (hit == fields.constEnd() || hit->isEmpty())
        return std::nullopt;
    return *hit;
}

// Counts the characters after the point, trailing zeros included: "1.2300" gives 4 and "150" gives
// 0.
int ExecutionCard::Dec(const QString& number) {
    const qsizetype point = number.indexOf(u'.');
    return point < 0 ? 0 : int(number.size() - point - 1);
}

std::optional<ExecFields> ExecutionCard::FieldsOf(const std::optional<api::ExecutionMap>& map) {
    if (!map)
        return std::nullopt;
    ExecFields fields;
    for (const api::ExecutionMap::Entry e : *map)
        fields.insert(e.Name.toString(), e.Value.toString());
    return fields;
}

std::optional<QDateTime> ExecutionCard::Time(const QString& text) { return ActivityTime::Parse(text); }

// The sign is from the client's side: plus means a better price than requested. A buy requested at
// 1.1000 and filled at 1.1002 with 4 digits gives 2.0 points with a minus; a sell at the same
// prices gives "+2.0 pts". A price that cannot be read gives an empty pair.
std::pair<QString, QString> ExecutionCard::Slippage(const QString& requested, const QString& filled, bool isBuy, int digits) {
    const auto req = PriceOf(requested);
    const auto fill = PriceOf(filled);
    if (!req || !fill)
        return {};
    // Negative digits mean the symbol's precision is unknown, so the longer of the two prices
    // decides: 1.1 and 1.1002 give 4.
    if (digits < 0)
        digits = std::max(Dec(requested), Dec(filled));
    // The cap limits the power of ten built below.
    digits = std::min(digits, 18);
    const ExactDecimal diff = isBuy ? *req - *fill : *fill - *req;
    ExactDecimal scale(1);
    for (int i = 0; i < digits; ++i)
        scale = scale * ExactDecimal(10);
    // Rounds to a tenth with ties to the even digit, so 0.25 becomes 0.2. This must come before
    // the zero test: a difference of 0.04 points then reads "0.0 pts" without a sign or colour of
    // gain.
    const ExactDecimal points = (diff * scale).Round(1, ExactDecimal::Rounding::HalfEven);
    if (!points.IsValid())
        return {};
    if (points.IsZero())
        return {QStringLiteral("0.0 pts"), QStringLiteral("mu")};
    const QString size = points.Abs().Format(u"0.0");
    if (points.IsNegative())
        return {kTrueMinus + size + QStringLiteral(" pts"), QStringLiteral("dn")};
    return {u'+' + size + QStringLiteral(" pts"), QStringLiteral("up")};
}

QList<Row> ExecutionCard::PriceRows(const ExecFields& fields, bool isBuy, int digits, const QString& prefix) {
    QList<Row> rows;
    const auto requested = Field(fields, QStringLiteral("requestedPrice"));
    auto filled = Field(fields, QStringLiteral("filledPrice"));
    // A closing leg may carry its price as closePrice, which is used only when filledPrice is
    // missing or empty.
    if (!filled)
        filled = Field(fields, QStringLiteral("closePrice"));
    if (requested)
        rows.append({prefix + QStringLiteral("Requested"), *requested, {}});
    if (filled)
        rows.append({prefix + QStringLiteral("Filled"), *filled, {}});
    if (requested && filled) {
        const auto [text, tone] = Slippage(*requested, *filled, isBuy, digits);
        // Empty text means the slippage could not be worked out; the two price rows stay without
        // it.
        if (!text.isEmpty())
            rows.append({prefix + QStringLiteral("Slippage"), text, tone});
    }
    return rows;
}

QList<Row> ExecutionCard::TimeRows(const ExecFields& fields, const QString& prefix) {
    QList<Row> rows;
    // A time that cannot be parsed drops its row. Only the time of day is shown, in UTC, down to
    // the millisecond.
    const auto timeRow = [&](const QString& name, const QString& label) {
        if (const auto text = Field(fields, name))
            if (const auto at = Time(*text))
                rows.append({prefix + label, UtcText(*at, QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral(" UTC"), {}});
    };
    timeRow(QStringLiteral("requestedAt"), QStringLiteral("Requested at"));
    timeRow(QStringLiteral("executedAt"), QStringLiteral("Executed at"));
    if (const auto latency = Field(fields, QStringLiteral("latencyMs")))
        rows.append({prefix + QStringLiteral("Execution time"), *latency + QStringLiteral(" ms"), {}});
    return rows;
}

QList<Row> ExecutionCard::RouteRows(const ExecFields& fields) {
    QList<Row> rows;
    const QString book = Book(Field(fields, QStringLiteral("routing")));
    if (!book.isEmpty())
        rows.append({QStringLiteral("Routing"), book, {}});
    const QString dealer = HandledBy(fields);
    if (!dealer.isEmpty())
        rows.append({QStringLiteral("Handled by"), dealer, {}});
    return rows;
}

// The rows follow a fixed order within timing: times, order type, route, IP and then any
// rejection. The platform is kept apart from the sections, as its own member of the card.
ExecutionCard::Card ExecutionCard::Of(const std::optional<ExecFields>& given, bool isBuy, int digits) {
    const ExecFields fields = Or(given);
    const QList<Row> pricing = PriceRows(fields, isBuy, digits, {});
    QList<Row> timing = TimeRows(fields, {});
    if (const auto type = Field(fields, QStringLiteral("orderType")))
        timing.append({QStringLiteral("Order type"), Words(*type), {}});
    timing += RouteRows(fields);
    if (const auto ip = Field(fields, QStringLiteral("clientIp")))
        timing.append({QStringLiteral("IP"), *ip, {}});
    // The reason may arrive under either of two names; rejectionReason wins when both are filled.
    auto rejected = Field(fields, QStringLiteral("rejectionReason"));
    if (!rejected)
        rejected = Field(fields, QStringLiteral("rejectReason"));
    if (rejected)
        timing.append({QStringLiteral("Rejected"), *rejected, QStringLiteral("dn")});
    Card card;
    if (!pricing.isEmpty())
        card.Sections.append({PricingTitle, pricing});
    if (!timing.isEmpty())
        card.Sections.append({TimingTitle, timing});
    card.Platform = Field(fields, QStringLiteral("platform")).value_or(QString());
    return card;
}

// Spaces, underscores and case are evened out first, so " market_book" is matched as "MARKET-BOOK"
// and reads "A-book". An unlisted code gives empty text, which drops the routing row instead of
// showing a raw code.
QString ExecutionCard::Book(const std::optional<QString>& routing) {
    QString code = routing.value_or(QString()).trimmed().toUpper();
    code.replace(u'_', u'-').replace(u' ', u'-');
    static const QStringList a{"A", "A-BOOK", "LP", "COVERAGE", "MARKET-BOOK"};
    static const QStringList b{"B", "B-BOOK", "BOOK", "DEALING", "REVERSAL"};
    if (a.contains(code))
        return QStringLiteral("A-book");
    if (b.contains(code))
        return QStringLiteral("B-book");
    return {};
}

QString ExecutionCard::HandledBy(const ExecFields& fields) {
    std::optional<QString> dealer;
    // The first filled name in this order is used, so an email appears only when no other name is
    // there.
    for (const char* name : {"dealerName", "dealer", "handledBy", "dealerEmail"})
        if (!dealer)
            dealer = Field(fields, QString::fromLatin1(name));
    const QString mode = Field(fields, QStringLiteral("executionMode")).value_or(QString()).toUpper();
    // A dealer's name is enough by itself. Without one, a manual or dealing mode, or DEALING as
    // the routing, still gives the plain word "Dealer".
    const bool handled = dealer || mode == u"DEALER" || mode == u"MANUAL" || mode == u"MANUAL_DEALING" || mode == u"DEALING" ||
                         Field(fields, QStringLiteral("routing")).value_or(QString()).compare(u"DEALING", Qt::CaseInsensitive) == 0;
    if (!handled)
        return {};
    return dealer ? QStringLiteral("Dealer (") + *dealer + u')' : QStringLiteral("Dealer");
}

// Cuts a version only at the end and only with a dot in it: "Terminal v5.2" becomes "Terminal",
// while "Terminal 5" stays whole.
QString ExecutionCard::PlatformBadge(const std::optional<QString>& platform) {
    static const QRegularExpression version(QStringLiteral("\\s+v?\\d+(\\.\\d+)+$"));
    QString name = platform.value_or(QString());
    return name.remove(version);
}

// Rewrites a joined line part by part: "routing lp · execution mode manual · 0.10" becomes "A-book
// · 0.10". A routing that Book does not know is dropped as well.
QString ExecutionCard::CleanValues(const QString& text) {
    QStringList kept;
    for (const QString& part : text.split(QStringLiteral(" \u00B7 "), Qt::SkipEmptyParts)) {
        if (part.startsWith(u"execution mode", Qt::CaseInsensitive))
            continue;
        // 8 is the length of "routing " with its space, so it must change together with that
        // prefix.
        const QString shown = part.startsWith(u"routing ", Qt::CaseInsensitive) ? Book(part.mid(8)) : part;
        if (!shown.isEmpty())
            kept << shown;
    }
    return kept.join(QStringLiteral(" \u00B7 "));
}

// "STOP_LIMIT" becomes "Stop limit".
QString ExecutionCard::Words(const QString& code) {
    if (code.isEmpty())
        return {};
    return code.left(1).toUpper() + code.mid(1).toLower().replace(u'_', u' ');
}

// Spans the given minutes on both sides: 12:00 with 5 gives 11:55 to 12:05, written in UTC. An
// unreadable time returns a default range.
ExecutionCard::WindowRange ExecutionCard::Window(const QString& time, int minutes) {
    const auto at = Time(time);
    if (!at)
        return {};
    const QString format = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ");
    // The 60LL makes the product 64-bit, so a large number of minutes does not overflow an int.
    return {true, UtcText(at->addSecs(-60LL * minutes), format), UtcText(at->addSecs(60LL * minutes), format)};
}

std::optional<ManageExecution> ExecutionCard::OpeningDealOf(const QList<ManageExecution>& executions, const QString& positionId) {
    // By instant, not by text: fills written with different offsets still order by when they happened.
    const ManageExecution* best = nullptr;
    // The largest value stands for a fill without a readable time, so any dated fill beats it.
    qint64 bestAt = std::numeric_limits<qint64>::max();
    for (const ManageExecution& e : executions) {
        // Only entry fills of this position that carry execution details qualify.
        if (e.PositionId != positionId || e.Entry != u"IN" || !e.Execution || e.Execution->isEmpty())
            continue;
        const auto at = Time(e.Executed);
        const qint64 ms = at ? at->toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
        // The test for no best yet is needed because an undated fill equals the starting value and
        // would never be less than it. On equal times the earlier one in the list stays.
        if (!best || ms < bestAt) {
            best = &e;
            bestAt = ms;
        }
    }
    return best ? std::optional<ManageExecution>(*best) : std::nullopt;
}

// A time that cannot be read is shown as it came, so the row is kept, unlike in TimeRows.
QString TradeDetailCard::When(const QString& time) {
    const auto at = ExecutionCard::Time(time);
    return at ? UtcText(*at, QStringLiteral("dd MMM HH:mm:ss")) : time;
}

// The sign is put in front of the absolute amount so that the true minus is used: -1234.5 in USD
// reads "−1,234.50 USD". Gains carry no plus.
QString TradeDetailCard::Signed(double amount, const QString& currency) {
    QString text = (amount < 0 ? kTrueMinus : QString()) + core::Decimal::Format(std::abs(amount), u"#,##0.00");
    if (!currency.isEmpty())
        text += u' ' + currency;
    return text;
}

std::optional<QString> TradeDetailCard::G(const std::optional<ExecFields>& fields, const QString& name) {
    return fields ? ExecutionCard::Field(*fields, name) : std::nullopt;
}

void TradeDetailCard::Source(QList<Row>& rows, const std::optional<ExecFields>& open, const std::optional<ExecFields>& close,
                             bool twoLegs) {
    // The opening leg is asked first for both platform and IP; the closing leg only fills a gap.
    const auto either = [&](const QString& name) {
        auto v = G(open, name);
        return v ? v : G(close, name);
    };
    if (const auto platform = either(QStringLiteral("platform")))
        rows.append({QStringLiteral("Platform"), *platform, {}});
    if (const auto ip = either(QStringLiteral("clientIp")))
        rows.append({QStringLiteral("IP"), *ip, {}});
    rows += ExecutionCard::TimeRows(Or(open), twoLegs ? QStringLiteral("Open \u00B7 ") : QString());
    if (twoLegs)
        rows += ExecutionCard::TimeRows(Or(close), QStringLiteral("Close \u00B7 "));
    // The route comes from one leg alone and is never mixed: the opening one if it has any fields,
    // otherwise the closing one.
    rows += ExecutionCard::RouteRows(Filled(open) ? *open : Or(close));
}

QList<Section> TradeDetailCard::Build(const std::optional<ExecFields>& open, const std::optional<ExecFields>& close, bool isBuy,
                                      int digits, const QList<Row>& lifecycle) {
    // The closing leg gets rows of its own only when both legs have fields and the close has a
    // requested or filled price. The "Open" and "Close" prefixes appear under the same condition.
    const bool twoLegs = Filled(open) && Filled(close) &&
                         (G(close, QStringLiteral("requestedPrice")) || G(close, QStringLiteral("filledPrice")));
    QList<Row> pricing = ExecutionCard::PriceRows(Or(open), isBuy, digits, twoLegs ? QStringLiteral("Open \u00B7 ") : QString());
    // Closing a buy is a sell, so the side is flipped. A buy position closed at 1.1008 against
    // 1.1010 requested shows 2.0 points lost, not gained.
    if (twoLegs)
        pricing += ExecutionCard::PriceRows(Or(close), !isBuy, digits, QStringLiteral("Close \u00B7 "));
    QList<Row> source;
    Source(source, open, close, twoLegs);
    QList<Section> sections;
    if (!pricing.isEmpty())
        sections.append({ExecutionCard::PricingTitle, pricing});
    if (!lifecycle.isEmpty())
        sections.append({LifecycleTitle, lifecycle});
    if (!source.isEmpty())
        sections.append({SourceTitle, source});
    return sections;
}

namespace {

// Gives, for example, "0.10 EURUSD · Market"; the order type is read from the opening leg only.
QString DetailRest(double volume, const QString& symbol, const std::optional<ExecFields>& open) {
    QString rest = core::Decimal::Format(volume, u"0.00") + u' ' + symbol;
    if (const auto type = TradeDetailCard::G(open, QStringLiteral("orderType")))
        rest += QStringLiteral(" \u00B7 ") + ExecutionCard::Words(*type);
    return rest;
}

Row PnlRow(const QString& label, double amount, const QString& currency) {
    // A result of exactly zero takes the "up" tone.
    return {label, TradeDetailCard::Signed(amount, currency), amount >= 0 ? QStringLiteral("up") : QStringLiteral("dn")};
}

}  // namespace

// Either leg may be missing. Rows are added to the lifecycle in the order they are to be shown.
TradeDetailCard::Detail TradeDetailCard::ForClosed(const ManageDeal& deal) {
    const std::optional<ExecFields> open = ExecutionCard::FieldsOf(deal.OpenExecution);
    const std::optional<ExecFields> close = ExecutionCard::FieldsOf(deal.CloseExecution);
    QList<Row> lifecycle;
    if (!deal.OpenedAt.isEmpty())
        lifecycle.append({QStringLiteral("Opened"), When(deal.OpenedAt), {}});
    if (!deal.ClosedAt.isEmpty())
        lifecycle.append({QStringLiteral("Closed"), When(deal.ClosedAt), {}});
    if (const auto reason = G(close, QStringLiteral("reason")))
        lifecycle.append({QStringLiteral("Close reason"), reason->toUpper(), {}});
    // No value leaves the row out, while a profit of 0 still shows it.
    if (deal.RealizedPnl)
        lifecycle.append(PnlRow(QStringLiteral("Realized P/L"), *deal.RealizedPnl, deal.Currency));
    auto platform = G(open, QStringLiteral("platform"));
    if (!platform)
        platform = G(close, QStringLiteral("platform"));
    const QString ticket = deal.TicketText();
    // The symbol stands in as title when there is no ticket. Any side other than exactly "BUY" is
    // priced as a sell.
    return {ticket.isEmpty() ? deal.Symbol : ticket, ExecutionCard::PlatformBadge(platform), deal.Side,
            DetailRest(deal.Volume, deal.Symbol, open), Build(open, close, deal.Side == u"BUY", deal.Digits, lifecycle)};
}

TradeDetailCard::Detail TradeDetailCard::ForOpen(const ManagePosition& position, const std::optional<ExecFields>& fields) {
    QList<Row> lifecycle;
    if (!position.OpenedAt.isEmpty())
        lifecycle.append({QStringLiteral("Opened"), When(position.OpenedAt), {}});
    if (position.FloatingPnl)
        lifecycle.append(PnlRow(QStringLiteral("Floating P/L"), *position.FloatingPnl, position.PnlCurrency()));
    const QString ticket = position.TicketText();
    return {ticket.isEmpty() ? position.SymbolName : ticket, ExecutionCard::PlatformBadge(G(fields, QStringLiteral("platform"))),
            position.Side, DetailRest(position.Volume, position.SymbolName, fields),
            Build(fields, std::nullopt, position.Side == u"BUY", position.Digits, lifecycle)};
}

}  // namespace ondel::backoffice
