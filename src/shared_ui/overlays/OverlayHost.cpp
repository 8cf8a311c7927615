/*
 * Stacks items over a window's content and keeps the keyboard with them, using one host per
 * window. Show wraps the content in a root item on a shared layer, appends a handle to _open and
 * queues the focus move; Close takes the handle out, returns the focus, detaches the content and
 * then reports it. _open runs from oldest to newest, and the window's event filter is installed
 * only while it has entries. The host also remembers the last focus item outside popups and
 * overlays, so that the keys can return there.
 */
#include "shared_ui/overlays/OverlayHost.h"

#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTimer>

namespace ondel::ui {
namespace {

QHash<QQuickWindow*, OverlayHost*>& Hosts() {
    static QHash<QQuickWindow*, OverlayHost*> hosts;
    return hosts;
}

// Counts over all windows: Show raises it, and Close lowers it once for each handle it removes.
int g_openCount = 0;

// Words of both axes are accepted on either one, so "top" given as horizontal means Start. Empty
// or unknown text keeps the fallback, which is how FromMap preserves the defaults.
OverlayOptions::Align AlignFrom(const QString& text, OverlayOptions::Align fallback) {
    if (text == QLatin1String("left") || text == QLatin1String("top"))
        return OverlayOptions::Align::Start;
    if (text == QLatin1String("right") || text == QLatin1String("bottom"))
        return OverlayOptions::Align::End;
    if (text == QLatin1String("center"))
        return OverlayOptions::Align::Center;
    if (text == QLatin1String("stretch"))
        return OverlayOptions::Align::Stretch;
    return fallback;
}

bool IsFocusableKind(const QQuickItem* item) {
    const QMetaObject* mo = item->metaObject();
    return mo->inherits(&QQuickItem::staticMetaObject) &&
           (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit") ||
            item->inherits("QQuickAbstractButton"));
}

bool CanTakeFocus(const QQuickItem* item) {
    if (!item->isVisible() || !item->isEnabled())
        return false;
    const QVariant policy = item->property("focusPolicy");
    // An item that has no focusPolicy property is taken as willing to have the focus.
    return !policy.isValid() || policy.toInt() != Qt::NoFocus;
}

// A popup's item (menu, drop-down list, tool tip) lives in the window's popup layer, not under the
// item it was opened for. The popup object is the QObject parent of that item.
QObject* PopupHolding(const QQuickItem* item) {
    for (; item; item = item->parentItem()) {
        QQuickItem* up = item->parentItem();
        if (up && up->inherits("QQuickOverlay") && item->parent() && item->parent()->inherits("QQuickPopup"))
            return item->parent();
    }
    return nullptr;
}

// The popups shown now in a window: the visible items of its popup layer that belong to a popup.
QList<QObject*> OpenPopups(QQuickWindow* window) {
    QList<QObject*> popups;
    if (!window)
        return popups;
    for (auto* child : window->contentItem()->childItems()) {
        if (!child->inherits("QQuickOverlay"))
            continue;
        for (auto* item : child->childItems())
            if (item->isVisible() && item->parent() && item->parent()->inherits("QQuickPopup"))
                popups << item->parent();
    }
    return popups;
}

void Place(QQuickItem* content, QQuickItem* root, const OverlayOptions& o) {
    auto axis = [](OverlayOptions::Align align, double space, double implicit, double current) {
        // Content without an implicit size keeps its current one. Centering an implicit width of
        // 401 in a space of 1000 gives position 299.5, which is rounded to 300 below so that the
        // content starts on a whole coordinate; the size is not rounded.
        const double size = align == OverlayOptions::Align::Stretch ? space : (implicit > 0 ? implicit : current);
        double pos = 0;
        if (align == OverlayOptions::Align::Center)
            pos = (space - size) / 2;
        else if (align == OverlayOptions::Align::End)
            pos = space - size;
        return std::pair{pos, size};
    };
    const auto [x, w] = axis(o.Horizontal, root->width(), content->implicitWidth(), content->width());
    const auto [y, h] = axis(o.Vertical, root->height(), content->implicitHeight(), content->height());
    content->setPosition(QPointF(std::round(x), std::round(y)));
    content->setSize(QSizeF(w, h));
}

}  // namespace

OverlayOptions OverlayOptions::FromMap(const QVariantMap& map) {
    OverlayOptions o;
    o.Key = map.value(QStringLiteral("key")).toString();
    o.DismissOnEscape = map.value(QStringLiteral("dismissOnEscape"), o.DismissOnEscape).toBool();
    o.DismissOnScrim = map.value(QStringLiteral("dismissOnScrim"), o.DismissOnScrim).toBool();
    o.Modal = map.value(QStringLiteral("modal"), o.Modal).toBool();
    o.ScrimOpacity = map.value(QStringLiteral("scrimOpacity"), o.ScrimOpacity).toDouble();
    o.Horizontal = AlignFrom(map.value(QStringLiteral("horizontal")).toString(), o.Horizontal);
    o.Vertical = AlignFrom(map.value(QStringLiteral("vertical")).toString(), o.Vertical);
    o.InitialFocus = map.value(QStringLiteral("initialFocus")).value<QQuickItem*>();
    return o;
}

OverlayHandle::OverlayHandle(OverlayHost* host, QQuickItem* content, OverlayOptions options, QQuickItem* root)
    : QObject(host), _host(host), _content(content), _root(root), _options(std::move(options)) {}

void OverlayHandle::close() {
    if (_host)
        _host->Close(this);
}

bool OverlayHandle::RaiseEscape(QKeyEvent* event) {
    // Qt creates key events as accepted, so the flag is cleared first; if it is set afterwards, a
    // handler of EscapePressed has taken the key.
    event->setAccepted(false);
    emit EscapePressed(this, event);
    return event->isAccepted();
}

OverlayHost::OverlayHost(QQuickWindow* window) : QObject(window), _owner(window) {
    connect(window, &QQuickWindow::activeFocusItemChanged, this, &OverlayHost::OnFocusChanged);
}

bool OverlayHost::Transient(const QQuickItem* item) const {
    return item && (PopupHolding(item) || IsInsideOverlay(item));
}

void OverlayHost::OnFocusChanged() {
    // A window going away clears its root item first.
    if (!_owner || !_owner->contentItem())
        return;
    QQuickItem* now = _owner->activeFocusItem();
    // Read before it is overwritten: it tells a focus that fell to the root because a popup or
    // overlay went away from one that was dropped by an ordinary item. Only the first kind is
    // restored.
    const bool wasTransient = _focusInTransient;
    _focusInTransient = Transient(now);
    if (_focusInTransient)
        return;
    if (now && now != _owner->contentItem()) {
        _steadyFocus = now;
        return;
    }
    if (!wasTransient) {
        _steadyFocus = nullptr;
        return;
    }
    // A popup, menu or card that closed leaves the focus on the window's root: the keys go back to the item that had
    // them before it opened (a chart's Ctrl+Z, Delete and Escape).
    QPointer<QQuickItem> back = _steadyFocus;
    // Queued so that a closing menu can open a card or move the focus first. Everything is checked
    // again then, and the old item gets the keys only if nobody else has claimed them.
    QTimer::singleShot(0, this, [this, back] {
        if (!back || !_owner || !back->isVisible() || !back->isEnabled() || !_open.isEmpty() || !OpenPopups(_owner).isEmpty())
            return;
        QQuickItem* focus = _owner->activeFocusItem();
        if (!focus || focus == _owner->contentItem())
            back->forceActiveFocus();
    });
}

OverlayHost* OverlayHost::For(QQuickWindow* window) {
    if (!window)
        return nullptr;
    if (auto* host = Hosts().value(window, nullptr))
        return host;
    auto* host = new OverlayHost(window);
    Hosts().insert(window, host);
    // The pointer serves only as a key here and is not dereferenced. Without the removal, a later
    // window at the same address would find a deleted host.
    QObject::connect(window, &QObject::destroyed, [window] { Hosts().remove(window); });
    return host;
}

int OverlayHost::OpenCount() { return g_openCount; }

// Looks at the whole stack, not just the newest entry: a non-modal overlay shown above a modal one
// does not release the keyboard to the window.
bool OverlayHost::HasModal() const {
    for (auto* h : _open)
        if (h->Options().Modal)
            return true;
    return false;
}

void OverlayHost::SetHeaderInset(double inset) {
    if (qFuzzyCompare(_headerInset + 1, inset + 1))
        return;
    _headerInset = inset;
    // Overlays already open are updated here; later ones get the stored inset in Show.
    for (auto* h : _open)
        if (h->Root())
            h->Root()->setProperty("headerInset", inset);
    emit HeaderInsetChanged();
}

QQuickItem* OverlayHost::Layer() {
    if (_layer)
        return _layer;
    // The layer is first created when the window is visible; until then Show fails with
    // NotShownError. Once created it is reused.
    if (!_owner || !_owner->isVisible())
        return nullptr;
    // Above the window content, below the toolkit's popups so that menus open over cards.
    auto* content = _owner->contentItem();
    auto* layer = new QQuickItem(content);
    layer->setObjectName(QStringLiteral("OverlayLayer"));
    layer->setZ(999999);
    layer->setSize(content->size());
    connect(content, &QQuickItem::widthChanged, layer, [layer, content] { layer->setWidth(content->width()); });
    connect(content, &QQuickItem::heightChanged, layer, [layer, content] { layer->setHeight(content->height()); });
    _layer = layer;
    return _layer;
}

QQmlEngine* EngineFor(QQuickWindow* window, QQuickItem* hint) {
    // The engine of the hint comes first, then the first one found by a breadth-first walk of the
    // window's items. Items made purely in C++ have no engine, so a window without QML items ends
    // at the shared fallback.
    if (hint)
        if (auto* engine = qmlEngine(hint))
            return engine;
    if (window) {
        QList<QQuickItem*> pending = window->contentItem()->childItems();
        while (!pending.isEmpty()) {
            auto* item = pending.takeFirst();
            if (auto* engine = qmlEngine(item))
                return engine;
            pending.append(item->childItems());
        }
    }
    static QQmlEngine* fallback = [] {
        auto* engine = new QQmlEngine(QCoreApplication::instance());
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        return engine;
    }();
    return fallback;
}

OverlayHandle* OverlayHost::show(QQuickItem* content, const QVariantMap& options) {
    return Show(content, OverlayOptions::FromMap(options));
}

OverlayHandle* OverlayHost::Show(QQuickItem* content, const OverlayOptions& options) {
    _lastError.clear();
    if (!content)
        return nullptr;
    if (!options.Key.isEmpty()) {
        // Close removes entries from _open, so the loop runs over a copy. An empty key replaces
        // nothing, and such overlays can stack freely.
        const auto snapshot = _open;
        for (auto* h : snapshot)
            if (h->Options().Key == options.Key)
                Close(h);
    }
    QQuickItem* layer = Layer();
    if (!layer) {
        _lastError = QString::fromLatin1(NotShownError);
        qWarning("%s", NotShownError);
        return nullptr;
    }

    QQmlEngine* engine = EngineFor(_owner, content);
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Ondel/Ui/Overlays/OverlayRoot.qml")));
    auto* root = qobject_cast<QQuickItem*>(component.create());
    if (!root) {
        _lastError = component.errorString();
        qWarning("overlay root: %s", qPrintable(_lastError));
        return nullptr;
    }
    root->setProperty("modal", options.Modal);
    root->setProperty("scrimOpacity", options.ScrimOpacity);
    root->setProperty("headerInset", _headerInset);
    // The QObject parent settles ownership and the parent item settles where the root is drawn;
    // both are needed.
    root->setParent(layer);
    root->setParentItem(layer);
    root->setPosition({0, 0});
    root->setSize(layer->size());
    connect(layer, &QQuickItem::widthChanged, root, [root, layer] { root->setWidth(layer->width()); });
    connect(layer, &QQuickItem::heightChanged, root, [root, layer] { root->setHeight(layer->height()); });

    auto* handle = new OverlayHandle(this, content, options, root);
    content->setParentItem(root);
    Layout(handle);
    // The handle is the context object, so these connections end with it even if the root or
    // content lives longer.
    for (auto signal : {&QQuickItem::widthChanged, &QQuickItem::heightChanged})
        connect(root, signal, handle, [this, handle] { Layout(handle); });
    for (auto signal : {&QQuickItem::implicitWidthChanged, &QQuickItem::implicitHeightChanged})
        connect(content, signal, handle, [this, handle] { Layout(handle); });
    // Content deleted while shown closes its overlay, so no scrim is left behind.
    connect(content, &QObject::destroyed, handle, [this, handle] { Close(handle); });

    // The catcher only takes presses of a modal overlay; it closes the overlay when asked to.
    if (options.DismissOnScrim) {
        // The signal is declared in QML and has no C++ member pointer, so it is looked up by its
        // signature and connected through the meta-objects.
        const QMetaObject* rm = root->metaObject();
        const QMetaObject* hm = handle->metaObject();
        QObject::connect(root, rm->method(rm->indexOfSignal("catcherPressed()")), handle,
                         hm->method(hm->indexOfMethod("close()")));
    }

    // Only the first overlay records the focus. A second one would record an item of the first,
    // which may be gone by the time the stack is empty.
    if (_open.isEmpty()) {
        // Opened from a menu, whose item holds the focus now: the focus goes back to where it was before the menu.
        QQuickItem* focus = _owner->activeFocusItem();
        _focusBefore = focus && PopupHolding(focus) ? _steadyFocus.data() : focus;
    }
    _open.append(handle);
    ++g_openCount;
    Hook(true);
    emit Changed();
    QPointer<OverlayHandle> guard(handle);
    // Runs after the caller has received the handle and could connect to it. The handle may be
    // deleted or closed by then, hence the guard here and the check in FocusInto.
    QTimer::singleShot(0, this, [this, guard] {
        if (guard)
            FocusInto(guard);
    });
    return handle;
}

void OverlayHost::Layout(OverlayHandle* handle) {
    if (handle->Content() && handle->Root())
        Place(handle->Content(), handle->Root(), handle->Options());
}

void OverlayHost::Close(OverlayHandle* handle) {
    if (!handle || !handle->_isOpen)
        return;
    // Cleared before anything else, so that a handler triggered by the focus change or the
    // teardown below cannot close the same handle twice.
    handle->_isOpen = false;
    if (_open.removeOne(handle))
        --g_openCount;
    // The keys go back as the card closes, before its items leave the scene: a focus given back later would take
    // them from wherever the trader has clicked meanwhile.
    if (_open.isEmpty()) {
        QPointer<QQuickItem> before = _focusBefore;
        _focusBefore = nullptr;
        QQuickItem* focus = _owner ? _owner->activeFocusItem() : nullptr;
        // The focus is moved only if it is nowhere, on the window's root, in a popup or within the
        // closing overlay. If the user has already clicked into another field, it stays there.
        bool focusLeaves = !focus || focus == _owner->contentItem() || PopupHolding(focus);
        for (const QQuickItem* up = focus; up && !focusLeaves; up = up->parentItem())
            focusLeaves = up == handle->Root();
        if (focusLeaves && before && before->isVisible() && before->isEnabled())
            before->forceActiveFocus();
        else if (focusLeaves && focus && focus != _owner->contentItem())
            _owner->contentItem()->forceActiveFocus();   // no key goes to a button that is leaving
    }
    QQuickItem* root = handle->Root();
    if (root) {
        disconnect(root, nullptr, handle, nullptr);
        if (handle->Content()) {
            disconnect(handle->Content(), nullptr, handle, nullptr);
            // The content is detached, not deleted: it belongs to the caller, and DialogCard shows
            // the same frame again.
            handle->Content()->setParentItem(nullptr);
        }
        if (_layer) {
            root->setParentItem(nullptr);
        }
        // Deferred because the close may have been started by a signal of this very root, such as
        // a press on its catcher.
        root->deleteLater();
    }
    if (!_open.isEmpty()) {
        // With overlays left, the focus goes to the newest of them and _focusBefore is kept for
        // the last close.
        QPointer<OverlayHandle> top(_open.last());
        QTimer::singleShot(0, this, [this, top] {
            if (top)
                FocusInto(top);
        });
    } else {
        Hook(false);
    }
    // Comes after the stack, focus and filter are settled, so a handler of Closed may show another
    // overlay at once.
    handle->RaiseClosed();
    emit Changed();
}

void OverlayHost::CloseAll() {
    const auto snapshot = _open;
    for (auto* h : snapshot)
        Close(h);
}

void OverlayHost::Hook(bool on) {
    if (_hooked == on || !_owner)
        return;
    _hooked = on;
    if (on)
        _owner->installEventFilter(this);
    else
        _owner->removeEventFilter(this);
}

bool OverlayHost::IsInsideOverlay(const QQuickItem* item) const { return OverlayHolding(item) != nullptr; }

OverlayHandle* OverlayHost::OverlayHolding(const QQuickItem* item) const {
    // A popup counts as part of the overlay that holds the item it was opened for (menus nest).
    for (int depth = 0; item && depth < 16; ++depth) {
        for (const QQuickItem* up = item; up; up = up->parentItem())
            for (auto* h : _open)
                if (h->Root() == up)
                    return h;
        QObject* popup = PopupHolding(item);
        item = popup ? popup->property("parent").value<QQuickItem*>() : nullptr;
    }
    return nullptr;
}

bool OverlayHost::PopupOpenIn(OverlayHandle* handle) const {
    for (auto* popup : OpenPopups(_owner))
        if (OverlayHolding(popup->property("parent").value<QQuickItem*>()) == handle)
            return true;
    return false;
}

QQuickItem* FirstFocusable(QQuickItem* content) {
    if (!content)
        return nullptr;
    // Searches depth first in child order, so a field nested in the first child wins over a button
    // in the second. Hidden children are skipped with everything under them.
    for (auto* child : content->childItems()) {
        if (IsFocusableKind(child) && CanTakeFocus(child))
            return child;
        if (!child->isVisible())
            continue;
        if (auto* found = FirstFocusable(child))
            return found;
    }
    return nullptr;
}

void OverlayHost::FocusInto(OverlayHandle* handle) {
    if (!handle->IsOpen() || !_open.contains(handle))
        return;
    // The requested item comes first, then the first focusable one, then the content itself, so
    // that the keys leave the window behind even when a card has no control.
    QQuickItem* target = handle->Options().InitialFocus;
    if (!target)
        target = FirstFocusable(handle->Content());
    if (!target)
        target = handle->Content();
    if (target)
        target->forceActiveFocus();
}

bool OverlayHost::TrapTab(QKeyEvent*, bool forward) {
    OverlayHandle* top = Top();
    if (!top || !top->Root())
        return false;
    QQuickItem* current = _owner->activeFocusItem();
    // Returning true swallows the key: with the focus outside the overlays, Tab must not walk
    // through the covered content.
    if (!current || !IsInsideOverlay(current))
        return true;
    QQuickItem* next = current;
    // Follows the window's focus chain and passes over items outside the top root. Coming back to
    // the start, or 1000 steps, ends the search with the focus unmoved.
    for (int i = 0; i < 1000; ++i) {
        next = next->nextItemInFocusChain(forward);
        if (!next || next == current)
            break;
        for (const QQuickItem* p = next; p; p = p->parentItem())
            if (p == top->Root()) {
                next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
    }
    return true;
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _owner || _open.isEmpty())
        return false;
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::InputMethod)
        return false;
    QQuickItem* source = _owner->activeFocusItem();
    const bool inside = IsInsideOverlay(source);
    if (type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            OverlayHandle* top = Top();
            // With a non-modal overlay on top and the focus elsewhere, Escape belongs to the
            // window's own content.
            if (!top->Options().Modal && !inside)
                return false;
            // An open menu or drop-down of the top overlay closes first, on its own.
            if (inside && PopupOpenIn(top))
                return false;
            if (top->RaiseEscape(key))
                return true;
            // Reached only if no handler took the key. Escape is swallowed even when the overlay
            // stays open, so nothing beneath reacts to it.
            if (top->Options().DismissOnEscape)
                Close(top);
            return true;
        }
        // Tab and Backtab stay inside the top modal overlay.
        if (HasModal() && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab))
            return TrapTab(key, key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
    }
    // While a modal overlay is open, the remaining keys and input method events pass only if the
    // focus is in an overlay or one of its popups; otherwise they would edit the covered content.
    return HasModal() && !inside;
}

OverlayHost* Overlays::host(QQuickItem* item) const { return item ? OverlayHost::For(item->window()) : nullptr; }

}  // namespace ondel::ui
