/*
 * Loads the dock panel from QML into a window and plays mouse and key input on it. A test passes a
 * context object, looks items up by object name and hands them to the input methods, which turn
 * item coordinates into window points and send events through QTest. Clicks, drags and keys then
 * run the event loop for a moment so that the next check sees their effect; Press does not.
 */
#include "DockScene.h"
#include "support/QuickClick.h"

#include "shared_ui/Theme.h"

#include <QQmlComponent>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Ondel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ondel_AppPlugin)

namespace ondel::app::test {
namespace {

struct UiStart : ::testing::Environment {
    void SetUp() override { ui::UiFonts::Register(); }
};
// Registered during static initialisation, but SetUp runs later, before the first test. GoogleTest
// owns the environment and deletes it.
const auto* const kUiStart = ::testing::AddGlobalTestEnvironment(new UiStart);

// Searches depth first and returns the first visible match, or null. A hidden item with the same
// name is passed over.
QQuickItem* FindIn(QQuickItem* item, const QString& name) {
    if (!item)
        return nullptr;
    if (item->objectName() == name && item->isVisible())
        return item;
    for (auto* child : item->childItems())
        if (auto* found = FindIn(child, name))
            return found;
    return nullptr;
}

}  // namespace

DockScene::DockScene(QObject* context, QSize size) : _window(std::make_unique<QQuickWindow>()) {
    _engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    _window->resize(size);
    QQmlComponent component(&_engine);
    component.setData("import QtQuick\nimport Ondel.App\nPositionsPanel {}\n", QUrl(QStringLiteral("qrc:/test/Dock.qml")));
    // Bindings are first evaluated in completeCreate, so the context set in between is already
    // there when they run.
    QObject* object = component.beginCreate(_engine.rootContext());
    _errors = component.errorString();
    _panel = qobject_cast<PositionsPanelBase*>(object);
    // After a failed load the panel stays null and the window is shown empty, so callers check
    // Panel() first.
    if (_panel) {
        _panel->SetContext(context);
        component.completeCreate();
        _panel->setParentItem(_window->contentItem());
        _panel->setSize(_window->contentItem()->size());
        QObject::connect(_window->contentItem(), &QQuickItem::widthChanged, _panel,
                         [this] { _panel->setWidth(_window->contentItem()->width()); });
        QObject::connect(_window->contentItem(), &QQuickItem::heightChanged, _panel,
                         [this] { _panel->setHeight(_window->contentItem()->height()); });
    }
    _window->show();
    _window->requestActivate();
    (void)QTest::qWaitForWindowExposed(_window.get());
    // The window may have been given another size when it was shown.
    if (_panel)
        _panel->setSize(_window->contentItem()->size());
    Settle(50);
}

// The parent item does not own the panel, so it is deleted here, while the window and engine still
// exist.
DockScene::~DockScene() { delete _panel; }

QQuickItem* DockScene::Find(const QString& name, QQuickItem* under) const {
    return FindIn(under ? under : _window->contentItem(), name);
}

QPoint DockScene::ScenePoint(QQuickItem* item, QPointF at) const {
    // A negative x, as in the default point, stands for the item's centre.
    if (at.x() < 0)
        return ondel::test::PlacedCentre(item);
    ondel::test::WaitForLayout(_window.get());
    return item->mapToScene(at).toPoint();
}

void DockScene::Press(QQuickItem* item, Qt::MouseButton button, QPointF at) {
    QTest::mousePress(_window.get(), button, {}, ScenePoint(item, at));
}

void DockScene::Click(QQuickItem* item, Qt::MouseButton button, QPointF at) {
    QTest::mouseClick(_window.get(), button, {}, ScenePoint(item, at));
    Settle();
}

void DockScene::DoubleClick(QQuickItem* item, QPointF at) {
    // Taken once, so both clicks land on the same spot even if the first one moves the item.
    const QPoint p = ScenePoint(item, at);
    QTest::mouseClick(_window.get(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(_window.get(), Qt::LeftButton, {}, p);
    Settle();
}

void DockScene::Drag(QQuickItem* item, QPointF from, QPointF to) {
    // Both ends are mapped before the press, so an item that moves along does not bend the path.
    // From x 10 to 70 the six moves go to 20, 30, 40, 50, 60 and 70. There is no wait for layout
    // here, unlike in ScenePoint.
    const QPoint a = item->mapToScene(from).toPoint();
    const QPoint b = item->mapToScene(to).toPoint();
    QTest::mousePress(_window.get(), Qt::LeftButton, {}, a);
    const int steps = 6;
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(_window.get(), a + (b - a) * i / steps);
    QTest::mouseRelease(_window.get(), Qt::LeftButton, {}, b);
    Settle();
}

void DockScene::Key(Qt::Key key) {
    QTest::keyClick(_window.get(), key);
    Settle();
}

void DockScene::Type(const QString& text) {
    // Characters outside Latin-1 turn into 0 here, so pass Latin-1 text only.
    for (const QChar c : text)
        QTest::keyClick(_window.get(), c.toLatin1());
    Settle();
}

void DockScene::Settle(int ms) { QTest::qWait(ms); }

}  // namespace ondel::app::test
