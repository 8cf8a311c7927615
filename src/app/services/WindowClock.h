#pragma once

#include "app/services/ServiceConcern.h"

#include "shared/api/records/AccountInfo.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace ondel::app {

// The window's one clock: every time text once a second, the live chores that ride on it, the redraw
// after a change of display zone, the command bar, and the settings that apply at once.
class WindowClock : public ServiceConcern {
public:
    using ServiceConcern::ServiceConcern;

    // Once a second (the facade's timer), signed in or not.
    void TickClock();
    // Every time display again, at once: after the display zone changed.
    void RefreshTimeDisplays();
    // The top bar's account mode, user, equity and margin level from the last account figures.
    void RefreshCommandBar();
    // "SESSIONS · 14:05 UTC" in the display zone.
    static QString SessionsHeaderText(const QDateTime& nowUtc);
    void SaveSettings();
    void ApplySoundVolume();
    // The ticket panel's session rows as they stand at nowUtc (part of each tick).
    void PatchSessionRows(const QDateTime& nowUtc);

private:
    void TickClockCore();

    // The bar's texts of the account itself, made again only when the account record or the signed-in number
    // changes: the panel refreshes the bar on every recompute.
    struct BarTexts {
        api::AccountInfo For;
        QString Live;
        QString Mode;
        QString User;
    };
    std::optional<BarTexts> _barTexts;
    QString _barCurrency;
    QString _barEquityLabel;
    double _barLevel = 0;      // the margin level _barLevelText was made for
    QString _barLevelText;
};

}  // namespace ondel::app
