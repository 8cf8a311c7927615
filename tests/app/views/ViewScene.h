#pragma once

#include <QByteArray>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace ondel::app::test {

// A real window (offscreen without a display) holding one QML item of the terminal's views.
class ViewScene {
public:
    // Context properties are set before the item is made, so its bindings see them at once.
    explicit ViewScene(const QByteArray& qml, QSize size = {420, 760}, const QVariantMap& context = {});
    ~ViewScene();

    QQuickWindow& Window() { return *_window; }
    QQuickItem* Root() const { return _root; }
    QString Errors() const { return _errors; }
    QQuickItem* Find(const QString& name) const;
    void Type(const QString& text);
    void Click(QQuickItem* item);
    void Press(QQuickItem* item);
    void Release(QQuickItem* item);
    // Saved as <name>.png when ONDEL_SCREENSHOT_DIR is set (scripts/screenshot-ticket.sh).
    void Shoot(const QString& name);

private:
    QQmlEngine _engine;
    std::unique_ptr<QQuickWindow> _window;
    QQuickItem* _root = nullptr;
    QString _errors;
};

}  // namespace ondel::app::test
