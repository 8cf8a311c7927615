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
    // The background apply, due but not begun: StartPendingApply() begins it (the program does once its first
    // window has drawn, so that the bundle's reading does not take a core from that window), or else the first
    // AwaitQtDefaults().
    static void ApplyToQtDefaultsLater();
    static void StartPendingApply();
    // Waits until a background apply has finished, beginning a pending one first (returns at once when none was
    // asked for). Everything that opens a Qt TLS connection calls it first.
    static void AwaitQtDefaults();
    // What the program does before its application object goes: waits for a background apply that has begun, and
    // drops one that never did.
    static void SettleBeforeExit();
};

}  // namespace ondel::io
