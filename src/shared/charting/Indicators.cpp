/*
 * Computes indicator lines from candles, one value per candle, with NaN where a window is not yet
 * full. Compute picks the calculator for a kind, and these build on the shared averages Sma, Ema
 * and WilderSmooth. The calculators read the close, so another price source has to be put there by
 * WithSource first. TryPatchLast and TryPatchTail instead apply the style's source themselves and
 * rewrite only the last value of an earlier result, in place; when they answer false, a full
 * Compute is needed.
 */
#include "shared/charting/Indicators.h"

#include "shared/charting/ActiveIndicator.h"

#include <cmath>
#include <limits>

namespace ondel::charting {

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
using Vec = std::vector<double>;

// max and min that keep a NaN operand.
double Max(double a, double b) { return std::isnan(a) || std::isnan(b) ? NaN : (a < b ? b : a); }
// std::max and std::min can drop a NaN depending on the argument order; these pass it on, so a gap
// in the input stays visible in the result.
double Min(double a, double b) { return std::isnan(a) || std::isnan(b) ? NaN : (b < a ? b : a); }

double P(const IndicatorParams& m, const char* key, double fallback) { return m.Value(QLatin1String(key), fallback); }
// Counts below 1 are outside the settings' domain; they count as 1 so a window never reaches before index 0.
int PI(const IndicatorParams& m, const char* key, int fallback) {
    // Fractions are cut, so 14.9 counts as 14. The negated comparison sends NaN to 1 as well, and
    // the upper limit keeps the conversion to int in range.
    const double v = P(m, key, fallback);
    if (!(v >= 1))
        return 1;
    return v > 1e6 ? 1'000'000 : int(std::trunc(v));
}
Vec NaNs(size_t n) { return Vec(n, NaN); }
Vec Closes(const QList<Candle>& c) {
    Vec x(size_t(c.size()));
    for (qsizetype i = 0; i < c.size(); ++i)
        x[size_t(i)] = c[i].C;
    return x;
}
// The values are moved into a new shared array, which the patch methods later write to. Up stays
// null here; Vol sets it afterwards.
IndicatorLine Line(QString name, Vec values, bool histogram = false) {
    return {std::move(name), std::make_shared<Vec>(std::move(values)), histogram, nullptr};
}
QString Named(const char* kind, int p) { return QLatin1String(kind) + QString::number(p); }

IndicatorResult Ma(const QList<Candle>& c, const IndicatorParams& m) {
    const int p = PI(m, "period", 20);
    return {{Line(Named("MA", p), Indicators::Sma(Closes(c), p))}, 0, 0};
}

IndicatorResult EmaKind(const QList<Candle>& c, const IndicatorParams& m) {
    const int p = PI(m, "period", 20);
    return {{Line(Named("EMA", p), Indicators::Ema(Closes(c), p))}, 0, 0};
}

// The deviation divides by the full period, not by one less. Closes 1, 2, 3 with period 3 and
// factor 2 give mid 2, deviation 0.816 and bands at about 3.63 and 0.37.
IndicatorResult Boll(const QList<Candle>& c, const IndicatorParams& m) {
    const int p = PI(m, "period", 20);
    const double k = P(m, "stdDev", 2);
    const Vec x = Closes(c);
    const size_t n = x.size();
    Vec mid = Indicators::Sma(x, p), upper = NaNs(n), lower = NaNs(n);
    // The first full window ends at index p - 1. PI keeps p at 1 or more, so this unsigned start
    // cannot wrap.
    for (size_t i = size_t(p) - 1; i < n; ++i) {
        if (std::isnan(mid[i]))
            continue;
        double sum = 0;
        for (size_t j = i + 1 - size_t(p); j <= i; ++j)
            sum += (x[j] - mid[i]) * (x[j] - mid[i]);
        const double d = std::sqrt(sum / p);
        upper[i] = mid[i] + k * d;
        lower[i] = mid[i] - k * d;
    }
    return {{Line("BOLL Mid", std::move(mid)), Line("BOLL Upper", std::move(upper)), Line("BOLL Lower", std::move(lower))},
            0, 0};
}

// The parameters are percentages: 2 becomes a factor of 0.02. The first two bars only set the
// starting direction, stop and extreme point, so index 0 stays NaN and fewer than three bars give
// no values at all.
IndicatorResult Sar(const QList<Candle>& c, const IndicatorParams& m) {
    const double start = P(m, "start", 2) / 100, step = P(m, "increment", 2) / 100, cap = P(m, "max", 20) / 100;
    const qsizetype n = c.size();
    Vec out = NaNs(size_t(n));
    if (n >= 3) {
        bool rising = c[1].C >= c[0].C;
        double sar = rising ? c[0].L : c[0].H;
        double ep = rising ? c[1].H : c[1].L;
        double af = start;
        out[1] = sar;
        for (qsizetype i = 2; i < n; ++i) {
            // The stop moves towards the extreme point by the current factor: stop 100, extreme
            // 110 and factor 0.02 give 100.2.
            double s = sar + af * (ep - sar);
            if (rising) {
                // While rising, the stop may not lie above the lows of the two bars before this
                // one. The falling branch mirrors this with the highs.
                s = Min(Min(s, c[i - 1].L), c[i - 2].L);
                if (s > c[i].L) {
                    rising = false;
                    // On a reversal the stop jumps to the extreme of the ended trend, so it must
                    // be read before ep is overwritten with this bar's low.
                    s = ep;
                    ep = c[i].L;
                    af = start;
                } else if (c[i].H > ep) {
                    ep = c[i].H;
                    // The factor grows only on a bar that sets a new extreme, and never past the
                    // cap.
                    af = std::min(af + step, cap);
                }
            } else {
                s = Max(Max(s, c[i - 1].H), c[i - 2].H);
                if (c[i].H > s) {
                    rising = true;
                    s = ep;
                    ep = c[i].H;
                    af = start;
                } else if (c[i].L < ep) {
                    ep = c[i].L;
                    af = std::min(af + step, cap);
                }
            }
            out[size_t(i)] = s;
            sar = s;
        }
    }
    return {{Line("SAR", std::move(out))}, 0, 0};
}

// Gains and losses are smoothed separately and their ratio is scaled to 0 to 100. Slot 0 stays
// zero in both, since the first bar has no earlier close.
IndicatorResult Rsi(const QList<Candle>& c, const IndicatorParams& m, Indicators::Tail* tail) {
    const int p = PI(m, "period", 14);
    const size_t n = size_t(c.size());
    Vec gain(n, 0.0), loss(n, 0.0);
    for (size_t i = 1; i < n; ++i) {
        const double d = c[qsizetype(i)].C - c[qsizetype(i) - 1].C;
        gain[i] = Max(d, 0);
        loss[i] = Max(-d, 0);
    }
    const Vec ag = Indicators::WilderSmooth(gain, p), al = Indicators::WilderSmooth(loss, p);
    // The tail holds the averages as of the bar before the last. TryPatchTail can thus redo the
    // last step as often as that bar changes without counting it twice.
    if (tail && n >= 2)
        *tail = {qsizetype(n), ag[n - 2], al[n - 2]};
    Vec rsi = NaNs(n);
    for (size_t i = 0; i < n; ++i) {
        if (std::isnan(ag[i]))
            continue;
        // With no losses the ratio has no finite value and the result is set to 100. Averages of 2
        // and 1 give 100 - 100 / 3, about 66.7.
        rsi[i] = al[i] != 0 ? 100 - 100 / (ag[i] / al[i] + 1) : 100;
    }
    return {{Line(Named("RSI", p), std::move(rsi))}, 0, 100};
}

IndicatorResult Macd(const QList<Candle>& c, const IndicatorParams& m) {
    const int f = PI(m, "fast", 12), s = PI(m, "slow", 26), g = PI(m, "signal", 9);
    const Vec x = Closes(c);
    const size_t n = x.size();
    const Vec ef = Indicators::Ema(x, f), es = Indicators::Ema(x, s);
    Vec macd = NaNs(n), filled(n, 0.0), hist = NaNs(n);
    for (size_t i = 0; i < n; ++i) {
        if (!std::isnan(ef[i]) && !std::isnan(es[i]))
            macd[i] = ef[i] - es[i];
        // An EMA carries each output into the next, so one NaN would spread over all later signal
        // values. Zero stands in for it here, and the histogram still skips those bars.
        filled[i] = std::isnan(macd[i]) ? 0 : macd[i];
    }
    Vec signal = Indicators::Ema(filled, g);
    for (size_t i = 0; i < n; ++i)
        if (!std::isnan(macd[i]) && !std::isnan(signal[i]))
            hist[i] = macd[i] - signal[i];
    return {{Line("MACD", std::move(macd)), Line("Signal", std::move(signal)), Line("Histogram", std::move(hist), true)},
            0, 0};
}

// Both ends are included. A NaN high or low makes the extreme NaN, which fails the callers' range
// test and leads to their middle value.
std::pair<double, double> HighLow(const QList<Candle>& c, qsizetype from, qsizetype to) {
    double hh = -1e18, ll = 1e18;
    for (qsizetype j = from; j <= to; ++j) {
        hh = Max(hh, c[j].H);
        ll = Min(ll, c[j].L);
    }
    return {hh, ll};
}

IndicatorResult Kdj(const QList<Candle>& c, const IndicatorParams& m) {
    const int w = PI(m, "n", 9), ks = PI(m, "kSmooth", 3), ds = PI(m, "dSmooth", 3);
    const size_t n = size_t(c.size());
    Vec K = NaNs(n), D = NaNs(n), J = NaNs(n);
    // Both smoothed values start from the neutral 50 and first move at the first full window.
    double k = 50, d = 50;
    for (qsizetype i = w - 1; i < qsizetype(n); ++i) {
        const auto [hh, ll] = HighLow(c, i - w + 1, i);
        // A window without any range has no position to measure, so it counts as the middle.
        const double rsv = hh - ll > 0 ? (c[i].C - ll) / (hh - ll) * 100 : 50;
        k = (k * (ks - 1) + rsv) / ks;
        // D is smoothed from the K just updated, so the order matters. With both at 50, smoothing
        // 3 and a raw value of 80, K becomes 60, D 53.33 and J 73.33.
        d = (d * (ds - 1) + k) / ds;
        K[size_t(i)] = k;
        D[size_t(i)] = d;
        J[size_t(i)] = 3 * k - 2 * d;
    }
    return {{Line("K", std::move(K)), Line("D", std::move(D)), Line("J", std::move(J))}, 0, 0};
}

IndicatorResult Atr(const QList<Candle>& c, const IndicatorParams& m) {
    const int p = PI(m, "period", 14);
    const size_t n = size_t(c.size());
    Vec tr(n);
    for (size_t i = 0; i < n; ++i) {
        const Candle& k = c[qsizetype(i)];
        if (i == 0) {
            // The first bar has no previous close, so its own range is all there is.
            tr[i] = k.H - k.L;
            continue;
        }
        const double pc = c[qsizetype(i) - 1].C;
        // The previous close brings gaps into the range: high 12, low 11 and previous close 9 give
        // 3 instead of 1.
        tr[i] = Max(Max(k.H - k.L, std::abs(k.H - pc)), std::abs(k.L - pc));
    }
    return {{Line(Named("ATR", p), Indicators::WilderSmooth(tr, p))}, 0, 0};
}

IndicatorResult Cci(const QList<Candle>& c, const IndicatorParams& m) {
    const int p = PI(m, "period", 20);
    const size_t n = size_t(c.size());
    Vec tp(n);
    for (size_t i = 0; i < n; ++i) {
        const Candle& k = c[qsizetype(i)];
        tp[i] = (k.H + k.L + k.C) / 3;
    }
    const Vec ma = Indicators::Sma(tp, p);
    Vec cci = NaNs(n);
    for (size_t i = size_t(p) - 1; i < n; ++i) {
        if (std::isnan(ma[i]))
            continue;
        double sum = 0;
        for (size_t j = i + 1 - size_t(p); j <= i; ++j)
            sum += std::abs(tp[j] - ma[i]);
        const double md = sum / p;
        // 0.015 is the customary CCI scaling factor. Typical prices 1, 2, 3 with period 3 have
        // mean 2 and mean deviation 0.667, which gives 100. A flat window gives 0 instead of a
        // division by zero.
        cci[i] = md > 0 ? (tp[i] - ma[i]) / (0.015 * md) : 0;
    }
    return {{Line(Named("CCI", p), std::move(cci))}, 0, 0};
}

IndicatorResult Wr(const QList<Candle>& c, const IndicatorParams& m) {
    const int p = PI(m, "period", 14);
    const size_t n = size_t(c.size());
    Vec wr = NaNs(n);
    for (qsizetype i = p - 1; i < qsizetype(n); ++i) {
        const auto [hh, ll] = HighLow(c, i - p + 1, i);
        // The result runs from 0 at the window's high down to -100 at its low: high 110, low 100
        // and close 108 give -20. A flat window counts as the middle.
        wr[size_t(i)] = hh - ll > 0 ? (hh - c[i].C) / (hh - ll) * -100 : -50;
    }
    return {{Line(Named("WR", p), std::move(wr))}, -100, 0};
}

// Takes no parameters. A bar closing exactly at its open is flagged as rising.
IndicatorResult Vol(const QList<Candle>& c) {
    const size_t n = size_t(c.size());
    Vec v(n);
    auto up = std::make_shared<std::vector<bool>>(n);
    for (size_t i = 0; i < n; ++i) {
        const Candle& k = c[qsizetype(i)];
        v[i] = k.V;
        (*up)[i] = k.C >= k.O;
    }
    IndicatorLine line = Line("VOL", std::move(v), true);
    line.Up = std::move(up);
    return {{line}, 0, 0};
}
}  // namespace

