#include "app/viewmodels/ChartPanelViewModel.h"

namespace ondel::app {

void ChartPanelViewModel::SetIsLive(bool v) {
    if (std::exchange(_isLive, v) != v)
        emit IsLiveChanged();
}

void ChartPanelViewModel::SetDrawingsCount(const QString& text) {
    if (std::exchange(_drawingsCount, text) != text)
        emit DrawingsCountChanged();
}

void ChartPanelViewModel::SetChartSub(const QString& text) {
    if (std::exchange(_chartSub, text) != text)
        emit ChartSubChanged();
}

void ChartPanelViewModel::SetMarginZone(int zone) {
    if (std::exchange(_marginZone, zone) != zone)
        emit MarginZoneChanged();
}

void ChartPanelViewModel::SetActionResult(const QString& text, bool ok, const QString& folder) {
    _actionResult = text;
    _actionResultOk = ok;
    _actionFolder = folder;
    emit ActionResultChanged();
}

void ChartPanelViewModel::SetOneClickPanelShown(bool v) {
    if (std::exchange(_oneClickPanelShown, v) != v)
        emit OneClickPanelShownChanged();
}

}  // namespace ondel::app
