#pragma once

#include "shared/charting/ChartControl.h"
#include "shared_ui/charting/ChartControlHost.h"
#include "shared_ui/charting/ChartHostItem.h"

#include <QElapsedTimer>

#include <memory>

namespace ondel::chartui {

// One chart on screen: a host item that owns its chart control and shows it. The owner feeds the control
// through its seam (Control()) and listens to its signals; after acting on a dropped trade line it calls
// LegChangeEnded, however the change ended (sent, refused by the server, failed to send), so the chart
// shows the owner's levels again.
class ChartControlItem : public ChartHostItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChartControlView)
public:
    explicit ChartControlItem(QQuickItem* parent = nullptr);
    ~ChartControlItem() override;

    charting::ChartControl& Control() { return *_control; }
    ChartControlHost& Host() { return *_host; }
    Q_INVOKABLE void legChangeEnded(const QString& id) { _control->LegChangeEnded(id); }

private:
    QElapsedTimer _clock;
    std::unique_ptr<charting::ChartControl> _control;
    std::unique_ptr<ChartControlHost> _host;
};

}  // namespace ondel::chartui
