/*
 * Simulates a small market in which a symbol has a quote, a live bar per timeframe and a candle
 * history. Price changes from the constructor, Step, AddLoadSymbols and SetQuote all go through
 * Apply, which stores the quote, updates the live bars and moves finished ones into _made. Candles
 * then joins synthetic bars from before the server's first bucket, the bars in _made and the live
 * bar. ModelMid, computed from seed, symbol and time alone, underlies both the synthetic history
 * and the pull on the random walk, so prices run on from one to the other. Callers pass the time
 * in, and it must not run backwards between ticks.
 */
#include "Market.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 MinuteMs = 60000;
constexpr qint64 DayMs = 86400000;

// A window cannot cross midnight, because InSession compares the day and the minute within that
// day. The week is therefore cut into six windows; a close at 1440 meets the next day's open at 0
// without a gap.
QList<TradingWindowSpec> FxWeek() {
    // Sunday 22:00 to Friday 22:00 UTC.
    QList<TradingWindowSpec> w{{0, 22 * 60, 1440}};
    for (int d = 1; d <= 4; ++d)
        w.append({d, 0, 1440});
    w.append({5, 0, 22 * 60});
    return w;
}

// Minutes 810 to 1200 in UTC, Monday to Friday, with no shift for daylight saving.
QList<TradingWindowSpec> IndexWeek() {
    QList<TradingWindowSpec> w;
    for (int d = 1; d <= 5; ++d)
        w.append({d, 13 * 60 + 30, 20 * 60});
    return w;
}

QList<TradingWindowSpec> AllWeek() {
    QList<TradingWindowSpec> w;
    for (int d = 0; d <= 6; ++d)
        w.append({d, 0, 1440});
    return w;
}

// A stable pseudo-random number in [0, 1) for one candle of one symbol.
double Noise(quint64 seed, const QString& key, qint64 bucket) {
    // The characters are mixed in order, so name + timeframe and timeframe + name give
    // SyntheticBar different draws for the same bucket. The arithmetic is unsigned and may wrap.
    quint64 h = seed ^ 0x9E3779B97F4A7C15ull ^ quint64(bucket) * 0xBF58476D1CE4E5B9ull;
    for (const QChar c : key)
        h = (h ^ c.unicode()) * 0x100000001B3ull;
    h ^= h >> 31;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 29;
    // Keeps the top 53 bits, which a double holds exactly; the largest result is (2^53 - 1) /
    // 2^53, so 1 is never reached.
    return double(h >> 11) / double(1ull << 53);
}

// Rounds down to whole days for times before 1970 too: -1 ms is day -1, and (-1 + 7 + 4) % 7 = 3,
// a Wednesday. Sunday is 0, as in TradingWindowSpec.
int DayOfWeek(qint64 ms) {
    // 1970-01-01 was a Thursday.
    const qint64 days = ms >= 0 ? ms / DayMs : (ms - DayMs + 1) / DayMs;
    return int(((days % 7) + 7 + 4) % 7);
}

}  // namespace

double SymbolSpec::Point() const { return std::pow(10.0, -Digits); }

