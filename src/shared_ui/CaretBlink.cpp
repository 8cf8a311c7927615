#include "shared_ui/CaretBlink.h"

#include "shared/async/WallBeat.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QStyleHints>

namespace ondel::ui {

CaretBlink::CaretBlink(QObject* parent) : QObject(parent) {
    // A coarse timer may turn up to a twentieth of its interval off the beat, into a frame of its own.
    _timer.setTimerType(Qt::PreciseTimer);
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &CaretBlink::Turn);
}

qint64 CaretBlink::HalfMs() const {
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    return flash > 0 ? flash / 2 : 0;
}

void CaretBlink::SetRunning(bool running) {
    if (running == _running)
        return;
    _running = running;
    emit runningChanged();
    if (_running) {
        wake();
    } else {
        _timer.stop();
        SetLit(true);
    }
}

void CaretBlink::wake() {
    SetLit(true);
    const qint64 half = HalfMs();
    if (!_running || half <= 0)
        return;
    _timer.start(int(async::MsToWallBeatAfter(QDateTime::currentMSecsSinceEpoch(), half, half)));
}

void CaretBlink::Turn() {
    const qint64 half = HalfMs();
    if (!_running || half <= 0) {
        SetLit(true);
        return;
    }
    SetLit(!_lit);
    _timer.start(int(async::MsToBeatAPeriodOn(QDateTime::currentMSecsSinceEpoch(), half)));
}

void CaretBlink::SetLit(bool lit) {
    if (lit == _lit)
        return;
    _lit = lit;
    emit litChanged();
}

}  // namespace ondel::ui
