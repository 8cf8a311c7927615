#pragma once

#include "app/services/CloseId.h"
#include "app/services/ServiceConcern.h"
#include "shared/api/TradingEvent.h"
#include "shared/api/records/PositionInfo.h"
#include "shared/audio/Sound.h"
#include "shared/io/Json.h"
#include "shared/trading/positions/PositionPatch.h"
#include "shared/trading/schedule/TradingStates.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace ondel::app {

// Events of the trading stream: handling, patching positions, labels and sounds, margin call and trading state.
class TradingEvents : public ServiceConcern {
public:
    using ServiceConcern::ServiceConcern;

    static constexpr qint64 BulkCloseMemoryMs = 120000;
    static constexpr qint64 CloseRowMemorySecs = 600;
    static constexpr int CloseRowPruneThreshold = 500;
    static constexpr qint64 OrderLineRepeatMs = 5000;

    // The event's "origin_client_id" is this process's client id (mine), or another non-empty id (other).
    static bool EventIsMine(const api::TradingEvent& e);
    static bool EventIsOther(const api::TradingEvent& e);
    // A member as text: strings as they are, numbers as their JSON text, anything else empty.
    static QString Field(const io::JsonElement& element, QStringView name);
    static std::optional<double> FieldNum(const io::JsonElement& element, QStringView name);

    // One event from the trading stream, on the UI thread in arrival order.
    void OnTradingEvent(const api::TradingEvent& e);

    // -- patching positions --
    // Applies a fill, close or change that carries a usable position; false leaves the event to the caller.
    bool TryApplyEventPosition(const api::TradingEvent& e);
    // Applies a position JSON from an answer or an event to the positions book.
    trading::PatchResult ApplyArrival(const io::JsonElement& position, std::optional<double> balance, int tabs);
    bool OwnCloseInFlight(const api::TradingEvent& e, qint64 nowMs);
    bool CloseEventFirst(const api::TradingEvent& e, qint64 nowMs);
    // The close-row memory keeps a note per close, so that a close is journaled once however often it is
    // reported, and another close of the same position still is.
    static CloseId CloseIdOf(const api::TradingEvent& e);
    // Whether this close was journaled within the last 10 minutes, by the terminal's own close or by an event.
    bool CloseRowSeen(const CloseId& close) const;
    // Takes the note of an event's line for this close younger than 10 minutes: (time, message) of its row.
    std::optional<std::pair<QString, QString>> TakeEventCloseRow(const CloseId& close);
    void NoteCloseRow(const CloseId& close, bool own);

    // -- labels and refusal wording --
    QString FriendlyEventLabel(const api::TradingEvent& e, const QList<api::PositionInfo>& positions) const;
    qint64 EventTicket(const api::TradingEvent& e, const QList<api::PositionInfo>& positions) const;
    static QString EventRefusalCode(const api::TradingEvent& e);
    static QString EventRefusalMessage(const api::TradingEvent& e);
    static QString EventRefusalSuffix(const api::TradingEvent& e);
    static QString PendingRejectLine(const std::optional<QString>& description, const QString& symbol, const QString& message);
    void NoteRefusal(const QString& text, const QString& source);
    void LogRefusedOrder(const QString& side, double lots, const QString& symbol, const QString& reason);
    void LogServerRefusal(const QString& side, double lots, const QString& symbol, const QString& type, const QString& priceText,
                          const QString& code, const QString& message);

    // -- sounds --
    void PlayTradeSound(audio::Sound sound);
    audio::Sound FillSound(const QString& orderId) const;
    // One close sounds once, however often it is reported (answer and events share the close key).
    void PlayCloseSound(audio::Sound sound, const QString& positionId, const QString& key);
    static QString CloseKeyOf(const api::TradingEvent& e);

    // -- account matters --
    void OnMarginCall(const api::TradingEvent& e);
    void ApplyTradingState(trading::TradingState state);

private:
    void OnTradingEventCore(const api::TradingEvent& e);
    bool HandleKnownRejection(const api::TradingEvent& e);
    void HandleGenerally(const api::TradingEvent& e);
    void Journal(const QString& text);

    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace ondel::app