Market::Market(quint64 seed, qint64 nowMs) : _seed(seed), _rng(seed), _startMs(nowMs) {
    auto fx = [](QString name, int digits, double price, QString cat = QStringLiteral("Forex")) {
        SymbolSpec s;
        s.Id = name.toLower();
        s.Name = name;
        s.Category = cat;
        s.Base = name.left(3);
        s.Quote = name.mid(3, 3);
        s.Digits = digits;
        s.StartPrice = price;
        s.SpreadPoints = 12;
        s.StopLevel = 10;
        s.Sessions = FxWeek();
        return s;
    };
    _symbols = {fx("EURUSD", 5, 1.08500), fx("GBPUSD", 5, 1.27000), fx("USDJPY", 3, 151.200),
                fx("AUDUSD", 5, 0.66000)};
    SymbolSpec gold = fx("XAUUSD", 2, 2350.00, QStringLiteral("Metals"));
    gold.ContractSize = 100;
    gold.SpreadPoints = 30;
    gold.MaxLot = 50;
    _symbols.append(gold);
    SymbolSpec index;
    index.Id = "us500";
    index.Name = "US500";
    index.Category = "Indices";
    index.Base = "US500";
    index.Quote = "USD";
    index.Digits = 2;
    index.ContractSize = 1;
    index.MinLot = 0.1;
    index.LotStep = 0.1;
    index.SpreadPoints = 50;
    index.StartPrice = 5200.00;
    index.Sessions = IndexWeek();
    _symbols.append(index);
    SymbolSpec btc;
    btc.Id = "btcusd";
    btc.Name = "BTCUSD";
    btc.Category = "Crypto";
    btc.Base = "BTC";
    btc.Quote = "USD";
    btc.Digits = 2;
    btc.ContractSize = 1;
    btc.MaxLot = 10;
    btc.SpreadPoints = 2000;
    btc.StartPrice = 64000.00;
    btc.TickVolatility = 0.0002;
    btc.Sessions = AllWeek();
    _symbols.append(btc);

    // Counted before any load symbol is appended, so that Step's random picks stay within the
    // symbols above.
    _randomWalkSymbols = int(_symbols.size());
    for (const SymbolSpec& s : _symbols) {
        const double mid = RoundTo(ModelMid(s, nowMs), s.Digits);
        // With 12 points at 5 digits the spread is 0.00012, so a mid of 1.08500 gives a bid of
        // 1.08494 and an ask of 1.08506.
        const double half = s.SpreadPoints * s.Point() / 2;
        Apply(s, RoundTo(mid - half, s.Digits), RoundTo(mid + half, s.Digits), nowMs);
        // The bars the server starts in open where the history before them closed.
        for (const QString& tf : Timeframes()) {
            Bar& bar = _live[s.Name + QLatin1Char('|') + tf];
            // Apply opened this first bar at the bid, having no earlier bar to go by. Once the
            // open is replaced, high and low must be widened to contain it.
            bar.Open = CloseBefore(s, tf, bar.StartMs);
            bar.High = std::max(bar.High, bar.Open);
            bar.Low = std::min(bar.Low, bar.Open);
        }
    }
}

// Takes a name or an id, matched exactly. Quotes and bars are keyed by Name alone, so code holding
// an id has to go through here first. The pointer leads into _symbols and must not be kept while
// symbols are being added.
const SymbolSpec* Market::Find(const QString& name) const {
    for (const SymbolSpec& s : _symbols)
        if (s.Name == name || s.Id == name)
            return &s;
    return nullptr;
}

bool Market::SetCategory(const QString& name, const QString& category) {
    for (SymbolSpec& s : _symbols) {
        if (s.Name == name || s.Id == name) {
            s.Category = category;
            return true;
        }
    }
    return false;
}

void Market::OpenAllWeek() {
    for (SymbolSpec& s : _symbols)
        s.Sessions = AllWeek();
}

// The opening minute is inside the window and the closing minute outside: a close of 1320 ends
// trading at 22:00:00 sharp. A symbol without windows is never in session.
bool Market::InSession(const SymbolSpec& symbol, qint64 nowMs) const {
    const int day = DayOfWeek(nowMs);
    const int minute = int((((nowMs % DayMs) + DayMs) % DayMs) / MinuteMs);
    for (const TradingWindowSpec& w : symbol.Sessions)
        if (w.Day == day && minute >= w.OpenMinute && minute < w.CloseMinute)
            return true;
    return false;
}

qint64 Market::NextOpenMs(const SymbolSpec& symbol, qint64 nowMs) const {
    // Scan minute by minute is too slow; step to each window's opening instead.
    const qint64 dayStart = nowMs - (((nowMs % DayMs) + DayMs) % DayMs);
    qint64 best = 0;
    // Day 7 is needed when the only window of the week opened earlier today: its next opening is
    // the same weekday a week on.
    for (int ahead = 0; ahead <= 7; ++ahead) {
        const qint64 day = dayStart + ahead * DayMs;
        for (const TradingWindowSpec& w : symbol.Sessions) {
            if (w.Day != DayOfWeek(day))
                continue;
            const qint64 open = day + w.OpenMinute * MinuteMs;
            // An opening exactly at nowMs does not count. On a Friday at 15:00 the index's 13:30
            // is past, so the scan goes on to Monday 13:30.
            if (open > nowMs && (best == 0 || open < best))
                best = open;
        }
        if (best != 0)
            return best;
    }
    return best;
}

