/*
 * Builds the card from its QML component and puts it up in the window's overlay host. ShowOver
 * goes in order through host, view model, card and overlay, and a failure at any step deletes what
 * was made so far and returns an all-null result. Once the card exists it becomes the view model's
 * parent, so deleting the card then takes both.
 */
#include "app/views/UpdateRequiredCard.h"

#include <QKeyEvent>
#include <QQmlComponent>
#include <QUrl>

namespace ondel::app {

QQuickItem* UpdateRequiredCard::Create(QQmlEngine& engine, UpdateRequiredViewModel* vm, QString* errors) {
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Ondel/App/UpdateRequiredCard.qml")));
    // The view model goes in as an initial property, so the card's bindings see it from their
    // first evaluation.
    QObject* made = component.isReady()
                        ? component.createWithInitialProperties({{QStringLiteral("vm"), QVariant::fromValue(vm)}})
                        : nullptr;
    auto* card = qobject_cast<QQuickItem*>(made);
    if (!card) {
        if (errors)
            *errors = component.errorString();
        // Reached when nothing was created or when the root is not a QQuickItem; deleting null
        // does nothing, so one path serves both.
        delete made;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(card, QQmlEngine::CppOwnership);
    return card;
}

UpdateRequiredCard::Shown UpdateRequiredCard::ShowOver(QQmlEngine& engine, QQuickWindow* window,
                                                       client::UpdateRequiredFlow* flow, const QString& footer,
                                                       QString* errors) {
    ui::OverlayHost* host = ui::OverlayHost::For(window);
    if (!host)
        return {};
    auto* vm = new UpdateRequiredViewModel(flow, footer);
    QQuickItem* card = Create(engine, vm, errors);
    if (!card) {
        delete vm;
        return {};
    }
    vm->setParent(card);
    ui::OverlayOptions options;
    options.Key = Key;
    options.Modal = true;
    options.DismissOnEscape = false;
    options.DismissOnScrim = false;
    // Nothing of the window stays usable, or visible, behind the card.
    options.ScrimOpacity = 1.0;
    ui::OverlayHandle* handle = host->Show(card, options);
    if (!handle) {
        if (errors)
            *errors = host->LastError();
        delete card;
        return {};
    }
    // Accepting the key marks it as handled. The card is the connection's context, so the
    // connection ends with it.
    QObject::connect(handle, &ui::OverlayHandle::EscapePressed, card,
                     [](ui::OverlayHandle*, QKeyEvent* event) { event->accept(); });
    QObject::connect(vm, &UpdateRequiredViewModel::CloseRequested, window, &QWindow::close);
    return {handle, card, vm};
}

}  // namespace ondel::app
