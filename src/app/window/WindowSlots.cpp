#include "app/window/WindowSlots.h"

namespace ondel::app {

const QStringList& WindowSlots::Window() {
    static const QStringList all = {
        // The docked ticket (TicketBinding::BindMain).
        QStringLiteral("ticket/rate-source"),
        QStringLiteral("ticket/open-gate"),
        QStringLiteral("ticket/margin-preview"),
        QStringLiteral("ticket/refusal-log"),
        QStringLiteral("ticket/account-terms"),      // balance, leverage, currency of the signed-in account
        QStringLiteral("ticket/stale-notice"),
        // Cards (MainWindow::WireTrading).
        QStringLiteral("cards/ticket-binding"),      // new-order tickets bound and unbound like the docked one
        QStringLiteral("cards/settings-service"),
        QStringLiteral("cards/alerts-service"),
        QStringLiteral("cards/smart-rules-service"),
        QStringLiteral("cards/updater"),
        QStringLiteral("cards/share-opener"),
        QStringLiteral("cards/reset-panels"),
        QStringLiteral("cards/update-now"),
        QStringLiteral("actions/cards"),
        QStringLiteral("actions/export-statement"),
        // Keys (MainWindow::WireTrading).
        QStringLiteral("keys/routes"),
        QStringLiteral("keys/hotkeys"),
        // Dock router (MainWindow::WireTrading).
        QStringLiteral("router/leg-done"),           // frees the dock's inline stop-loss/take-profit gate
        QStringLiteral("router/columns-changed"),
        QStringLiteral("router/reported"),
        // The panel's charts (MainWindow::AttachPanelCharts).
        QStringLiteral("chart/money"),               // point value per lot and default lots of the chart's symbol
        QStringLiteral("chart/leg-remove"),          // the cross on a stop-loss or take-profit tag
        QStringLiteral("chart/menu"),                // orders and alerts at a price, display choices kept
        QStringLiteral("chart/drawing-defaults"),    // a tool's saved style is kept and pushed
        QStringLiteral("chart/pending-drops"),       // a pending order's dropped level is let go however it ends
        // Window (MainWindow::Wire).
        QStringLiteral("window/chrome"),             // the top bar is the caption
        // Settings (MainWindow::Wire).
        QStringLiteral("settings/account-applied"),  // an account's preferences reach keys, strip and layout
    };
    return all;
}

const QStringList& WindowSlots::Card(const QString& card) {
    static const QHash<QString, QStringList> cards = {
        {QStringLiteral("new-order"),
         {
             QStringLiteral("new-order/rate-source"),
             QStringLiteral("new-order/open-gate"),
             QStringLiteral("new-order/margin-preview"),
             QStringLiteral("new-order/refusal-log"),
             QStringLiteral("new-order/account-terms"),
             QStringLiteral("new-order/trading-state"),
             QStringLiteral("new-order/stale-notice"),
             QStringLiteral("new-order/prices"),
             QStringLiteral("new-order/symbol-pick"),    // a picked symbol binds again: its terms and quote
             QStringLiteral("new-order/unbind"),         // closing the card stops its price updates
         }},
        {QStringLiteral("modify-position"),
         {
             QStringLiteral("modify-position/rate-source"),
             QStringLiteral("modify-position/currency"),
             QStringLiteral("modify-position/quote"),
             QStringLiteral("modify-position/ticks"),
             QStringLiteral("modify-position/positions"),
             QStringLiteral("modify-position/rates"),
         }},
        {QStringLiteral("modify-order"),
         {
             QStringLiteral("modify-order/currency"),
             QStringLiteral("modify-order/quote"),
             QStringLiteral("modify-order/ticks"),
         }},
    };
    static const QStringList none;
    const auto it = cards.constFind(card);
    return it != cards.constEnd() ? *it : none;
}

void WindowSlots::Fill(const QString& name, Check check) {
    _filled.insert(name, check ? std::move(check) : Check([] { return true; }));
}

void WindowSlots::Forget(const QString& card) {
    for (const QString& name : Card(card))
        _filled.remove(name);
}

bool WindowSlots::IsFilled(const QString& name) const {
    const auto it = _filled.constFind(name);
    return it != _filled.constEnd() && (*it)();
}

QStringList WindowSlots::UnsetIn(const QStringList& names) const {
    QStringList unset;
    for (const QString& name : names)
        if (!IsFilled(name))
            unset << name;
    return unset;
}

QStringList WindowSlots::Unset() const { return UnsetIn(Window()); }

QStringList WindowSlots::UnsetOf(const QString& card) const { return UnsetIn(Card(card)); }

}  // namespace ondel::app
