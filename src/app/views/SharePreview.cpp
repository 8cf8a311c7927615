#include "app/views/SharePreview.h"

#include <QPainter>

namespace ondel::app {

void SharePreview::SetImage(const QImage& image) {
    _image = image;
    emit ImageChanged();
    update();
}

void SharePreview::paint(QPainter* painter) {
    if (_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF fitted = QSizeF(_image.size()).scaled(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter->drawImage(target, _image);
}

}  // namespace ondel::app
