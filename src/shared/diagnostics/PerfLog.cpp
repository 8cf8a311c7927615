/*
 * Collects timing records as JSON lines and appends them to daily files from one background
 * thread. The record calls go through Emit, which checks the switch and the expiry, builds the
 * line and queues it; WriterLoop then wakes and Drain takes batches, picks the file and writes.
 * They share the one State behind S(). Start has to succeed before anything is recorded, Stop
 * flushes, and EndWriter drains and joins the thread. NoteClick, NoteSending, BeginAction and
 * ActionClock::Done work together to time a user action from its click to its result.
 */
#include "shared/diagnostics/PerfLog.h"

#include "shared/diagnostics/UiOps.h"
#include "shared/io/Json.h"
#include "shared/io/JsonWriter.h"
#include "shared/io/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace ondel::diagnostics {

namespace {

// Bounds the memory used while the disk is slow or stuck; at this size the queue holds ten full
// batches.
constexpr qsizetype MaxPending = 20000;
constexpr int BatchLines = 2000;

// Record calls take only the short locks (the clock's and the queue's), never the writer's file lock, so a
// slow disk never holds up the thread that records.
struct State {
    std::mutex gate;                 // the folder and the file choice; held by the writer during disk work
    std::mutex clockGate;            // the clock and the auto-off handler
    std::mutex queueGate;
    std::condition_variable wake;
    bool wakeSet = false;
    std::deque<QByteArray> pending;
    bool writerStarted = false;
    bool writerEnd = false;          // under queueGate: the writer drains and ends
    std::thread writer;
    std::atomic<bool> on{false};
    std::atomic<qint64> expiresAtMs{0};
    std::shared_ptr<const PerfLog::Clock> clock;
    QString dir;
    QString file;
    // Counted along with the writes, so that ChooseFile need not ask the file system for every
    // batch.
    qint64 fileBytes = 0;
    // Flush compares these two counters. Lines that were dropped or could not be written count as
    // written too, otherwise Flush would wait for them until its time limit.
    std::atomic<int> queued{0};
    std::atomic<int> written{0};
    std::function<void()> autoOff;
    std::atomic<std::int64_t> clickTs{0};
    std::atomic<std::int64_t> sendingTs{0};
};

State& S() {
    static State* state = new State;   // never destroyed: the writer thread outlives static destruction
    return *state;
}

// The clock runs outside every lock.
QDateTime NowUtc() {
    // The copied pointer keeps the clock alive through the call even if Start or Reset replaces it
    // meanwhile.
    std::shared_ptr<const PerfLog::Clock> clock;
    {
        std::lock_guard lock(S().clockGate);
        clock = S().clock;
    }
    return clock && *clock ? (*clock)().toUTC() : QDateTime::currentDateTimeUtc();
}

// Deletes the oldest log files so that KeepFiles remain. The file named by keep is never deleted
// and takes one of the places, even when it does not exist yet; an empty keep protects none.
void Prune(const QString& dir, const QString& keep) {
    QDir folder(dir);
    if (!folder.exists())
        return;
    QFileInfoList files = folder.entryInfoList({QStringLiteral("perf-*.jsonl")}, QDir::Files);
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const QFileInfo& f) { return f.absoluteFilePath().compare(keep, Qt::CaseInsensitive) == 0; }),
                files.end());
    // Written in the same tick, the later file is the later day, then the higher continuation number
    // ("perf-20240501.1.jsonl" follows "perf-20240501.jsonl"): a plain name order puts the letter "j" after "1".
    const auto order = [](const QFileInfo& f) {
        const QString name = f.fileName();
        const QString day = name.mid(5, 8);
        // In "perf-20240501.1.jsonl" the day ends at position 13 and 21 - 13 - 6 = 2 characters
        // are left, ".1", so the number is 1; without a continuation this is empty and counts as
        // 0.
        const QString middle = name.mid(13, name.size() - 13 - 6);   // "" or ".N" before ".jsonl"
        return std::pair(day, middle.startsWith(QLatin1Char('.')) ? middle.mid(1).toInt() : 0);
    };
    std::sort(files.begin(), files.end(), [&](const QFileInfo& a, const QFileInfo& b) {
        if (a.lastModified() != b.lastModified())
            return a.lastModified() > b.lastModified();
        return order(a) > order(b);
    });
    const int skip = keep.isEmpty() ? PerfLog::KeepFiles : PerfLog::KeepFiles - 1;
    for (int i = skip; i < files.size(); ++i)
        QFile::remove(files[i].absoluteFilePath());
}

