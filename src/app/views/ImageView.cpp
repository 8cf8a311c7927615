/*
 * Follows one QImage property of another object by name. SetOwner and SetKey both lead to Watch,
 * which moves the notify connection and then calls Reload; Reload asks for a repaint when the
 * image differs, and paint draws the stored copy without touching the owner.
 */
#include "app/views/ImageView.h"

#include <QMetaProperty>
#include <QPainter>

namespace ondel::app {

ImageView::ImageView(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void ImageView::SetOwner(QObject* owner) {
    if (owner == _owner)
        return;
    _owner = owner;
    emit OwnerChanged();
    Watch();
}

void ImageView::SetKey(const QString& key) {
    if (key == _key)
        return;
    _key = key;
    emit KeyChanged();
    Watch();
}

void ImageView::SetCrop(bool crop) {
    if (crop == _crop)
        return;
    _crop = crop;
    emit CropChanged();
    update();
}

// The old link goes first, so one property at most drives the item. A property without a notify
// signal is still read once.
void ImageView::Watch() {
    QObject::disconnect(_link);
    if (_owner && !_key.isEmpty()) {
        const auto* meta = _owner->metaObject();
        const int index = meta->indexOfProperty(_key.toUtf8().constData());
        if (index >= 0 && meta->property(index).hasNotifySignal())
            _link = QObject::connect(_owner, meta->property(index).notifySignal(), this,
                                     metaObject()->method(metaObject()->indexOfSlot("Reload()")));
    }
    Reload();
}

void ImageView::Reload() {
    const QImage next = _owner && !_key.isEmpty() ? _owner->property(_key.toUtf8().constData()).value<QImage>() : QImage();
    if (next == _image)
        return;
    _image = next;
    update();
}

void ImageView::paint(QPainter* painter) {
    if (_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QSizeF box(width(), height());
    // A 200 by 100 image in a 50 by 50 box becomes 50 by 25 when fitted; cropped, it becomes 100
    // by 50 with target at x = -25, and the clip cuts both sides.
    const QSizeF scaled = QSizeF(_image.size()).scaled(box, _crop ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF target((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2, scaled.width(), scaled.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipRect(QRectF(QPointF(0, 0), box));
    painter->drawImage(target, _image);
}

}  // namespace ondel::app
