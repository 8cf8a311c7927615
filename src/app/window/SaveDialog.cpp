#include "app/window/SaveDialog.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace ondel::app {

namespace {

// The ending of a type's pattern ("*.xlsx" gives ".xlsx"); none for a pattern that names no single ending.
QString EndingOf(const QString& pattern) {
    const qsizetype dot = pattern.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || pattern.mid(dot + 1).contains(QLatin1Char('*')))
        return {};
    return pattern.mid(dot);
}

}  // namespace

QString SaveRequest::WithEnding(const QString& path, int typeIndex) const {
    if (path.isEmpty())
        return path;
    const QString proposed = DefaultExtension.isEmpty() ? QString() : QLatin1Char('.') + DefaultExtension;
    const QString picked = typeIndex >= 0 && typeIndex < Types.size() ? EndingOf(Types[typeIndex].second) : QString();
    QString base = path;
    while (base.endsWith(QLatin1Char('.')))
        base.chop(1);
    const QString suffix = QFileInfo(base).suffix();
    if (suffix.isEmpty())
        return base + (picked.isEmpty() ? proposed : picked);
    // A type other than the proposed one was picked: it replaces an ending the dialog offers (the proposed name's
    // included) and is added to any other. Otherwise the name's own ending decides the form.
    const QString ending = QLatin1Char('.') + suffix;
    if (picked.isEmpty() || picked.compare(proposed, Qt::CaseInsensitive) == 0 || ending.compare(picked, Qt::CaseInsensitive) == 0)
        return base;
    for (const auto& type : Types)
        if (ending.compare(EndingOf(type.second), Qt::CaseInsensitive) == 0)
            return base.chopped(ending.size()) + picked;
    return base + picked;
}

QString SaveRequest::NameForType(const QString& name, int typeIndex) const {
    const QString picked = typeIndex >= 0 && typeIndex < Types.size() ? EndingOf(Types[typeIndex].second) : QString();
    if (name.isEmpty() || picked.isEmpty())
        return name;
    QString base = name;
    while (base.endsWith(QLatin1Char('.')))
        base.chop(1);
    const QString suffix = QFileInfo(base).suffix();
    if (suffix.isEmpty())
        return base + picked;
    const QString ending = QLatin1Char('.') + suffix;
    for (const auto& type : Types)
        if (ending.compare(EndingOf(type.second), Qt::CaseInsensitive) == 0)
            return base.chopped(ending.size()) + picked;
    return WithEnding(base, typeIndex);
}

// Qt's own dialog gives a typed name back as a URL without a scheme, and the proposed name as a relative file URL:
// both are paths, a relative one inside the folder the dialog shows. Nothing when no file name was chosen.
QString SaveDialogAnswer::LocalPath(const QUrl& chosen, const QUrl& folder) {
    QString path;
    if (chosen.isLocalFile())
        path = chosen.toLocalFile();
    else if (chosen.scheme().isEmpty())
        path = chosen.path();
    if (path.isEmpty() || QFileInfo(path).fileName().isEmpty())
        return {};
    // The dialog puts the folder before whatever was typed, a full path too.
    QString typed = path;
    if (folder.isLocalFile()) {
        QString base = folder.toLocalFile();
        if (!base.endsWith(QLatin1Char('/')))
            base += QLatin1Char('/');
        if (path.startsWith(base))
            typed = path.mid(base.size());
    }
    if (typed.startsWith(QLatin1String("~/")))
        return QDir::homePath() + typed.mid(1);
    if (typed.startsWith(QLatin1Char('/')))
        return typed;
    if (QDir::isRelativePath(path) && folder.isLocalFile())
        path = QDir(folder.toLocalFile()).filePath(path);
    return path;
}

void SaveDialogAnswer::KeepName() {
    if (!sender())
        return;
    const QString text = sender()->property("text").toString();
    if (!QFileInfo(text).fileName().isEmpty())
        Name = QFileInfo(text).fileName();
}

