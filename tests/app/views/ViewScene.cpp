/*
 * Builds a QML item from source text inside a real QQuickWindow and drives it with synthetic mouse
 * and key events. Both constructors go through Make, which compiles the text, parents the item to
 * the window's content item and waits for the window to be exposed. A failed compile leaves the
 * root null and the reason in the error string, so a test checks these before it looks up items
 * and clicks them.
 */
#include "ViewScene.h"
#include "support/QuickClick.h"

#include "shared_ui/Theme.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Statically linked QML plugins are only pulled in when something references them; without these
// lines the scene's imports would not resolve.
Q_IMPORT_QML_PLUGIN(Ondel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ondel_Ui_OverlaysPlugin)
Q_IMPORT_QML_PLUGIN(Ondel_Ui_ChartingPlugin)
Q_IMPORT_QML_PLUGIN(Ondel_AppPlugin)

namespace ondel::app::test {
namespace {

// Walks visual children depth first, adding a parent before its descendants, and does not filter
// out hidden items.
void Collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out) {
    if (!item)
        return;
    if (item->objectName() == name)
        out.append(item);
    for (auto* child : item->childItems())
        Collect(child, name, out);
}

QPoint Centre(QQuickItem* item) { return ondel::test::PlacedCentre(item); }

}  // namespace

ViewScene::ViewScene(const QByteArray& qml, QSize size, const QVariantMap& context) : _window(std::make_unique<QQuickWindow>()) {
    Make(qml, size, context, {});
}

ViewScene::ViewScene(const QByteArray& qml, const QVariantMap& properties, QSize size)
    : _window(std::make_unique<QQuickWindow>()) {
    Make(qml, size, {}, properties);
}

void ViewScene::Make(const QByteArray& qml, QSize size, const QVariantMap& context, const QVariantMap& properties) {
    // As the application does before its first window.
    static const bool fonts = (ui::UiFonts::Register(), true);
    (void)fonts;
    _engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    for (auto it = context.begin(); it != context.end(); ++it)
        _engine.rootContext()->setContextProperty(it.key(), it.value());
    _window->resize(size);
    _window->setColor(Qt::black);
    QQmlComponent component(&_engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/test/Scene.qml")));
    // Qt 6.4 crashes creating a component that failed to compile.
    QObject* object = component.isReady() ? component.createWithInitialProperties(properties) : nullptr;
    // Read after creation, so it also covers errors raised while the object was made, such as an
    // unknown initial property.
    _errors = component.errorString();
    _root = qobject_cast<QQuickItem*>(object);
    if (_root) {
        // Sets the visual parent only, not the QObject owner, which is why the destructor deletes
        // the root.
        _root->setParentItem(_window->contentItem());
        _root->setSize(_window->contentItem()->size());
        // With the root as context object, the connection ends when the root is deleted.
        QObject::connect(_window->contentItem(), &QQuickItem::widthChanged, _root, [this] { _root->setWidth(_window->contentItem()->width()); });
        QObject::connect(_window->contentItem(), &QQuickItem::heightChanged, _root,
                         [this] { _root->setHeight(_window->contentItem()->height()); });
    }
    _window->show();
    _window->requestActivate();
    (void)QTest::qWaitForWindowExposed(_window.get());
}

// Runs before the members are destroyed, so the item goes while its window and engine still exist.
ViewScene::~ViewScene() { delete _root; }

QQuickItem* ViewScene::Find(const QString& name) const {
    const auto all = FindAll(name);
    return all.isEmpty() ? nullptr : all.first();
}

QList<QQuickItem*> ViewScene::FindAll(const QString& name) const {
    QList<QQuickItem*> out;
    // Popups live in the overlay, under the content item too.
    Collect(_window->contentItem(), name, out);
    return out;
}

void ViewScene::Type(const QString& text) {
    for (const QChar c : text)
        QTest::keyClick(_window.get(), c.toLatin1());
}

void ViewScene::Click(QQuickItem* item, Qt::MouseButton button) { QTest::mouseClick(_window.get(), button, {}, Centre(item)); }
void ViewScene::DoubleClick(QQuickItem* item) { QTest::mouseDClick(_window.get(), Qt::LeftButton, {}, Centre(item)); }
void ViewScene::Press(QQuickItem* item) { QTest::mousePress(_window.get(), Qt::LeftButton, {}, Centre(item)); }
void ViewScene::Release(QQuickItem* item) { QTest::mouseRelease(_window.get(), Qt::LeftButton, {}, Centre(item)); }

// The spy is in place before the update is requested, so the swap cannot be missed; false means no
// frame came within a second.
bool ViewScene::Frame() {
    QSignalSpy swapped(_window.get(), &QQuickWindow::frameSwapped);
    _window->update();
    return swapped.wait(1000);
}

void ViewScene::Shoot(const QString& name) {
    const QString dir = qEnvironmentVariable("ONDEL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QTest::qWait(100);
    _window->grabWindow().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

}  // namespace ondel::app::test