// Depends on no state that changes, which is what makes the history repeatable for a seed. The two
// waves add up to at most 1.2% either way, about 0.013 on a start price of 1.085.
double Market::ModelMid(const SymbolSpec& s, qint64 ms) const {
    // Slow waves around the start price: a week cycle and a day cycle, phase set by the seed.
    const double phase = Noise(_seed, s.Name, 0) * 2 * M_PI;
    const double t = double(ms);
    return s.StartPrice * (1 + 0.01 * std::sin(2 * M_PI * t / (7.0 * DayMs) + phase) +
                           0.002 * std::sin(2 * M_PI * t / double(DayMs) + phase * 2));
}

double Market::RoundTo(double value, int digits) {
    const double f = std::pow(10.0, digits);
    return std::round(value * f) / f;
}

// Picks are made with replacement: the same symbol can be drawn twice and take two steps, yet it
// is reported once.
QStringList Market::Step(qint64 nowMs) {
    QStringList moved;
    std::uniform_int_distribution<int> count(1, 3), pick(0, _randomWalkSymbols - 1);
    std::normal_distribution<double> step(0.0, 1.0);
    const int n = count(_rng);
    for (int i = 0; i < n; ++i) {
        const SymbolSpec& s = _symbols[pick(_rng)];
        const Quote q = _quotes.value(s.Name);
        const double mid = (q.Bid + q.Ask) / 2;
        // Pulled back toward the model so a long run stays near plausible prices.
        const double pull = (ModelMid(s, nowMs) - mid) * 0.01;
        // The pull closes 1% of the gap to the model for each pick: a mid 0.0100 too low gets
        // 0.0001 added to its random step. A quote set far away by SetQuote thus drifts back
        // gradually.
        const double next = RoundTo(mid * (1 + s.TickVolatility * step(_rng)) + pull, s.Digits);
        // Stands after the draw above on purpose; skipping earlier would shift the random sequence
        // for every later pick.
        if (_held.contains(s.Name))
            continue;
        const double half = s.SpreadPoints * s.Point() / 2;
        Apply(s, RoundTo(next - half, s.Digits), RoundTo(next + half, s.Digits), nowMs);
        if (!moved.contains(s.Name))
            moved.append(s.Name);
    }
    // A time ending in 12345 ms gives a bid of 1.12345 and, with 20 points of spread, an ask of
    // 1.12365. The value starts over every 100 seconds.
    const double stamp = 1.0 + double(nowMs % 100000) * 1e-5;
    for (int i = _randomWalkSymbols; i < int(_symbols.size()); ++i) {
        const SymbolSpec& s = _symbols[i];
        Apply(s, RoundTo(stamp, s.Digits), RoundTo(stamp + s.SpreadPoints * s.Point(), s.Digits), nowMs);
        moved.append(s.Name);
    }
    return moved;
}

void Market::AddLoadSymbols(int count, qint64 nowMs) {
    for (int i = 0; i < count; ++i) {
        SymbolSpec s;
        s.Name = QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0'));
        s.Id = s.Name.toLower();
        s.Category = QStringLiteral("Load");
        s.Base = s.Name;
        s.Quote = QStringLiteral("USD");
        s.SpreadPoints = 20;
        s.StartPrice = 1.0;
        s.Sessions = AllWeek();
        _symbols.append(s);
        Apply(s, 1.0, 1.0002, nowMs);
    }
}

// Step looks for the symbol's Name in this set, so an id given here would hold nothing.
void Market::Hold(const QString& name, bool held) {
    if (held)
        _held.insert(name);
    else
        _held.remove(name);
}

