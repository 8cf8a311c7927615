/*
 * Renders one SVG path as a line icon by building a small SVG document at each paint and giving it
 * to QSvgRenderer. The setters store a changed value, notify and request a repaint.
 */
#include "shared_ui/StrokeIcon.h"

#include <QPainter>
#include <QSvgRenderer>

namespace ondel::ui {

StrokeIcon::StrokeIcon(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void StrokeIcon::SetPathData(const QString& path) {
    if (path == _path)
        return;
    _path = path;
    emit PathDataChanged();
    update();
}

void StrokeIcon::SetColor(const QColor& color) {
    if (color == _color)
        return;
    _color = color;
    emit ColorChanged();
    update();
}

void StrokeIcon::SetStrokeWidth(double width) {
    if (qFuzzyCompare(width, _strokeWidth))
        return;
    _strokeWidth = width;
    emit StrokeWidthChanged();
    update();
}

void StrokeIcon::SetViewBox(double side) {
    // Written as a negation so that NaN is refused along with zero and negative sides.
    if (!(side > 0) || qFuzzyCompare(side, _viewBox))
        return;
    _viewBox = side;
    emit ViewBoxChanged();
    update();
}

void StrokeIcon::paint(QPainter* painter) {
    if (_path.isEmpty() || width() <= 0 || height() <= 0)
        return;
    // The path data are the app's own constants; only digits and path letters reach the document.
    const QString svg = QStringLiteral(
                            "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 %5 %5'><path d='%1' fill='none' "
                            "stroke='%2' stroke-opacity='%3' stroke-width='%4' stroke-linecap='round' "
                            "stroke-linejoin='round'/></svg>")
                            .arg(_path.toHtmlEscaped(), _color.name(QColor::HexRgb), QString::number(_color.alphaF()),
                                 QString::number(_strokeWidth * _viewBox / qMin(width(), height())),
                                 QString::number(_viewBox));
    // The stroke width was converted to grid units: 1.6 on a 24 grid in a 48 pixel item is 0.8,
    // which the scale of 2 draws as 1.6. Alpha went into stroke-opacity, as the HexRgb name
    // carries none.
    QSvgRenderer renderer(svg.toUtf8());
    const double side = qMin(width(), height());
    renderer.render(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side));
}

}  // namespace ondel::ui
