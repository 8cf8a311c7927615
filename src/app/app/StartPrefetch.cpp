#include "app/app/StartPrefetch.h"

#include <QFile>
#include <QLibraryInfo>
#include <QStringList>

#include <dlfcn.h>

namespace ondel::app {

StartPrefetch::~StartPrefetch() {
    if (_fonts.joinable())
        _fonts.join();
    if (_controls.joinable())
        _controls.join();
}

void StartPrefetch::BeginFontConfig() {
    if (_fonts.joinable())
        return;
    // Qt's font database reads the configuration at its first use, on the UI thread. fontconfig is loaded with
    // Qt's GUI library; a Qt built without it has no such symbol and nothing starts.
    using FcInitFunction = int (*)();
    auto* init = reinterpret_cast<FcInitFunction>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (!init)
        return;
    _fonts = std::thread([init] { init(); });
}

void StartPrefetch::BeginQuickControls() {
    if (_controls.joinable())
        return;
    // The QML plugins of the sign-in card's imports (they load the Controls, Templates and Layouts libraries).
    // The loader opens the same files later and gets the loaded ones; a file missing here is simply skipped.
    const QString imports = QLibraryInfo::path(QLibraryInfo::QmlImportsPath);
    QStringList files;
    for (const char* plugin : {"/QtQuick/Controls/Basic/libqtquickcontrols2basicstyleplugin.so",
                               "/QtQuick/Templates/libqtquicktemplates2plugin.so",
                               "/QtQuick/Controls/impl/libqtquickcontrols2implplugin.so",
                               "/QtQuick/Layouts/libqquicklayoutsplugin.so"})
        files << imports + QLatin1String(plugin);
    _controls = std::thread([files] {
        // Never closed: the loader holds them for the life of the process anyway.
        for (const QString& file : files)
            (void)dlopen(QFile::encodeName(file).constData(), RTLD_LAZY);
    });
}

}  // namespace ondel::app
