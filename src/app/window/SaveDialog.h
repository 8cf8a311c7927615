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
    // The name the name box shows once a type is picked: an offered ending gives way to the picked type's, a name
    // without one takes it, so that the box says what is written.
    QString NameForType(const QString& name, int typeIndex) const;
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
    // A full path typed as the name ("/d/s.html", "~/d/s.html") is that path, not one inside the folder.
    static QString LocalPath(const QUrl& chosen, const QUrl& folder);
    // The last name the trader saw in the name field.
    QString Name;
    // What was asked: the picked type rewrites the name's ending.
    SaveRequest Request;
    // Qt's own dialog while it shows, or none.
    static QObject* OpenDialogWindow();
    // Follows the name field of the dialog that shows.
    void WatchName();
public slots:
    void Accept() { emit Done(true); }
    void Reject() { emit Done(false); }
    // The name field's text changed (sender: the field).
    void KeepName();
    // The dialog went to another folder (sender: the dialog): the name shown before stays chosen, so Save stays on.
    void FolderShown();
    // Enter in the name field: a folder typed there is opened, anything else is saved as Save would.
    void NameEntered();
    // A type was picked in the type list (its index).
    void TypePicked(int index);
    void FitTypeList();
signals:
    void Done(bool accepted);

private:
    void ListType(int index);
    QPointer<QObject> _watched;
    QPointer<QObject> _watchedTypes;
    QPointer<QObject> _files;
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
    QString _lastFolder;    // where the last save went: the next question opens there
};

}  // namespace ondel::app
