#include "app/services/TradingEvents.h"

#include "app/services/Books.h"
#include "app/services/MarketDataService.h"
#include "app/services/OrderSend.h"
#include "app/services/PollsAndConfig.h"
#include "app/services/ServiceState.h"
#include "shared/api/ClientInstance.h"
#include "shared/audio/SoundService.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/journal/TradeLog.h"
#include "app/services/OrderChanges.h"
#include "app/services/TradingJournal.h"

namespace ondel::app {

namespace {
constexpr int RefetchPositions = 1, RefetchOrders = 2, RefetchHistory = 8, RefetchTransactions = 16, RefetchAllOrders = 32;
constexpr int FillTabs = RefetchAllOrders, CloseTabs = RefetchHistory | RefetchTransactions;

QString FieldText(const io::JsonElement& e) { return e.IsString() ? e.String() : e.RawNumber(); }
}

bool TradingEvents::EventIsMine(const api::TradingEvent& e) {
    return api::ClientInstance::IsMine(e.Text(u"origin_client_id"));
}

bool TradingEvents::EventIsOther(const api::TradingEvent& e) {
    return api::ClientInstance::IsOther(e.Text(u"origin_client_id"));
}

void TradingEvents::HandleTradingEvent(const api::TradingEvent& e) {
    if (TryApplyEventPosition(e))
        return;
    // Anything else about positions or orders: the books are read again.
    _service.Config().RequestRefetch(RefetchPositions | RefetchOrders);
}

bool TradingEvents::TryApplyEventPosition(const api::TradingEvent& e) {
    const bool fill = e.Type == u"OrderFilled", close = e.Type == u"PositionClosed", modify = e.Type == u"PositionModified";
    if (!fill && !close && !modify)
        return false;
    const auto position = trading::PositionPatch::TryGetPosition(e.Payload);
    if (!position)
        return false;
    const QString id = FieldText(position->Get(u"id"));
    if (!trading::PositionPatch::IsClosed(*position) && !trading::PositionPatch::IsFullDto(*position)
        && !_service.Changes().FindPosition(id))
        return false;
    const qint64 now = _service.Send().NowMs();
    const auto balance = trading::PositionPatch::ReadBalance(e.Payload);
    auto& ledger = _s.Ledger;
    if (fill) {
        if (!ledger.MarkFirst(now, trading::PositionPatch::FillKeys(e.Text(u"order_id"), id)))
            return true;   // the answer was applied first
        const api::PositionInfo info = api::PositionInfo::FromJson(*position);
        auto own = ledger.MatchFill(info.Symbol, info.IsBuy, info.Volume, now);
        if (own && EventIsOther(e))
            own.reset();
        if (own)
            ledger.EventArrived(own, now);
        ApplyArrival(*position, balance, FillTabs);
        if (own || EventIsMine(e))
            PlayTradeSound(_s.KnownPendingIds.contains(e.Text(u"order_id")) ? audio::Sound::PendingTriggered
                                                                              : audio::Sound::TradeOpened);
        if (!own)
            _service.Journal().Journal(
                trading::TradeLog::FillLine(info.IsBuy, info.Volume, info.Symbol,
                                            core::PriceRounding::Format(info.OpenPrice, info.Digits), info.Ticket, std::nullopt),
                QStringLiteral("event"));
        return true;
    }
    if (close) {
        const QString key = trading::PositionPatch::CloseEventKey(id, e.Text(u"close_volume"), e.Text(u"realized_pnl"));
        const auto closeVolume = e.Payload.Get(u"close_volume").Double();
        auto own = ledger.MatchClose(id, closeVolume, now);
        if (!own || EventIsOther(e)) {
            if (ledger.MarkFirst(now, {key})) {
                ApplyArrival(*position, balance, CloseTabs);
                if (EventIsMine(e))
                    PlayCloseSound(audio::Sound::TradeClosed, id, key);
                _service.Journal().Journal(QStringLiteral("Position closed · ") + id, QStringLiteral("event"));
            }
            return true;
        }
        ledger.Remember(now, {key});
        if (ledger.EventArrived(own, now)) {
            ApplyArrival(*position, balance, CloseTabs);
            PlayCloseSound(audio::Sound::TradeClosed, id, key);
        }
        return true;
    }
    const auto sl = position->Get(u"slPrice").Double(), tp = position->Get(u"tpPrice").Double();
    if (auto own = ledger.MatchModify(id, sl, tp, now)) {
        if (ledger.EventArrived(own, now))
            ApplyArrival(*position, balance, 0);
        return true;
    }
    ApplyArrival(*position, balance, 0);
    _service.Journal().Journal(QStringLiteral("Position modified · ") + id, QStringLiteral("event"));
    return true;
}

trading::PatchResult TradingEvents::ApplyArrival(const io::JsonElement& position, std::optional<double> balance, int tabs) {
    (void)balance;
    const trading::PatchResult result = trading::PositionPatch::Apply(_service.Book().Positions(), position);
    if (result == trading::PatchResult::Added || result == trading::PatchResult::Updated
        || result == trading::PatchResult::Removed)
        _service.Book().PositionsApplied();
    if (result == trading::PatchResult::Unusable)
        _service.Config().MarkStale(RefetchPositions);
    if (tabs != 0)
        _service.Config().MarkStale(tabs);
    return result;
}

void TradingEvents::PlayCloseSound(audio::Sound sound, const QString& positionId, const QString& key) {
    (void)positionId;
    if (!key.isEmpty() && !_s.Ledger.MarkFirst(_service.Send().NowMs(), {QStringLiteral("sound:") + key}))
        return;
    PlayTradeSound(sound);
}

void TradingEvents::PlayTradeSound(audio::Sound sound) { audio::SoundService::Instance().Play(sound); }

}  // namespace ondel::app