// Under the gate: the file that takes n more bytes today.
void ChooseFile(State& s, qint64 n, const QDateTime& now) {
    const QString day = now.toString(QStringLiteral("yyyyMMdd"));
    // The current file stays in use only while its name carries today's date and the batch still
    // fits, so a new day or a full file leads to a new choice.
    if (!s.file.isEmpty() && s.file.contains(QStringLiteral("perf-") + day) && s.fileBytes + n <= PerfLog::MaxFileBytes)
        return;
    for (int k = 0;; ++k) {
        const QString name = k == 0 ? QStringLiteral("perf-%1.jsonl").arg(day) : QStringLiteral("perf-%1.%2.jsonl").arg(day).arg(k);
        const QFileInfo info(QDir(s.dir).filePath(name));
        // An empty or new file takes the batch whatever its size; without that, a batch larger
        // than MaxFileBytes would find no file and the loop would not end.
        if (!info.exists() || info.size() == 0 || info.size() + n <= PerfLog::MaxFileBytes) {
            s.file = info.absoluteFilePath();
            s.fileBytes = info.exists() ? info.size() : 0;
            break;
        }
    }
    Prune(s.dir, s.file);
}

// Empties the queue batch by batch, on the writer thread. The queue lock is held only while lines
// are moved into the text, and the file lock only afterwards, so the two are never held together
// here.
void Drain() {
    State& s = S();
    for (;;) {
        QByteArray text;
        int taken = 0;
        {
            std::lock_guard lock(s.queueGate);
            while (taken < BatchLines && !s.pending.empty()) {
                text += s.pending.front();
                text += '\n';
                s.pending.pop_front();
                ++taken;
            }
        }
        if (taken == 0)
            return;
        try {
            // Read before the gate is taken, because the clock is a caller's function and must not
            // run under a lock.
            const QDateTime now = NowUtc();
            std::lock_guard lock(s.gate);
            if (!s.dir.isEmpty()) {
                ChooseFile(s, text.size(), now);
                QFile f(s.file);
                if (io::OpenPrivate(f, QIODevice::Append)) {
                    f.write(text);
                    f.close();
                    s.fileBytes += text.size();
                }
            }
        } catch (...) {
        }
        // Counted after the write attempt and also when it failed: Flush must not return while a
        // batch is still on its way to the disk, nor hang on one that was lost.
        s.written.fetch_add(taken);
    }
}

void WriterLoop() {
    State& s = S();
    for (;;) {
        {
            std::unique_lock lock(s.queueGate);
            // The flag keeps a wake that comes while Drain is running: the next wait then returns
            // at once. The 500 ms limit makes the writer look at the queue even without a wake.
            s.wake.wait_for(lock, std::chrono::milliseconds(500), [&] { return s.wakeSet || s.writerEnd; });
            s.wakeSet = false;
        }
        try {
            Drain();
        } catch (...) {
        }
        std::lock_guard lock(s.queueGate);
        // The end is checked after a drain and under the queue lock, so lines queued before
        // EndWriter are taken first.
        if (s.writerEnd && s.pending.empty())
            return;
    }
}

void Wake() {
    State& s = S();
    {
        std::lock_guard lock(s.queueGate);
        s.wakeSet = true;
    }
    s.wake.notify_one();
}

