/*
 * Turns changes of a text's number into a short colour flash, or into a direction arrow that
 * brightens for the same time. The textChanged signal and the property setters lead to Update,
 * which compares the new number with _last and hands over to UpdateArrow when an arrow is
 * attached. Both modes share _last and the single-shot _timer, whose timeout brings back the
 * resting look. NaN in _last means there is nothing to compare with, so the first price read does
 * not flash.
 */
#include "shared_ui/PriceFlash.h"

#include "shared/trading/quotes/PriceDirection.h"
#include "shared_ui/DropdownDismiss.h"

#include <QLocale>

#include <cmath>

namespace ondel::ui {
namespace {

// Invariant number text: sign, decimal point and exponent, no thousands separators.
double ReadNumber(const QString& text) {
    // Grouped digits are refused rather than read: "1234.5" gives 1234.5, while "1,234.5" and an
    // empty text give NaN.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(text.trimmed(), &ok);
    return ok ? v : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

PriceFlash::PriceFlash(QObject* target) : QObject(target), _text(target) {
    _timer.setSingleShot(true);
    _timer.setInterval(FlashMs);
}

void PriceFlash::SetEnabled(bool enabled) {
    if (_enabled == enabled)
        return;
    _enabled = enabled;
    emit EnabledChanged();
    if (!enabled || !_text)
        return;
    // Connected once and kept after disabling, so the handler checks _enabled itself; connecting
    // at each enabling would run Update several times per change.
    if (!_watching) {
        _watching = true;
        SignalRelay::Connect(_text, "textChanged()", this, [this] {
            if (_enabled)
                Update();
        });
    }
    Update();
}

void PriceFlash::SetStale(bool stale) {
    if (_stale == stale)
        return;
    _stale = stale;
    emit StaleChanged();
    if (_enabled)
        Update();
}

void PriceFlash::SetArrowTarget(QQuickItem* arrow) {
    if (_arrow == arrow)
        return;
    _arrow = arrow;
    emit ArrowTargetChanged();
    // QML sets the target after the literal properties; read the current price through it.
    if (_enabled && _arrow)
        Update();
}

void PriceFlash::SetForeground(const char* key) {
    auto* brush = qobject_cast<LiveBrush*>(LiveBrushes::Get(QString::fromLatin1(key)));
    // Without this, the brush shown before would still recolour the text at its next change.
    disconnect(_foregroundSync);
    _foreground = brush;
    if (!brush || !_text)
        return;
    _text->setProperty("color", brush->Color());
    // The brush follows theme switches; so does the text while it shows it.
    _foregroundSync = connect(brush, &LiveBrush::ColorChanged, this, [this] {
        if (_foreground && _text)
            _text->setProperty("color", _foreground->Color());
    });
}

void PriceFlash::Rest() { SetForeground(_stale ? "BrushStale" : "BrushTxt"); }

void PriceFlash::Update() {
    if (!_text)
        return;
    if (_arrow) {
        UpdateArrow();
        return;
    }
    const double value = ReadNumber(_text->property("text").toString());
    if (_stale || std::isnan(value)) {
        _timer.stop();
        // Stored even while stale, so turning fresh at the same price does not flash. After an
        // unreadable text it is NaN, so 1.10, "-", 1.12 shows no flash either.
        _last = value;
        Rest();
        return;
    }
    const double previous = _last;
    _last = value;
    if (!std::isnan(previous) && previous != value) {
        SetForeground(value > previous ? "BrushPriceUp" : "BrushPriceDown");
        _timer.stop();
        // Each flash connects a new timeout handler, so the earlier one, perhaps from arrow mode,
        // is dropped first.
        disconnect(&_timer, &QTimer::timeout, this, nullptr);
        connect(&_timer, &QTimer::timeout, this, [this] { Rest(); });
        _timer.start();
        return;
    }
    // "1.10" becoming "1.100" during a flash lets the flash run out.
    if (!_timer.isActive())
        Rest();
}

void PriceFlash::UpdateArrow() {
    const double value = trading::PriceDirection::Parse(_text->property("text").toString());
    const double previous = _last;
    _last = value;
    const QString arrow =
        trading::PriceDirection::Arrow(previous, value, _stale, _arrow->property("text").toString());
    if (arrow.isEmpty()) {
        _timer.stop();
        _arrow->setProperty("text", QString());
        return;
    }
    _arrow->setProperty("text", arrow);
    _arrow->setProperty("color", QColor(Qt::white));
    // Without an earlier number, or with an equal one, the arrow's opacity stays as it is.
    if (!std::isnan(previous) && !std::isnan(value) && previous != value) {
        _arrow->setOpacity(1.0);
        _timer.stop();
        disconnect(&_timer, &QTimer::timeout, this, nullptr);
        connect(&_timer, &QTimer::timeout, this, [this] {
            if (_arrow)
                _arrow->setOpacity(ArrowRestOpacity);
        });
        _timer.start();
    }
}

}  // namespace ondel::ui
