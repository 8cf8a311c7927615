/*
 * Parses the path text once, when it changes, and strokes the stored shape at each paint, so a new
 * colour or size needs no new parse.
 */
#include "app/views/PathIcon.h"

#include <QPainter>
#include <QRegularExpression>

namespace ondel::app {

PathIcon::PathIcon(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void PathIcon::SetPath(const QString& path) {
    if (_path == path)
        return;
    _path = path;
    _shape = Parse(path);
    emit PathChanged();
    update();
}

void PathIcon::SetStrokeColor(const QColor& color) {
    if (_stroke == color)
        return;
    _stroke = color;
    emit StrokeColorChanged();
    update();
}

QPainterPath PathIcon::Parse(const QString& path) {
    // Text that matches no step is skipped without an error.
    static const QRegularExpression step(QStringLiteral("([ML])\\s*(-?[0-9.]+)\\s*,\\s*(-?[0-9.]+)"));
    QPainterPath shape;
    for (auto it = step.globalMatch(path); it.hasNext();) {
        const auto m = it.next();
        const QPointF point(m.captured(2).toDouble(), m.captured(3).toDouble());
        if (m.captured(1) == QLatin1String("M"))
            shape.moveTo(point);
        else
            shape.lineTo(point);
    }
    return shape;
}

void PathIcon::paint(QPainter* painter) {
    if (_shape.isEmpty())
        return;
    // In a 24 by 36 item the scale is 2 and the shift is (0, 6), which centres the grid. The pen
    // is set in grid units, so its 1.3 is drawn 2.6 wide.
    const double scale = qMin(width(), height()) / 12.0;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate((width() - 12 * scale) / 2, (height() - 12 * scale) / 2);
    painter->scale(scale, scale);
    QPen pen(_stroke, 1.3);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setPen(pen);
    painter->drawPath(_shape);
}

}  // namespace ondel::app