void TurnOffAfterExpiry() {
    State& s = S();
    // The exchange lets a single thread through when several find the log expired at once, so the
    // handler runs once per expiry.
    if (!s.on.exchange(false))
        return;
    std::function<void()> handler;
    {
        // Copied out so that the handler runs without the lock; it may then call SetAutoOffHandler
        // or Start, which take the same lock.
        std::lock_guard lock(s.clockGate);
        handler = s.autoOff;
    }
    if (handler) {
        try {
            handler();
        } catch (...) {
        }
    }
}

// Writes one record: "ts", "kind", then what fill adds.
template <typename Fill>
void Emit(const char* kind, Fill fill) {
    State& s = S();
    if (!s.on.load())
        return;
    // Whatever the clock, the fill function or an allocation throws ends here, so a failed record
    // is lost without disturbing the caller.
    try {
        const QDateTime now = NowUtc();
        // No timer watches the expiry. It takes effect with the first record that comes after it,
        // and until then Enabled still answers true.
        if (now.toMSecsSinceEpoch() >= s.expiresAtMs.load()) {
            TurnOffAfterExpiry();
            return;
        }
        io::JsonWriter w;
        w.BeginObject();
        w.Key("ts").String(now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")));
        w.Key("kind").String(QLatin1StringView(kind));
        fill(w);
        w.EndObject();
        QByteArray line = w.Take();
        // Counted before the line is queued: in between, Flush sees unequal counters and keeps
        // waiting, where an empty queue alone would let it return too early.
        s.queued.fetch_add(1);
        {
            std::lock_guard lock(s.queueGate);
            s.pending.push_back(std::move(line));
            // When the queue is full the oldest line goes and the newest stays.
            if (qsizetype(s.pending.size()) > MaxPending) {
                s.pending.pop_front();
                s.written.fetch_add(1);
            }
        }
        Wake();
    } catch (...) {
    }
}

void Ms(io::JsonWriter& w, const char* name, double ms) { w.Key(QLatin1StringView(name)).Double(PerfLog::Round(ms)); }

}  // namespace

// Violations reports any field missing from this list, so a new field in a record has to be added
// here as well; the same holds for Kinds and new record kinds.
const QStringList& PerfLog::AllowedFields() {
    static const QStringList fields = {
        "ts", "kind", "action", "ok", "sendingMs", "resultMs", "lateMs", "depth", "probeMs", "pending", "method", "route",
        "status", "totalMs", "ttfbMs", "dnsMs", "connectMs", "tlsMs", "received", "applied", "panels", "renderer", "gpu",
        "cpus", "ramMb", "os", "build", "category", "attempt", "waitMs", "livedMs", "repaints", "chartMs", "loadedMs", "cached"};
    return fields;
}

const QStringList& PerfLog::Kinds() {
    static const QStringList kinds = {"start", "action", "stall", "queue", "api", "ticks", "stream", "ready"};
    return kinds;
}

const QStringList& PerfLog::Actions() {
    static const QStringList actions = {"order", "close", "modify", "symbol"};
    return actions;
}

// The argument is matched in any letter case, the environment variable only by the exact value
// "1".
bool PerfLog::RequestedByLaunch(const QStringList& args) {
    for (const QString& a : args)
        if (a.compare(QStringLiteral("--perflog"), Qt::CaseInsensitive) == 0)
            return true;
    return qgetenv("ONDEL_PERFLOG") == "1";
}

