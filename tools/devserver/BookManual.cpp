/*
 * Books a position that staff enter at a price and open time of their own choosing, or previews
 * what it would do to the account. A trial position is built first and valued at the current close
 * price, and the margin level that would follow decides whether it may stand. Only then does it
 * join the book's shared position list, leave an audit entry and go out as an event.
 */
#include "Accounts.h"
#include "Book.h"
#include "Market.h"

#include "shared/io/JsonWriter.h"

using ondel::io::JsonWriter;

Reply TradingBook::AddManual(const QString& account, const SymbolSpec& s, bool isBuy, double volume, double openPrice,
                             qint64 openedMs, std::optional<double> sl, std::optional<double> tp, const QString& reason,
                             bool dryRun, const QString& origin) {
    Account* a = _accounts.Find(account);
    if (!a)
        return Reply::Error(404, "ACCOUNT_NOT_FOUND", "No such account");
    // Nothing in the book changes while this local copy is being worked out, so a dry run or a
    // refusal can simply drop it.
    Position p;
    p.Account = account;
    p.Symbol = s.Name;
    p.IsBuy = isBuy;
    p.Volume = p.OpenedVolume = volume;
    p.OpenPrice = openPrice;
    p.Sl = sl;
    p.Tp = tp;
    p.OpenedMs = openedMs;
    p.Source = QStringLiteral("MANUAL");

    const Summary before = SummaryOf(*a);
    const double pnl = PnlOf(p, ClosePriceOf(p), volume);
    const double margin = before.Margin + MarginOf(s, volume, openPrice, a->Leverage);
    // The new margin counts at the opening price, the profit at today's. Equity 1000, a floating
    // loss of 100 and a total margin of 300 give 900 / 300 * 100 = 300 percent.
    const double level = margin > 0 ? (before.Equity + pnl) / margin * 100 : 0;
    if (dryRun) {
        JsonWriter w;
        w.BeginObject();
        if (level <= a->StopOutLevel)
            w.Key("refused").String(QStringLiteral("The margin level after booking would be at or below the stop-out level"));
        w.Key("preview").BeginObject();
        w.Key("openPrice").String(QString::number(openPrice, 'f', s.Digits));
        w.Key("floatingPnl").String(QString::number(pnl, 'f', 2));
        w.Key("marginUsedAfter").String(QString::number(margin, 'f', 2));
        w.Key("marginLevelAfter").String(QString::number(level, 'f', 1));
        w.Key("stopOutLevel").String(QString::number(a->StopOutLevel, 'f', 1));
        w.Key("currency").String(a->Currency);
        w.EndObject().EndObject();
        return Reply::Json(w.Take());
    }
    if (level <= a->StopOutLevel)
        return Reply::Error(400, "NOT_ENOUGH_MARGIN", "The margin level after booking would be at or below the stop-out level");

    // Id and ticket are drawn only after the margin check, so previews and refusals use up no
    // numbers.
    p.Id = QStringLiteral("pos-%1").arg(_nextId++);
    p.Ticket = _nextTicket++;
    _positions.append(p);
    const Position& stored = _positions.last();
    _audit.append({account, NowMs(), QStringLiteral("Manual position %1 booked by staff: %2").arg(stored.Id, reason)});
    JsonWriter ev;
    ev.BeginObject().Key("type").String("OrderFilled").Key("order_id").String(QString());
    ev.Key("position_id").String(stored.Id).Key("symbol").String(stored.Symbol);
    ev.Key("price").Double(openPrice).Key("origin_client_id").String(origin);
    ev.Key("position").Element(ondel::io::ParseJson(PositionJson(stored)));
    // Booking leaves the balance alone, because the result is still floating.
    ev.Key("balance").Double(a->Balance).EndObject();
    Emit(account, ev.Take());
    return Reply::Json("{\"position\":" + PositionJson(stored) + "}", 201);
}
