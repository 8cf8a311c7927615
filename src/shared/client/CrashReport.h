#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <memory>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>

namespace ondel::client {

// The pure side of the crash guard: report names and texts, the action ring and the loop detector.
class CrashReport {
public:
    static inline const QString RecoveredText = QStringLiteral("Something went wrong. The app is still running.");
    static inline const QString RestartText = QStringLiteral("Something went wrong, the app will restart.");

    // What a report says about one thrown object.
    struct Thrown {
        bool Present = false;
        QString Kind;      // the type name, demangled
        QString Message;

        bool operator==(const Thrown&) const = default;
        QString FullText() const;
    };

    static Thrown Describe(const std::exception_ptr& error);
    // Out of memory is the one fatal kind C++ throws; a type derived from it is not fatal.
    static bool IsFatalKind(const std::exception_ptr& error);

    static QString FileName(const QString& app, const QDateTime& utc);
    // Creates a report file that did not exist before ("-1", "-2", ... before ".log"); empty when none can be made.
    static QString CreateFree(const QString& folder, const QString& app, const QDateTime& utc, const QByteArray& content);

    static QString Format(const QString& app, const QString& kind, const Thrown& error, const QString& version,
                          const QString& buildId, const QDateTime& utc, const QStringList& actions);
    static QString StartedLine(const QString& app, const QString& version, const QString& buildId);

    // The user's last actions for the reports.
    class ActionRing {
    public:
        static constexpr int Max = 30;
        void Add(const QString& text, const QDateTime& utc);
        QStringList Snapshot() const;

    private:
        mutable std::mutex _lock;
        std::deque<QString> _entries;
    };

    // Tells a loop of UI-thread exceptions: five within ten seconds.
    class Policy {
    public:
        static constexpr int Limit = 5;
        static constexpr int WindowSeconds = 10;
        bool Record(const QDateTime& utc);

    private:
        std::mutex _lock;
        std::deque<QDateTime> _times;
    };

    // Coalesces requests: several before the posted action runs give one run of the work.
    class DeferOnce {
    public:
        using Post = std::function<void(std::function<void()>)>;
        DeferOnce(Post post, std::function<void()> work) : _post(std::move(post)), _work(std::move(work)) {}
        void Request();

    private:
        Post _post;
        std::function<void()> _work;
        std::shared_ptr<std::atomic<bool>> _pending = std::make_shared<std::atomic<bool>>(false);
    };
};

}  // namespace ondel::client