// Kinds that are not listed, including a new one, count as no overlay until they are added here.
bool Indicators::IsOverlay(IndicatorKind kind) {
    switch (kind) {
    case IndicatorKind::MA: case IndicatorKind::EMA: case IndicatorKind::BOLL: case IndicatorKind::SAR:
    case IndicatorKind::VOL:
        return true;
    default:
        return false;
    }
}

QString Indicators::Name(IndicatorKind kind) {
    // The names are indexed by the enumeration value, so their order must follow IndicatorKind,
    // and a new kind needs both an entry here and a higher bound below. A value outside the range
    // is shown as its number.
    static const char* names[] = {"MA", "EMA", "BOLL", "SAR", "RSI", "MACD", "KDJ", "ATR", "CCI", "WR", "VOL"};
    const int i = int(kind);
    return i >= 0 && i <= 10 ? QString::fromLatin1(names[i]) : QString::number(i);
}

// Pairs of parameter key and label. The keys are compared exactly, so they must match those in
// DefaultParams and those the calculators and Levels read; a differing key would silently leave
// the fallback in use.
QList<std::pair<QString, QString>> Indicators::ParamFields(IndicatorKind kind) {
    switch (kind) {
    case IndicatorKind::MA: case IndicatorKind::EMA:
        return {{"period", "Period"}};
    case IndicatorKind::BOLL:
        return {{"period", "Period"}, {"stdDev", "Std Dev"}};
    case IndicatorKind::SAR:
        return {{"start", "Start"}, {"increment", "Increment"}, {"max", "Max"}};
    case IndicatorKind::RSI:
        return {{"period", "Period"}, {"upper", "Upper band"}, {"middle", "Middle band"}, {"lower", "Lower band"}};
    case IndicatorKind::MACD:
        return {{"fast", "Fast"}, {"slow", "Slow"}, {"signal", "Signal"}};
    case IndicatorKind::KDJ:
        return {{"n", "N"}, {"kSmooth", "K"}, {"dSmooth", "D"}, {"upper", "Upper"}, {"lower", "Lower"}};
    case IndicatorKind::ATR:
        return {{"period", "Period"}};
    case IndicatorKind::CCI:
        return {{"period", "Period"}, {"upper", "Upper"}, {"lower", "Lower"}};
    case IndicatorKind::WR:
        return {{"period", "Period"}, {"upper", "Upper"}, {"lower", "Lower"}};
    default:
        return {};
    }
}

