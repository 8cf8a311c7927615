#pragma once

#include "app/services/ChartFeed.h"
#include "app/services/ServiceConcern.h"
#include "shared/api/records/CandleRow.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stop_token>

namespace ondel::app {

class TapeItemViewModel;

// Daily candles in one small cache (5 minutes fresh), the day levels drawn from them (today's open, high
// and low, the previous day's high and low) with their hourly refresh, and the ticker tape, whose change
// is measured from the day's open.
class DayLevels : public ServiceConcern {
public:
    static constexpr qint64 FreshMs = 300000;
    static constexpr int WatchLoadsAtOnce = 4;
    static constexpr qint64 DayMs = 86400000;
    static constexpr int TapeUnknownDigits = 5;

    using Candles = QList<api::CandleRow>;

    // The levels of one chart; 0 where there is no value.
    struct Levels {
        double DayOpen = 0, DayHigh = 0, DayLow = 0;
        double PrevDayHigh = 0, PrevDayLow = 0;
        bool operator==(const Levels&) const = default;
    };
    // Today's candle covers now; the previous day is the newest ended candle with a range.
    static Levels LevelsOf(const Candles& candles, qint64 nowMs, bool crypto);

    DayLevels(ServiceState& state, MarketDataService& service);

    // The symbol's daily candles: from the cache while fresh, else from the server; a failed or refused
    // answer gives the cached list of any age, or none.
    QCoro::Task<std::optional<Candles>> EnsureD1Async(QString symbol, std::stop_token ct = {});
    // The tape symbols' daily candles, four requests at a time; then their rows and tape items.
    QCoro::Task<void> LoadWatchD1Async(std::stop_token ct = {});
    // The day levels of every chart of the symbol, its market-watch row and the charts' previous-day lines
    // from the candles: none changes nothing.
    void ApplyDayLevels(const QString& symbol, const std::optional<Candles>& candles);
    // A slot loaded while going live shows before its daily candles are in: they follow, unless the slot
    // was loaded again meanwhile.
    QCoro::Task<void> DayLevelsLaterAsync(ChartFeed::ChartSlot* slot, QString symbol, int generation);
    // Once per clock hour (the first poll of the hour), again a minute later while a fetch fails.
    QCoro::Task<void> RefreshDayLevelsAsync(std::stop_token ct = {});
    // The levels of a charted symbol as last applied.
    Levels LevelsFor(const QString& symbol) const { return _levels.value(symbol.toUpper()); }
    // Milliseconds of the cache entry's fetch; 0 when expired, -1 when the symbol has none.
    qint64 CachedAtMs(const QString& symbol) const;

    // -- the tape --
    // The watchlist's symbols, topped up with the others in server order to at least 14.
    QStringList TapeSymbols() const;
    void BuildTape();
    void UpdateTapeItem(TapeItemViewModel& item, double bid);
    // A tick of the symbol: the first tape item of that symbol follows it.
    void TapeTick(const QString& symbol, double bid);

private:
    struct D1Entry {
        Candles List;
        qint64 AtMs = 0;
    };
    qint64 NowMs() const;
    bool IsCrypto(const QString& symbol) const;
    // The charted symbols whose levels the hourly refresh keeps.
    QStringList ChartSymbols() const;

    // The first tape item of each upper-cased symbol, as of the tape's revision _tapeRevision.
    TapeItemViewModel* TapeItemFor(const QString& key);

    QHash<QString, D1Entry> _d1;           // by upper-cased symbol
    QHash<QString, TapeItemViewModel*> _tapeIndex;
    quint64 _tapeRevision = ~quint64(0);
    QHash<QString, Levels> _levels;        // by upper-cased symbol
    qint64 _lastDayLevelsBucket = 0;
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace ondel::app