// Counts as an ordinary tick in the bars. The next step may move the price again unless the symbol
// is held; an unknown name is ignored.
void Market::SetQuote(const QString& name, double bid, double ask, qint64 nowMs) {
    if (const SymbolSpec* s = Find(name))
        Apply(*s, bid, ask, nowMs);
}

// Bars are built from the bid alone; the ask goes only into the quote.
void Market::Apply(const SymbolSpec& s, double bid, double ask, qint64 nowMs) {
    _quotes.insert(s.Name, {bid, ask, nowMs});
    for (const QString& tf : Timeframes()) {
        const QString key = s.Name + QLatin1Char('|') + tf;
        // A key seen for the first time gets an empty bar. UpdatedMs stays 0 until a tick arrives,
        // and that is how the code here and in Candles tells a real bar from an empty one.
        Bar& bar = _live[key];
        const qint64 start = BucketStart(nowMs, tf);
        if (bar.StartMs != start) {
            // A bar opens where the one before closed, as the flat bars of buckets without a tick do: the tick
            // that starts it moves its close, not its open.
            const double open = bar.UpdatedMs > 0 ? bar.Close : bid;
            if (bar.UpdatedMs > 0) {
                QMap<qint64, Bar>& made = _made[key];
                made.insert(bar.StartMs, bar);
                // The map is sorted by start, so the first entry is the oldest. The cap equals the
                // largest limit Candles accepts.
                if (made.size() > 5000)
                    made.erase(made.begin());
            }
            // Ticks starts at 0 because the lines below count this tick. After a close of 1.08500,
            // a first bid of 1.08510 gives open and low 1.08500, high and close 1.08510.
            bar = {start, open, open, open, open, nowMs, 0};
        }
        bar.High = std::max(bar.High, bid);
        bar.Low = std::min(bar.Low, bid);
        bar.Close = bid;
        bar.UpdatedMs = nowMs;
        ++bar.Ticks;
    }
}

// Each name here needs a length in TimeframeMs: without one BucketStart returns the time itself,
// and nearly every tick would start a new bar.
const QStringList& Market::Timeframes() {
    static const QStringList tfs{"M1", "M5", "M15", "M30", "H1", "H4", "D1", "W1"};
    return tfs;
}

qint64 Market::TimeframeMs(const QString& tf) {
    static const QHash<QString, qint64> ms{{"M1", MinuteMs},          {"M5", 5 * MinuteMs},   {"M15", 15 * MinuteMs},
                                           {"M30", 30 * MinuteMs},    {"H1", 60 * MinuteMs},  {"H4", 240 * MinuteMs},
                                           {"D1", DayMs},             {"W1", 7 * DayMs}};
    return ms.value(tf, 0);
}

// Rounds down for negative values as well. For W1, the epoch's Thursday lies 4 days before the
// offset, falls into week -1 and gives Monday, 29 December 1969.
qint64 Market::BucketStart(qint64 ms, const QString& tf) {
    const qint64 len = TimeframeMs(tf);
    if (len <= 0)
        return ms;
    // Days start at 00:00 UTC; weeks on Monday, four days after the epoch's Thursday.
    const qint64 offset = tf == QLatin1String("W1") ? 4 * DayMs : 0;
    const qint64 shifted = ms - offset;
    const qint64 floor = shifted >= 0 ? shifted / len : (shifted - len + 1) / len;
    return floor * len + offset;
}

Bar Market::SyntheticBar(const SymbolSpec& s, const QString& tf, qint64 start) const {
    const qint64 len = TimeframeMs(tf);
    const double half = s.SpreadPoints * s.Point() / 2;
    // The close is the model at the next bucket's start, which is the next bar's open, so
    // neighbouring bars join without a jump. Half the spread comes off because live bars hold
    // bids.
    const double o = ModelMid(s, start) - half, c = ModelMid(s, start + len) - half;
    // The wick grows with the square root of the length, as a random walk's range does: H1 gets
    // about 7.7 times the M1 wick, before a random factor from 0.5 up to 1.5.
    const double wick = std::abs(o) * s.TickVolatility * std::sqrt(double(len) / MinuteMs) *
                        (0.5 + Noise(_seed, s.Name + tf, start));
    Bar b;
    b.StartMs = start;
    b.Open = RoundTo(o, s.Digits);
    b.Close = RoundTo(c, s.Digits);
    b.High = RoundTo(std::max(o, c) + wick, s.Digits);
    b.Low = RoundTo(std::min(o, c) - wick * Noise(_seed, s.Name, start), s.Digits);
    b.UpdatedMs = start + len - 1;
    b.Ticks = 1 + qint64(Noise(_seed, tf + s.Name, start) * 500);
    return b;
}

