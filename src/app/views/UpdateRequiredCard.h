#pragma once

#include "app/viewmodels/UpdateRequiredViewModel.h"
#include "shared_ui/overlays/OverlayHost.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

namespace ondel::app {

// Shows the update-required card over a window: modal, centred, on a fully opaque scrim, deaf to Escape and
// to presses on the scrim. Its Close button closes the window (with the window's own questions).
class UpdateRequiredCard {
public:
    static inline const QString Key = QStringLiteral("update-required");

    struct Shown {
        ui::OverlayHandle* Handle = nullptr;
        QQuickItem* Card = nullptr;
        UpdateRequiredViewModel* Vm = nullptr;   // owned by the card
    };

    // The card's item over a view model the caller owns; null with the errors when the QML fails to load.
    static QQuickItem* Create(QQmlEngine& engine, UpdateRequiredViewModel* vm, QString* errors = nullptr);
    // Nothing shown (all null) when the window is not shown yet or the QML fails.
    static Shown ShowOver(QQmlEngine& engine, QQuickWindow* window, client::UpdateRequiredFlow* flow,
                          const QString& footer, QString* errors = nullptr);
};

}  // namespace ondel::app
