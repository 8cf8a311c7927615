#pragma once

#include <QMarginsF>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRect>

#include <functional>
#include <optional>

namespace ondel::ui {

// Caption behaviour of a window that draws its own title strip: drag to move, double-click to
// maximise or restore, and content kept inside the work area while maximised.
class WindowChrome : public QObject {
    Q_OBJECT
public:
    // The window's outer rectangle and its monitor's work area in pixels; none when unknown.
    struct Geometry {
        QRect Window;
        QRect Work;
    };
    using GeometrySource = std::function<std::optional<Geometry>(QWindow*)>;

    // takesOwnPresses names controls of the drag area that handle their own presses.
    static WindowChrome* Attach(QQuickWindow* window, QQuickItem* dragArea, QQuickItem* insetTarget,
                                QQuickItem* captionButtons = nullptr,
                                std::function<bool(QQuickItem*)> takesOwnPresses = {});
    static void ApplyMaximizedInset(QQuickWindow* window, QQuickItem* target);
    // Margins (device-independent) that keep a maximised window's content inside the work area.
    static QMarginsF Inset(const QRect& window, const QRect& work, double scaling);
    // Where the window and work-area rectangles come from (tests replace it).
    static void SetGeometrySource(GeometrySource source);
    // Whether an item lies in a caption button (CapMin, CapMax, CapClose).
    static bool IsCaptionButton(QQuickItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowChrome(QQuickWindow* window, QQuickItem* dragArea, QQuickItem* insetTarget,
                 std::function<bool(QQuickItem*)> takesOwnPresses);
    void Sync();

    QPointer<QQuickWindow> _window;
    QPointer<QQuickItem> _dragArea;
    QPointer<QQuickItem> _insetTarget;
    std::function<bool(QQuickItem*)> _takesOwnPresses;
};

}  // namespace ondel::ui
