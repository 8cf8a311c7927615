#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace ondel::app {

// A picture held in memory (a brand mark, the user's avatar), scaled uniformly: to fit inside the item, or
// to fill it and crop what overflows.
class ImageView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ Image WRITE SetImage NOTIFY ImageChanged FINAL)
    Q_PROPERTY(bool crop READ Crop WRITE SetCrop NOTIFY CropChanged FINAL)
public:
    explicit ImageView(QQuickItem* parent = nullptr);

    QImage Image() const { return _image; }
    void SetImage(const QImage& image);
    bool Crop() const { return _crop; }
    void SetCrop(bool crop);

    void paint(QPainter* painter) override;

signals:
    void ImageChanged();
    void CropChanged();

private:
    QImage _image;
    bool _crop = false;
};

}  // namespace ondel::app
