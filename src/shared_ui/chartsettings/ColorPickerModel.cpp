/*
 * Turns swatch presses, hex entry and slider moves into colorPicked and opacityPicked, and keeps
 * just the hex text and the percentage for display. A pick is announced but not stored, so the hex
 * box follows a swatch press when the owner answers with set. Slider moves differ: slide updates
 * the shown percentage itself before it reports.
 */
#include "shared_ui/chartsettings/ColorPickerModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace ondel::chartsettings {

const QList<quint32>& ColorPickerModel::Palette() {
    static const QList<quint32> palette = {
        0xFFFFFFFF, 0xFFD1D4DC, 0xFFB2B5BE, 0xFF868993, 0xFF5D606B, 0xFF363A45, 0xFF2A2E39, 0xFF131722, 0xFF000000,
        0xFF787B86, 0xFFF23645, 0xFFFF9800, 0xFFFFEB3B, 0xFF4CAF50, 0xFF089981, 0xFF00BCD4, 0xFF2962FF, 0xFF673AB7,
        0xFF9C27B0, 0xFFE91E63, 0xFFFCCBCD, 0xFFFFE0B2, 0xFFFFF9C4, 0xFFC8E6C9, 0xFFACE5DC, 0xFFB2EBF2, 0xFFBBD9FB,
        0xFFD1C4E9, 0xFFE1BEE7, 0xFFF8BBD0, 0xFFF77C80, 0xFFFFCC80, 0xFFFFF59D, 0xFFA5D6A7, 0xFF56C7B5, 0xFF80DEEA,
        0xFF82B1FF, 0xFFB39DDB, 0xFFCE93D8, 0xFFF48FB1, 0xFF801922, 0xFFE65100, 0xFFF57F17, 0xFF1B5E20, 0xFF056656,
        0xFF006064, 0xFF0C3299, 0xFF311B92, 0xFF4A148C, 0xFF880E4F};
    return palette;
}

QList<quint32> ColorPickerModel::Swatches() {
    QList<quint32> all{0};
    all.append(Palette());
    return all;
}

// A double holds every 32-bit value exactly, so 0xFFFFFFFF stays 4294967295 instead of turning
// negative as a signed int would.
QVariantList ColorPickerModel::SwatchList() {
    QVariantList list;
    for (const quint32 argb : Swatches())
        list.append(double(argb));
    return list;
}

void ColorPickerModel::SetHexText(const QString& text) {
    if (_hex == text)
        return;
    _hex = text;
    emit HexTextChanged();
}

double ColorPickerModel::RoundPercent(double value) { return std::nearbyint(value); }

QString ColorPickerModel::PercentText() const { return QString::number(RoundPercent(_opacity), 'f', 0) + "%"; }

std::optional<quint32> ColorPickerModel::ReadHex(const QString& text) {
    QString rest = text.trimmed();
    while (rest.startsWith('#'))
        rest.remove(0, 1);
    // Six hex digits and nothing else: the number reader would also take a sign or a "0x".
    const auto hexDigit = [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); };
    if (rest.size() != 6 || !std::all_of(rest.begin(), rest.end(), hexDigit))
        return std::nullopt;
    bool ok = false;
    const uint value = rest.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    // Forcing full alpha keeps black apart from the theme swatch: "#000000" becomes 0xFF000000,
    // not 0.
    return quint32(value) | 0xFF000000u;
}

void ColorPickerModel::set(double value, double opacity, bool hexBoxFocused) {
    const auto argb = quint32(value);
    _opacity = std::clamp(opacity, 10.0, 100.0);
    emit OpacityShown();
    // 0 empties the box, while opaque black shows as #000000; the alpha byte is masked off before
    // formatting.
    if (!hexBoxFocused)
        SetHexText(argb == 0 ? QString("")
                             : QStringLiteral("#%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper());
}

// Text that is not a full colour, such as "#29f", emits nothing and stays in the box.
void ColorPickerModel::applyHex() {
    if (const auto argb = ReadHex(_hex))
        emit colorPicked(*argb);
}

// Rounds first, so the percentage shown and the one reported agree: 54.6 becomes 55 in both.
void ColorPickerModel::slide(double value) {
    _opacity = RoundPercent(value);
    emit OpacityShown();
    emit opacityPicked(_opacity);
}

}  // namespace ondel::chartsettings
