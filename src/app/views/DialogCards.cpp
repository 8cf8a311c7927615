#include "app/views/DialogCards.h"

#include <QPointer>

#include "shared_ui/ToastTimer.h"

#include <QQmlComponent>
#include <QUrl>

namespace ondel::app {

ui::DialogCard* DialogCards::Create(QQmlEngine& engine, const QString& name, QObject* vm, QString* errors) {
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Ondel/App/") + name + QStringLiteral(".qml")));
    if (!component.isReady()) {
        if (errors)
            *errors = component.errorString();
        return nullptr;
    }
    QObject* made = component.createWithInitialProperties({{QStringLiteral("vm"), QVariant::fromValue(vm)}});
    auto* card = qobject_cast<ui::DialogCard*>(made);
    if (!card) {
        if (errors)
            *errors = component.errorString();
        delete made;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(card, QQmlEngine::CppOwnership);
    // A card with a result strip gets its toast time; the view model's "result" is what it shows.
    if (vm->metaObject()->indexOfProperty("result") >= 0) {
        ui::ToastStrip::Wire(
            card, QStringLiteral("ResultBox"), vm, QStringLiteral("result"),
            // The toast may outlive the view model (the card closed, the window went).
            [live = QPointer<QObject>(vm)] { return live ? live->property("result").toString() : QString(); },
            [live = QPointer<QObject>(vm)] {
                if (live)
                    live->setProperty("result", QString());
            },
            QStringLiteral("ResultX"));
    }
    // A view model that finishes its card (a successful SAVE) closes it without the discard question.
    if (vm->metaObject()->indexOfSignal("CloseRequested()") >= 0)
        QObject::connect(vm, SIGNAL(CloseRequested()), card, SLOT(close()));
    return card;
}

ui::DialogCard* DialogCards::Show(QQmlEngine& engine, QQuickWindow* window, const QString& name, const QString& key,
                                  QObject* vm, QString* errors) {
    ui::DialogCard* card = Create(engine, name, vm, errors);
    if (card)
        card->show(window, key);
    return card;
}

}  // namespace ondel::app
