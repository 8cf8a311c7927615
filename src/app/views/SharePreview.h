/*
 * Declares a painted item that draws from its own copy of a view model's image, so the two can
 * have separate lifetimes.
 */
#pragma once

#include "app/viewmodels/ShareCardViewModel.h"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace ondel::app {

// Shows the share card's rendering, scaled down uniformly with smooth filtering.
class SharePreview : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ondel::app::ShareCardViewModel* model READ Model WRITE SetModel NOTIFY ModelChanged FINAL)
public:
    explicit SharePreview(QQuickItem* parent = nullptr) : QQuickPaintedItem(parent) {}
    ShareCardViewModel* Model() const { return _model; }
    // Passing null in place of a live model clears the image and leaves the item blank.
    void SetModel(ShareCardViewModel* model);
    void paint(QPainter* painter) override;

signals:
    void ModelChanged();

private:
    // Not owned; turns null when the model is destroyed.
    QPointer<ShareCardViewModel> _model;
    QImage _image;
};

}  // namespace ondel::app
