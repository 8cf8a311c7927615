#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace ondel::app {

// A picture that a view model holds in memory (a brand mark, the user's avatar), read from the property
// `key` of `owner` and redrawn when it changes; scaled uniformly to fit inside the item, or to fill it and
// crop what overflows.
class ImageView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* owner READ Owner WRITE SetOwner NOTIFY OwnerChanged FINAL)
    Q_PROPERTY(QString key READ Key WRITE SetKey NOTIFY KeyChanged FINAL)
    Q_PROPERTY(bool crop READ Crop WRITE SetCrop NOTIFY CropChanged FINAL)
public:
    explicit ImageView(QQuickItem* parent = nullptr);

    QObject* Owner() const { return _owner; }
    void SetOwner(QObject* owner);
    QString Key() const { return _key; }
    void SetKey(const QString& key);
    bool Crop() const { return _crop; }
    void SetCrop(bool crop);
    QImage Image() const { return _image; }

    void paint(QPainter* painter) override;

signals:
    void OwnerChanged();
    void KeyChanged();
    void CropChanged();

private slots:
    void Reload();

private:
    void Watch();

    QPointer<QObject> _owner;
    QString _key;
    QMetaObject::Connection _link;
    QImage _image;
    bool _crop = false;
};

}  // namespace ondel::app
