#pragma once

#include "shared_ui/overlays/ConfirmOverlay.h"
#include "shared_ui/overlays/DialogCard.h"

#include <QObject>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QString>

namespace ondel::app {

// Makes the terminal's dialog cards from their QML over a view model the caller owns, and ties the
// card's result strip to the shared toast timer (6 s of visible time, held while hovered).
class DialogCards {
public:
    // "SettingsCard", "SmartRulesCard", "AlertsCard" or "ShareCardDialog"; null when the QML fails to load.
    static ui::DialogCard* Create(QQmlEngine& engine, const QString& name, QObject* vm, QString* errors = nullptr);
    // Creates the card and shows it over the window under its card key.
    static ui::DialogCard* Show(QQmlEngine& engine, QQuickWindow* window, const QString& name, const QString& key,
                                QObject* vm, QString* errors = nullptr);
};

}  // namespace ondel::app
