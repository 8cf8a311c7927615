/*
 * Keeps a snapshot of watch list, charts and calendar as one JSON file per host and reads it back.
 * Save checks the numbers, lets Serialize shrink the snapshot until Write's text fits the byte
 * limit, and stores it in a private folder. TryLoad hands the file to Parse, which accepts only
 * the current version and the same host. Write and Parse share key names and the order of candle
 * values, so they must change together. Save and TryLoad report exceptions as an ordinary failure.
 */
#include "shared/client/ShellCache.h"

#include "shared/api/records/JsonExt.h"
#include "shared/core/DisplayTime.h"
#include "shared/io/JsonWriter.h"
#include "shared/io/Paths.h"
#include "shared/io/SafeJsonFile.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>

namespace ondel::client {

namespace {

// Used for the file name, the stored host and the check on loading, so " Trade.Example" and
// "trade.example" mean the same cache.
QString Norm(const QString& host) { return host.trimmed().toLower(); }

// Keeps null and empty apart in the file: a null string is written as JSON null, an empty one as
// "".
void Text(io::JsonWriter& w, const char* key, const QString& value) {
    w.Key(QLatin1StringView(key));
    if (value.isNull())
        w.Null();
    else
        w.String(value);
}

// A missing or wrongly typed member reads as an empty list, so Parse's loops need no checks of
// their own.
QList<io::JsonElement> Array(const io::JsonElement& e, const char* name) {
    const auto a = e[name];
    return a.IsArray() ? a.Items() : QList<io::JsonElement>();
}

int Digits(const io::JsonElement& e) {
    return api::JsonExt::ToInt32(api::JsonExt::RoundHalfEven(api::JsonExt::GetDoubleOr(e, u"d", 5)));
}

// Keeps the end of the list: 500 rows with n = 300 gives rows 200 to 499.
QList<api::CandleRow> Last(const QList<api::CandleRow>& rows, qsizetype n) {
    return rows.size() <= n ? rows : rows.mid(rows.size() - n);
}

// A number that JSON cannot carry fails the save rather than being written as null.
bool AllFinite(const ShellSnapshot& s) {
    for (const auto& q : s.Watch) {
        // A missing change is checked as 0 and so passes; Write leaves it out.
        for (double v : {q.Bid, q.Ask, q.ChangePct.value_or(0), q.High, q.Low, q.RawBid, q.RawAsk})
            if (!std::isfinite(v))
                return false;
    }
    for (const auto& c : s.Charts) {
        for (const auto& r : c.Rows)
            for (double v : {r.Open, r.High, r.Low, r.Close})
                if (!std::isfinite(v))
                    return false;
    }
    return true;
}

}  // namespace

std::optional<CachedChart> ShellSnapshot::ChartFor(const QString& symbol, const QString& tf) const {
    for (const auto& c : Charts) {
        // The symbol ignores case but the timeframe does not, since "1m" and "1M" can be different
        // ones.
        if (c.Symbol.compare(symbol, Qt::CaseInsensitive) == 0 && c.Tf == tf)
            return c;
    }
    return std::nullopt;
}

QString ShellCache::Safe(const QString& host) {
    QString out;
    // Anything else, path separators included, becomes "_": "trade.example:8443" gives
    // "trade.example_8443". Two hosts can end up with one file name, which is why Parse compares
    // the host stored inside.
    for (const QChar c : Norm(host))
        out += c.isLetterOrNumber() || c == u'-' || c == u'.' || c == u'_' ? c : QChar(u'_');
    return out.isEmpty() ? QStringLiteral("_") : out;
}

QString ShellCache::PathFor(const QString& folder, const QString& host) {
    return QDir(folder).filePath(QStringLiteral("shell-cache/") + Safe(host) + QStringLiteral(".json"));
}

QString ShellCache::RoundTrip(const QDateTime& time) {
    const QDateTime utc = time.toUTC();
    // Pads milliseconds to seven decimals: 5.678 seconds are written as "05.6780000+00:00". The
    // offset is fixed text, so the time must be converted to UTC first.
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("0000+00:00");
}

QByteArray ShellCache::Write(const ShellSnapshot& s) {
    io::JsonWriter w;
    w.BeginObject();
    w.Key("v").Int(Version);
    w.Key("host").String(Norm(s.Host));
    w.Key("savedAt").String(RoundTrip(s.SavedAt));
    w.Key("watch").BeginArray();
    for (const auto& q : s.Watch) {
        w.BeginObject();
        Text(w, "s", q.Symbol);
        Text(w, "id", q.SymbolId);
        Text(w, "cat", q.Category);
        w.Key("d").Int(q.Digits);
        w.Key("bid").Double(q.Bid);
        w.Key("ask").Double(q.Ask);
        if (q.ChangePct)
            w.Key("chg").Double(*q.ChangePct);
        // The raw prices are written only as a pair. These and the high and low below are left out
        // when not positive, and Parse reads a missing one as 0.
        if (q.RawBid > 0 && q.RawAsk > 0) {
            w.Key("rb").Double(q.RawBid);
            w.Key("ra").Double(q.RawAsk);
        }
        if (q.High > 0)
            w.Key("hi").Double(q.High);
        if (q.Low > 0)
            w.Key("lo").Double(q.Low);
        w.EndObject();
    }
    w.EndArray();
    w.Key("collapsed").BeginArray();
    for (const auto& c : s.Collapsed)
        w.String(c);
    w.EndArray();
    // Unlike the other texts, these two are written as "" when null.
    Text(w, "chartSymbol", s.ChartSymbol.isNull() ? QStringLiteral("") : s.ChartSymbol);
    Text(w, "chartTf", s.ChartTf.isNull() ? QStringLiteral("") : s.ChartTf);
    w.Key("charts").BeginArray();
    for (const auto& c : s.Charts) {
        w.BeginObject();
        Text(w, "s", c.Symbol);
        Text(w, "tf", c.Tf);
        w.Key("d").Int(c.Digits);
        w.Key("rows").BeginArray();
        for (const auto& r : c.Rows) {
            // The values have no keys: start, open, high, low, close, volume. Parse reads them by
            // position.
            w.BeginArray().Int(r.BucketStartMs).Double(r.Open).Double(r.High).Double(r.Low).Double(r.Close).Int(r.Volume);
            w.EndArray();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.Key("calendar").BeginArray();
    for (const auto& e : s.Calendar) {
        w.BeginObject();
        Text(w, "time", e.Time);
        Text(w, "country", e.Country);
        Text(w, "event", e.Event);
        Text(w, "impact", e.Impact);
        Text(w, "actual", e.Actual);
        Text(w, "estimate", e.Estimate);
        Text(w, "previous", e.Previous);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return w.Take();
}

// Works on a copy and gives up data in steps until the text fits: candles, then whole charts, then
// calendar entries. The watch list and collapsed groups are never cut, so if they alone exceed the
// limit the result is nullopt.
std::optional<QByteArray> ShellCache::Serialize(const ShellSnapshot& snapshot, qint64 maxBytes) {
    ShellSnapshot work = snapshot;
    for (auto& c : work.Charts)
        c.Rows = Last(c.Rows, CandlesPerChart);
    for (;;) {
        QByteArray text = Write(work);
        if (text.size() <= maxBytes)
            return text;
        qsizetype largest = 0;
        for (const auto& c : work.Charts)
            largest = std::max(largest, c.Rows.size());
        // Charts are halved while the longest has more than 50 rows; after that, whole charts are
        // dropped from the end of the list.
        if (!work.Charts.isEmpty() && largest > 50) {
            // Subtracting the half rounds up: 101 rows become 51, then 26. A chart with a single
            // row keeps it.
            for (auto& c : work.Charts)
                c.Rows = Last(c.Rows, c.Rows.size() - c.Rows.size() / 2);
        } else if (!work.Charts.isEmpty()) {
            work.Charts.removeLast();
        } else if (work.Calendar.isEmpty()) {
            return std::nullopt;
        } else {
            // Keeps the first half. One entry halves to none, so the next pass that is still too
            // large ends the loop.
            work.Calendar = work.Calendar.mid(0, work.Calendar.size() / 2);
        }
    }
}

bool ShellCache::Save(const QString& folder, const ShellSnapshot& snapshot, qint64 maxBytes) {
    try {
        // A snapshot without a host could be written but never loaded, as Parse refuses an empty
        // host.
        if (Norm(snapshot.Host).isEmpty() || !AllFinite(snapshot))
            return false;
        const auto text = Serialize(snapshot, maxBytes);
        if (!text)
            return false;
        const QString path = PathFor(folder, snapshot.Host);
        // The cache names the account's server and holds its figures: its owner's only, as the rest of the data folder.
        const QString dir = QFileInfo(path).absolutePath();
        // Both steps must succeed before anything is written, so the figures do not land in a
        // folder whose permissions could not be set.
        if (!io::MakePrivateFolder(dir) || !QFile::setPermissions(dir, io::PrivateFolderMode))
            return false;
        return io::SafeJsonFile::Save(path, QString::fromUtf8(*text), false).Ok;
    } catch (...) {
        return false;
    }
}

std::optional<ShellSnapshot> ShellCache::TryLoad(const QString& folder, const QString& host) {
    try {
        QFile f(PathFor(folder, host));
        // The size is checked before opening, so an oversized file is never read into memory.
        if (!f.exists() || f.size() > MaxReadBytes || !f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return Parse(f.readAll(), host);
    } catch (...) {
        return std::nullopt;
    }
}

// Strict about version, host, time and candle values, where one fault rejects the whole snapshot.
// Watch entries are read leniently, with defaults for missing values.
std::optional<ShellSnapshot> ShellCache::Parse(const QByteArray& text, const QString& host) {
    const io::JsonElement root = io::ParseJson(text);
    if (!root.IsObject())
        return std::nullopt;
    const auto v = root["v"].Int64();
    if (!root["v"].IsNumber() || !v || *v != Version)
        return std::nullopt;
    ShellSnapshot s;
    s.Host = Norm(root["host"].String());
    if (s.Host.isEmpty() || s.Host != Norm(host))
        return std::nullopt;
    const auto saved = core::DisplayTime::ParseUtc(root["savedAt"].String());
    if (!root["savedAt"].IsString() || !saved)
        return std::nullopt;
    s.SavedAt = *saved;
    for (const auto& e : Array(root, "watch")) {
        CachedQuote q;
        q.Symbol = api::JsonExt::GetStringOr(e, u"s", QString());
        if (q.Symbol.isEmpty())
            continue;
        q.SymbolId = api::JsonExt::GetStringOr(e, u"id", QString());
        q.Category = api::JsonExt::GetStringOr(e, u"cat", QString());
        q.Digits = Digits(e);
        q.Bid = api::JsonExt::GetDoubleOr(e, u"bid", 0);
        q.Ask = api::JsonExt::GetDoubleOr(e, u"ask", 0);
        // Only a number sets the change, so "unknown" stays distinct from 0.
        if (e["chg"].IsNumber())
            q.ChangePct = e["chg"].Double();
        q.High = api::JsonExt::GetDoubleOr(e, u"hi", 0);
        q.Low = api::JsonExt::GetDoubleOr(e, u"lo", 0);
        q.RawBid = api::JsonExt::GetDoubleOr(e, u"rb", 0);
        q.RawAsk = api::JsonExt::GetDoubleOr(e, u"ra", 0);
        s.Watch << q;
    }
    for (const auto& e : Array(root, "collapsed")) {
        if (e.IsString())
            s.Collapsed << e.String();
    }
    for (const auto& e : Array(root, "charts")) {
        CachedChart c;
        for (const auto& row : Array(e, "rows")) {
            // Five values are enough, because the volume is optional; a shorter row rejects the
            // whole file, not just its chart.
            if (!row.IsArray() || row.Size() < 5)
                return std::nullopt;
            const auto start = row.At(0).Int64();
            api::CandleRow r;
            if (!start)
                return std::nullopt;
            r.BucketStartMs = *start;
            // Lists the fields in the order Write stores them, so price i is at position i + 1,
            // after the start time.
            double* prices[] = {&r.Open, &r.High, &r.Low, &r.Close};
            for (int i = 0; i < 4; ++i) {
                const auto p = row.At(i + 1).Double();
                if (!row.At(i + 1).IsNumber() || !p)
                    return std::nullopt;
                *prices[i] = *p;
            }
            if (row.Size() > 5) {
                const auto volume = row.At(5).Int64();
                if (!volume)
                    return std::nullopt;
                r.Volume = *volume;
            }
            c.Rows << r;
        }
        c.Symbol = api::JsonExt::GetStringOr(e, u"s", QString());
        c.Tf = api::JsonExt::GetStringOr(e, u"tf", QString());
        c.Digits = Digits(e);
        // A chart without symbol or timeframe is dropped only after its rows were read, so a bad
        // row in it still rejects the file.
        if (!c.Symbol.isEmpty() && !c.Tf.isEmpty())
            s.Charts << c;
    }
    for (const auto& e : Array(root, "calendar"))
        s.Calendar << api::CalendarEvent::FromJson(e);
    s.ChartSymbol = api::JsonExt::GetStringOr(root, u"chartSymbol", QString());
    s.ChartTf = api::JsonExt::GetStringOr(root, u"chartTf", QString());
    return s;
}

}  // namespace ondel::client
