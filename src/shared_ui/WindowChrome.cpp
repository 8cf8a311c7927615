/*
 * Filters the events of a window to give its drag area the behaviour of a title bar, and writes
 * inset properties to a target item whenever the window's visibility changes. Presses are tested
 * against the deepest item under the pointer, so caption buttons and controls that the callback
 * claims keep their own clicks. Geometry is compared in pixels and turned into device-independent
 * margins at the end.
 */
#include "shared_ui/WindowChrome.h"

#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

namespace ondel::ui {
namespace {

// Empty until a source is set; an empty one means that Qt's own geometry is used.
WindowChrome::GeometrySource& Source() {
    static WindowChrome::GeometrySource source;
    return source;
}

std::optional<WindowChrome::Geometry> QtGeometry(QWindow* window) {
    QScreen* screen = window->screen();
    if (!screen)
        return std::nullopt;
    // Qt reports device-independent rectangles, while Inset expects pixels.
    const double dpr = window->devicePixelRatio();
    auto px = [dpr](const QRect& r) {
        return QRect(qRound(r.x() * dpr), qRound(r.y() * dpr), qRound(r.width() * dpr), qRound(r.height() * dpr));
    };
    return WindowChrome::Geometry{px(window->frameGeometry()), px(screen->availableGeometry())};
}

QQuickItem* ChromeDeepestAt(QQuickItem* item, QPointF scenePos) {
    const auto children = item->childItems();
    // Backwards, because later siblings are painted above earlier ones at equal z.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->isVisible() && (*it)->contains((*it)->mapFromScene(scenePos)))
            return ChromeDeepestAt(*it, scenePos);
    return item;
}

}  // namespace

// Each margin is the overhang of the window past the work area on that side, never negative. A
// window at -8,-8 of 1936x1056 over a work area at 0,0 of 1920x1040 hangs over by 8 pixels on each
// side, which gives margins of 4 at scaling 2.
QMarginsF WindowChrome::Inset(const QRect& window, const QRect& work, double scaling) {
    // Written this way round to catch NaN as well as zero and negative values.
    if (!(scaling > 0))
        scaling = 1;
    // QRect's right() and bottom() are inclusive; the rule uses exclusive edges.
    const int wr = window.x() + window.width(), wb = window.y() + window.height();
    const int kr = work.x() + work.width(), kb = work.y() + work.height();
    return {std::max(0, work.x() - window.x()) / scaling, std::max(0, work.y() - window.y()) / scaling,
            std::max(0, wr - kr) / scaling, std::max(0, wb - kb) / scaling};
}

void WindowChrome::SetGeometrySource(GeometrySource source) { Source() = std::move(source); }

void WindowChrome::ApplyMaximizedInset(QQuickWindow* window, QQuickItem* target) {
    if (!window || !target)
        return;
    // Stays zero when the window is not maximised or its geometry is unknown, and is still written
    // below, so restoring the window clears the old margins.
    QMarginsF inset;
    if (window->visibility() == QWindow::Maximized) {
        const auto geometry = Source() ? Source()(window) : QtGeometry(window);
        if (geometry)
            inset = Inset(geometry->Window, geometry->Work, window->devicePixelRatio());
    }
    // QML items take the margins as anchor margins when they have them, else as position and size.
    target->setProperty("insetLeft", inset.left());
    target->setProperty("insetTop", inset.top());
    target->setProperty("insetRight", inset.right());
    target->setProperty("insetBottom", inset.bottom());
}

bool WindowChrome::IsCaptionButton(QQuickItem* item) {
    // Climbs the parents, so a press on an icon inside a button counts as the button.
    for (; item; item = item->parentItem()) {
        const QString name = item->objectName();
        if (name == QLatin1String("CapMin") || name == QLatin1String("CapMax") || name == QLatin1String("CapClose"))
            return true;
    }
    return false;
}

WindowChrome::WindowChrome(QQuickWindow* window, QQuickItem* dragArea, QQuickItem* insetTarget,
                           std::function<bool(QQuickItem*)> takesOwnPresses)
    : QObject(window),
      _window(window),
      _dragArea(dragArea),
      _insetTarget(insetTarget),
      _takesOwnPresses(std::move(takesOwnPresses)) {
    window->installEventFilter(this);
    connect(window, &QWindow::visibilityChanged, this, &WindowChrome::Sync);
    // The window may already be maximised, and then no change signal would come.
    Sync();
}

WindowChrome* WindowChrome::Attach(QQuickWindow* window, QQuickItem* dragArea, QQuickItem* insetTarget,
                                   QQuickItem*, std::function<bool(QQuickItem*)> takesOwnPresses) {
    // The inset target may be null: the drag behaviour works and Sync does nothing.
    if (!window || !dragArea)
        return nullptr;
    return new WindowChrome(window, dragArea, insetTarget, std::move(takesOwnPresses));
}

void WindowChrome::Sync() { ApplyMaximizedInset(_window, _insetTarget); }

bool WindowChrome::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _window || !_dragArea)
        return false;
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    if (!press && !doubleClick)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPointF pos = mouse->scenePosition();
    if (!_dragArea->contains(_dragArea->mapFromScene(pos)))
        return false;
    QQuickItem* source = ChromeDeepestAt(_dragArea, pos);
    // Left to the item itself, so pressing a button neither moves nor maximises the window.
    if (IsCaptionButton(source) || (_takesOwnPresses && _takesOwnPresses(source)))
        return false;
    if (doubleClick) {
        if (_window->visibility() == QWindow::Maximized)
            _window->showNormal();
        else
            _window->showMaximized();
        // Consumed, so the items below don't also handle the double-click.
        return true;
    }
    if (mouse->button() == Qt::LeftButton)
        _window->startSystemMove();
    // A plain press goes on to the items even when a system move was started.
    return false;
}

}  // namespace ondel::ui
