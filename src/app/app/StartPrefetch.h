#pragma once

#include <thread>

namespace ondel::app {

// Start-up work that the first window needs and that threads of their own can do while the start-up runs on the
// UI thread: the font configuration is read and its caches mapped from the first line of the program, and the
// Qt Quick Layouts library the sign-in card imports is mapped and relocated once the application object exists.
// The engine's loader finds them ready instead of doing that work while the card waits for it. Both threads are
// joined when the object goes.
class StartPrefetch {
public:
    StartPrefetch() = default;
    StartPrefetch(const StartPrefetch&) = delete;
    StartPrefetch& operator=(const StartPrefetch&) = delete;
    ~StartPrefetch();

    void BeginFontConfig();
    void BeginCardLibraries();

private:
    std::thread _fonts;
    std::thread _libraries;
};

}  // namespace ondel::app