// Builds a new map on each call, so editing one indicator's parameters cannot change the defaults
// of another.
IndicatorParamsPtr Indicators::DefaultParams(IndicatorKind kind) {
    auto m = std::make_shared<IndicatorParams>();
    switch (kind) {
    case IndicatorKind::MA: case IndicatorKind::EMA: *m = {{"period", 9}}; break;
    case IndicatorKind::BOLL: *m = {{"period", 20}, {"stdDev", 2}}; break;
    case IndicatorKind::SAR: *m = {{"start", 2}, {"increment", 2}, {"max", 20}}; break;
    case IndicatorKind::RSI: *m = {{"period", 14}, {"upper", 70}, {"middle", 50}, {"lower", 30}}; break;
    case IndicatorKind::MACD: *m = {{"fast", 12}, {"slow", 26}, {"signal", 9}}; break;
    case IndicatorKind::KDJ: *m = {{"n", 9}, {"kSmooth", 3}, {"dSmooth", 3}, {"upper", 80}, {"lower", 20}}; break;
    case IndicatorKind::ATR: *m = {{"period", 14}}; break;
    case IndicatorKind::CCI: *m = {{"period", 20}, {"upper", 100}, {"lower", -100}}; break;
    case IndicatorKind::WR: *m = {{"period", 14}, {"upper", -20}, {"lower", -80}}; break;
    default: break;
    }
    return m;
}

