/*
 * Holds the field models behind the settings forms (colour, toggle, choice and number) and the
 * locale-independent number texts they can show. Each setter drops an unchanged value and stores a
 * new one before it signals, so listeners read the new state.
 */
#include "shared_ui/chartsettings/ChartSettingsFields.h"

#include "shared/charting/ChartColor.h"

#include <QLocale>

#include <cmath>

namespace ondel::chartsettings {

namespace {
// Texts differ when their content differs, and a null text differs from an empty one.
bool SameFieldText(const QString& a, const QString& b) { return a.isNull() == b.isNull() && a == b; }
}  // namespace

// Trailing zeros go only when there is a decimal point: 2.50 becomes "2.5" and 3.00 becomes "3",
// while 100 with no decimals stays "100". A small negative such as -0.001 at two decimals shrinks
// to "-0" and is returned as "0".
QString InvariantNumber(double value, int decimals) {
    QString text = QLocale::c().toString(value, 'f', decimals);
    if (text.contains('.')) {
        while (text.endsWith('0'))
            text.chop(1);
        if (text.endsWith('.'))
            text.chop(1);
    }
    return text == "-0" ? QStringLiteral("0") : text;
}

// Takes the whole trimmed text or nothing. "1,000" fails because group separators are rejected,
// and infinities and NaN fail the finite test.
std::optional<double> ParseInvariantNumber(const QString& text) {
    QLocale invariant = QLocale::c();
    invariant.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = invariant.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QColor SwatchColor(const QString& hex) {
    const QString normal = charting::ChartColor::Normalize(hex);
    if (const auto argb = normal.isNull() ? std::nullopt : charting::ChartInk::Parse(normal))
        return QColor::fromRgba(*argb);
    // A text that gives no colour shows as fully transparent.
    return QColor::fromRgba(0x00FFFFFFu);
}

ColorFieldViewModel::ColorFieldViewModel(QString key, QString label, QString hex, QObject* parent)
    : QObject(parent), _key(std::move(key)), _label(std::move(label)), _hex(std::move(hex)) {}

void ColorFieldViewModel::SetHex(const QString& hex) {
    // A null text and an empty one count as different here, so going from one to the other still
    // signals.
    if (SameFieldText(_hex, hex))
        return;
    _hex = hex;
    emit BrushChanged();
    emit HexChanged();
}

const QList<PaletteChip>& ColorFieldViewModel::Palette() {
    // Built on the first call and shared by all colour fields afterwards.
    static const QList<PaletteChip> chips = [] {
        QList<PaletteChip> list;
        for (const QString& hex : PaletteHexes())
            list.append({hex, SwatchColor(hex)});
        return list;
    }();
    return chips;
}

QStringList ColorFieldViewModel::PaletteHexes() {
    return {"#FFFFFF", "#D1D4DC", "#9598A1", "#5D606B", "#363A45", "#131722", "#F23645", "#FF9800",
            "#FFEB3B", "#4CAF50", "#089981", "#00BCD4", "#2962FF", "#673AB7", "#9C27B0", "#E91E63",
            "#3CC98A", "#F0506E", "#F7525F", "#FFB74D", "#FFF176", "#81C784", "#4DB6AC", "#4DD0E1",
            "#5B9CFF", "#9575CD", "#BA68C8", "#F06292", "#22AB94", "#B22833"};
}

ToggleFieldViewModel::ToggleFieldViewModel(QString key, QString label, bool on, QObject* parent)
    : QObject(parent), _key(std::move(key)), _label(std::move(label)), _on(on) {}

void ToggleFieldViewModel::SetIsOn(bool on) {
    if (_on == on)
        return;
    _on = on;
    emit IsOnChanged();
}

ChoiceOption::ChoiceOption(ChoiceFieldViewModel* parent, QString value, QString text)
    : QObject(parent), _parent(parent), _value(std::move(value)), _text(std::move(text)) {}

void ChoiceOption::choose() { _parent->SetSelected(_value); }

// The option keeps no flag of its own but compares itself with the field's selection, so two
// options can't disagree about which is chosen.
bool ChoiceOption::IsSelected() const { return SameFieldText(_parent->Selected(), _value); }

ChoiceFieldViewModel::ChoiceFieldViewModel(QString key, QString label, QString selected,
                                           const QList<std::pair<QString, QString>>& options, QObject* parent)
    : QObject(parent), _key(std::move(key)), _label(std::move(label)), _selected(std::move(selected)) {
    for (const auto& [value, text] : options)
        _options.append(new ChoiceOption(this, value, text));
}

void ChoiceFieldViewModel::SetSelected(const QString& value) {
    if (SameFieldText(_selected, value))
        return;
    _selected = value;
    // Every option is refreshed, since the one losing the selection changes as well as the one
    // gaining it. The new value must already be stored, as the options read it back.
    for (ChoiceOption* option : _options)
        option->Refresh();
    emit Changed();
    emit SelectedChanged();
}

NumberFieldViewModel::NumberFieldViewModel(QString key, QString label, QString suffix, QString hint, QString text,
                                           QObject* parent)
    : QObject(parent), _key(std::move(key)), _label(std::move(label)), _suffix(std::move(suffix)),
      _hint(std::move(hint)), _text(std::move(text)) {}

// Keeps the text exactly as typed, without parsing it, so a half-typed "1." is not rewritten under
// the cursor.
void NumberFieldViewModel::SetText(const QString& text) {
    if (SameFieldText(_text, text))
        return;
    _text = text;
    emit TextChanged();
}

}  // namespace ondel::chartsettings
