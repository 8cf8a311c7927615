/*
 * Fills the indicator dialog from an existing indicator and turns the edited values back into a
 * new one. The constructor makes text rows from the indicator's parameters, with the kind's
 * defaults as fallback. Build then parses the rows, checks each value and next the order between
 * values, and stops at the first failure with a message in Error. apply wraps Build and emits the
 * result at most once. The original indicator is only read.
 */
#include "shared_ui/chartsettings/IndicatorSettingsViewModel.h"

#include "shared/charting/Indicators.h"
#include "shared_ui/chartsettings/ChartSettingsFields.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace ondel::chartsettings {

using charting::ActiveIndicator;
using charting::Indicators;

namespace {

// Parameters that count bars: whole numbers.
bool IsWholeKey(const QString& key) {
    // The match is exact and case-sensitive, so a new bar-count parameter has to be added here or
    // fractions will pass for it.
    static const QStringList keys = {"period", "signal", "fast", "slow", "kSmooth", "dSmooth", "n"};
    return keys.contains(key);
}

}  // namespace

// The owner is also the QObject parent, so the swatches are deleted with the view model and _owner
// stays valid for their lifetime.
SwatchViewModel::SwatchViewModel(IndicatorSettingsViewModel* owner, quint32 argb)
    : QObject(owner), _owner(owner), _argb(argb) {}

// Signals only when the mark flips. Moving the selection from one swatch to another therefore
// emits twice, once from each, and the rest stay silent.
void SwatchViewModel::Refresh(quint32 color) {
    const bool selected = color == _argb;
    if (selected == _isSelected)
        return;
    _isSelected = selected;
    emit IsSelectedChanged();
}

void SwatchViewModel::pick() { _owner->SetColor(_argb); }

IndicatorSettingsViewModel::IndicatorSettingsViewModel(ActiveIndicator indicator, QObject* parent)
    : QObject(parent), _original(std::move(indicator)) {
    const auto defaults = Indicators::DefaultParams(_original.Kind);
    for (const auto& [key, label] : Indicators::ParamFields(_original.Kind)) {
        // The indicator may carry no parameter set, or lack this key. The default then fills the
        // gap, and if there is none either, the row starts empty.
        std::optional<double> value = _original.Params ? _original.Params->Get(key) : std::nullopt;
        if (!value && defaults)
            value = defaults->Get(key);
        _fields.append(new ParamFieldViewModel(key, label, value ? InvariantNumber(*value, 2) : QString(""), this));
    }
    _source = _original.Style.Source.isEmpty() ? QStringLiteral("close") : _original.Style.Source;
    _color = _original.Style.Color;
    // The clamp keeps a stored style inside the three names, since at() needs a valid index: 5
    // becomes 2, "Dotted".
    _lineStyleName = LineStyles().at(std::clamp(_original.Style.LineStyle, 0, 2));
    // A width of 0 or less means none was set and shows as an empty box, which Build reads back as
    // 0.
    _width = _original.Style.Width > 0 ? InvariantNumber(_original.Style.Width, 1) : QString("");
    for (quint32 argb : Presets())
        _swatches.append(new SwatchViewModel(this, argb));
    RefreshSwatches();
}

QList<quint32> IndicatorSettingsViewModel::Presets() {
    QList<quint32> presets{0};
    for (quint32 c : ActiveIndicator::Palette)
        presets.append(c);
    return presets;
}

QString IndicatorSettingsViewModel::Kind2() const {
    return Indicators::IsOverlay(_original.Kind) ? QStringLiteral("overlay on the price") : QStringLiteral("own pane");
}

QStringList IndicatorSettingsViewModel::Sources() { return charting::IndicatorStyle::Sources(); }

bool IndicatorSettingsViewModel::ShowSource() const { return Indicators::UsesSource(_original.Kind); }

void IndicatorSettingsViewModel::SetSource(const QString& source) {
    if (_source == source)
        return;
    _source = source;
    emit SourceChanged();
}

void IndicatorSettingsViewModel::SetColor(quint32 color) {
    if (_color == color)
        return;
    _color = color;
    RefreshSwatches();
    emit ColorChanged();
}