// Turns the log on for what is left of AutoOffMs since startedAt, or for all of it when none is
// given. Passing the earlier start after a restart therefore keeps the old expiry instead of
// extending it. Returns false and leaves the log off when the time is used up or the folder cannot
// be made.
bool PerfLog::Start(const QString& directory, std::optional<QDateTime> startedAt, Clock clock) {
    State& s = S();
    if (clock) {
        std::lock_guard lock(s.clockGate);
        s.clock = std::make_shared<const Clock>(std::move(clock));
    }
    const QDateTime now = NowUtc();
    std::lock_guard lock(s.gate);
    const QDateTime started = startedAt ? startedAt->toUTC() : now;
    if (started.msecsTo(now) >= AutoOffMs) {
        s.on = false;
        return false;
    }
    s.expiresAtMs = started.toMSecsSinceEpoch() + AutoOffMs;
    s.dir = directory;
    if (directory.isEmpty() || !io::MakePrivateFolder(directory)) {
        s.on = false;
        return false;
    }
    // The old choice is forgotten, otherwise ChooseFile could keep a file of the previous folder
    // whose name carries the same day.
    s.file.clear();
    s.fileBytes = 0;
    Prune(s.dir, QString());
    // One writer serves the whole process; a later Start finds it running and only changes the
    // folder and the expiry.
    if (!s.writerStarted) {
        s.writerStarted = true;
        s.writer = std::thread(&WriterLoop);
        pthread_setname_np(s.writer.native_handle(), "perflog-writer");
    }
    // Set last, so that no record is accepted before the folder, the expiry and the writer are
    // ready.
    s.on = true;
    return true;
}

void PerfLog::Stop() {
    S().on = false;
    Flush();
}

// Lines still queued are flushed first, since they need the folder and the clock that were in
// force; the folder itself is kept.
void PerfLog::Reset() {
    Stop();
    State& s = S();
    {
        std::lock_guard lock(s.clockGate);
        s.clock.reset();
    }
    std::lock_guard lock(s.gate);
    s.file.clear();
    s.fileBytes = 0;
}