void SaveDialogAnswer::WatchName() {
    QObject* shown = OpenDialogWindow();
    if (!shown)
        return;
    // The dialog's parts are named on its attached object, a child of the dialog's window.
    for (QObject* child : shown->children()) {
        auto* field = child->property("fileNameTextField").value<QObject*>();
        if (field && field != _watched) {
            _watched = field;
            QObject::connect(field, SIGNAL(textChanged()), this, SLOT(KeepName()));
            QObject::connect(field, SIGNAL(accepted()), this, SLOT(NameEntered()));
        }
        auto* types = child->property("nameFiltersComboBox").value<QObject*>();
        if (types && types != _watchedTypes) {
            _watchedTypes = types;
            QObject::connect(types, SIGNAL(activated(int)), this, SLOT(TypePicked(int)));
            // The type list is as wide as its longest entry: a type's text is never cut.
            types->setProperty("implicitContentWidthPolicy", 1);
            if (auto* popup = types->property("popup").value<QObject*>())
                QObject::connect(popup, SIGNAL(opened()), this, SLOT(FitTypeList()));
        }
        if (auto* list = child->property("fileDialogListView").value<QObject*>())
            _files = list->property("model").value<QObject*>();
    }
    ListType(_watchedTypes ? _watchedTypes->property("currentIndex").toInt() : 0);
}

void SaveDialogAnswer::ListType(int index) {
    // Qt reads a type's patterns from the first parenthesis of its text on, so a label with its own parentheses
    // ("HTML statement (print / share)") would list no file at all: the list is given the type's pattern itself.
    if (_files && index >= 0 && index < Request.Types.size())
        _files->setProperty("nameFilters", QStringList{Request.Types[index].second});
}

void SaveDialogAnswer::FitTypeList() {
    // The open list sets the chosen type in demi-bold, wider than the box measured it: the list grows to its
    // widest row.
    auto* popup = sender();
    auto* list = popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
    auto* rows = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;
    if (!rows)
        return;
    qreal widest = 0;
    for (const QQuickItem* row : rows->childItems())
        widest = std::max(widest, row->implicitWidth());
    const qreal frame = popup->property("leftPadding").toReal() + popup->property("rightPadding").toReal();
    if (widest + frame > popup->property("width").toReal())
        popup->setProperty("width", std::ceil(widest + frame));
}

void SaveDialogAnswer::NameEntered() {
    QObject* shown = OpenDialogWindow();
    if (!shown || !_watched)
        return;
    const QString typed = _watched->property("text").toString().trimmed();
    if (typed.isEmpty())
        return;
    QString target = typed;
    if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/")))
        target = QDir::homePath() + typed.mid(1);
    else if (QDir::isRelativePath(typed))
        target = QDir(shown->property("currentFolder").toUrl().toLocalFile()).filePath(typed);
    if (QFileInfo(target).isDir()) {
        // A folder typed as the name is opened; the proposed name, in the picked type, stays chosen there.
        const int type = _watchedTypes ? _watchedTypes->property("currentIndex").toInt() : -1;
        Name = Request.NameForType(Request.SuggestedName, type);
        shown->setProperty("currentFolder", QUrl::fromLocalFile(QDir::cleanPath(target)));
        return;
    }
    // The field hands the dialog its text right after this signal; Save is pressed once it has.
    QTimer::singleShot(0, this, [this] {
        QObject* dialog = OpenDialogWindow();
        if (!dialog)
            return;
        for (QObject* button : dialog->findChildren<QObject*>())
            if (button->inherits("QQuickAbstractButton") && button->property("text").toString() == u"Save") {
                if (button->property("enabled").toBool())
                    QMetaObject::invokeMethod(button, "clicked");
                return;
            }
    });
}

void SaveDialogAnswer::TypePicked(int index) {
    ListType(index);
    if (!_watched)
        return;
    const QString text = _watched->property("text").toString();
    const QString named = Request.NameForType(text, index);
    if (named == text)
        return;
    // The dialog's chosen file follows a bare name, and its box with it; a typed path keeps its folder in the box.
    QObject* shown = OpenDialogWindow();
    if (shown && !named.contains(QLatin1Char('/')))
        shown->setProperty("fileName", named);
    _watched->setProperty("text", named);
    Name = QFileInfo(named).fileName();
}

