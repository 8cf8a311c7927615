#pragma once

namespace ondel::io {

// libcurl is opened on first use rather than linked: its TLS, LDAP, SSH and other libraries would otherwise be
// loaded and relocated before the first window paints. The curl_* functions the code calls are defined in
// CurlLibrary.cpp and forward to the opened library; when it cannot be opened, handles come back null and
// calls fail with CURLE_FAILED_INIT, which the callers already report as their own errors.
class CurlLibrary {
public:
    // Opens the library once (any thread; later callers wait for the first). False when it cannot be opened.
    static bool Load();
};

}  // namespace ondel::io
