/*
 * Turns a server's 426 answer into a version requirement, keeps it for the whole process, and
 * leads the user through the forced update. FromAnswer recognises the answer, Block stores it, and
 * Refuse then answers changing requests with the same kind of body, which FromAnswer can read
 * again. UpdateRequiredFlow is separate from that stored state: it gets its own copy of the
 * requirement, starts the driver's check, and derives its phase from the driver whenever Changed
 * arrives.
 */
#include "shared/client/UpdateRequired.h"

#include "shared/io/Json.h"
#include "shared/io/JsonWriter.h"

#include <QRegularExpression>

#include <mutex>

namespace ondel::client {

namespace {

QString WithoutLeadingV(QString text) {
    while (text.startsWith(u'v'))
        text.remove(0, 1);
    return text;
}

// The active requirement, replaced whole under its lock.
std::mutex gateLock;
// Null means no requirement. The object is const and never edited in place, so a reader needs the
// lock only to copy the pointer.
std::shared_ptr<const UpdateRequiredInfo> gateActive;

}  // namespace

QString UpdateRequiredInfo::ToString() const {
    return QStringLiteral("UpdateRequiredInfo { MinVersion = %1, LatestVersion = %2 }").arg(MinVersion, LatestVersion);
}

std::optional<UpdateRequiredInfo> UpdateRequiredInfo::FromAnswer(int status, const QString& body) {
    if (status != 426)
        return std::nullopt;
    const QString trimmed = body.trimmed();
    // Only an object can carry the code, so an empty body or an HTML error page ends here without
    // being parsed.
    if (!trimmed.startsWith(u'{'))
        return std::nullopt;
    const io::JsonDocument doc = io::JsonDocument::Parse(trimmed);
    if (!doc.IsValid())
        return std::nullopt;
    const io::JsonElement root = doc.Root();
    const io::JsonElement error = root["error"];
    if (!error.IsString() || error.String() != Code)
        return std::nullopt;
    return UpdateRequiredInfo{root["minVersion"].String(), root["latestVersion"].String()};
}

std::optional<UpdateRequiredInfo> UpdateRequiredInfo::FromFailure(const api::ApiFailure& failure) {
    return FromAnswer(failure.Status, failure.Body);
}

void UpdateGate::Block(const UpdateRequiredInfo& info) {
    // Built before the lock is taken, so copying the strings doesn't hold up readers.
    auto next = std::make_shared<const UpdateRequiredInfo>(info);
    std::lock_guard hold(gateLock);
    gateActive = std::move(next);
}

void UpdateGate::Clear() {
    std::lock_guard hold(gateLock);
    gateActive.reset();
}

bool UpdateGate::Blocked() { return Active().has_value(); }

std::optional<UpdateRequiredInfo> UpdateGate::Active() {
    // The local pointer keeps the requirement alive if Block or Clear replaces it before the copy
    // below is made.
    std::shared_ptr<const UpdateRequiredInfo> active;
    {
        std::lock_guard hold(gateLock);
        active = gateActive;
    }
    if (!active)
        return std::nullopt;
    return *active;
}

QString UpdateGate::Body(const UpdateRequiredInfo& info) {
    io::JsonWriter w;
    w.BeginObject()
        .Key("error").String(UpdateRequiredInfo::Code)
        .Key("minVersion").String(info.MinVersion)
        .Key("latestVersion").String(info.LatestVersion)
        .EndObject();
    return QString::fromUtf8(w.Take());
}

UpdateGate::Refusal UpdateGate::Refuse(const QString& method, const QString& path) {
    // One snapshot serves both the decision and the body, so a Clear in between cannot leave a
    // refusal without its versions.
    const auto active = Active();
    if (!active || method.compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0
        || path.endsWith(QLatin1String("/logout"), Qt::CaseInsensitive))
        return {};
    return Refusal{true, UpdateRequiredInfo::Code, Body(*active), 426};
}

// A version of only spaces counts as none; build "b7" with version "v1.2" gives "b7 · v1.2".
QString SystemDialogs::Footer(const QString& buildId, const QString& version) {
    if (version.trimmed().isEmpty())
        return buildId;
    return buildId + QStringLiteral(" · v") + WithoutLeadingV(version);
}

UpdateRequiredFlow::UpdateRequiredFlow(IUpdateDriver* driver, UpdateRequiredInfo info, bool terminal, QObject* parent)
    : QObject(parent), _driver(driver), _info(std::move(info)), _terminal(terminal) {
    // The driver may raise Changed on a worker thread: the flow's state (and the card reading it) follows on
    // the flow's own thread only.
    connect(driver, &IUpdateDriver::Changed, this, [this] {
        // Observe comes first, so that listeners of Changed read the new phase and percentage.
        Observe();
        emit Changed();
    });
}

// The version the driver has found wins over the one the server named. Leading "v"s go because
// Line adds its own.
QString UpdateRequiredFlow::Target() const {
    const QString available = _driver ? _driver->AvailableVersion() : QString();
    return WithoutLeadingV(available.isEmpty() ? _info.Target() : available);
}

QString UpdateRequiredFlow::Line() const {
    const QString target = Target();
    return target.isEmpty() ? QStringLiteral("This version is no longer supported. Updating…")
                            : QStringLiteral("This version is no longer supported. Updating to v") + target
                                  + QStringLiteral("…");
}

QString UpdateRequiredFlow::SecondLine() const { return _terminal ? PositionsLine : QString(); }

QString UpdateRequiredFlow::ErrorLine() const {
    return _current == Phase::Unreachable ? UnreachableText : QString();
}

// Takes the first one to three digits that stand before a percent sign: "v2.1.0… 42%" gives 42, as
// the version's digits have no sign after them, and "250%" gives 100.
int UpdateRequiredFlow::PercentIn(const QString& status) {
    static const QRegularExpression pct(QStringLiteral("(\\d{1,3})\\s*%"));
    const auto m = pct.match(status);
    if (!m.hasMatch())
        return -1;
    return qBound(0, m.captured(1).toInt(), 100);
}

void UpdateRequiredFlow::Observe() {
    if (!_driver)
        return;
    // The order matters: a ready update wins over a failed check, and both win over the status
    // text.
    if (_driver->ReadyToApply()) {
        _current = Phase::Applying;
        _percent = 100;
        // The flag is set before the call, so a Changed raised from within ApplyAndRestart, or any
        // later one, doesn't apply a second time.
        if (!_applied.exchange(true)) {
            ++_applyCalls;
            _driver->ApplyAndRestart();
        }
        return;
    }
    if (_driver->LastCheckFailed()) {
        _current = Phase::Unreachable;
        return;
    }
    const QString status = _driver->Status();
    // Depends on the wording UpdateService gives its status, "downloading v…"; other wording there
    // would leave the phase at Checking.
    if (status.size() > 10 && status.startsWith(QLatin1String("downloading"), Qt::CaseInsensitive)) {
        _current = Phase::Downloading;
        _percent = PercentIn(status);
        return;
    }
    // Unreachable stays through unrelated changes, so the retry button doesn't vanish; a new
    // attempt, a download or a ready update ends it.
    if (_current != Phase::Unreachable)
        _current = Phase::Checking;
}

QCoro::Task<> UpdateRequiredFlow::StartAsync() {
    if (_running.exchange(true))
        co_return;
    // The flow may be destroyed while the check is awaited; after that no member may be touched.
    QPointer<UpdateRequiredFlow> self(this);
    _current = Phase::Checking;
    _percent = -1;
    emit Changed();
    if (_driver)
        co_await _driver->CheckAndDownloadAsync();
    if (!self)
        co_return;
    Observe();
    // An attempt that ends without a ready update counts as unreachable, even if the driver found
    // nothing newer, since this version cannot go on.
    if ((!_driver || !_driver->ReadyToApply()) && _current != Phase::Applying)
        _current = Phase::Unreachable;
    // Cleared before the signal, so a listener may start the next attempt at once.
    _running = false;
    emit Changed();
}

}  // namespace ondel::client
