/*
 * Gathers one account's open positions, closed deals and ledger rows and prepares the figures and
 * texts of its statement. The constructor filters and sorts the three sections and adds up the
 * totals once; the other methods read those results or format single values. The sections as
 * received are kept beside the filtered lists, so that one which was not supplied can be told from
 * one with no rows.
 */
#include "shared/backoffice/statements/AccountStatement.h"

#include "shared/backoffice/dealing/ClosedTrades.h"
#include "shared/backoffice/statements/StatementMoney.h"
#include "shared/trading/history/HistoryTotals.h"
#include "shared/trading/statement/StatementExport.h"

#include <algorithm>

namespace ondel::backoffice {

using core::ExactDecimal;

namespace {

// The account's rows of a section in ascending order of their time text, ties in the server's order.
template <typename T, typename Keep, typename Key>
QList<T> AccountRows(const StatementCsv::Section<T>& section, Keep keep, Key key) {
    QList<T> out;
    // A section that was not supplied gives an empty list here; MissingSections reports the
    // difference.
    if (!section.Rows)
        return out;
    for (const T& row : *section.Rows)
        if (keep(row))
            out.append(row);
    // Comparing the texts gives time order only while they all share one fixed-width format. A
    // plain sort would not keep the order of rows with equal times.
    std::stable_sort(out.begin(), out.end(), [&](const T& a, const T& b) { return QString::compare(key(a), key(b), Qt::CaseSensitive) < 0; });
    return out;
}

}  // namespace

AccountStatement::AccountStatement(ManageAccount account, StatementCsv::Section<ManagePosition> positions,
                                   StatementCsv::Section<ManageDeal> deals, StatementCsv::Section<AccountTimelineRow> ledger,
                                   const QDateTime& nowUtc, Branding branding)
    : _a(std::move(account)), _b(std::move(branding)), _nowUtc(nowUtc.toUTC()), _pos(std::move(positions)), _deals(std::move(deals)),
      _led(std::move(ledger)) {
    // Reads the members, not the parameters, which were moved from in the initializer list.
    _open = AccountRows(_pos, [&](const ManagePosition& p) { return p.AccountId == _a.Id; }, [](const ManagePosition& p) { return p.OpenedAt; });
    // Deals are matched by account number, whereas positions are matched by account id.
    _closed = AccountRows(_deals, [&](const ManageDeal& d) { return d.AccountNumber == _a.AccountNumber; },
                          [](const ManageDeal& d) { return d.ClosedAt; });
    // Filtered by kind only and not by account, so the timeline passed in must already belong to
    // this account.
    _ledger = AccountRows(_led, [](const AccountTimelineRow& r) { return r.Kind == u"Ledger"; }, [](const AccountTimelineRow& r) { return r.Time; });
    for (const ManageDeal& d : _closed) {
        // Voided deals stay in _closed but add nothing to the count, the wins or the sums.
        if (Voided(d))
            continue;
        ++_counted;
        // Each amount goes through StatementMoney::Of before it is added, so the total is a sum of
        // converted amounts. A missing P/L adds zero but still counts as a deal.
        _closedPnl += StatementMoney::Of(d.RealizedPnl.value_or(0));
        _closedCommission += StatementMoney::Of(Commission(d.Commission));
        _closedSwap += StatementMoney::Of(d.Swap);
        // Only a known profit above zero is a win; a break-even deal is counted but not won.
        if (d.RealizedPnl && *d.RealizedPnl > 0)
            ++_wins;
    }
    for (const ManagePosition& p : _open) {
        _floating += StatementMoney::Of(p.FloatingPnl.value_or(0));
        // Open commission and swap are kept apart from the closed sums, which are the ones
        // SummaryRows shows.
        _openCommission += StatementMoney::Of(Commission(p.Commission));
        _openSwap += StatementMoney::Of(p.Swap);
    }
}

// Ranges from 0 to 3. A section that was supplied with no rows is not missing.
int AccountStatement::MissingSections() const { return int(!_pos.Rows) + int(!_deals.Rows) + int(!_led.Rows); }

QString AccountStatement::Ccy() const { return _a.Currency.isEmpty() ? QStringLiteral("USD") : _a.Currency; }

QString AccountStatement::Generated() const { return _nowUtc.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss")) + QStringLiteral(" UTC"); }

QList<std::pair<QString, QString>> AccountStatement::HeaderRows() const {
    const std::pair<QString, QString> all[] = {
        {QStringLiteral("Account"), _a.AccountNumber},
        {QStringLiteral("Name"), _a.FullName},
        {QStringLiteral("E-mail"), _a.Email},
        {QStringLiteral("Server"), _a.AccountMode},
        {QStringLiteral("Group"), _a.GroupName},
        {QStringLiteral("Currency"), Ccy()},
        {QStringLiteral("Leverage"), QStringLiteral("1:") + QString::number(_a.Leverage)},
        {QStringLiteral("Period"), QStringLiteral("All activity")},
        {QStringLiteral("Generated"), Generated()},
    };
    QList<std::pair<QString, QString>> out;
    // Fields the account leaves blank drop out of the header instead of showing a title with no
    // value. Currency always remains because Ccy falls back to USD.
    for (const auto& row : all)
        if (!row.second.isEmpty())
            out.append(row);
    return out;
}

// Commission and Swap cover closed deals that are not voided; open positions contribute only the
// floating P/L.
QList<AccountStatement::SummaryRow> AccountStatement::SummaryRows() const {
    return {{QStringLiteral("Balance"), StatementMoney::Of(_a.Balance), false},
            {QStringLiteral("Credit"), StatementMoney::Of(_a.Credit), false},
            {QStringLiteral("Floating P/L"), _floating, true},
            {QStringLiteral("Closed P/L"), _closedPnl, true},
            {QStringLiteral("Commission"), _closedCommission, true},
            {QStringLiteral("Swap"), _closedSwap, true},
            {QStringLiteral("Net (closed deals)"), Net(), true}};
}

double AccountStatement::Commission(double commission) { return trading::HistoryTotals::ClientCommission(commission); }

bool AccountStatement::Voided(const ManageDeal& deal) { return deal.Status == u"VOIDED"; }

std::optional<double> AccountStatement::Amount(const QString& text) {
    const auto d = ExactDecimal::Parse(text);
    // Text that does not parse gives an unset value, so callers can tell it from a real zero.
    return d ? std::optional<double>(d->ToDouble()) : std::nullopt;
}

QString AccountStatement::Side(const QString& side) {
    if (side.compare(QLatin1String("buy"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("buy");
    if (side.compare(QLatin1String("sell"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("sell");
    return side.toLower();
}

// A ticket of zero or below counts as absent and is replaced by the fallback text.
QString AccountStatement::Ticket(qint64 ticket, const QString& fallback) { return ticket > 0 ? QString::number(ticket) : fallback; }

QString AccountStatement::T(const QString& time) { return time.isEmpty() ? QString() : trading::StatementExport::T(time); }

QString AccountStatement::Note(const AccountTimelineRow& row) { return CloseReasonLabel::Display(row.Note); }

QString AccountStatement::Accent(const QString& hex) {
    // Accepts "#" plus six or eight digits; any other length, or a character that is not a hex
    // digit, gives the default grey.
    if ((hex.size() != 7 && hex.size() != 9) || !hex.startsWith(u'#'))
        return QStringLiteral("#333333");
    for (qsizetype i = 1; i < hex.size(); ++i) {
        const char16_t c = hex[i].unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return QStringLiteral("#333333");
    }
    // Drops the last two of eight digits: "#1A2B3C80" becomes "#1A2B3C".
    return hex.left(7);
}

QString AccountStatement::Logo(const QString& dataUri, const QString& alt) {
    // Only an embedded image is accepted, so the statement does not load a logo from elsewhere.
    // Other text, including an empty one, gives no tag at all.
    if (!dataUri.startsWith(QLatin1String("data:image/")))
        return QString();
    // Both values land inside double-quoted attributes, which is why each one is escaped first.
    return QStringLiteral("<img src=\"") + trading::StatementExport::Escape(dataUri) + QStringLiteral("\" alt=\"") +
           trading::StatementExport::Escape(alt) + QStringLiteral("\">");
}

}  // namespace ondel::backoffice