// Waits until the queued lines have been dealt with, at most five seconds, waking the writer every
// 5 ms. It gives no sign when the time runs out.
void PerfLog::Flush() {
    State& s = S();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5000);
    while (std::chrono::steady_clock::now() < until) {
        bool empty;
        {
            std::lock_guard lock(s.queueGate);
            empty = s.pending.empty();
        }
        // An empty queue is not enough: the writer takes lines out before it writes them, and only
        // the counters show that the batch is done.
        if (empty && s.queued.load() == s.written.load())
            return;
        Wake();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void PerfLog::EndWriter() {
    State& s = S();
    {
        std::lock_guard lock(s.queueGate);
        s.writerEnd = true;
    }
    s.wake.notify_all();
    if (s.writer.joinable())
        s.writer.join();
}

bool PerfLog::Enabled() { return S().on.load(); }

QString PerfLog::Directory() {
    std::lock_guard lock(S().gate);
    return S().dir;
}

QDateTime PerfLog::ExpiresAt() { return QDateTime::fromMSecsSinceEpoch(S().expiresAtMs.load(), Qt::UTC); }

void PerfLog::SetAutoOffHandler(std::function<void()> handler) {
    std::lock_guard lock(S().clockGate);
    S().autoOff = std::move(handler);
}

void PerfLog::Startup(const QString& renderer, const QString& gpu, int cpus, qint64 ramMb, const QString& os,
                      const QString& build) {
    Emit("start", [&](io::JsonWriter& w) {
        w.Key("renderer").String(Safe(renderer));
        w.Key("gpu").String(Safe(gpu));
        w.Key("cpus").Int(cpus);
        w.Key("ramMb").Int(ramMb);
        w.Key("os").String(Safe(os));
        w.Key("build").String(Safe(build));
    });
}

void PerfLog::Action(const QString& action, double sendingMs, double resultMs, bool ok) {
    // An unknown action is dropped without a record, so a new one needs its name in Actions first.
    if (!Actions().contains(action))
        return;
    Emit("action", [&](io::JsonWriter& w) {
        w.Key("action").String(action);
        Ms(w, "sendingMs", sendingMs);
        Ms(w, "resultMs", resultMs);
        w.Key("ok").Bool(ok);
    });
}

void PerfLog::Stall(double lateMs) {
    Emit("stall", [&](io::JsonWriter& w) { Ms(w, "lateMs", lateMs); });
}

void PerfLog::Queue(int depth, double probeMs, int pending) {
    Emit("queue", [&](io::JsonWriter& w) {
        w.Key("depth").Int(depth);
        Ms(w, "probeMs", probeMs);
        w.Key("pending").Int(pending);
    });
}

void PerfLog::Api(const QString& method, const QString& pathAndQuery, int status, double totalMs, double ttfbMs,
                  double dnsMs, double connectMs, double tlsMs) {
    Emit("api", [&](io::JsonWriter& w) {
        w.Key("method").String(Safe(method));
        w.Key("route").String(RouteTemplate(pathAndQuery));
        w.Key("status").Int(status);
        Ms(w, "totalMs", totalMs);
        Ms(w, "ttfbMs", ttfbMs);
        // A negative phase means "not measured", as on a reused connection, and is left out rather
        // than written as -1.
        if (dnsMs >= 0)
            Ms(w, "dnsMs", dnsMs);
        if (connectMs >= 0)
            Ms(w, "connectMs", connectMs);
        if (tlsMs >= 0)
            Ms(w, "tlsMs", tlsMs);
    });
}

void PerfLog::Stream(const QString& category, int attempt, qint64 waitMs, qint64 livedMs) {
    Emit("stream", [&](io::JsonWriter& w) {
        w.Key("category").String(Safe(category));
        w.Key("attempt").Int(attempt);
        w.Key("waitMs").Int(waitMs);
        w.Key("livedMs").Int(livedMs);
    });
}

void PerfLog::Ready(double chartMs, double loadedMs, bool cached) {
    Emit("ready", [&](io::JsonWriter& w) {
        Ms(w, "chartMs", chartMs);
        Ms(w, "loadedMs", loadedMs);
        w.Key("cached").Bool(cached);
    });
}

void PerfLog::Ticks(qint64 received, qint64 applied, qint64 panels, qint64 repaints) {
    Emit("ticks", [&](io::JsonWriter& w) {
        w.Key("received").Int(received);
        w.Key("applied").Int(applied);
        w.Key("panels").Int(panels);
        if (repaints >= 0)
            w.Key("repaints").Int(repaints);
    });
}

void PerfLog::NoteClick(quint32 inputTickMs) {
    std::int64_t ts = UiOps::Now();
    if (inputTickMs != 0) {
        const quint32 nowTick = quint32(ts / 1000000);
        // Unsigned subtraction survives the wrap of the 32-bit millisecond tick: now 5 and input
        // 4294967290 give 11. The tick has to come from the same clock as UiOps::Now, whose value
        // is divided by 1000000 to get milliseconds.
        const quint32 age = nowTick - inputTickMs;
        // An older or mismatched tick is ignored, and the click then counts from this call.
        if (age < 5000)
            ts -= std::int64_t(age) * 1000000;
    }
    S().clickTs = ts;
}

void PerfLog::NoteSending() { S().sendingTs = UiOps::Now(); }

std::int64_t PerfLog::BeginAction() {
    const std::int64_t now = UiOps::Now();
    const std::int64_t click = S().clickTs.load();
    // A click five seconds old or more is taken to belong to something else, so the action starts
    // now.
    return click != 0 && UiOps::Ms(now - click) < 5000 ? click : now;
}

void ActionClock::Done(const QString& action, bool ok) const {
    if (!PerfLog::Enabled())
        return;
    const std::int64_t sending = S().sendingTs.load();
    // A sending mark from before this action's start belongs to an earlier action and gives 0.
    const double sendingMs = sending >= Start ? UiOps::Ms(sending - Start) : 0;
    PerfLog::Action(action, sendingMs, UiOps::Ms(UiOps::Now() - Start), ok);
}

double PerfLog::Round(double x) {
    if (!std::isfinite(x))
        return -1;
    // Keeps one decimal: 12.34 becomes 123.4, then 123, then 12.3. Values that are not finite have
    // become -1 above.
    return std::nearbyint(x * 10) / 10;
}

// Keeps letters, digits and the listed punctuation, and stops at 120 characters; other characters
// vanish without a replacement, so "a=b" becomes "ab".
QString PerfLog::Safe(const QString& text) {
    static const QString punctuation = QStringLiteral(" ()+-./_{}");
    QString out;
    for (const QChar c : text) {
        if (out.size() >= 120)
            break;
        if (c.isLetter() || c.isDigit() || punctuation.contains(c))
            out += c;
    }
    return out;
}

// Reduces an address to its shape, so that ids and query values stay out of the log:
// "/orders/123?x=1" becomes "/orders/{id}". A piece is kept only if it has at most 32 characters,
// all of them a to z or "-", so "v1" becomes "{id}" too.
QString PerfLog::RouteTemplate(const QString& pathAndQuery) {
    if (pathAndQuery.isEmpty())
        return QString();
    QString rest = pathAndQuery;
    const qsizetype cut = rest.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    // Cut before the host is removed, so that a slash inside a query is not taken for the start of
    // the path.
    if (cut >= 0)
        rest.truncate(cut);
    if (rest.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) || rest.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive)) {
        const qsizetype slashes = rest.indexOf(QStringLiteral("//"));
        const qsizetype path = rest.indexOf(u'/', slashes + 2);
        rest = path < 0 ? QStringLiteral("/") : rest.mid(path);
    }
    QString out;
    for (const QString& piece : rest.split(u'/', Qt::SkipEmptyParts)) {
        bool word = piece.size() >= 1 && piece.size() <= 32;
        for (const QChar c : piece)
            word = word && ((c >= u'a' && c <= u'z') || c == u'-');
        out += u'/';
        out += word ? piece : QStringLiteral("{id}");
        // Checked after the piece is added, so a long route ends on a whole piece and may run a
        // little over 120.
        if (out.size() > 120)
            break;
    }
    return out.isEmpty() ? QStringLiteral("/") : out;
}

