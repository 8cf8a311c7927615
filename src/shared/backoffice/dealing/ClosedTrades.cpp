#include "shared/backoffice/dealing/ClosedTrades.h"

#include "shared/backoffice/accounts/ClientPage.h"
#include "shared/backoffice/dealing/ExposureScreen.h"
#include "shared/backoffice/dealing/PositionTotals.h"
#include "shared/backoffice/statements/ReportRange.h"
#include "shared/core/Decimal.h"
#include "shared/core/ExactDecimal.h"
#include "shared/core/FormulaGuard.h"
#include "shared/core/NumberFormat.h"

#include <QDate>
#include <QMap>
#include <QSet>

#include <cmath>

namespace ondel::backoffice {

namespace {

const QString DealsDot = QStringLiteral(" \u00B7 ");

QString DealsGrouped(int n) { return core::Decimal::Format(double(n), u"#,##0"); }

bool DealVoided(const ManageDeal& d) { return d.Status == u"VOIDED"; }

}  // namespace

std::optional<qint64> DealsText::TicketQuery(const QString& q) {
    QString t = q.trimmed();
    while (t.startsWith(u'#'))
        t.remove(0, 1);
    if (t.isEmpty())
        return std::nullopt;
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    return ok && n > 0 ? std::optional<qint64>(n) : std::nullopt;
}

bool DealsText::Matches(const ManageDeal& d, const QString& q) {
    if (q.isEmpty())
        return true;
    if (const auto digits = TicketSearch::Digits(q); digits && TicketSearch::Rank(d.Ticket, *digits))
        return true;
    return d.AccountNumber.contains(q, Qt::CaseInsensitive) || d.AccountFullName.contains(q, Qt::CaseInsensitive) ||
           d.Symbol.contains(q, Qt::CaseInsensitive);
}

int DealsText::SearchRank(const ManageDeal& d, const QString& q) {
    if (const auto digits = TicketSearch::Digits(q))
        if (const auto rank = TicketSearch::Rank(d.Ticket, *digits))
            return *rank;
    return 3;
}

QString DealsText::Money(double v) { return core::NumberFormat::Unsigned(v, 2, true); }

QString DealsText::Charge(double brokerView) { return core::NumberFormat::Unsigned(brokerView, 2, true); }

QString DealsText::Cost(double stored) { return core::NumberFormat::Pattern(std::abs(stored), QStringLiteral("#,##0.00")); }

double DealsText::CommissionCost(double stored) { return std::abs(stored); }

double DealsText::BrokerCommission(const ManageDeal& d) { return std::abs(d.Commission); }

double DealsText::BrokerSwap(const ManageDeal& d) { return d.Swap == 0 ? 0 : -d.Swap; }

QString DealsText::Sfx(const ManageDeal& d) { return d.Currency.isEmpty() ? QString() : u' ' + d.Currency; }

trading::CurrencyTotals DealsText::Net(const QList<ManageDeal>& rows) {
    return trading::CurrencyTotals::Of(rows, [](const ManageDeal& d) { return d.Currency; }, [](const ManageDeal& d) { return d.RealizedPnl; });
}

QString DealsText::PendingBadge(const QString& type) {
    if (type.isEmpty())
        return {};
    if (type == u"VOID")
        return QStringLiteral("VOID PENDING");
    if (type == u"DELETE")
        return QStringLiteral("DELETE PENDING");
    return QStringLiteral("REVERSE PENDING");
}

QString DealsText::Status(const ManageDeal& d, const QString& pendingType) {
    if (d.Deleted)
        return Deleted;
    if (!pendingType.isEmpty())
        return PendingBadge(pendingType).chopped(8) + QStringLiteral(" WAITING FOR APPROVAL");
    return DealVoided(d) ? Voided : Closed;
}

QString DealsText::StatusKind(const ManageDeal& d, const QString& pendingType) {
    if (d.Deleted)
        return QStringLiteral("bad");
    if (!pendingType.isEmpty())
        return QStringLiteral("wait");
    return DealVoided(d) ? QStringLiteral("bad") : QStringLiteral("plain");
}

QString DealsText::Status(const ManageDeal& d, bool deletePending) {
    if (deletePending)
        return DeletePending;
    return DealVoided(d) ? Voided : Closed;
}

QString DealsText::StatusKind(const ManageDeal& d, bool deletePending) {
    if (deletePending)
        return QStringLiteral("wait");
    return DealVoided(d) ? QStringLiteral("bad") : QStringLiteral("plain");
}

QString DealsText::Badge(const ManageDeal& d, const QString& pendingType) {
    if (d.Deleted)
        return Deleted;
    if (const QString badge = PendingBadge(pendingType); !badge.isEmpty())
        return badge;
    return DealVoided(d) ? Voided : QString();
}

QString DealsText::FillDetails(const ManageDeal& d) { return Parts::Dot({FillDetailsTitle, d.TicketText()}); }

QString DealsText::DeleteManyTitle(int n) {
    return n == 1 ? DeleteTitle : QStringLiteral("DELETE ") + QString::number(n) + QStringLiteral(" CLOSED TRADES");
}

QString DealsText::Empty(bool loaded, bool filtered, bool ranged) {
    if (loaded)
        return filtered ? NoMatch : NoClosed;
    return ranged ? NoneInRange : NoClosed;
}

QString DealsText::Stat(int shown, int loaded, bool truncated, std::optional<int> total, std::optional<int> limit, const QString& from,
                        const QString& to, const QString& net, int deleted) {
    return DealsHeader::Text(shown, loaded, truncated, total, limit, from, to) +
           (deleted > 0 ? DealsDot + QString::number(deleted) + QStringLiteral(" DELETED") : QString()) + QStringLiteral(" \u00B7 CLOSED P/L ") + net;
}

QString DealsText::Footer(int trades, double lots, const QList<FooterRow>& rows, const QString& unit, const QString& plLabel) {
    const QString first = DealsGrouped(trades) + u' ' + unit + (trades == 1 ? QString() : QStringLiteral("S")) + DealsDot +
                          core::Decimal::Format(lots, u"#,##0.00") + QStringLiteral(" LOTS");
    if (trades == 0)
        return first;
    struct Sums {
        core::ExactDecimal Commission, Swap, Pnl;
    };
    QMap<QString, Sums> groups;   // ordered by currency code
    const auto exact = [](double v) { return core::ExactDecimal::FromDouble(v).value_or(core::ExactDecimal()); };
    for (const FooterRow& r : rows) {
        Sums& s = groups[r.Currency.isEmpty() ? QStringLiteral("USD") : r.Currency.toUpper()];
        s.Commission += exact(std::abs(r.Commission));
        s.Swap += exact(r.Swap);
        s.Pnl += exact(r.Pnl);
    }
    const auto amount = [](const core::ExactDecimal& v) { return core::NumberFormat::Pattern(v.ToDouble(), QStringLiteral("#,##0.00")); };
    if (groups.size() == 1) {
        const auto& [ccy, s] = *groups.constKeyValueBegin();
        return first + QStringLiteral(" \u00B7 COMMISSION ") + amount(s.Commission) + QStringLiteral(" \u00B7 SWAP ") + amount(s.Swap) + DealsDot + plLabel +
               u' ' + amount(s.Pnl) + u' ' + ccy;
    }
    const auto list = [&](auto pick) {
        QStringList each;
        for (auto it = groups.cbegin(); it != groups.cend(); ++it)
            each << amount(pick(it.value())) + u' ' + it.key();
        return each.join(DealsDot);
    };
    return first + QStringLiteral(" \u00B7 COMMISSION ") + list([](const Sums& s) { return s.Commission; }) + QStringLiteral(" \u00B7 SWAP ") +
           list([](const Sums& s) { return s.Swap; }) + DealsDot + plLabel + u' ' + list([](const Sums& s) { return s.Pnl; });
}

QString DealsHeader::Text(int shown, int loaded, bool truncated, std::optional<int> total, std::optional<int> limit, const QString& from,
                          const QString& to) {
    QString text = DealsGrouped(shown) + QStringLiteral(" SHOWN OF ") + DealsGrouped(loaded);
    if (!from.isEmpty())
        text += QStringLiteral(" \u00B7 FROM ") + from + (to.isEmpty() ? QString() : QStringLiteral(" TO ") + to);
    else if (!to.isEmpty())
        text += QStringLiteral(" \u00B7 UNTIL ") + to;
    if (truncated) {
        const QString n = DealsGrouped(limit.value_or(loaded));
        text += total ? QStringLiteral(" \u00B7 LATEST ") + n + QStringLiteral(" OF ") + DealsGrouped(*total) : QStringLiteral(" \u00B7 LATEST ") + n + QStringLiteral(" ONLY");
        text += from.isEmpty() && to.isEmpty() ? QStringLiteral("; USE THE DATE RANGE FOR OLDER") : QStringLiteral("; NARROW THE DATE RANGE");
    }
    return text;
}

std::optional<QString> DealsHeader::ParseDay(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return t;
    if (t.size() == 10 && QDate::fromString(t, QStringLiteral("yyyy-MM-dd")).isValid())
        return t;
    return std::nullopt;
}

QString ClosedTradeMenu::Header(const ManageDeal& d) { return TradeMenus::Head(d.TicketText(), d.Symbol, d.Side, d.Volume, d.AccountNumber); }

EntityMenuDef ClosedTradeMenu::Build(const ManageDeal& d, bool deletePending, bool readOnly, const Allows& allows) {
    const QString blocking = readOnly ? QStringLiteral("read-only role") : d.Deleted ? DeletedReason : deletePending ? PendingReason : QString();
    const QString voidReason = !blocking.isEmpty() ? blocking : DealVoided(d) ? VoidedReason : QString();
    EntityMenuItem client;
    client.Id = QStringLiteral("client");
    client.Label = QStringLiteral("Open client");
    client.Enabled = allows && allows(QStringLiteral("CLI"));
    client.Reason = client.Enabled ? QString() : QStringLiteral("not in your menu");
    client.KeyHint = QStringLiteral("Enter");
    client.Primary = true;
    EntityMenuItem voidItem;
    voidItem.Id = QStringLiteral("void");
    voidItem.Label = QStringLiteral("Void trade\u2026");
    voidItem.Section = MenuSection::Trading;
    voidItem.Enabled = voidReason.isEmpty();
    voidItem.Reason = voidReason;
    EntityMenuItem del;
    del.Id = QStringLiteral("delete");
    del.Label = QStringLiteral("Delete trade\u2026");
    del.Section = MenuSection::Trading;
    del.Enabled = blocking.isEmpty();
    del.Reason = blocking;
    del.Danger = true;
    return {Header(d), {client, voidItem, del}};
}

PickerModel ClosedTradeMenu::CopyItems(const ManageDeal& d) {
    const QString ticket = d.TicketText();
    return {{{QStringLiteral("ticket"), QStringLiteral("Ticket #"), ticket, !ticket.isEmpty(), ticket.isEmpty() ? QStringLiteral("no ticket") : QString(),
              QString()},
             {QStringLiteral("account"), QStringLiteral("Account"), d.AccountNumber, true, QString(), QString()}},
            QString()};
}

QString ClosedTradeMenu::CopyValue(const ManageDeal& d, const QString& id) {
    if (id == u"ticket") {
        QString ticket = d.TicketText();
        return ticket.startsWith(u'#') ? ticket.mid(1) : ticket;
    }
    return d.AccountNumber;
}

ImpactRow DealImpact::Pnl(const QString& label, std::optional<double> v, const QString& sfx) {
    if (!v)
        return {label, QString(), QStringLiteral("mu")};
    return PositionImpact::Pnl(label, v, sfx);
}

QList<ImpactRow> DealImpact::Delete(const ManageDeal& d) {
    return {{QStringLiteral("Closed trade"), ClosedTradeMenu::Header(d), {}},
            {QStringLiteral("Client"), d.AccountFullName, {}},
            Pnl(QStringLiteral("Closed P/L"), d.RealizedPnl, DealsText::Sfx(d)),
            {QStringLiteral("Closed (UTC)"), d.ClosedAt, QStringLiteral("mu")}};
}

QList<ImpactRow> DealImpact::Void(const ManageDeal& d) { return Delete(d); }

QList<ImpactRow> DealImpact::DeleteMany(const QList<ManageDeal>& rows) {
    QSet<QString> accounts;
    double lots = 0;
    for (const ManageDeal& d : rows) {
        accounts.insert(d.AccountNumber);
        lots += d.Volume;
    }
    const trading::CurrencyTotals net = DealsText::Net(rows);
    const bool gains = std::all_of(net.Parts().cbegin(), net.Parts().cend(), [](const auto& p) { return p.second >= 0; });
    return {{QStringLiteral("Closed trades"), QString::number(rows.size()) + QStringLiteral(" selected"), {}},
            {QStringLiteral("Accounts"), QString::number(accounts.size()), {}},
            {QStringLiteral("Volume (lots)"), core::Decimal::Format(lots, u"#,##0.##"), {}},
            {QStringLiteral("Closed P/L"), net.TextCcy(QStringLiteral("#,##0.00")), gains ? QStringLiteral("up") : QStringLiteral("dn")}};
}

QList<Figure> DealFigures::For(const ManageDeal& d, const std::function<QString(const QString&)>& stamp) {
    const auto when = [&stamp](const QString& t) { return t.isEmpty() || !stamp ? t : stamp(t); };
    const ImpactRow pnl = DealImpact::Pnl(QString(), d.RealizedPnl, DealsText::Sfx(d));
    return {{QStringLiteral("Volume (lots)"), core::Decimal::Format(d.Volume, u"0.00"), {}, {}},
            {QStringLiteral("Open price"), d.OpenPrice, {}, {}},
            {QStringLiteral("Close price"), d.ClosePrice, {}, {}},
            {QStringLiteral("Commission"), DealsText::Cost(d.Commission) + DealsText::Sfx(d), {}, {}},
            {QStringLiteral("Swap"), core::NumberFormat::Unsigned(DealsText::BrokerSwap(d), 2, true) + DealsText::Sfx(d), {}, {}},
            {QStringLiteral("Closed P/L"), pnl.Value, pnl.Tone, {}},
            {QStringLiteral("Trade handling"), ClientPage::Handling(d), {}, {}},
            {QStringLiteral("Opened (UTC)"), when(d.OpenedAt), {}, {}},
            {QStringLiteral("Closed (UTC)"), when(d.ClosedAt), {}, {}}};
}

QString CloseReasonLabel::Display(const QString& note) {
    for (const QString& prefix : Prefixes)
        if (note.startsWith(prefix + Tag))
            return prefix + note.mid(prefix.size() + Tag.size());
    return note;
}

const QStringList& ClosedTradeCsv::Header() {
    static const QStringList header{"Ticket #",   "Account", "Client", "Symbol",        "Side",        "Volume (lots)", "Open price", "Close price",
                                    "Currency",   "Commission", "Swap", "Closed P/L", "Trade handling", "Opened (UTC)", "Closed (UTC)", "Status"};
    return header;
}

QString ClosedTradeCsv::G(const QString& v) { return core::FormulaGuard::Cell(v); }

QString ClosedTradeCsv::M(double v) { return core::Decimal::Format(v, u"0.00"); }

QString ClosedTradeCsv::Build(const QList<ManageDeal>& rows) {
    QList<QStringList> lines;
    lines.reserve(rows.size());
    for (const ManageDeal& d : rows)
        lines.append({d.TicketText(), G(d.AccountNumber), G(d.AccountFullName), G(d.Symbol), G(d.Side), core::Decimal::Format(d.Volume, u"0.########"),
                      G(d.OpenPrice), G(d.ClosePrice), G(d.Currency), M(std::abs(d.Commission)), M(DealsText::BrokerSwap(d)),
                      d.RealizedPnl ? M(*d.RealizedPnl) : QString(), ClientPage::Handling(d), G(d.OpenedAt), G(d.ClosedAt),
                      DealVoided(d) ? DealsText::Voided : DealsText::Closed});
    return ReportRange::Csv(Header(), lines);
}

}  // namespace ondel::backoffice
