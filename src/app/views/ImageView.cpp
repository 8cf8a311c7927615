#include "app/views/ImageView.h"

#include <QPainter>

namespace ondel::app {

ImageView::ImageView(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void ImageView::SetImage(const QImage& image) {
    if (image == _image)
        return;
    _image = image;
    emit ImageChanged();
    update();
}

void ImageView::SetCrop(bool crop) {
    if (crop == _crop)
        return;
    _crop = crop;
    emit CropChanged();
    update();
}

void ImageView::paint(QPainter* painter) {
    if (_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QSizeF box(width(), height());
    const QSizeF scaled = QSizeF(_image.size()).scaled(box, _crop ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF target((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2, scaled.width(), scaled.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipRect(QRectF(QPointF(0, 0), box));
    painter->drawImage(target, _image);
}

}  // namespace ondel::app