// Checks one written line against the lists above and returns every problem found, or an empty
// list. A line that does not parse, is not an object or has a "kind" that is no text ends the
// check early.
QStringList PerfLog::Violations(const QString& line) {
    QStringList found;
    const io::JsonDocument doc = io::JsonDocument::Parse(line);
    if (!doc.IsValid()) {
        found << QStringLiteral("invalid json: ") + doc.Error();
        return found;
    }
    const io::JsonElement root = doc.Root();
    if (!root.IsObject())
        return {QStringLiteral("not an object")};
    static const char* const forbidden[] = {"cookie", "authorization", "bearer", "password", "set-cookie", "idempotency"};
    for (const auto& [name, value] : root.Members()) {
        if (!AllowedFields().contains(name))
            found << QStringLiteral("field not allowed: ") + name;
        if (name == u"kind") {
            if (!value.IsString()) {
                found << QStringLiteral("invalid json: \"kind\" is not a text");
                return found;
            }
            if (!Kinds().contains(value.String()))
                found << QStringLiteral("kind not allowed: ") + value.String();
        }
        if (value.IsString()) {
            const QString text = value.String();
            if (name == u"route" && (text.contains(u'?') || text.contains(u'=') || text.contains(u'&')))
                found << QStringLiteral("query in route");
            // Only text values are searched, in any letter case and anywhere inside the text; one
            // value can add several findings.
            for (const char* word : forbidden)
                if (text.contains(QLatin1StringView(word), Qt::CaseInsensitive))
                    found << QStringLiteral("forbidden word in ") + name + QStringLiteral(": ") + QLatin1StringView(word);
        }
    }
    return found;
}

}  // namespace ondel::diagnostics