// These keys are read by Levels and by none of the calculators, so changing one moves the level
// lines but leaves the computed values as they are.
bool Indicators::IsLevelKey(const QString& key) {
    return !key.isNull() && (key == u"upper" || key == u"middle" || key == u"lower");
}

std::vector<double> Indicators::Levels(IndicatorKind kind, const IndicatorParams& params) {
    const auto upper = params.Get("upper"), lower = params.Get("lower");
    // Level lines need both outer values. Kinds without them, such as MA with its default
    // parameters, get none.
    if (!upper || !lower)
        return {};
    if (kind == IndicatorKind::RSI)
        return {*lower, params.Value("middle", 50), *upper};
    return {*lower, *upper};
}

bool Indicators::UsesSource(IndicatorKind kind) {
    switch (kind) {
    case IndicatorKind::MA: case IndicatorKind::EMA: case IndicatorKind::BOLL: case IndicatorKind::RSI:
    case IndicatorKind::MACD: case IndicatorKind::CCI:
        return true;
    default:
        return false;
    }
}

// An unknown source name falls through to the close, just like "close" itself.
double Indicators::SourceValue(const Candle& k, const QString& source) {
    if (source == u"open") return k.O;
    if (source == u"high") return k.H;
    if (source == u"low") return k.L;
    if (source == u"hl2") return (k.H + k.L) * 0.5;
    if (source == u"hlc3") return (k.H + k.L + k.C) / 3;
    if (source == u"ohlc4") return (k.O + k.H + k.L + k.C) * 0.25;
    return k.C;
}

