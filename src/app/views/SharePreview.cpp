/*
 * Keeps a copy of the model's preview, renewed on PreviewChanged, and paints that copy centred in
 * the item, so painting does not call the model.
 */
#include "app/views/SharePreview.h"

#include <QPainter>

namespace ondel::app {

void SharePreview::SetModel(ShareCardViewModel* model) {
    if (_model == model)
        return;
    // Without this the previous model would go on triggering refreshes here.
    if (_model)
        disconnect(_model, nullptr, this, nullptr);
    _model = model;
    auto refresh = [this] {
        _image = _model ? _model->Preview() : QImage();
        update();
    };
    if (_model)
        connect(_model, &ShareCardViewModel::PreviewChanged, this, refresh);
    refresh();
    emit ModelChanged();
}

void SharePreview::paint(QPainter* painter) {
    if (_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // A 400 by 200 image in a 200 by 200 item becomes 200 by 100 and is drawn from y = 50.
    const QSizeF fitted = QSizeF(_image.size()).scaled(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter->drawImage(target, _image);
}

}  // namespace ondel::app
