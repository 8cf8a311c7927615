#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

namespace ondel::test {

// A positioner places an item that has just appeared on its next polish: a click or a read of its place before that
// lands where the item used to be. Waits only while a polish is pending.
inline void WaitForLayout(QQuickWindow* window) { (void)QQuickTest::qWaitForPolish(window, 2000); }

// The item's centre in scene coordinates, once the window has laid it out.
inline QPoint PlacedCentre(QQuickItem* item) {
    if (item->window())
        WaitForLayout(item->window());
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

}  // namespace ondel::test
