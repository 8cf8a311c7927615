#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QQmlEngine;
class QQuickWindow;

namespace ondel::app {

// What the save question offers: its title, the name proposed, and the file types (label, pattern) in order.
struct SaveRequest {
    QString Title;
    QString SuggestedName;
    QString DefaultExtension;
    QList<QPair<QString, QString>> Types;
};

// Asks the user where to save; none when the user cancels.
class SaveDialog {
public:
    virtual ~SaveDialog() = default;
    virtual QCoro::Task<std::optional<QString>> AskAsync(SaveRequest request) = 0;
};

// Turns the dialog's accepted / rejected into one awaitable signal.
class SaveDialogAnswer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
public slots:
    void Accept() { emit Done(true); }
    void Reject() { emit Done(false); }
signals:
    void Done(bool accepted);
};

// The system's save dialog through Qt Quick Dialogs, made over the window when asked.
class QuickSaveDialog final : public SaveDialog {
public:
    QuickSaveDialog(QQmlEngine& engine, QQuickWindow* window) : _engine(engine), _window(window) {}
    QCoro::Task<std::optional<QString>> AskAsync(SaveRequest request) override;

private:
    QQmlEngine& _engine;
    QPointer<QQuickWindow> _window;
};

}  // namespace ondel::app