Indicators::CandleListPtr Indicators::WithSource(const CandleListPtr& candles, const QString& source) {
    // Nothing has to be replaced for the close, so the caller gets the same shared list back, not
    // a copy.
    if (source.isEmpty() || source == u"close" || !candles)
        return candles;
    auto out = std::make_shared<QList<Candle>>();
    out->reserve(candles->size());
    // Only the close is exchanged. Calculators that also use the high and low, such as Cci, still
    // see the real ones.
    for (const Candle& k : *candles)
        out->append(Candle(k.O, k.H, k.L, SourceValue(k, source), k.V));
    return out;
}

// Keeps a running sum and drops the value that leaves the window, so the cost does not grow with
// p. With p = 2 the input 1, 2, 3, 4 gives NaN, 1.5, 2.5, 3.5. Needs p of at least 1.
std::vector<double> Indicators::Sma(const std::vector<double>& x, int p) {
    const size_t n = x.size();
    Vec out = NaNs(n);
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += x[i];
        if (i >= size_t(p))
            sum -= x[i - size_t(p)];
        if (i + 1 >= size_t(p))
            out[i] = sum / p;
    }
    return out;
}

// Starts from the first input, so unlike Sma it has values from index 0 on. With p = 9 the weight
// is 0.2, and 10 followed by 15 gives 10 and 11.
std::vector<double> Indicators::Ema(const std::vector<double>& x, int p) {
    if (x.empty())
        return {};
    const double k = 2.0 / (p + 1);
    Vec out(x.size());
    out[0] = x[0];
    for (size_t i = 1; i < x.size(); ++i)
        out[i] = k * x[i] + (1 - k) * out[i - 1];
    return out;
}

