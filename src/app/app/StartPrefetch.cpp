#include "app/app/StartPrefetch.h"

#include <QFile>
#include <QLibraryInfo>
#include <QStringList>

#include <dlfcn.h>

namespace ondel::app {

StartPrefetch::~StartPrefetch() {
    if (_fonts.joinable())
        _fonts.join();
    if (_libraries.joinable())
        _libraries.join();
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

void StartPrefetch::BeginCardLibraries() {
    if (_libraries.joinable())
        return;
    // The QML plugin of the sign-in card's one import beyond Qt Quick (it loads the Layouts library). The loader
    // opens the same file later and gets the loaded one; a file missing here is simply skipped.
    const QString imports = QLibraryInfo::path(QLibraryInfo::QmlImportsPath);
    QStringList files;
    for (const char* plugin : {"/QtQuick/Layouts/libqquicklayoutsplugin.so"})
        files << imports + QLatin1String(plugin);
    _libraries = std::thread([files] {
        // Never closed: the loader holds them for the life of the process anyway.
        for (const QString& file : files)
            (void)dlopen(QFile::encodeName(file).constData(), RTLD_LAZY);
    });
}

}  // namespace ondel::app
