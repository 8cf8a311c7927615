#pragma once

#include "shared/charting/ChartCanvasOptions.h"
#include "shared/io/Json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace ondel::charting {

// How every candle chart of a window looks and behaves. Most members form the account's chart settings
// document on the server; the local ones (tag P/L, position lines, bid/ask lines, trade history, volume
// colours, chart style, canvas) come from this computer's settings file and are never in that document.
class ChartVisualSettings {
public:
    using ExtraMap = QList<std::pair<QString, io::JsonElement>>;

    QString CandleUpColor = QStringLiteral("#3CC98A");
    QString CandleDownColor = QStringLiteral("#F0506E");
    QString CandleUpBorderColor = QStringLiteral("#3CC98A");
    QString CandleDownBorderColor = QStringLiteral("#F0506E");
    QString CandleUpWickColor = QStringLiteral("#3CC98A");
    QString CandleDownWickColor = QStringLiteral("#F0506E");
    bool ShowGrid = false;
    bool ShowLastPriceLine = true;
    bool ShowAskLine = true;
    bool ShowSessionHighLow = false;
    bool ShowSessionMap = false;
    bool ShowOhlcBar = true;
    bool SlTpTagPnlAlways = false;
    std::optional<bool> SlTpTagPnlAlwaysStored;
    QString PositionLines = QStringLiteral("Each");
    bool ShowBidAskLines = true;
    bool ShowTradeHistory = true;
    QString VolumeUpColor = QStringLiteral("");
    QString ChartStyle = QStringLiteral("candles");
    QString VolumeDownColor = QStringLiteral("");
    ChartCanvasOptions Canvas;
    bool OneClickDefault = false;
    bool SoundsEnabled = true;
    bool SoundOrderFilled = true;
    bool SoundPositionClosed = true;
    bool SoundSlHit = true;
    bool SoundTpHit = true;
    bool SoundPendingTriggered = true;
    bool SoundRequoteReceived = true;
    bool SoundAlertTriggered = true;
    bool SoundError = false;
    // Document keys outside the table, in the order read, carried back unchanged.
    std::optional<ExtraMap> Extra;

    // Values only: the canvas and the extra keys are copied, so changing the copy never reaches the source.
    ChartVisualSettings Clone() const { return *this; }

    // Reads the settings document. Never fails: a value of the wrong kind skips only that key, so one bad
    // value never turns the whole document into defaults.
    // The names of skipped keys go to skipped when given.
    static ChartVisualSettings FromJson(const io::JsonElement& document, QStringList* skipped = nullptr);

    // Reads "#RRGGBB" and "#AARRGGBB" (the six-digit form opaque); anything else gives the fallback.
    static quint32 ParseArgb(const QString& text, quint32 fallback);
};

}  // namespace ondel::charting
