#pragma once

#include "shared_ui/overlays/OverlayHost.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace ondel::ui {

// The confirmation card of risky actions. Escape, "Cancel", Dismiss and being replaced count as
// cancel; the accept action runs at most once; an error card offers only "Close" and runs neither.
class ConfirmOverlay : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title MEMBER _title NOTIFY TextsChanged FINAL)
    Q_PROPERTY(QString message MEMBER _message NOTIFY TextsChanged FINAL)
    Q_PROPERTY(QString detail MEMBER _detail NOTIFY TextsChanged FINAL)
    Q_PROPERTY(QString acceptText MEMBER _acceptText NOTIFY TextsChanged FINAL)
    Q_PROPERTY(bool showToggle MEMBER _showToggle NOTIFY TextsChanged FINAL)
    Q_PROPERTY(bool error MEMBER _error NOTIFY TextsChanged FINAL)
    Q_PROPERTY(bool isOpen READ IsOpen NOTIFY OpenChanged FINAL)
    Q_PROPERTY(bool dontAskChecked READ DontAskChecked NOTIFY OpenChanged FINAL)
public:
    explicit ConfirmOverlay(QObject* parent = nullptr);
    ConfirmOverlay(QString title, QString message, QString detail, QString acceptText, bool showToggle,
                   std::function<void()> accept, std::function<void()> cancel, bool error,
                   QObject* parent = nullptr);
    ~ConfirmOverlay() override;

    OverlayHandle* Show(QQuickWindow* window);
    Q_INVOKABLE ondel::ui::OverlayHandle* show(QQuickItem* anyItemOfTheWindow);

    QString Title() const { return _title; }
    bool IsOpen() const { return _handle && _handle->IsOpen(); }
    // The card, its toggle (null when not asked for) and its accept button, once shown.
    QQuickItem* Card() const { return _card; }
    QQuickItem* DontAsk() const;
    QQuickItem* AcceptButton() const;
    bool DontAskChecked() const;

public slots:
    void dismiss();
    void closeQuietly();
    void finish(bool accepted);

signals:
    void Accepted();
    void Cancelled();
    void TextsChanged();
    void OpenChanged();

private slots:
    void RunAccept();

private:
    void RunCancel();

    QString _title;
    QString _message;
    QString _detail;
    QString _acceptText;
    bool _showToggle = false;
    bool _error = false;
    std::function<void()> _accept;
    std::function<void()> _cancel;
    bool _done = false;
    QPointer<OverlayHandle> _handle;
    QPointer<QQuickItem> _card;
};

}  // namespace ondel::ui
