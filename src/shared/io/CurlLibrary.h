#pragma once

namespace ondel::io {

// libcurl is opened on first use rather than linked: its TLS, LDAP, SSH and other libraries would otherwise be
// loaded and relocated before the first window paints. The curl_* functions the code calls are defined in
// CurlLibrary.cpp and forward to the library, opened once by the first call that needs it (the multi handle a
// transport makes at start waits for its first transfer); when it cannot be opened, handles come back null and
// calls fail with CURLE_FAILED_INIT, which the callers already report as their own errors.
class CurlLibrary {
public:
    // The program's start: a first transfer asked for before the first window has drawn opens the library only
    // once EndHold() is called (or after a short bound), so that its loading does not hold the loader's lock
    // while the UI thread loads Qt's plugins. Never waits on the UI thread.
    static void HoldUntilFirstFrame();
    static void EndHold();
};

}  // namespace ondel::io
