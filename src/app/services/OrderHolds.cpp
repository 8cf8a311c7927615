// The held trades of the live account: read when it goes live, written with every change, settled by the reads
// of the books that show what became of them.
#include "app/services/OrderSend.h"

#include "app/services/MarketDataService.h"
#include "app/services/PositionCloses.h"
#include "app/services/ServiceState.h"
#include "app/services/SessionFlow.h"
#include "app/services/TradingJournal.h"
#include "shared/api/PlainError.h"

namespace ondel::app {

namespace {

// Flattens the three live tables into the one record that is saved. The table keys are not kept,
// since UseHoldsOf rebuilds them from the records: HoldKey for an order, Before.Id for a close,
// OrderId for a cancel.
trading::HeldTrades HeldOf(const ServiceState& s) {
    trading::HeldTrades held;
    for (const QList<ServiceState::UnsettledOrder>& list : s.UnsettledOrders)
        held.Orders.append(list);
    for (const ServiceState::UnsettledClose& c : s.UnsettledCloses)
        held.Closes.append(c);
    for (const ServiceState::UnsettledCancel& c : s.UnsettledCancels)
        held.Cancels.append(c);
    return held;
}

}  // namespace

// Switches the live tables to the holds of one account. They are emptied and HoldsFile is set
// before the file is read, so a load that fails leaves no hold of the previous account behind and
// nothing is saved under its path.
void OrderSend::UseHoldsOf(const QString& host, const QString& account) {
    const QString file = trading::HeldTrades::PathFor(_service.Session().CacheFolder(), host, account);
    _s.UnsettledOrders.clear();
    _s.UnsettledCloses.clear();
    _s.UnsettledCancels.clear();
    _s.AbsentOrders.clear();
    _s.HoldsFile = file;
    _s.HoldsUnreadable = false;
    // Asked before the insert below, which would make the answer always true. It picks the wording
    // of Since and nothing else.
    const bool again = _s.HoldsLoaded.contains(file);
    _s.HoldsLoaded.insert(file);
    const auto loaded = trading::HeldTrades::Load(file);
    // Without a value the tables stay empty, which must not pass for "nothing is held". The flag
    // makes ReadFirstWhileHoldsUnreadableAsync read the server before the next order goes out.
    if (!loaded.Value) {
        _s.HoldsUnreadable = true;
        if (auto log = api::PlainError::RawLog())
            log(QStringLiteral("held trades load: ") + loaded.Problem);
        Journal(QStringLiteral("Orders and closes left unknown before could not be read · the next order or close reads the "
                               "server first"),
                QStringLiteral("order"));
        return;
    }
    // Read from its copy or backup: what it holds is kept, and as some hold may be missing, the next press reads
    // the server first.
    if (loaded.From != io::SafeJsonFile::Source::Primary && !loaded.Problem.isEmpty()) {
        _s.HoldsUnreadable = true;
        if (auto log = api::PlainError::RawLog())
            log(QStringLiteral("held trades read from their copy: ") + loaded.Problem);
        Journal(QStringLiteral("Orders and closes left unknown before were read from a copy · the next order or close reads "
                               "the server first"),
                QStringLiteral("order"));
    }
    // A non-empty Since marks a hold as loaded from the file rather than made while this account
    // was live. SettleHeldAfterGoLiveAsync settles only marked holds, and the journal lines end
    // with these words, as in "confirmed after a restart".
    const QString since = again ? QStringLiteral("on signing in again") : QStringLiteral("after a restart");
    for (trading::HeldOrder o : loaded.Value->Orders) {
        o.Since = since;
        // One key may have several orders, so they are appended in file order. Closes and cancels
        // below go in by id, where a second record with the same id replaces the first.
        _s.UnsettledOrders[HoldKey(o.Order)].append(o);
    }
    for (trading::HeldClose c : loaded.Value->Closes) {
        c.Since = since;
        _s.UnsettledCloses.insert(c.Before.Id, c);
    }
    for (trading::HeldCancel c : loaded.Value->Cancels) {
        c.Since = since;
        _s.UnsettledCancels.insert(c.OrderId, c);
    }
}

// Drops the holds from memory and leaves their file as it is, to be read by the next UseHoldsOf.
// Clearing HoldsFile matters: with it set, a later SaveHolds would write the emptied tables over
// the file. HoldsLoaded is kept, so a later load of the same file reads "on signing in again".
void OrderSend::ForgetHolds() {
    _s.UnsettledOrders.clear();
    _s.UnsettledCloses.clear();
    _s.UnsettledCancels.clear();
    _s.AbsentOrders.clear();
    _s.HoldsFile.clear();
    _s.HoldsUnreadable = false;
}

// Writes the whole set each time, so it has to run after the tables are changed. A failed save is
// journaled and the holds stay in memory, where this session can still settle them.
void OrderSend::SaveHolds() {
    if (_s.HoldsFile.isEmpty())
        return;
    const auto saved = trading::HeldTrades::Save(_s.HoldsFile, HeldOf(_s));
    if (!saved.Ok)
        Journal(QStringLiteral("Orders and closes left unknown could not be saved (") + saved.Error
                    + QStringLiteral("): a restart would not know them, check Positions"),
                QStringLiteral("order"));
}

// The file is the path the caller took when its press began, as another account may have gone live
// while it waited. If the path is still the current one, the hold joins the live tables. Two empty
// paths are equal as well: the hold is then kept in memory and SaveHolds returns at once.
void OrderSend::HoldOrder(const QString& file, const trading::HeldOrder& held) {
    if (file == _s.HoldsFile) {
        _s.UnsettledOrders[HoldKey(held.Order)].append(held);
        SaveHolds();
        return;
    }
    // The press began with no file in use and one has been set since. The hold is not put under an
    // account it may not belong to.
    if (file.isEmpty())
        return;
    // Sent under an account that is no longer live: its own file keeps the hold for when it is live again.
    HoldInOther(file, [&](trading::HeldTrades& other) { other.Orders.append(held); });
}

// Loads the other account's file, lets the caller add to it and saves it again. The live tables
// are not touched, so the hold shows up when UseHoldsOf next opens that file.
void OrderSend::HoldInOther(const QString& file, const std::function<void(trading::HeldTrades&)>& add) {
    auto loaded = trading::HeldTrades::Load(file);
    if (!loaded.Value) {
        // Never replaced by this one hold: still unreadable, it makes that account read the server before it trades.
        if (auto log = api::PlainError::RawLog())
            log(QStringLiteral("held trades of an account not live left as they are: ") + loaded.Problem);
        return;
    }
    add(*loaded.Value);
    const auto saved = trading::HeldTrades::Save(file, *loaded.Value);
    if (!saved.Ok)
        if (auto log = api::PlainError::RawLog())
            log(QStringLiteral("held trades save: ") + saved.Error);
}

void OrderSend::HoldClose(const QString& file, const trading::HeldClose& held) {
    if (file == _s.HoldsFile) {
        _s.UnsettledCloses.insert(held.Before.Id, held);
        SaveHolds();
        return;
    }
    if (file.isEmpty())
        return;
    HoldInOther(file, [&](trading::HeldTrades& other) {
        // Keeps one hold for each position, as the insert into the live table does: the newer one
        // replaces the older.
        other.Closes.removeIf([&](const trading::HeldClose& c) { return c.Before.Id == held.Before.Id; });
        other.Closes.append(held);
    });
}

void OrderSend::HoldCancel(const QString& file, const trading::HeldCancel& held) {
    if (file == _s.HoldsFile) {
        _s.UnsettledCancels.insert(held.OrderId, held);
        SaveHolds();
        return;
    }
    if (file.isEmpty())
        return;
    HoldInOther(file, [&](trading::HeldTrades& other) {
        // One hold for each order id here too, so a repeated cancel does not pile up in the file.
        other.Cancels.removeIf([&](const trading::HeldCancel& c) { return c.OrderId == held.OrderId; });
        other.Cancels.append(held);
    });
}

// Settles the held orders that a read shows, matching them by idempotency key. A hold the list
// does not show stays as it is: absence is judged by the callers that know when their read began.
void OrderSend::SettleHeldFrom(const QList<api::OrderInfo>& all) {
    if (_s.UnsettledOrders.isEmpty())
        return;
    // Maps each key to its row, so the list is walked once and not again for every hold. Orders
    // without a key are left out, as an empty key identifies nothing.
    QHash<QString, qsizetype> byKey;
    for (qsizetype i = 0; i < all.size(); ++i)
        if (!all[i].IdempotencyKey.isEmpty())
            byKey.insert(all[i].IdempotencyKey, i);
    bool changed = false;
    for (auto it = _s.UnsettledOrders.begin(); it != _s.UnsettledOrders.end();) {
        it->removeIf([&](const ServiceState::UnsettledOrder& e) {
            const auto found = byKey.constFind(e.Key);
            if (found == byKey.cend())
                return false;
            Journal(FoundLine(e.Order, all[*found], e.VolumeText, e.Price, e.Since), QStringLiteral("order"));
            changed = true;
            return true;
        });
        // An emptied list must not stay in the table. SettleHeldByReadLater takes constFirst() of
        // the first list, and SettleEarlierOrdersAsync takes the mere presence of a key for a held
        // order.
        it = it->isEmpty() ? _s.UnsettledOrders.erase(it) : std::next(it);
    }
    if (changed)
        SaveHolds();
}

// Starts one background read that may settle the held orders and returns without waiting for it. A
// call made while it runs only asks for another pass, so three calls during one read lead to one
// further read, not three.
void OrderSend::SettleHeldByReadLater() {
    if (_s.UnsettledOrders.isEmpty())
        return;
    if (_heldReadArmed) {
        _heldReadAgain = true;
        return;
    }
    _heldReadArmed = true;
    // The object and its life token are parameters, not captures: parameters are copied into the
    // coroutine's frame, while the captures of a temporary lambda would be gone after the first
    // suspension.
    [](OrderSend* self, std::weak_ptr<int> life) -> QCoro::Task<void> {
        do {
            if (life.expired())
                co_return;
            // Cleared before the read starts, so that a request made during it is seen by the loop
            // condition.
            self->_heldReadAgain = false;
            if (self->_s.UnsettledOrders.isEmpty() || !self->_s.IsLive.load())
                break;
            // Whichever key comes first will do, since the read behind it is matched against all
            // the held orders.
            const QString key = self->_s.UnsettledOrders.cbegin()->constFirst().Key;
            try {
                // The look-up's read is applied by ApplyAllOrders, which settles every held key it shows.
                co_await self->FindOrderByKeyAsync(key);
            } catch (...) {
            }
        } while (!life.expired() && self->_heldReadAgain);
        if (!life.expired())
            self->_heldReadArmed = false;
    }(this, _life);
}

// Settles what was left over from before the account went live, with a single read. It works on
// marked holds only: one made in this session may belong to an order sent after the read began, so
// its absence from that read proves nothing.
QCoro::Task<void> OrderSend::SettleHeldAfterGoLiveAsync() {
    const std::weak_ptr<int> life = _life;
    const QString file = _s.HoldsFile;
    bool fromBefore = false;
    for (const QList<ServiceState::UnsettledOrder>& list : std::as_const(_s.UnsettledOrders))
        for (const ServiceState::UnsettledOrder& e : list)
            fromBefore = fromBefore || !e.Since.isEmpty();
    for (const ServiceState::UnsettledClose& c : std::as_const(_s.UnsettledCloses))
        fromBefore = fromBefore || !c.Since.isEmpty();
    for (const ServiceState::UnsettledCancel& c : std::as_const(_s.UnsettledCancels))
        fromBefore = fromBefore || !c.Since.isEmpty();
    if (!fromBefore)
        co_return;
    // One read of the books: the orders it shows by their keys were settled as it was applied (SettleHeldFrom).
    const BookRead read = co_await ReadBooksAfterNoAnswerAsync();
    // If another account went live during the read, the tables now hold that account's records and
    // the answer does not apply to them.
    if (life.expired() || _s.HoldsFile != file)
        co_return;
    bool changed = false;
    if (read.Orders) {
        for (auto it = _s.UnsettledOrders.begin(); it != _s.UnsettledOrders.end();) {
            it->removeIf([&](const ServiceState::UnsettledOrder& e) {
                if (e.Since.isEmpty())
                    return false;
                // Orders shown by the read have already left the table, so a marked one still here
                // was not on the server. KeepAbsentKey saves its key, and a repeat of the same
                // order is sent under it again.
                Journal(QStringLiteral("Earlier ") + HeldHead(e) + QStringLiteral(" not placed · confirmed ") + e.Since,
                        QStringLiteral("order"));
                KeepAbsentKey(e);
                changed = true;
                return true;
            });
            it = it->isEmpty() ? _s.UnsettledOrders.erase(it) : std::next(it);
        }
    }
    if (read.Positions && _service.Closes().SettleHeldClosesAfterRead())
        changed = true;
    // A cancel from before is settled by the order's status in the read of every order.
    if (read.Orders) {
        for (auto it = _s.UnsettledCancels.begin(); it != _s.UnsettledCancels.end();) {
            if (it->Since.isEmpty()) {
                ++it;
                continue;
            }
            // An id the table does not know gives an empty status, told as "order not found".
            // PENDING means that the cancel did not take effect, and FILLED reads ": order
            // filled".
            const QString status = _s.OrderStatusById.value(it->OrderId).toUpper();
            const QString became = status == u"CANCELLED" || status == u"CANCELED" ? QStringLiteral(" carried out")
                                   : status == u"PENDING" || status == u"REQUOTED" || status == u"QUEUED"
                                       ? QStringLiteral(" not carried out")
                                   : status.isEmpty() ? QStringLiteral(": order not found on the server")
                                                      : QStringLiteral(": order ") + status.toLower();
            Journal(QStringLiteral("Earlier cancel of ") + it->What + became + QStringLiteral(" · confirmed ") + it->Since,
                    QStringLiteral("order"));
            changed = true;
            it = _s.UnsettledCancels.erase(it);
        }
    }
    if (changed)
        SaveHolds();
}

// Stops the first press after the holds could not be fully read. No value means there is nothing
// to wait for and the press may go on; once a read was needed, the press ends with an outcome even
// if that read succeeds, so that the user looks at the books first.
QCoro::Task<std::optional<TradeOutcome>> OrderSend::ReadFirstWhileHoldsUnreadableAsync() {
    if (!_s.HoldsUnreadable)
        co_return std::nullopt;
    const std::weak_ptr<int> life = _life;
    const QString file = _s.HoldsFile;
    Journal(QStringLiteral("Orders and closes left unknown before could not be read · reading the server before sending "
                           "anything"),
            QStringLiteral("order"));
    const BookRead read = co_await ReadBooksAfterNoAnswerAsync();
    if (life.expired())
        co_return WindowClosedOutcome();
    // Both lists are needed, and for the same account. Otherwise the flag stays set and the next
    // press reads again.
    if (!read.Positions || !read.Orders || _s.HoldsFile != file)
        co_return TradeOutcome{TradeTimeoutText + QStringLiteral(" · earlier orders and closes could not be read · nothing sent"),
                               false};
    _s.HoldsUnreadable = false;
    Journal(QStringLiteral("Positions and orders read again · check them before trading on"), QStringLiteral("order"));
    co_return TradeOutcome{QStringLiteral("Earlier orders and closes could not be read: check Positions and Orders · nothing "
                                          "new sent, press again to send"),
                           false};
}

}  // namespace ondel::app