void SaveDialogAnswer::FolderShown() {
    WatchName();
    // The dialog clears the name after it has told of the new folder; its open window takes the kept one back.
    QTimer::singleShot(0, this, [this] {
        QObject* shown = OpenDialogWindow();
        if (shown && !Name.isEmpty() && shown->property("fileName").toString().isEmpty())
            shown->setProperty("fileName", Name);
    });
}

QObject* SaveDialogAnswer::OpenDialogWindow() {
    // Qt's own file dialog draws itself as a popup of the application's windows.
    const std::function<QObject*(QObject*)> find = [&find](QObject* o) -> QObject* {
        if (o->inherits("QQuickFileDialogImpl") && o->property("visible").toBool())
            return o;
        for (QObject* child : o->children())
            if (QObject* found = find(child))
                return found;
        return nullptr;
    };
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (QObject* found = find(window))
            return found;
    return nullptr;
}

QCoro::Task<SaveAnswer> QuickSaveDialog::AskAsync(SaveRequest request) {
    QQmlComponent component(&_engine);
    component.setData("import QtQuick\nimport QtQuick.Dialogs\nFileDialog { fileMode: FileDialog.SaveFile }\n", QUrl());
    std::unique_ptr<QObject> dialog(component.isReady() ? component.create() : nullptr);
    if (!dialog) {
        // Qt's dialog needs its QML modules (the set-up installs them); without them nothing can be asked.
        const QString why = component.errorString().trimmed();
        qWarning("save dialog: %s", qPrintable(why));
        co_return SaveAnswer{std::nullopt, QStringLiteral("FAILED · the save dialog could not open (") +
                                               why.section(QLatin1Char('\n'), 0, 0) + QStringLiteral(")")};
    }
    QStringList filters;
    for (const auto& [label, pattern] : request.Types)
        filters.append(label + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    dialog->setProperty("title", request.Title);
    dialog->setProperty("acceptLabel", QStringLiteral("Save"));     // Qt's own dialog says "Open" in every mode
    dialog->setProperty("nameFilters", filters);
    // It opens in the trader's documents folder, as the system's own dialog does, not in the folder the program was
    // started from. The ending comes from the chosen type below: a suffix added by the dialog would override it.
    QString folder = _lastFolder;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder));
    dialog->setProperty("selectedFile", QUrl::fromLocalFile(QDir(folder).filePath(request.SuggestedName)));
    if (_window)
        dialog->setProperty("parentWindow", QVariant::fromValue(_window.data()));
    SaveDialogAnswer answer;
    answer.Name = request.SuggestedName;
    answer.Request = request;
    QObject::connect(dialog.get(), SIGNAL(accepted()), &answer, SLOT(Accept()));
    QObject::connect(dialog.get(), SIGNAL(rejected()), &answer, SLOT(Reject()));
    QObject::connect(dialog.get(), SIGNAL(currentFolderChanged()), &answer, SLOT(FolderShown()));
    _open = dialog.get();
    QMetaObject::invokeMethod(dialog.get(), "open");
    // Qt's own dialog keeps its name field to itself; what the trader types there is kept for a change of folder.
    QTimer::singleShot(0, &answer, [&answer] { answer.WatchName(); });
    const bool accepted = co_await qCoro(&answer, &SaveDialogAnswer::Done);
    _open = nullptr;
    if (!accepted)
        co_return SaveAnswer{};
    const QUrl chosen = dialog->property("selectedFile").toUrl();
    int typeIndex = -1;
    if (const auto* filter = dialog->property("selectedNameFilter").value<QObject*>())
        typeIndex = filter->property("index").toInt();
    const QString path = SaveDialogAnswer::LocalPath(chosen, dialog->property("currentFolder").toUrl());
    if (path.isEmpty())
        co_return SaveAnswer{std::nullopt, QStringLiteral("FAILED · no file name was chosen (") + chosen.toString() +
                                               QStringLiteral(")")};
    const QString written = request.WithEnding(path, typeIndex);
    if (QFileInfo(QFileInfo(written).absolutePath()).isDir())
        _lastFolder = QFileInfo(written).absolutePath();
    co_return SaveAnswer{written, {}};
}

}  // namespace ondel::app
