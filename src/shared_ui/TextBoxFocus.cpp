/*
 * Adjusts focus and selection of the text boxes in one window, through an event filter on the
 * window and its activeFocusItemChanged signal. A press outside the focused text box drops that
 * focus and still goes on to its target, while a double-click on a single-line box is used up
 * here. Attach creates the object, which the window owns as its parent.
 */
#include "shared_ui/TextBoxFocus.h"

#include <QMouseEvent>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>

namespace ondel::ui {
namespace {

// Single-line boxes are text inputs; multi-line text edits accept Return.
QQuickItem* SingleLineBoxAt(QQuickItem* item) {
    for (; item; item = item->parentItem())
        if (item->inherits("QQuickTextInput"))
            return item;
    return nullptr;
}

bool IsTextBox(const QQuickItem* item) {
    return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"));
}

QQuickItem* DeepestAt(QQuickItem* item, QPointF scenePos) {
    const auto children = item->childItems();
    // Later siblings are drawn over earlier ones at equal z, so they are tried first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        QQuickItem* child = *it;
        if (!child->isVisible())
            continue;
        if (child->contains(child->mapFromScene(scenePos)))
            return DeepestAt(child, scenePos);
    }
    return item;
}

}  // namespace

TextBoxFocus::TextBoxFocus(QQuickWindow* window) : QObject(window), _window(window) {
    window->installEventFilter(this);
    connect(window, &QQuickWindow::activeFocusItemChanged, this, [this] {
        QPointer<QQuickItem> focused = _window->activeFocusItem();
        if (!focused || !focused->inherits("QQuickTextInput"))
            return;
        // Waits for the event loop, so that a press which gave the focus is handled before the
        // text is selected; by then the box may be gone or have lost the focus.
        QTimer::singleShot(0, this, [focused] {
            if (focused && focused->hasActiveFocus())
                QMetaObject::invokeMethod(focused, "selectAll");
        });
    });
}

void TextBoxFocus::Attach(QQuickWindow* window) {
    if (window && !window->findChild<TextBoxFocus*>(QString(), Qt::FindDirectChildrenOnly))
        new TextBoxFocus(window);
}

bool TextBoxFocus::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _window)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        QQuickItem* focused = _window->activeFocusItem();
        if (!IsTextBox(focused))
            return false;
        QQuickItem* source = DeepestAt(_window->contentItem(), static_cast<QMouseEvent*>(event)->scenePosition());
        // A hit on a child of the focused box counts as the box itself.
        for (QQuickItem* p = source; p; p = p->parentItem())
            if (p == focused)
                return false;
        focused->setFocus(false);
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        QQuickItem* source = DeepestAt(_window->contentItem(), static_cast<QMouseEvent*>(event)->scenePosition());
        if (QQuickItem* box = SingleLineBoxAt(source)) {
            QMetaObject::invokeMethod(box, "selectAll");
            // Stops the event here, so the box's own double-click handling cannot replace the
            // selection.
            return true;
        }
    }
    return false;
}

}  // namespace ondel::ui
