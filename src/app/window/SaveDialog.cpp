#include "app/window/SaveDialog.h"

#include <QCoroSignal>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>

#include <memory>

namespace ondel::app {

QCoro::Task<std::optional<QString>> QuickSaveDialog::AskAsync(SaveRequest request) {
    QQmlComponent component(&_engine);
    component.setData("import QtQuick\nimport QtQuick.Dialogs\nFileDialog { fileMode: FileDialog.SaveFile }\n", QUrl());
    std::unique_ptr<QObject> dialog(component.isReady() ? component.create() : nullptr);
    if (!dialog) {
        qWarning("save dialog: %s", qPrintable(component.errorString()));
        co_return std::nullopt;
    }
    QStringList filters;
    for (const auto& [label, pattern] : request.Types)
        filters.append(label + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    dialog->setProperty("title", request.Title);
    dialog->setProperty("nameFilters", filters);
    dialog->setProperty("defaultSuffix", request.DefaultExtension);
    dialog->setProperty("selectedFile", QUrl::fromLocalFile(request.SuggestedName));
    if (_window)
        dialog->setProperty("parentWindow", QVariant::fromValue(_window.data()));
    SaveDialogAnswer answer;
    QObject::connect(dialog.get(), SIGNAL(accepted()), &answer, SLOT(Accept()));
    QObject::connect(dialog.get(), SIGNAL(rejected()), &answer, SLOT(Reject()));
    QMetaObject::invokeMethod(dialog.get(), "open");
    const bool accepted = co_await qCoro(&answer, &SaveDialogAnswer::Done);
    if (!accepted)
        co_return std::nullopt;
    const QUrl chosen = dialog->property("selectedFile").toUrl();
    if (!chosen.isLocalFile())
        co_return std::nullopt;
    co_return chosen.toLocalFile();
}

}  // namespace ondel::app