// The first value is the plain mean of p inputs; after that the previous result weighs p - 1 parts
// and the new input one. With p = 2 the input 1, 2, 3, 4 gives NaN, 1.5, 2.25, 3.125.
std::vector<double> Indicators::WilderSmooth(const std::vector<double>& x, int p) {
    const size_t n = x.size();
    Vec out = NaNs(n);
    if (n < size_t(p))
        return out;
    double sum = 0;
    for (size_t j = 0; j < size_t(p); ++j)
        sum += x[j];
    out[size_t(p) - 1] = sum / p;
    for (size_t i = size_t(p); i < n; ++i)
        out[i] = ((p - 1) * out[i - 1] + x[i]) / p;
    return out;
}

IndicatorResult Indicators::Compute(IndicatorKind kind, const QList<Candle>& c, const IndicatorParams& m, Tail* tail) {
    // Cleared before the calculation, so a tail reused from an earlier run keeps no old averages.
    // Only RSI fills it.
    if (tail)
        *tail = {};
    switch (kind) {
    case IndicatorKind::MA: return Ma(c, m);
    case IndicatorKind::EMA: return EmaKind(c, m);
    case IndicatorKind::BOLL: return Boll(c, m);
    case IndicatorKind::SAR: return Sar(c, m);
    case IndicatorKind::RSI: return Rsi(c, m, tail);
    case IndicatorKind::MACD: return Macd(c, m);
    case IndicatorKind::KDJ: return Kdj(c, m);
    case IndicatorKind::ATR: return Atr(c, m);
    case IndicatorKind::CCI: return Cci(c, m);
    case IndicatorKind::WR: return Wr(c, m);
    case IndicatorKind::VOL: return Vol(c);
    }
    return {};
}

