/*
 * Draws a named icon from the program's resources in one colour: paint() gets the recoloured SVG
 * text from Source and renders it into the largest centred square. An empty text, from a refused
 * name or a file that does not open, draws nothing.
 */
#include "shared_ui/SvgIcon.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

namespace ondel::ui {

SvgIcon::SvgIcon(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setImplicitSize(12, 12);
}

void SvgIcon::SetName(const QString& name) {
    if (_name == name)
        return;
    _name = name;
    emit NameChanged();
    update();
}

void SvgIcon::SetColor(const QColor& color) {
    if (_color == color)
        return;
    _color = color;
    emit ColorChanged();
    update();
}

QByteArray SvgIcon::Source(const QString& name, const QColor& color) {
    // Names are plain words: no path can be built from one.
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('-')))
            return {};
    QFile file(QStringLiteral(":/qt/qml/Ondel/Ui/icons/%1.svg").arg(name));
    if (name.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    // The HexRgb name has no alpha, so it becomes an opacity on the root element; alpha 128 gives
    // 0.502.
    if (color.alpha() < 255)
        svg.replace("<svg ", "<svg opacity=\"" + QByteArray::number(color.alphaF(), 'f', 3) + "\" ");
    return svg;
}

void SvgIcon::paint(QPainter* painter) {
    // Runs on the render thread under the threaded loop: only values copied here are used.
    const QByteArray svg = Source(_name, _color);
    if (svg.isEmpty())
        return;
    QSvgRenderer renderer(svg);
    const QSizeF box = size();
    const double side = std::min(box.width(), box.height());
    // A 20 by 12 item gets a square of 12 starting at x 4.
    renderer.render(painter, QRectF((box.width() - side) / 2, (box.height() - side) / 2, side, side));
}

}  // namespace ondel::ui
