#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace ondel::app {

// A small line icon from a path of "M x,y" and "L x,y" steps on a 12 by 12 grid, stroked in one colour
// and scaled uniformly into the item.
class PathIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ Path WRITE SetPath NOTIFY PathChanged FINAL)
    Q_PROPERTY(QColor strokeColor READ StrokeColor WRITE SetStrokeColor NOTIFY StrokeColorChanged FINAL)
public:
    explicit PathIcon(QQuickItem* parent = nullptr);

    QString Path() const { return _path; }
    void SetPath(const QString& path);
    QColor StrokeColor() const { return _stroke; }
    void SetStrokeColor(const QColor& color);
    static QPainterPath Parse(const QString& path);

    void paint(QPainter* painter) override;

signals:
    void PathChanged();
    void StrokeColorChanged();

private:
    QString _path;
    QPainterPath _shape;
    QColor _stroke;
};

}  // namespace ondel::app
