#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace ondel::diagnostics {

// Opt-in log of how fast the terminal is for its user, as JSON lines in daily "perf-yyyyMMdd.jsonl" files.
// Records are built on the caller's thread and only queued there; the "perflog-writer" thread does all disk work. Only listed
// member names, kinds and actions appear; paths lose their query and ids.
class PerfLog {
public:
    static constexpr qint64 AutoOffMs = 48LL * 3600 * 1000;
    static constexpr qint64 MaxFileBytes = 5242880;
    static constexpr int KeepFiles = 3;
    static const QStringList& AllowedFields();
    static const QStringList& Kinds();
    static const QStringList& Actions();

    using Clock = std::function<QDateTime()>;

    // True when a launch argument is "--perflog" (any case) or ONDEL_PERFLOG is exactly "1".
    static bool RequestedByLaunch(const QStringList& args);
    // Switches the log on for 48 hours from startedAt (default now); false when it stays off.
    static bool Start(const QString& directory, std::optional<QDateTime> startedAt = std::nullopt, Clock clock = {});
    static void Stop();
    // Stop, then the system clock again and no current file.
    static void Reset();
    // Waits until every queued line has been written, at most 5 s.
    static void Flush();
    // At the end of the process: the writer thread writes what is queued and is joined.
    static void EndWriter();
    static bool Enabled();
    static QString Directory();
    static QDateTime ExpiresAt();
    // Called once when the log turns itself off at expiry.
    static void SetAutoOffHandler(std::function<void()> handler);

    static void Startup(const QString& renderer, const QString& gpu, int cpus, qint64 ramMb, const QString& os,
                        const QString& build);
    static void Action(const QString& action, double sendingMs, double resultMs, bool ok);
    static void Stall(double lateMs);
    static void Queue(int depth, double probeMs, int pending);
    static void Api(const QString& method, const QString& pathAndQuery, int status, double totalMs, double ttfbMs,
                    double dnsMs, double connectMs, double tlsMs);
    static void Stream(const QString& category, int attempt, qint64 waitMs, qint64 livedMs);
    static void Ready(double chartMs, double loadedMs, bool cached);
    static void Ticks(qint64 received, qint64 applied, qint64 panels, qint64 repaints = -1);

    // Timing of user actions from the click.
    static void NoteClick(quint32 inputTickMs);
    static void NoteSending();
    static std::int64_t BeginAction();

    static double Round(double x);
    static QString Safe(const QString& text);
    static QString RouteTemplate(const QString& pathAndQuery);
    static QStringList Violations(const QString& line);
};

// The start of one user action; Done writes its "action" record.
struct ActionClock {
    std::int64_t Start = 0;
    static ActionClock Begin() { return {PerfLog::BeginAction()}; }
    void Done(const QString& action, bool ok) const;
};

}  // namespace ondel::diagnostics
