#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ondel::chartsettings {

// The colour picker's rules: fifty ready-made colours behind a theme swatch, a six-digit hex box and an opacity
// slider. It holds no colour of its own: the owner shows its colour with Set and decides what a pick means.
class ColorPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList swatches READ SwatchList CONSTANT FINAL)
    Q_PROPERTY(QString hexText READ HexText WRITE SetHexText NOTIFY HexTextChanged FINAL)
    Q_PROPERTY(double opacity READ Opacity NOTIFY OpacityShown FINAL)
    Q_PROPERTY(QString percentText READ PercentText NOTIFY OpacityShown FINAL)

public:
    explicit ColorPickerModel(QObject* parent = nullptr) : QObject(parent) {}

    static const QList<quint32>& Palette();
    // The theme swatch (0) first, then the palette.
    static QList<quint32> Swatches();
    static QVariantList SwatchList();
    int SwatchCount() const { return int(Palette().size()) + 1; }

    const QString& HexText() const { return _hex; }
    void SetHexText(const QString& text);
    double Opacity() const { return _opacity; }
    QString PercentText() const;

    // Shows a colour and an opacity without reporting either; the hex box keeps what the user is typing.
    Q_INVOKABLE void set(double argb, double opacity, bool hexBoxFocused = false);
    Q_INVOKABLE void pressSwatch(double argb) { emit colorPicked(quint32(argb)); }
    // Enter in the hex box or its focus leaving: six hex digits after any "#" are a pick, opaque.
    Q_INVOKABLE void applyHex();
    // The user moved the slider.
    Q_INVOKABLE void slide(double value);

    static std::optional<quint32> ReadHex(const QString& text);
    static double RoundPercent(double value);
    // A swatch's fill; the theme swatch (0) has none of its own.
    Q_INVOKABLE static QColor colorOf(double argb) { return QColor::fromRgba(quint32(argb)); }

signals:
    // Lower case: QML handles them as onColorPicked and onOpacityPicked.
    void colorPicked(quint32 argb);   // 0: the theme swatch
    void opacityPicked(double percent);
    void HexTextChanged();
    void OpacityShown();

private:
    QString _hex;
    double _opacity = 100;
};

}  // namespace ondel::chartsettings
