/*
 * Builds a QML item from source text inside a shown window and sends keys and clicks to that
 * window, after registering the fonts for the whole test program. When the QML does not load, the
 * root stays null and the error text is kept, so tests check the root before they use the scene.
 */
#include "QuickScene.h"
#include "support/QuickClick.h"

#include "shared_ui/Theme.h"

#include <QQmlComponent>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

// Links the static QML plugins in, so that imports of their modules resolve.
Q_IMPORT_QML_PLUGIN(Ondel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ondel_Ui_OverlaysPlugin)

namespace ondel::ui::test {
namespace {

// As the application does at start, before its first window: the fonts and how text is drawn. The font hold's
// child process holds the faces its card does not draw with, as the program does until its first frame.
struct UiStart : ::testing::Environment {
    void SetUp() override {
        if (qEnvironmentVariable("ONDEL_FONT_HOLD_CHILD") == u"1")
            UiFonts::HoldUntilFirstFrame();
        UiFonts::Register();
    }
};
// Added during static initialisation, so the fonts are set up before the first test; googletest
// owns the object.
const auto* const kUiStart = ::testing::AddGlobalTestEnvironment(new UiStart);

// Searches depth first, parent before children, and returns the first match when names repeat.
QQuickItem* FindIn(QQuickItem* item, const QString& name) {
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (auto* child : item->childItems())
        if (auto* found = FindIn(child, name))
            return found;
    return nullptr;
}

}  // namespace

QuickScene::QuickScene(const QByteArray& qml, QSize size) : _window(std::make_unique<QQuickWindow>()) {
    _engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    _window->resize(size);
    QQmlComponent component(&_engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/test/Scene.qml")));
    QObject* object = component.create();
    _errors = component.errorString();
    _root = qobject_cast<QQuickItem*>(object);
    if (_root) {
        _root->setParentItem(_window->contentItem());
        _root->setSize(_window->contentItem()->size());
        // The root is the connection's context, so the connection ends when the root is deleted.
        QObject::connect(_window->contentItem(), &QQuickItem::widthChanged, _root,
                         [this] { _root->setWidth(_window->contentItem()->width()); });
        QObject::connect(_window->contentItem(), &QQuickItem::heightChanged, _root,
                         [this] { _root->setHeight(_window->contentItem()->height()); });
    }
    _window->show();
    _window->requestActivate();
    (void)QTest::qWaitForWindowExposed(_window.get());
}

QuickScene::~QuickScene() {
    // The created root belongs to this class. It goes before the members, of which the window is
    // destroyed before the engine.
    delete _root;
}

QQuickItem* QuickScene::Find(const QString& name) const { return FindIn(_window->contentItem(), name); }

void QuickScene::Type(const QString& text) {
    // Characters travel as Latin-1, so the text must stay within that set.
    for (const QChar c : text)
        QTest::keyClick(_window.get(), c.toLatin1());
}

void QuickScene::Click(QQuickItem* item) {
    QTest::mouseClick(_window.get(), Qt::LeftButton, {}, ondel::test::PlacedCentre(item));
}

}  // namespace ondel::ui::test
