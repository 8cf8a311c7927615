#include "shared/client/SingleInstance.h"

#include "shared/client/CrashGuard.h"
#include "shared/io/Paths.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <utility>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

namespace ondel::client {

namespace {

struct State {
    std::mutex lock;
    QLockFile* held = nullptr;        // the lock lives as long as the process (Release at its end)
    int activation = -1;   // the activation "event": a listening socket whose connections queue until the listener takes them
    QThread* listener = nullptr;
    std::atomic<bool> stopListening{false};
};

State& S() {
    static State* state = new State;
    return *state;
}

QString RuntimeFolder() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

// Listens before any event loop exists (the lock is taken before the application object is made), so that a
// second copy started early still finds someone to signal.
int ListenAt(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (name.size() >= qsizetype(sizeof(address.sun_path)))
        return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    ::unlink(name.constData());   // left by a copy that ended without cleaning up; we hold the lock now
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void Signal(const QString& socketPath) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(1000))
        return;
    socket.write("activate\n");
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
}

}  // namespace

QString SingleInstance::AppIdFor(const QString& baseId, const QString& slug) {
    const QString s = slug.trimmed().toLower();
    return s.isEmpty() ? baseId : baseId + QLatin1Char('.') + s;
}

QString SingleInstance::Hash(const QString& text) {
    quint64 hash = 14695981039346656037ull;
    for (const QChar c : text) {
        hash ^= c.unicode();
        hash *= 1099511628211ull;
    }
    return QStringLiteral("%1").arg(hash, 16, 16, QLatin1Char('0'));
}

QString SingleInstance::KeyFor(const QString& appId, const QString& folder) {
    return Hash((appId + QLatin1Char('|') + folder).toLower());
}

QString SingleInstance::LockPath(const QString& key) {
    return io::JoinPath(RuntimeFolder(), QStringLiteral("Ondel.SI.") + key + QStringLiteral(".lock"));
}

QString SingleInstance::SocketPath(const QString& key) {
    return io::JoinPath(RuntimeFolder(), QStringLiteral("Ondel.SI.") + key + QStringLiteral(".act"));
}

bool SingleInstance::TryAcquire(const QString& appId) {
    try {
        std::lock_guard guard(S().lock);
        if (S().held)
            return true;
        const QString key = KeyFor(appId, io::ExecutableDir() + QLatin1Char('/'));
        auto* lock = new QLockFile(LockPath(key));
        lock->setStaleLockTime(0);   // a lock whose process is gone is stale at once
        // A copy restarted after a fatal failure waits for the failed process to let go of the lock.
        const bool restarted = !qEnvironmentVariableIsEmpty(CrashGuard::RestartedFromVariable);
        if (restarted)
            qunsetenv(CrashGuard::RestartedFromVariable);
        if (!lock->tryLock(restarted ? 10000 : 0)) {
            const bool heldByOther = lock->error() == QLockFile::LockFailedError;
            delete lock;
            if (!heldByOther)
                return true;   // a broken lock layer never keeps the program from starting
            Signal(SocketPath(key));
            return false;
        }
        S().held = lock;
        S().activation = ListenAt(SocketPath(key));
        return true;
    } catch (...) {
        return true;
    }
}

void SingleInstance::StartListener(std::function<void()> onActivate) {
    std::lock_guard guard(S().lock);
    if (!S().held || S().activation < 0 || S().listener)
        return;
    const int fd = S().activation;
    QThread* thread = QThread::create([fd, onActivate = std::move(onActivate)] {
        try {
            auto* server = new QLocalServer;   // lives on this thread for as long as the process
            if (!server->listen(qintptr(fd)))
                return;
            for (;;) {
                if (!server->hasPendingConnections() && !server->waitForNewConnection(-1))
                    return;
                // The end of the process wakes it with a connection of its own.
                if (S().stopListening.load())
                    return;
                QLocalSocket* socket = server->nextPendingConnection();
                if (!socket)
                    continue;
                socket->waitForReadyRead(200);
                delete socket;
                if (onActivate)
                    onActivate();
            }
        } catch (...) {
        }
    });
    thread->setObjectName(QStringLiteral("ondel-single-instance"));
    S().listener = thread;
    thread->start();
}

void SingleInstance::StopListener() {
    QThread* thread = nullptr;
    {
        std::lock_guard guard(S().lock);
        thread = S().listener;
    }
    S().stopListening = true;
    if (!thread)
        return;
    // A connection to its own socket wakes the listener, which then sees the flag.
    sockaddr_un address = {};
    socklen_t length = sizeof address;
    const int fd = S().activation;
    if (fd >= 0 && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        const int wake = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (wake >= 0) {
            if (::connect(wake, reinterpret_cast<sockaddr*>(&address), length) == 0)
                thread->wait();
            ::close(wake);
            return;
        }
    }
}

void SingleInstance::Release() {
    std::lock_guard guard(S().lock);
    delete std::exchange(S().held, nullptr);   // unlocks and removes the file
}

}  // namespace ondel::client
