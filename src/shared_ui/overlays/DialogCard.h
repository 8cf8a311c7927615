#pragma once

#include "shared_ui/overlays/OverlayHost.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ondel::ui {

class ConfirmOverlay;

// The base of in-window dialog cards: shows the card over a scrim, asks "Discard changes?" before
// throwing away input, and reports when it has closed.
class DialogCard : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ Title WRITE SetTitle NOTIFY TitleChanged FINAL)
    Q_PROPERTY(bool touched READ Touched WRITE SetTouched NOTIFY TouchedChanged FINAL)
    Q_PROPERTY(bool dirty READ IsDirty WRITE SetDirty RESET ResetDirty NOTIFY DirtyChanged FINAL)
    Q_PROPERTY(bool chromeless READ Chromeless WRITE SetChromeless NOTIFY LookChanged FINAL)
    Q_PROPERTY(bool closeOnScrimClick READ CloseOnScrimClick WRITE SetCloseOnScrimClick NOTIFY LookChanged FINAL)
    Q_PROPERTY(double scrimOpacity READ ScrimOpacity WRITE SetScrimOpacity NOTIFY LookChanged FINAL)
    // The height the card is placed by (0: its own): a card whose pages differ in height gives its tallest, so that
    // its top, and the tabs along it, stay where they are while its height follows the page shown.
    Q_PROPERTY(double steadyHeight READ SteadyHeight WRITE SetSteadyHeight NOTIFY LookChanged FINAL)
    Q_PROPERTY(bool isOpen READ IsOpen NOTIFY OpenChanged FINAL)
public:
    explicit DialogCard(QQuickItem* parent = nullptr);
    ~DialogCard() override;

    // Completes when the card closes, however it closes.
    QCoro::Task<> ShowAsync(QQuickWindow* window, const QString& key);
    Q_INVOKABLE void show(QQuickWindow* window, const QString& key);
    // The user's close: asks first when there are unsaved changes.
    Q_INVOKABLE void requestClose();
    // Closes without asking (after a successful save or send).
    Q_INVOKABLE void close();
    void RequestClose() { requestClose(); }
    void Close() { close(); }

    QString Title() const { return _title; }
    void SetTitle(const QString& title);
    bool Touched() const { return _touched; }
    void SetTouched(bool touched);
    virtual bool IsDirty() const { return _dirty.value_or(_touched); }
    void SetDirty(bool dirty);
    void ResetDirty();
    virtual bool Chromeless() const { return _chromeless; }
    void SetChromeless(bool value);
    virtual bool CloseOnScrimClick() const { return _closeOnScrimClick; }
    void SetCloseOnScrimClick(bool value);
    virtual double ScrimOpacity() const { return _scrimOpacity; }
    void SetScrimOpacity(double value);
    double SteadyHeight() const { return _steadyHeight; }
    void SetSteadyHeight(double value);

    bool IsOpen() const { return _handle && _handle->IsOpen(); }
    OverlayHandle* Handle() const { return _handle; }
    QQuickWindow* HostWindow() const { return _hostWindow; }
    // The frame the card is placed in while shown.
    QQuickItem* Frame() const { return _frame; }
    // The open discard question, if any.
    ConfirmOverlay* DiscardQuestion() const { return _question; }

signals:
    void Closed();
    void TitleChanged();
    void TouchedChanged();
    void DirtyChanged();
    void LookChanged();
    void OpenChanged();

protected:
    bool childMouseEventFilter(QQuickItem* item, QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowCore(QQuickWindow* window, const QString& key);
    void AskDiscard();
    bool Contains(const QQuickItem* item) const;

    QString _title;
    bool _touched = false;
    std::optional<bool> _dirty;
    bool _chromeless = false;
    bool _closeOnScrimClick = false;
    double _scrimOpacity = 0.62;
    double _steadyHeight = 0;
    QPointer<OverlayHandle> _handle;
    QPointer<QQuickWindow> _hostWindow;
    QPointer<QQuickItem> _frame;
    QPointer<ConfirmOverlay> _question;
    bool _confirming = false;
};

}  // namespace ondel::ui
