/*
 * Walks the windows and their Qt Quick item trees to make them redraw. All syncs the live brushes
 * first, then runs Pass over the windows from Tops, and queues a second sync and pass on the event
 * loop. The list of tracked windows is shared and guarded by one mutex, which is released before
 * any window is touched.
 */
#include "shared_ui/ThemeRefresh.h"

#include "shared_ui/LiveBrushes.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <mutex>

namespace ondel::ui {
namespace {

std::mutex& ExtraLock() {
    static std::mutex lock;
    return lock;
}
QList<QPointer<QWindow>>& Extra() {
    static QList<QPointer<QWindow>> extra;
    return extra;
}

int Touch(QQuickItem* item) {
    int count = 1;
    // Chart controls rebuild their cached frames instead of a plain repaint.
    if (item->metaObject()->indexOfMethod("MarkDirty()") >= 0) {
        QMetaObject::invokeMethod(item, "MarkDirty");
    } else {
        item->polish();
        // An item without this flag draws nothing itself, so only its children matter for the
        // repaint.
        if (item->flags().testFlag(QQuickItem::ItemHasContents))
            item->update();
    }
    for (auto* child : item->childItems())
        count += Touch(child);
    return count;
}

}  // namespace

void ThemeRefresh::Track(QWindow* topLevel) {
    std::lock_guard lock(ExtraLock());
    // Windows destroyed since the last call leave null pointers behind, dropped here so the list
    // does not grow.
    Extra().removeIf([](const QPointer<QWindow>& w) { return w.isNull(); });
    Extra().append(topLevel);
}

QList<QWindow*> ThemeRefresh::Tops() {
    QList<QWindow*> tops;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        tops = QGuiApplication::topLevelWindows();
    std::lock_guard lock(ExtraLock());
    for (const auto& w : Extra())
        if (w && !tops.contains(w.data()))
            tops.append(w.data());
    return tops;
}

int ThemeRefresh::Pass() {
    int count = 0;
    for (auto* window : Tops()) {
        window->requestUpdate();
        ++count;
        if (auto* quick = qobject_cast<QQuickWindow*>(window)) {
            // The content item itself is not counted: a window with two childless items adds 3.
            for (auto* child : quick->contentItem()->childItems())
                count += Touch(child);
            quick->update();
        }
    }
    return count;
}

int ThemeRefresh::All() {
    LiveBrushes::Sync();
    const int count = Pass();
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            LiveBrushes::Sync();
            Pass();
        });
    return count;
}

}  // namespace ondel::ui
