/*
 * Lets tests drive the dock panel: find an item by object name, then press, click, drag or type on
 * it. Check Panel() first, since it is null after a failed load and Errors() then tells why.
 */
#pragma once

#include "app/views/PositionsPanelBase.h"

#include <QQmlEngine>
#include <QQuickWindow>

#include <memory>

namespace ondel::app::test {

// The dock in a real window (offscreen without a display), filling it.
class DockScene {
public:
    explicit DockScene(QObject* context, QSize size = {1100, 320});
    ~DockScene();

    QQuickWindow& Window() { return *_window; }
    PositionsPanelBase* Panel() const { return _panel; }
    QString Errors() const { return _errors; }
    QQuickItem* Find(const QString& name, QQuickItem* under = nullptr) const;
    void Press(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton, QPointF at = {-1, -1});
    void Click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton, QPointF at = {-1, -1});
    void DoubleClick(QQuickItem* item, QPointF at = {-1, -1});
    void Drag(QQuickItem* item, QPointF from, QPointF to);
    void Key(Qt::Key key);
    void Type(const QString& text);
    // Lets bindings, polish and posted layout work settle.
    void Settle(int ms = 30);

private:
    QPoint ScenePoint(QQuickItem* item, QPointF at) const;

    // Declared before the window, so it is destroyed after it.
    QQmlEngine _engine;
    std::unique_ptr<QQuickWindow> _window;
    // Owned by the scene and deleted in its destructor; null if the QML did not load.
    PositionsPanelBase* _panel = nullptr;
    QString _errors;
};

}  // namespace ondel::app::test
