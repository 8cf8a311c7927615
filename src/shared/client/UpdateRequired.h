#pragma once

#include "shared/api/ApiFailure.h"
#include "shared/client/UpdateService.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

namespace ondel::client {

// What a server's refusal of this client version names: the lowest supported and the latest version. It never
// says where to download from: the update comes from the brand's own source.
struct UpdateRequiredInfo {
    static inline const QString Code = QStringLiteral("UPDATE_REQUIRED");

    QString MinVersion;
    QString LatestVersion;

    QString Target() const { return LatestVersion.isEmpty() ? MinVersion : LatestVersion; }
    bool operator==(const UpdateRequiredInfo&) const = default;
    QString ToString() const;

    // A 426 whose JSON body's "error" is exactly the code; none for anything else.
    static std::optional<UpdateRequiredInfo> FromAnswer(int status, const QString& body);
    static std::optional<UpdateRequiredInfo> FromFailure(const api::ApiFailure& failure);
};

// From the first update requirement on, every request that could change anything is refused locally with the
// same answer; reads and signing out still go to the server. Read on any thread, set once.
class UpdateGate {
public:
    struct Refusal {
        bool Refused = false;
        QString Error;
        QString Body;
        int Status = 0;
        bool operator==(const Refusal&) const = default;
    };

    static void Block(const UpdateRequiredInfo& info);
    static void Clear();
    static bool Blocked();
    static std::optional<UpdateRequiredInfo> Active();
    static Refusal Refuse(const QString& method, const QString& path);
    // The refusal body: {"error":…,"minVersion":…,"latestVersion":…}, compact.
    static QString Body(const UpdateRequiredInfo& info);
};

class SystemDialogs {
public:
    // The build id, and " · v" + version when there is a version (its leading "v"s dropped).
    static QString Footer(const QString& buildId, const QString& version);
};

// The forced update after a requirement: check, download with progress, then apply and restart, through the
// window's update service. It follows the service's own changes, so a download another caller started drives it too.
class UpdateRequiredFlow : public QObject {
    Q_OBJECT
public:
    enum class Phase { Checking = 0, Downloading = 1, Applying = 2, Unreachable = 3 };
    Q_ENUM(Phase)

    static inline const QString Title = QStringLiteral("Update required");
    static inline const QString UnreachableText = QStringLiteral("Can't reach the update server");
    static inline const QString PositionsLine = QStringLiteral("Open positions stay on the server.");

    UpdateRequiredFlow(IUpdateDriver* driver, UpdateRequiredInfo info, bool terminal, QObject* parent = nullptr);

    const UpdateRequiredInfo& Info() const { return _info; }
    Phase Current() const { return _current; }
    int Percent() const { return _percent; }
    int ApplyCalls() const { return _applyCalls; }
    bool Running() const { return _running; }

    QString Target() const;
    QString Line() const;
    QString SecondLine() const;
    QString ErrorLine() const;
    bool ShowRetry() const { return _current == Phase::Unreachable; }
    bool ShowProgress() const { return !ShowRetry(); }
    bool CanDismiss() const { return false; }

    // One update attempt; a second call while one runs returns at once.
    QCoro::Task<> StartAsync();
    QCoro::Task<> RetryAsync() { return StartAsync(); }

    // The percentage in a status text such as "downloading v2.1.0… 42%", clamped to 0..100; -1 without one.
    static int PercentIn(const QString& status);

signals:
    // May be raised on a worker thread (from the driver).
    void Changed();

private:
    void Observe();

    QPointer<IUpdateDriver> _driver;
    UpdateRequiredInfo _info;
    bool _terminal;
    std::atomic<Phase> _current{Phase::Checking};
    std::atomic<int> _percent{-1};
    std::atomic<int> _applyCalls{0};
    std::atomic<bool> _applied{false}, _running{false};
};

}  // namespace ondel::client
