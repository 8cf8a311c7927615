#pragma once

#include <QObject>
#include <QQuickWindow>

namespace ondel::ui {

// Text boxes of a window: a press elsewhere takes the focus away; focusing or double-clicking a
// single-line box selects its text.
class TextBoxFocus : public QObject {
    Q_OBJECT
public:
    static void Attach(QQuickWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TextBoxFocus(QQuickWindow* window);
    QQuickWindow* _window;
};

}  // namespace ondel::ui
