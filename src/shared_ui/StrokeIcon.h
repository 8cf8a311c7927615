#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace ondel::ui {

// A line icon from SVG path data on a square grid (24 units unless viewBox says otherwise), stroked (never
// filled) with round caps and joins, scaled uniformly into the item. The stroke width is in the item's pixels.
class StrokeIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString pathData READ PathData WRITE SetPathData NOTIFY PathDataChanged FINAL)
    Q_PROPERTY(QColor color READ Color WRITE SetColor NOTIFY ColorChanged FINAL)
    Q_PROPERTY(double strokeWidth READ StrokeWidth WRITE SetStrokeWidth NOTIFY StrokeWidthChanged FINAL)
    Q_PROPERTY(double viewBox READ ViewBox WRITE SetViewBox NOTIFY ViewBoxChanged FINAL)
public:
    explicit StrokeIcon(QQuickItem* parent = nullptr);

    QString PathData() const { return _path; }
    void SetPathData(const QString& path);
    QColor Color() const { return _color; }
    void SetColor(const QColor& color);
    double StrokeWidth() const { return _strokeWidth; }
    void SetStrokeWidth(double width);
    double ViewBox() const { return _viewBox; }
    void SetViewBox(double side);

    void paint(QPainter* painter) override;

signals:
    void PathDataChanged();
    void ColorChanged();
    void StrokeWidthChanged();
    void ViewBoxChanged();

private:
    QString _path;
    QColor _color = Qt::black;
    double _strokeWidth = 1.6;
    double _viewBox = 24;
};

}  // namespace ondel::ui