void IndicatorSettingsViewModel::SetWidth(const QString& width) {
    if (_width == width)
        return;
    _width = width;
    emit WidthChanged();
}

void IndicatorSettingsViewModel::SetError(const QString& error) {
    if (_error == error)
        return;
    _error = error;
    emit ErrorChanged();
}

void IndicatorSettingsViewModel::SetLineStyleName(const QString& name) {
    if (_lineStyleName == name)
        return;
    _lineStyleName = name;
    emit LineStyleNameChanged();
}

void IndicatorSettingsViewModel::RefreshSwatches() {
    for (SwatchViewModel* s : _swatches)
        s->Refresh(_color);
}

std::optional<double> IndicatorSettingsViewModel::ParseInvariant(const QString& text) {
    return ParseInvariantNumber(text);
}

bool IndicatorSettingsViewModel::apply() {
    if (_applied)
        return true;
    const auto built = Build();
    if (!built)
        return false;
    // Set before the signal, so a slot that calls apply again gets true without a second emission.
    // A failed Build leaves it false, and the user can correct the entry and retry.
    _applied = true;
    emit Applied(*built);
    return true;
}

std::optional<ActiveIndicator> IndicatorSettingsViewModel::Build() {
    SetError(QString(""));
    // Starts from a copy, so the original's parameters stay untouched and keys without a row carry
    // over.
    auto params = std::make_shared<charting::IndicatorParams>(
        _original.Params ? *_original.Params : charting::IndicatorParams());
    for (const ParamFieldViewModel* f : _fields) {
        const auto value = ParseInvariant(f->Value());
        if (!value) {
            SetError(f->Label() + ": enter a number");
            return std::nullopt;
        }
        // Level keys may be zero or negative. The negated comparison also rejects NaN, which "<=
        // 0" would let through.
        if (!Indicators::IsLevelKey(f->Key()) && !(*value > 0)) {
            SetError(f->Label() + ": must be above 0");
            return std::nullopt;
        }
        // The tolerance forgives rounding noise: 14.0000000001 passes and 14.5 fails. The bounds
        // are inclusive, so 1 and 1000 are accepted.
        if (IsWholeKey(f->Key()) &&
            (*value < 1 || *value > 1000 || std::abs(*value - std::round(*value)) > 1e-9)) {
            SetError(f->Label() + ": whole number 1 to 1000");
            return std::nullopt;
        }
        params->Set(f->Key(), *value);
    }
    // A pair with a missing key counts as in order, so indicators without these parameters pass.
    // Equal values fail, as the comparison is strict.
    auto below = [&](const char* low, const char* high) {
        const auto a = params->Get(low);
        const auto b = params->Get(high);
        return !a || !b || *a < *b;
    };
    if (!below("fast", "slow")) {
        SetError(QStringLiteral("Fast must be below Slow"));
        return std::nullopt;
    }
    if (!below("lower", "upper")) {
        SetError(QStringLiteral("Lower must be below Upper"));
        return std::nullopt;
    }
    // Checked only if all three exist. With 20, 50 and 80 it passes; a middle of 80 fails against
    // the upper.
    if (params->Contains("lower") && params->Contains("middle") && params->Contains("upper") &&
        (!below("lower", "middle") || !below("middle", "upper"))) {
        SetError(QStringLiteral("Middle band must be between Lower and Upper"));
        return std::nullopt;
    }
    // Blank leaves 0, but a typed 0 is refused because it lies below 0.5.
    double width = 0;
    if (!_width.trimmed().isEmpty()) {
        const auto w = ParseInvariant(_width);
        if (!w || *w < 0.5 || *w > 6) {
            SetError(QStringLiteral("Width: 0.5 to 6"));
            return std::nullopt;
        }
        width = *w;
    }
    // An unknown name gives index -1, which the maximum turns into 0, "Solid".
    const qint32 lineStyle = std::max<qint32>(0, qint32(LineStyles().indexOf(_lineStyleName)));
    return ActiveIndicator(_original.Kind, params, charting::IndicatorStyle(_source, _color, width, lineStyle),
                           _original.Id, _original.Visible);
}

}  // namespace ondel::chartsettings
