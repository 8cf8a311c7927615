#include "shared/backoffice/hedging/CoverageOrders.h"

#include "shared/api/Changes.h"
#include "shared/backoffice/framework/ServerRefusal.h"

#include <cmath>
#include <optional>

namespace ondel::backoffice {

namespace {

// A position or an order of the coverage account, as the staff lists show it.
struct CoverageHeld {
    QString Id, Symbol, Side;
    double Volume = 0;
};

// The rows of one list that belong to the account, appended to out; false when the list cannot be read whole (cut
// at the row limit, or not a list of rows with ids): such a list never shows an order missing.
bool CoverageRowsOf(const api::ApiResult<io::JsonElement>& r, QStringView listKey, QStringView idMember, QStringView accountMember,
                    const QString& account, QStringView symbolMember, QList<CoverageHeld>& out) {
    const auto rows = api::ReadLookupRows(r, listKey, idMember);
    if (!rows || r.Truncated())
        return false;
    for (const io::JsonElement& row : *rows) {
        if (row.Get(accountMember).String() != account)
            continue;
        const io::JsonElement volume = row.Get(u"volume");
        const std::optional<double> lots = volume.IsString() ? std::optional(volume.String().toDouble()) : volume.Double();
        if (!lots)
            return false;
        out.append({row.Get(idMember).String(), row.Get(symbolMember).String(), row.Get(u"side").String(), *lots});
    }
    return true;
}

// What the coverage account holds now: its open positions, its pending orders and its orders waiting for the dealer;
// none when one of the lists cannot be read.
QCoro::Task<std::optional<QList<CoverageHeld>>> CoverageHeldAsync(BackOfficeClient& client, QString accountId, QString accountNumber) {
    QList<CoverageHeld> held;
    const auto positions = co_await client.Get(QStringLiteral("/api/manage/positions?accountId=") + api::ApiClient::Escape(accountId), {});
    if (!CoverageRowsOf(positions, u"rows", u"id", u"accountId", accountId, u"symbolName", held))
        co_return std::nullopt;
    const auto desk = co_await client.Get(QStringLiteral("/api/manage/dealing-desk"), {});
    if (!CoverageRowsOf(desk, u"restingOrders", u"orderId", u"accountNumber", accountNumber, u"symbol", held))
        co_return std::nullopt;
    const auto queue = co_await client.Get(QStringLiteral("/api/manage/dealing-queue"), {});
    if (!CoverageRowsOf(queue, u"rows", u"id", u"accountNumber", accountNumber, u"symbol", held) ||
        !CoverageRowsOf(queue, u"requotedRows", u"id", u"accountNumber", accountNumber, u"symbol", held))
        co_return std::nullopt;
    co_return held;
}

// The positions and orders like the order (its symbol, side and volume) that the account did not hold before it.
int CoverageLike(const CoverageOrderLost& order, const QList<CoverageHeld>& now) {
    const double volume = order.Volume.toDouble();
    int n = 0;
    for (const CoverageHeld& h : now)
        n += (!order.BeforeKnown || !order.Before.contains(h.Id)) && h.Symbol.compare(order.Symbol, Qt::CaseInsensitive) == 0 &&
             h.Side.compare(order.Side, Qt::CaseInsensitive) == 0 && std::abs(h.Volume - volume) < 1e-9;
    return n;
}

// The coverage account's id and number; none when it cannot be read, empty when there is none.
QCoro::Task<std::optional<std::pair<QString, QString>>> CoverageAccountOfAsync(BackOfficeClient& client) {
    const auto state = co_await client.FetchCoverageAccountAsync();
    if (!state.Ok())
        co_return std::nullopt;
    const QString id = state.Value().CoverageAccountId;
    const QString number = state.Value().CoverageAccountNumber.isEmpty() ? id : state.Value().CoverageAccountNumber;
    co_return std::pair{id, number};
}

QString CoveragePress(const QString& symbol, const QString& side, const QString& volume, const QString& type, const QString& price) {
    return QStringList{symbol.toUpper(), side.toUpper(), volume, type.toUpper(), price}.join(u'\n');
}

void CoverageEnded(CoverageOnce& once, const QString& press, bool acted, const std::optional<CoverageOrderLost>& unknown) {
    once.Sends.End(CoverageOrders::Key);
    if (unknown)
        once.Kept.insert(CoverageOrders::Key, *unknown);
    once.Acted(CoverageOrders::Key, press, acted);
}

}  // namespace

QCoro::Task<CoverageOrderRun> CoverageOrders::PlaceAsync(BackOfficeClient& client, CoverageOnce& once, QString symbol, QString side,
                                                         QString volume, QString slPrice, QString tpPrice, QString type, QString price) {
    using Run = CoverageOrderRun;
    const QString press = CoveragePress(symbol, side, volume, type, price);
    // The second click of a double click sends nothing, and says so.
    if (once.Repeated(Key, press))
        co_return Run{false, JustSentText, false};
    if (!once.Sends.TryBegin(Key))
        co_return Run{};
    // An order kept unknown is settled first: the same order placed sends nothing; otherwise this press may send.
    if (const auto kept = once.Kept.constFind(Key); kept != once.Kept.constEnd()) {
        CoverageOrderLost lost = *kept;
        // Sent while the coverage account could not be read: which account it went to is read now.
        std::optional<std::pair<QString, QString>> account{std::pair{lost.AccountId, lost.AccountNumber}};
        if (lost.AccountId.isEmpty())
            account = co_await CoverageAccountOfAsync(client);
        std::optional<QList<CoverageHeld>> now;
        if (account && !account->first.isEmpty())
            now = co_await CoverageHeldAsync(client, account->first, account->second);
        else if (account)
            now = QList<CoverageHeld>();   // no coverage account: the server placed nothing
        if (!now) {
            CoverageEnded(once, press, false, std::nullopt);
            co_return Run{false, LostUnread, false};
        }
        once.Kept.remove(Key);
        if (lost.Press == press) {
            const int like = CoverageLike(lost, *now);
            if (!lost.BeforeKnown) {
                CoverageEnded(once, press, false, std::nullopt);
                co_return Run{false, EarlierUnknown.arg(like), false};
            }
            if (like > 0) {
                CoverageEnded(once, press, false, std::nullopt);
                co_return Run{false, EarlierPlaced, true};
            }
        }
    }
    // The account before the send, so that a lost answer is told by an order it did not hold.
    CoverageOrderLost order;
    order.Press = press;
    order.Symbol = symbol;
    order.Side = side;
    order.Volume = volume;
    order.BeforeKnown = false;
    const auto account = co_await CoverageAccountOfAsync(client);
    if (account && !account->first.isEmpty()) {
        order.AccountId = account->first;
        order.AccountNumber = account->second;
        if (const auto before = co_await CoverageHeldAsync(client, order.AccountId, order.AccountNumber)) {
            for (const CoverageHeld& h : *before)
                order.Before.insert(h.Id);
            order.BeforeKnown = true;
        }
    }
    const auto r = co_await client.PlaceCoverageOrderAsync(symbol, side, volume, slPrice, tpPrice, {}, type, price);
    Run run{true, Placed, true};
    std::optional<CoverageOrderLost> unknown;
    if (!r.Ok() && !r.OutcomeUnknown()) {
        run = {true, QStringLiteral("Hedge order: FAILED \u00B7 ") + ServerRefusal::From(r).Message, false};
    } else if (!r.Ok()) {
        std::optional<QList<CoverageHeld>> after;
        if (!order.AccountId.isEmpty())
            after = co_await CoverageHeldAsync(client, order.AccountId, order.AccountNumber);
        const int like = after ? CoverageLike(order, *after) : 0;
        if (after && like > 0 && order.BeforeKnown) {
            run = {true, Placed, true};
        } else if (after && like == 0) {
            run = {true, NotPlaced, false};
        } else {
            // Not known to have failed: it may well be on the account. Kept, so that the next press reads first.
            run = {true, LostUnread, false};
            unknown = order;
        }
    }
    CoverageEnded(once, press, run.Placed, unknown);
    co_return run;
}

}  // namespace ondel::backoffice
