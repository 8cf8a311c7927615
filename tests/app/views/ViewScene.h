#pragma once

#include <QByteArray>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantMap>

#include <memory>

namespace ondel::app::test {

// A real window, shown (offscreen without a display), holding one QML item of the terminal's views that fills it.
class ViewScene {
public:
    // Context properties are set before the item is made, so its bindings see them at once.
    explicit ViewScene(const QByteArray& qml, QSize size = {420, 760}, const QVariantMap& context = {});
    // `properties` are set on the item before it is completed.
    ViewScene(const QByteArray& qml, const QVariantMap& properties, QSize size = {480, 400});
    ~ViewScene();

    QQuickWindow& Window() { return *_window; }
    QQuickItem* Root() const { return _root; }
    QString Errors() const { return _errors; }
    QQuickItem* Find(const QString& name) const;
    QList<QQuickItem*> FindAll(const QString& name) const;
    void Type(const QString& text);
    void Click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton);
    void DoubleClick(QQuickItem* item);
    void Press(QQuickItem* item);
    void Release(QQuickItem* item);
    // Lets the scene graph draw one frame.
    bool Frame();
    // Saved as <name>.png when ONDEL_SCREENSHOT_DIR is set (scripts/screenshot-*.sh).
    void Shoot(const QString& name);

private:
    void Make(const QByteArray& qml, QSize size, const QVariantMap& context, const QVariantMap& properties);

    QQmlEngine _engine;
    std::unique_ptr<QQuickWindow> _window;
    QQuickItem* _root = nullptr;
    QString _errors;
};

}  // namespace ondel::app::test
