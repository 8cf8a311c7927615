#include "shared_ui/charting/ChartControlItem.h"

#include <QTimer>

namespace ondel::chartui {

ChartControlItem::ChartControlItem(QQuickItem* parent) : ChartHostItem(parent) {
    _clock.start();
    _control = std::make_unique<charting::ChartControl>(
        nullptr, [this] { return double(_clock.nsecsElapsed()) / 1e6; },
        [this](int delayMs, std::function<void()> fire) {
            // The tick repaint's one-shot runs at render priority: a coarse timer would slip by several ms.
            QTimer::singleShot(delayMs, Qt::PreciseTimer, this, std::move(fire));
        });
    _host = std::make_unique<ChartControlHost>(*_control, *this);
    SetLogic(_host.get());
}

ChartControlItem::~ChartControlItem() {
    SetLogic(nullptr);
    _host.reset();
}

}  // namespace ondel::chartui
