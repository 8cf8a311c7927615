#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace ondel::app {

// Shows a rendered image scaled down uniformly with smooth filtering.
class SharePreview : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ Image WRITE SetImage NOTIFY ImageChanged FINAL)
public:
    explicit SharePreview(QQuickItem* parent = nullptr) : QQuickPaintedItem(parent) {}
    QImage Image() const { return _image; }
    void SetImage(const QImage& image);
    void paint(QPainter* painter) override;

signals:
    void ImageChanged();

private:
    QImage _image;
};

}  // namespace ondel::app
