/*
 * Turns colour texts into canonical text or ARGB numbers and judges from them whether a canvas is
 * dark. Normalize and Parse share Digits, so they accept the same texts.
 */
#include "shared/charting/ChartColor.h"

#include "shared/charting/ChartCanvasOptions.h"

namespace ondel::charting {

namespace {
bool IsHex(QStringView s) {
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

// The hex digits of a colour text without its one leading "#", or empty when it is no colour.
QString Digits(const QString& text) {
    QString s = text.trimmed();
    if (s.startsWith(u'#'))
        s.remove(0, 1);
    if ((s.size() != 6 && s.size() != 8) || !IsHex(s))
        return {};
    return s;
}
}  // namespace

QString ChartColor::Normalize(const QString& text) {
    const QString d = Digits(text);
    return d.isEmpty() ? QString() : u'#' + d.toUpper();
}

std::optional<quint32> ChartInk::Parse(const QString& text) {
    const QString d = Digits(text);
    if (d.isEmpty())
        return std::nullopt;
    const quint32 v = d.toUInt(nullptr, 16);
    // Six digits carry no alpha and become opaque: 26A69A gives 0xFF26A69A.
    return d.size() == 6 ? (0xFF000000u | v) : v;
}

double ChartInk::Luma(quint32 argb) {
    // Alpha is ignored and the result runs from 0 to 255; #26A69A gives about 137.9, which
    // DarkBackground counts as light.
    return 0.2126 * ((argb >> 16) & 0xFF) + 0.7152 * ((argb >> 8) & 0xFF) + 0.0722 * (argb & 0xFF);
}

std::optional<bool> ChartInk::DarkBackground(const ChartCanvasOptions* canvas) {
    if (!canvas)
        return std::nullopt;
    const auto first = Parse(canvas->EffectiveBgColor());
    if (!first)
        return std::nullopt;
    double l = Luma(*first);
    // Without a readable second colour the first one decides alone.
    if (canvas->BgMode == u"gradient")
        if (const auto second = Parse(canvas->EffectiveBgColor2()))
            l = (l + Luma(*second)) * 0.5;
    return l < 128;
}

}  // namespace ondel::charting
