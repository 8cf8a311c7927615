#include "app/window/SaveDialog.h"

#include <QCoroSignal>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>

#include <memory>

namespace ondel::app {

QString SaveRequest::WithEnding(const QString& path, int typeIndex) const {
    if (path.isEmpty())
        return path;
    // A name with an ending of its own keeps it: the ending decides the form.
    if (!QFileInfo(path).suffix().isEmpty())
        return path;
    QString ending = DefaultExtension.isEmpty() ? QString() : QLatin1Char('.') + DefaultExtension;
    if (typeIndex >= 0 && typeIndex < Types.size()) {
        const QString& pattern = Types[typeIndex].second;
        const qsizetype dot = pattern.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0 && !pattern.mid(dot + 1).contains(QLatin1Char('*')))
            ending = pattern.mid(dot);
    }
    // A name that ends in a dot keeps no empty suffix.
    QString base = path;
    while (base.endsWith(QLatin1Char('.')))
        base.chop(1);
    return base + ending;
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
    dialog->setProperty("nameFilters", filters);
    // The ending comes from the chosen type below: a suffix added by the dialog would override that choice.
    dialog->setProperty("selectedFile", QUrl::fromLocalFile(request.SuggestedName));
    if (_window)
        dialog->setProperty("parentWindow", QVariant::fromValue(_window.data()));
    SaveDialogAnswer answer;
    QObject::connect(dialog.get(), SIGNAL(accepted()), &answer, SLOT(Accept()));
    QObject::connect(dialog.get(), SIGNAL(rejected()), &answer, SLOT(Reject()));
    _open = dialog.get();
    QMetaObject::invokeMethod(dialog.get(), "open");
    const bool accepted = co_await qCoro(&answer, &SaveDialogAnswer::Done);
    _open = nullptr;
    if (!accepted)
        co_return SaveAnswer{};
    const QUrl chosen = dialog->property("selectedFile").toUrl();
    int typeIndex = -1;
    if (const auto* filter = dialog->property("selectedNameFilter").value<QObject*>())
        typeIndex = filter->property("index").toInt();
    if (!chosen.isLocalFile() || QFileInfo(chosen.toLocalFile()).fileName().isEmpty())
        co_return SaveAnswer{std::nullopt, QStringLiteral("FAILED · no file name was chosen (") + chosen.toString() +
                                               QStringLiteral(")")};
    co_return SaveAnswer{request.WithEnding(chosen.toLocalFile(), typeIndex), {}};
}

}  // namespace ondel::app
