#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;
class QQmlEngine;

namespace ondel::ui {

class OverlayHost;

// The choices of one overlay, fixed when it is shown.
struct OverlayOptions {
    enum class Align { Start, Center, End, Stretch };

    QString Key;
    bool DismissOnEscape = true;
    bool DismissOnScrim = false;
    bool Modal = true;
    double ScrimOpacity = 0.62;
    Align Horizontal = Align::Center;
    Align Vertical = Align::Center;
    QPointer<QQuickItem> InitialFocus;

    // From a QML object: key, dismissOnEscape, dismissOnScrim, modal, scrimOpacity, horizontal,
    // vertical ("left"/"top", "center", "right"/"bottom", "stretch"), initialFocus.
    static OverlayOptions FromMap(const QVariantMap& map);
};

// One shown overlay.
class OverlayHandle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("handles come from the overlay host")
    Q_PROPERTY(bool isOpen READ IsOpen NOTIFY Closed FINAL)
    Q_PROPERTY(QQuickItem* content READ Content CONSTANT FINAL)
    Q_PROPERTY(QQuickItem* root READ Root CONSTANT FINAL)
    Q_PROPERTY(QString key READ Key CONSTANT FINAL)
public:
    OverlayHandle(OverlayHost* host, QQuickItem* content, OverlayOptions options, QQuickItem* root);

    OverlayHost* Host() const { return _host; }
    QQuickItem* Content() const { return _content; }
    QQuickItem* Root() const { return _root; }
    const OverlayOptions& Options() const { return _options; }
    QString Key() const { return _options.Key; }
    bool IsOpen() const { return _isOpen; }

    Q_INVOKABLE void close();
    void Close() { close(); }
    // Raises EscapePressed; true when a handler accepted the key event.
    bool RaiseEscape(QKeyEvent* event);
    void RaiseClosed() { emit Closed(this); }

signals:
    // A handler that accepts the event stops the default Escape behaviour.
    void EscapePressed(ondel::ui::OverlayHandle* handle, QKeyEvent* event);
    void Closed(ondel::ui::OverlayHandle* handle);

private:
    friend class OverlayHost;
    QPointer<OverlayHost> _host;
    QPointer<QQuickItem> _content;
    QPointer<QQuickItem> _root;
    OverlayOptions _options;
    bool _isOpen = true;
};

// A window's layer of in-window overlays: their stack, scrims, modality, Escape and focus trap.
class OverlayHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("use Overlays.host(item)")
    Q_PROPERTY(int count READ Count NOTIFY Changed FINAL)
    Q_PROPERTY(bool hasModal READ HasModal NOTIFY Changed FINAL)
    Q_PROPERTY(double headerInset READ HeaderInset WRITE SetHeaderInset NOTIFY HeaderInsetChanged FINAL)
public:
    static inline const char* NotShownError = "the window is not shown yet: an overlay needs its overlay layer";

    static OverlayHost* For(QQuickWindow* window);
    static int OpenCount();

    // Null, with LastError set, when the window is not shown yet.
    OverlayHandle* Show(QQuickItem* content, const OverlayOptions& options = {});
    void Close(OverlayHandle* handle);
    void CloseAll();

    Q_INVOKABLE ondel::ui::OverlayHandle* show(QQuickItem* content, const QVariantMap& options = {});
    Q_INVOKABLE void closeAll() { CloseAll(); }

    bool HasModal() const;
    OverlayHandle* Top() const { return _open.isEmpty() ? nullptr : _open.last(); }
    QList<OverlayHandle*> Open() const { return _open; }
    int Count() const { return static_cast<int>(_open.size()); }
    QQuickItem* Layer();
    QQuickWindow* Owner() const { return _owner; }
    double HeaderInset() const { return _headerInset; }
    void SetHeaderInset(double inset);
    QString LastError() const { return _lastError; }

    // Whether an item is an overlay root or lies inside one; a popup opened for an item inside an
    // overlay (a menu, a drop-down list) counts as inside it.
    bool IsInsideOverlay(const QQuickItem* item) const;
    OverlayHandle* OverlayHolding(const QQuickItem* item) const;

signals:
    void Changed();
    void HeaderInsetChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit OverlayHost(QQuickWindow* window);
    void Hook(bool on);
    void FocusInto(OverlayHandle* handle);
    void Layout(OverlayHandle* handle);
    bool TrapTab(QKeyEvent* event, bool forward);
    bool PopupOpenIn(OverlayHandle* handle) const;
    void OnFocusChanged();
    bool Transient(const QQuickItem* item) const;

    QPointer<QQuickWindow> _owner;
    QPointer<QQuickItem> _layer;
    QList<OverlayHandle*> _open;
    QPointer<QQuickItem> _focusBefore;
    QPointer<QQuickItem> _steadyFocus;   // the focus outside every popup, menu and card, while one of them has it
    bool _focusInTransient = false;
    bool _hooked = false;
    double _headerInset = 0;
    QString _lastError;
};

// The first text box, button, check box or list item that can take the focus, in pre-order.
QQuickItem* FirstFocusable(QQuickItem* content);
// The engine that builds the library's own items for a window.
QQmlEngine* EngineFor(QQuickWindow* window, QQuickItem* hint = nullptr);

// QML access to the overlay hosts.
class Overlays : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    Q_INVOKABLE ondel::ui::OverlayHost* host(QQuickItem* anyItemOfTheWindow) const;
};

}  // namespace ondel::ui