// Expects candles with their real closes, not the output of WithSource: the source is applied
// here, and applying ohlc4 twice would give a different price. The shared array is changed in
// place although the result is const, so every holder of that array sees the new value.
bool Indicators::TryPatchLast(const ActiveIndicator& indicator, const QList<Candle>& candles,
                              const IndicatorResult& previous) {
    if (indicator.Kind != IndicatorKind::MA && indicator.Kind != IndicatorKind::EMA)
        return false;
    const qsizetype n = candles.size();
    // The lengths must match, because only the last value is replaced. Once a bar has been added,
    // the full computation has to run.
    if (previous.Lines.isEmpty() || n < 2 || !previous.Lines[0].Values || qsizetype(previous.Lines[0].Values->size()) != n)
        return false;
    static const IndicatorParams none;
    const int p = PI(indicator.Params ? *indicator.Params : none, "period", 20);
    const QString& source = indicator.Style.Source;
    Vec& values = *previous.Lines[0].Values;
    const auto v = [&](qsizetype i) { return SourceValue(candles[i], source); };
    if (indicator.Kind == IndicatorKind::EMA) {
        const double k = 2.0 / (p + 1);
        // Starts from the value before the last and never from the last one itself, so repeated
        // patches of a moving bar do not build up.
        values[size_t(n) - 1] = v(n - 1) * k + (1 - k) * values[size_t(n) - 2];
    } else if (n >= p) {
        // The window is summed afresh, since no running sum is kept between calls. With fewer than
        // p candles the value stays NaN and the patch still counts as done.
        double sum = 0;
        for (qsizetype i = n - p; i < n; ++i)
            sum += v(i);
        values[size_t(n) - 1] = sum / p;
    }
    return true;
}

bool Indicators::TryPatchTail(const ActiveIndicator& indicator, const QList<Candle>& candles,
                              const IndicatorResult& previous, const Tail& tail) {
    if (indicator.Kind == IndicatorKind::MA || indicator.Kind == IndicatorKind::EMA)
        return TryPatchLast(indicator, candles, previous);
    const qsizetype n = candles.size();
    if (n < 2 || previous.Lines.isEmpty())
        return false;
    // Every line is checked before any is written, so a refusal here leaves the earlier result
    // untouched.
    for (const IndicatorLine& line : previous.Lines)
        if (!line.Values || qsizetype(line.Values->size()) != n)
            return false;
    static const IndicatorParams none;
    const IndicatorParams& m = indicator.Params ? *indicator.Params : none;
    const QString& source = indicator.Style.Source;
    const auto v = [&](qsizetype i) { return SourceValue(candles[i], source); };
    const size_t last = size_t(n) - 1;

    if (indicator.Kind == IndicatorKind::BOLL && previous.Lines.size() == 3) {
        const int p = PI(m, "period", 20);
        // The bands have no value before the first full window, so the last one is rightly still
        // NaN.
        if (n < p)
            return true;
        const double k = P(m, "stdDev", 2);
        double sum = 0;
        for (qsizetype i = n - p; i < n; ++i)
            sum += v(i);
        const double mid = sum / p;
        double squares = 0;
        for (qsizetype i = n - p; i < n; ++i)
            squares += (v(i) - mid) * (v(i) - mid);
        // The lines are written in the order Boll returns them: mid, upper, lower. Changing that
        // order there means changing it here.
        const double d = std::sqrt(squares / p);
        (*previous.Lines[0].Values)[last] = mid;
        (*previous.Lines[1].Values)[last] = std::isnan(mid) ? NaN : mid + k * d;
        (*previous.Lines[2].Values)[last] = std::isnan(mid) ? NaN : mid - k * d;
        return true;
    }
    if (indicator.Kind == IndicatorKind::RSI && previous.Lines.size() == 1) {
        const int p = PI(m, "period", 14);
        // The first average is a plain sum, not a smoothing step: leave it to the full computation.
        if (tail.Count != n || n <= p || std::isnan(tail.AvgGain) || std::isnan(tail.AvgLoss))
            return false;
        // Repeats one smoothing step of Rsi from the saved averages. With period 14, averages 1
        // and 0.5 and a rise of 1, the new ones are 1 and 0.464, and the RSI is about 68.3.
        const double d = v(n - 1) - v(n - 2);
        const double ag = ((p - 1) * tail.AvgGain + Max(d, 0)) / p;
        const double al = ((p - 1) * tail.AvgLoss + Max(-d, 0)) / p;
        (*previous.Lines[0].Values)[last] = std::isnan(ag) ? NaN : (al != 0 ? 100 - 100 / (ag / al + 1) : 100);
        return true;
    }
    // The remaining kinds have no short way to their last value here and are left to Compute.
    return false;
}

}  // namespace ondel::charting
