#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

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

    // The chosen name as written: one without an ending takes that of the chosen type (or the default one); a type
    // other than the default one, when picked, replaces an offered ending and is added to any other; otherwise the
    // name's own ending decides the file's form.
    QString WithEnding(const QString& path, int typeIndex) const;
};

// The answer to the save question: a path, nothing when the user cancelled, or why no path could be asked for.
struct SaveAnswer {
    std::optional<QString> Path;
    QString Error;
};

// Asks the user where to save.
class SaveDialog {
public:
    virtual ~SaveDialog() = default;
    virtual QCoro::Task<SaveAnswer> AskAsync(SaveRequest request) = 0;
};

// Turns the dialog's accepted / rejected into one awaitable signal.
class SaveDialogAnswer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The local path of the dialog's chosen file, a relative one inside its folder; empty when none was chosen.
    static QString LocalPath(const QUrl& chosen, const QUrl& folder);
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
    QCoro::Task<SaveAnswer> AskAsync(SaveRequest request) override;
    // The dialog while it is open (tests answer it as a user would).
    QObject* Open() const { return _open; }

private:
    QQmlEngine& _engine;
    QPointer<QQuickWindow> _window;
    QPointer<QObject> _open;
};

}  // namespace ondel::app
