/*
 * Counts down only by the time its caller passes to Advance, and has no clock of its own. Holds
 * are a set of keys, and one key is enough to pause it.
 */
#pragma once

#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace ondel::ui {

// The countdown behind toasts: time only counts while shown and not held.
class TransientTimer {
public:
    using Ms = std::chrono::milliseconds;
    static constexpr Ms DefaultTimeout{6000};

    explicit TransientTimer(std::function<void()> expired, std::optional<Ms> timeout = std::nullopt)
        : _expired(std::move(expired)), _timeout(timeout.value_or(DefaultTimeout)) {}

    // Leaves the holds alone: shown while held, it waits for the release.
    void Show() {
        _remaining = _timeout;
        _active = true;
    }
    void Cancel() {
        _active = false;
        _holds.clear();
        _remaining = Ms::zero();
    }
    bool Hold(const QString& key) {
        // Keys are not counted: two holds of one key end with a single Release.
        if (_holds.contains(key))
            return false;
        _holds.insert(key);
        return true;
    }
    bool Release(const QString& key) { return _holds.remove(key); }
    void Advance(Ms elapsed) {
        if (!_active || Held() || elapsed <= Ms::zero())
            return;
        _remaining -= elapsed;
        if (_remaining > Ms::zero())
            return;
        // State is settled before the callback, so the callback may call Show again. With 100 ms
        // left, an Advance of 250 expires once and leaves zero, not -150.
        _active = false;
        _remaining = Ms::zero();
        if (_expired)
            _expired();
    }

    Ms Timeout() const { return _timeout; }
    bool Active() const { return _active; }
    bool Held() const { return !_holds.isEmpty(); }
    Ms Remaining() const { return _remaining; }

private:
    std::function<void()> _expired;
    Ms _timeout;
    bool _active = false;
    Ms _remaining{0};
    QSet<QString> _holds;
};

}  // namespace ondel::ui
