#pragma once

#include <QString>

#include <functional>

namespace ondel::client {

// One copy per install folder, brand and user session: a lock file and a local socket named from the same key.
class SingleInstance {
public:
    static QString AppIdFor(const QString& baseId, const QString& slug);
    static QString KeyFor(const QString& appId, const QString& folder);
    static QString Hash(const QString& text);

    // The lock and activation names of a key, in the user's runtime folder.
    static QString LockPath(const QString& key);
    static QString SocketPath(const QString& key);

    // True for the first copy, which then holds the lock until it ends; a later copy signals the first and gets false.
    static bool TryAcquire(const QString& appId);
    // Runs onActivate on the thread "ondel-single-instance" once per signal, also for signals sent before it started.
    static void StartListener(std::function<void()> onActivate);
    // Ends and joins that thread (at the end of the process).
    static void StopListener();
    // Lets go of the lock at the end of the process: the next start then finds no stale lock file to clear.
    static void Release();
};

}  // namespace ondel::client
