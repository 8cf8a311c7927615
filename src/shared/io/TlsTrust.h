#pragma once

#include <QString>

namespace ondel::io {

// Extra certificate authorities named by the standard SSL_CERT_FILE variable. libcurl is handed the
// file directly; Qt's own TLS ignores the variable, so its default configuration gets them added.
class TlsTrust {
public:
    static QString CaFile();
    // Adds the certificates of CaFile() to Qt's default TLS configuration, keeping the system ones.
    // Gives how many were added; 0 when the variable is unset or the file holds none. Call it once the
    // application object exists: Qt's TLS back end hooks itself to it.
    static int ApplyToQtDefaults();
    // The same on a thread of its own, so that reading a large bundle does not hold up the first window.
    static void ApplyToQtDefaultsInBackground();
    // Waits until a background apply has finished (returns at once when none was started). Everything that
    // opens a Qt TLS connection calls it first, and the program before its application object goes.
    static void AwaitQtDefaults();
};

}  // namespace ondel::io
