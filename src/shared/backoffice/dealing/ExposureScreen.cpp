#include "shared/backoffice/dealing/ExposureScreen.h"

#include "shared/backoffice/accounts/ClientPage.h"
#include "shared/backoffice/dealing/DeskAnswers.h"
#include "shared/backoffice/dealing/PositionMenu.h"
#include "shared/backoffice/statements/ReportRange.h"
#include "shared/core/Decimal.h"
#include "shared/core/FormulaGuard.h"
#include "shared/core/NumberFormat.h"
#include "shared/trading/numbers/CurrencyTotals.h"

#include <QSet>

#include <cmath>

namespace ondel::backoffice {

namespace {

const QString ExpDot = QStringLiteral(" \u00B7 ");

EntityMenuItem ExpItem(const char* id, const QString& label, MenuSection section, bool enabled, const QString& reason) {
    EntityMenuItem item;
    item.Id = QString::fromLatin1(id);
    item.Label = label;
    item.Section = section;
    item.Enabled = enabled;
    item.Reason = enabled ? QString() : reason;
    return item;
}

double ExpNotional(const ManagePosition& p) { return p.Volume * p.OpenPrice * (p.ContractSize > 0 ? p.ContractSize : 1); }

}  // namespace

EntityMenuDef ExposureSymbolMenu::Build(const QString& symbol, int positions, bool readOnly, const ScreenAllows& allows) {
    EntityMenuItem filter = ExpItem("filter", QStringLiteral("Filter positions to this symbol"), MenuSection::Top, true, {});
    filter.KeyHint = QStringLiteral("Enter");
    filter.Primary = true;
    EntityMenuItem closeAll = ExpItem("closeAll", QStringLiteral("Close all positions on this symbol\u2026"), MenuSection::Trading, !readOnly,
                                      PositionMenu::ReadOnlyReason);
    closeAll.Danger = true;
    return {symbol + ExpDot + QString::number(positions) + (positions == 1 ? QStringLiteral(" position") : QStringLiteral(" positions")),
            {filter,
             ExpItem("settings", QStringLiteral("Symbol settings"), MenuSection::Top, allows && allows(QStringLiteral("SYM")),
                     QStringLiteral("not in your menu")),
             closeAll}};
}

QString PositionImpact::L(double v) { return core::Decimal::Format(v, u"0.00"); }

QString PositionImpact::Px(double v, int digits) { return core::Decimal::Format(v, digits); }

ImpactRow PositionImpact::Pnl(const QString& label, std::optional<double> v, const QString& sfx) {
    if (!v)
        return {label, QStringLiteral("not priced"), QStringLiteral("mu")};
    return {label, (*v < 0 ? core::NumberFormat::MinusText : QString()) + core::Decimal::Format(std::abs(*v), u"#,##0.00") + sfx,
            *v >= 0 ? QStringLiteral("up") : QStringLiteral("dn")};
}

QList<ImpactRow> PositionImpact::Close(const ManagePosition& p, std::optional<double> volume) {
    const bool partial = volume && *volume < p.Volume - 1e-9;
    const double share = partial && p.Volume != 0 ? *volume / p.Volume : 1;
    return {{QStringLiteral("Position"), PositionMenu::Header(p), {}},
            {QStringLiteral("Volume to close (lots)"), partial ? L(*volume) + QStringLiteral(" of ") + L(p.Volume) : L(p.Volume), {}},
            {QStringLiteral("Stays open (lots)"), partial ? L(p.Volume - *volume) : QStringLiteral("none"), QStringLiteral("mu")},
            Pnl(QStringLiteral("Floating P/L now"), p.FloatingPnl ? std::optional<double>(share * *p.FloatingPnl) : std::nullopt,
                u' ' + p.PnlCurrency()),
            {QStringLiteral("Closes at"),
             p.CurrentPrice ? QStringLiteral("market (now ") + Px(*p.CurrentPrice, p.Digits) + u')' : QStringLiteral("market"), {}}};
}

QList<ImpactRow> PositionImpact::CloseBy(const ManagePosition& a, const ManagePosition& b) {
    const double diff = std::abs(a.Volume - b.Volume);
    const QString stays = core::Decimal::RoundHalfEven(diff, 8) <= 1e-9
                              ? QStringLiteral("nothing, both close fully")
                              : L(diff) + u' ' + (a.Volume > b.Volume ? a.Side : b.Side);
    return {{QStringLiteral("Position"), PositionMenu::Header(a), {}},
            {QStringLiteral("Closed by"), PositionMenu::Header(b), {}},
            {QStringLiteral("Closes on both (lots)"), L(std::min(a.Volume, b.Volume)), {}},
            {QStringLiteral("Stays open"), stays, QStringLiteral("mu")},
            {QStringLiteral("Price"), QStringLiteral("one price for both (mid)"), {}}};
}

QList<ImpactRow> PositionImpact::CloseMany(const QList<ManagePosition>& rows, const QString& what) {
    double lots = 0;
    QSet<QString> accounts, internalAccounts;
    QList<ManagePosition> priced;
    int internal = 0;
    for (const ManagePosition& p : rows) {
        lots += p.Volume;
        accounts.insert(p.AccountId);
        if (p.FloatingPnl)
            priced.append(p);
        if (p.IsInternal && !p.IsCoverageLeg) {
            ++internal;
            internalAccounts.insert(p.AccountId);
        }
    }
    const qsizetype count = rows.size();
    QList<ImpactRow> out{{QStringLiteral("Positions"),
                          what == u"selected" ? QString::number(count) + QStringLiteral(" selected") : QString::number(count) + ExpDot + what, {}},
                         {QStringLiteral("Volume (lots)"), core::Decimal::Format(lots, u"#,##0.##"), {}},
                         {QStringLiteral("Accounts"), QString::number(accounts.size()), {}}};
    if (priced.isEmpty()) {
        out.append({QStringLiteral("Floating P/L now"), QStringLiteral("not priced"), QStringLiteral("mu")});
    } else {
        const trading::CurrencyTotals totals = trading::CurrencyTotals::Of(
            priced, [](const ManagePosition& p) { return p.PnlCurrency(); }, [](const ManagePosition& p) { return p.FloatingPnl; });
        const bool gains = std::all_of(totals.Parts().cbegin(), totals.Parts().cend(), [](const auto& part) { return part.second >= 0; });
        out.append({QStringLiteral("Floating P/L now"), totals.TextCcy(QStringLiteral("#,##0.00")), gains ? QStringLiteral("up") : QStringLiteral("dn")});
    }
    if (internal > 0) {
        const qsizetype m = internalAccounts.size();
        out.append({QStringLiteral("Internal accounts"),
                    QString::number(internal) + (internal == 1 ? QStringLiteral(" position") : QStringLiteral(" positions")) + QStringLiteral(" in ") +
                        QString::number(m) + (m == 1 ? QStringLiteral(" account") : QStringLiteral(" accounts")),
                    QStringLiteral("am")});
    }
    if (const qsizetype unpriced = count - priced.size(); unpriced > 0)
        out.append({QStringLiteral("Not priced"), QString::number(unpriced) + QStringLiteral(" (left out of the P/L)"), QStringLiteral("am")});
    out.append({QStringLiteral("Closes at"), QStringLiteral("market, in one request"), {}});
    return out;
}

double ExposureText::NetNotional(const QList<ManagePosition>& rows) {
    double net = 0, notional = 0;
    for (const ManagePosition& p : rows) {
        const bool buy = p.Side == u"BUY";
        net += buy ? p.Volume : -p.Volume;
        notional += buy ? ExpNotional(p) : -ExpNotional(p);
    }
    return std::abs(net) < 0.005 ? 0 : notional;
}

std::pair<QString, QString> ExposureText::Hedged(const ManagePosition& p) {
    if (p.IsCoverageLeg || !(p.BookType.startsWith(u'b') || p.BookType.startsWith(u'B')))
        return {QString(), QStringLiteral("mu")};
    return p.Covered ? std::pair{QStringLiteral("Hedged"), QStringLiteral("ok")} : std::pair{QStringLiteral("Not hedged"), QStringLiteral("am")};
}

QString ExposureText::FeedKind(const QString& action) {
    const QString a = action.toUpper();
    static const QList<std::pair<QStringList, QString>> kinds{
        {{"REQUOTE"}, "REQUOTE"}, {{"REJECT"}, "REJECT"},  {{"STOP"}, "STOP OUT"},  {{"CLOSE"}, "CLOSE"},
        {{"FILL", "OPEN"}, "OPEN"}, {{"ACCEPT"}, "ACCEPT"}, {{"MODIF"}, "MODIFY"}, {{"CANCEL"}, "CANCEL"}};
    for (const auto& [fragments, kind] : kinds)
        for (const QString& f : fragments)
            if (a.contains(f))
                return kind;
    for (const QString& part : a.split(u'_', Qt::SkipEmptyParts))
        return part;
    return a;
}

QString ExposureText::FeedTone(const QString& action) {
    const QString kind = FeedKind(action);
    if (kind == u"REJECT" || kind == u"STOP OUT")
        return QStringLiteral("dn");
    if (kind == u"OPEN" || kind == u"ACCEPT")
        return QStringLiteral("ok");
    if (kind == u"REQUOTE" || kind == u"MODIFY")
        return QStringLiteral("am");
    return QStringLiteral("t2");
}

const QStringList& PositionListCsv::Header() {
    static const QStringList header{"Ticket #", "Account", "Client", "Group",    "Symbol",       "Side",           "Volume (lots)", "Open price",
                                    "Current price", "SL", "TP",     "Currency", "Floating P/L", "Trade handling", "Opened (UTC)"};
    return header;
}

QString PositionListCsv::G(const QString& v) { return core::FormulaGuard::Cell(v); }

QString PositionListCsv::P(std::optional<double> v, int digits) { return v ? core::Decimal::Format(*v, digits) : QString(); }

QString PositionListCsv::Build(const QList<ManagePosition>& rows) {
    QList<QStringList> lines;
    lines.reserve(rows.size());
    for (const ManagePosition& p : rows)
        lines.append({p.TicketText(), G(p.AccountNumber), G(p.AccountFullName), G(p.GroupName), G(p.SymbolName), G(p.Side),
                      core::Decimal::Format(p.Volume, u"0.########"), core::Decimal::Format(p.OpenPrice, p.Digits), P(p.CurrentPrice, p.Digits),
                      P(p.SlPrice, p.Digits), P(p.TpPrice, p.Digits), G(p.PnlCurrency()),
                      p.FloatingPnl ? core::Decimal::Format(*p.FloatingPnl, u"0.00") : QString(), ClientPage::Handling(p), G(p.OpenedAt)});
    return ReportRange::Csv(Header(), lines);
}

QString TradeMenus::Head(const QString& ticket, const QString& symbol, const QString& side, double volume, const QString& what) {
    return (ticket.isEmpty() ? QString() : ticket + u' ') + symbol + u' ' + side + u' ' + core::Decimal::Format(volume, u"0.00") + ExpDot + what;
}

EntityMenuItem TradeMenus::Nav(const QString& id, const QString& label, const QString& code, const ScreenAllows& allows) {
    EntityMenuItem item;
    item.Id = id;
    item.Label = label;
    item.Primary = true;
    item.Enabled = allows && allows(code);
    item.Reason = item.Enabled ? QString() : QStringLiteral("not in your menu");
    item.KeyHint = item.Enabled ? QStringLiteral("Enter") : QString();
    return item;
}

EntityMenuDef TradeMenus::Position(const ManagePosition& p, const ScreenAllows& allows) {
    return {Head(p.TicketText(), p.SymbolName, p.Side, p.Volume, QStringLiteral("position")),
            {Nav(QStringLiteral("exposure"), QStringLiteral("Open in Live exposure"), QStringLiteral("EXP"), allows)}};
}

EntityMenuDef TradeMenus::ClosedTrade(const ManageDeal& d, const ScreenAllows& allows) {
    return {Head(d.TicketText(), d.Symbol, d.Side, d.Volume, QStringLiteral("closed trade")),
            {Nav(QStringLiteral("closed"), QStringLiteral("Open in Closed trades"), QStringLiteral("DLS"), allows)}};
}

std::optional<QDateTime> TradeDuration::At(const QString& iso) { return ActivityTime::Parse(iso); }

std::optional<std::chrono::milliseconds> TradeDuration::Of(const QString& openedAt, const QString& closedAt, const QDateTime& nowUtc) {
    const auto open = At(openedAt);
    if (!open)
        return std::nullopt;
    QDateTime close = nowUtc;
    if (!closedAt.isEmpty()) {
        const auto read = At(closedAt);
        if (!read)
            return std::nullopt;
        close = *read;
    }
    // An open trade without a clock to read has no duration yet.
    if (!close.isValid())
        return std::nullopt;
    return std::chrono::milliseconds(std::max<qint64>(0, open->msecsTo(close)));
}

QString TradeDuration::Text(std::chrono::milliseconds t) {
    const qint64 minutes = t.count() / 60000;
    if (minutes < 1)
        return QStringLiteral("<1m");
    if (minutes < 60)
        return QString::number(minutes) + u'm';
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QString::number(hours) + u'h' + (minutes % 60 > 0 ? u' ' + QString::number(minutes % 60) + u'm' : QString());
    return QString::number(hours / 24) + u'd' + (hours % 24 > 0 ? u' ' + QString::number(hours % 24) + u'h' : QString());
}

}  // namespace ondel::backoffice
