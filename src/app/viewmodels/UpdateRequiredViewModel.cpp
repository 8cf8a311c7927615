/*
 * Copies the flow's state into plain members that the card's bindings read, and passes retry back
 * to the flow.
 */
#include "app/viewmodels/UpdateRequiredViewModel.h"

namespace ondel::app {

UpdateRequiredViewModel::UpdateRequiredViewModel(client::UpdateRequiredFlow* flow, QString footer, QObject* parent)
    : QObject(parent), _flow(flow), _footer(std::move(footer)) {
    // Queued: the flow's changes may come from the updater's threads.
    connect(flow, &client::UpdateRequiredFlow::Changed, this, &UpdateRequiredViewModel::Refresh, Qt::QueuedConnection);
    // Changed only reports later changes, so the current state is read once here.
    Refresh();
}

void UpdateRequiredViewModel::Refresh() {
    if (!_flow)
        return;
    _line = _flow->Line();
    _secondLine = _flow->SecondLine();
    _errorLine = _flow->ErrorLine();
    _showRetry = _flow->ShowRetry();
    _percent = _flow->Percent();
    // One signal serves all the copied properties, so it comes after the last of them is stored.
    emit Changed();
}

void UpdateRequiredViewModel::retry() {
    if (_flow)
        _flow->RetryAsync();
}

}  // namespace ondel::app
