#pragma once

#include <QByteArray>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace ondel::ui::test {

// A real window, shown (offscreen without a display), holding one QML item that fills it.
class QuickScene {
public:
    explicit QuickScene(const QByteArray& qml, QSize size = {640, 480});
    ~QuickScene();

    QQuickWindow& Window() { return *_window; }
    QQuickItem* Root() const { return _root; }
    QQmlEngine& Engine() { return _engine; }
    QString Errors() const { return _errors; }
    // An item found by objectName anywhere under the window.
    QQuickItem* Find(const QString& name) const;
    // Text typed through the window, key by key.
    void Type(const QString& text);
    // A left click in the middle of an item.
    void Click(QQuickItem* item);

private:
    QQmlEngine _engine;
    std::unique_ptr<QQuickWindow> _window;
    QQuickItem* _root = nullptr;
    QString _errors;
};

}  // namespace ondel::ui::test