double Market::CloseBefore(const SymbolSpec& s, const QString& tf, qint64 start) const {
    const qint64 firstMade = BucketStart(_startMs, tf);
    if (start > firstMade) {
        const QString key = s.Name + QLatin1Char('|') + tf;
        // The live bar is the newest the market made; it is kept among the others once the next one starts.
        const Bar live = _live.value(key);
        // The live bar is newer than all of _made, so it must be tried first.
        if (live.UpdatedMs > 0 && live.StartMs < start)
            return live.Close;
        const auto found = _made.constFind(key);
        if (found != _made.constEnd()) {
            // lowerBound finds the first bar at or after start; the one before it is the newest
            // earlier bar, if there is one.
            auto it = found->lowerBound(start);
            if (it != found->constBegin())
                return std::prev(it)->Close;
        }
    }
    return SyntheticBar(s, tf, firstMade - TimeframeMs(tf)).Close;
}

QList<Bar> Market::Candles(const QString& name, const QString& tf, int limit, qint64 beforeMs, qint64 nowMs) const {
    QList<Bar> out;
    const SymbolSpec* s = Find(name);
    const qint64 len = TimeframeMs(tf);
    if (!s || len <= 0)
        return out;
    limit = limit <= 0 ? 500 : std::min(limit, 5000);
    const Bar live = LiveBar(s->Name, tf);
    const qint64 liveStart = BucketStart(nowMs, tf);
    // beforeMs is exclusive, so a client can page back with the start of its oldest bar: on M1,
    // 10:05:00.000 leads to the 10:04 bucket.
    qint64 end = beforeMs > 0 ? BucketStart(beforeMs - 1, tf) : liveStart;   // newest bucket to give
    const bool withLive = beforeMs <= 0 || beforeMs > liveStart;
    if (withLive)
        end = liveStart - len;
    // Until the first tick of a new bucket (just after it starts, or while the market is shut) there is no live bar
    // in it: the history then fills the whole limit.
    const bool liveNow = withLive && live.StartMs == liveStart;
    const int historic = liveNow ? limit - 1 : limit;
    const QString key = s->Name + QLatin1Char('|') + tf;
    static const QMap<qint64, Bar> none;
    const auto found = _made.constFind(key);
    const QMap<qint64, Bar>& made = found != _made.constEnd() ? *found : none;
    // Buckets the server ran through hold the bars its market made (a bucket without a tick, one at the last price).
    const qint64 firstMade = BucketStart(_startMs, tf);
    // Runs from oldest to newest. With three bars to give and an end of 10:04 on M1, the starts
    // are 10:02, 10:03 and 10:04.
    for (int i = historic - 1; i >= 0; --i) {
        const qint64 start = end - qint64(i) * len;
        if (start < firstMade) {
            out.append(SyntheticBar(*s, tf, start));
            continue;
        }
        Bar b;
        if (const auto it = made.constFind(start); it != made.constEnd()) {
            b = *it;
        } else if (live.StartMs == start && live.UpdatedMs > 0) {
            // The last bar that had a tick moves to _made only when another tick comes, so in a
            // quiet market it is still found here.
            b = live;
        } else {
            // A bucket without a tick repeats the close of the row before it; the first row has
            // none and looks it up.
            const double close = out.isEmpty() ? CloseBefore(*s, tf, start) : out.last().Close;
            b = {start, close, close, close, close, start + len - 1, 0};
        }
        out.append(b);
    }
    if (liveNow)
        out.append(live);
    return out;
}
