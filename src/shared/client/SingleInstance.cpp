#include "shared/client/SingleInstance.h"

#include "shared/client/CrashGuard.h"
#include "shared/io/Paths.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace ondel::client {

namespace {

struct State {
    std::mutex lock;
    int held = -1;                    // the locked file; the lock lives as long as the process (Release at its end)
    QByteArray heldPath;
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

namespace {

// The kernel's lock on the file: it goes with the process however it ends, and taking it writes nothing that must
// reach the disk before the window can start. The copy that holds it may have removed the file at its end after
// another opened it: a lock on a file no longer at the path is taken again on the path's file.
enum class Taken { Held, HeldByOther, Failed };
Taken LockAt(const QByteArray& path, int* fd) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int f = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (f < 0)
            return Taken::Failed;
        if (::flock(f, LOCK_EX | LOCK_NB) != 0) {
            const bool busy = errno == EWOULDBLOCK;
            ::close(f);
            return busy ? Taken::HeldByOther : Taken::Failed;
        }
        struct stat opened {}, named {};
        if (::fstat(f, &opened) == 0 && ::stat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino) {
            const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
            if (::ftruncate(f, 0) == 0)
                (void)!::write(f, pid.constData(), size_t(pid.size()));
            *fd = f;
            return Taken::Held;
        }
        ::close(f);
    }
    return Taken::Failed;
}

}  // namespace

bool SingleInstance::TryAcquire(const QString& appId) {
    try {
        std::lock_guard guard(S().lock);
        if (S().held >= 0)
            return true;
        const QString key = KeyFor(appId, io::ExecutableDir() + QLatin1Char('/'));
        const QByteArray path = QFile::encodeName(LockPath(key));
        // A copy restarted after a fatal failure waits for the failed process to let go of the lock.
        const bool restarted = !qEnvironmentVariableIsEmpty(CrashGuard::RestartedFromVariable);
        if (restarted)
            qunsetenv(CrashGuard::RestartedFromVariable);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(restarted ? 10 : 0);
        int fd = -1;
        Taken taken = LockAt(path, &fd);
        while (taken == Taken::HeldByOther && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            taken = LockAt(path, &fd);
        }
        if (taken == Taken::Failed)
            return true;   // a broken lock layer never keeps the program from starting
        if (taken == Taken::HeldByOther) {
            Signal(SocketPath(key));
            return false;
        }
        S().held = fd;
        S().heldPath = path;
        S().activation = ListenAt(SocketPath(key));
        return true;
    } catch (...) {
        return true;
    }
}

void SingleInstance::StartListener(std::function<void()> onActivate) {
    std::lock_guard guard(S().lock);
    if (S().held < 0 || S().activation < 0 || S().listener)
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
    if (S().held < 0)
        return;
    // Removed while still held, so that no later copy takes the lock on a file about to go.
    ::unlink(S().heldPath.constData());
    ::close(std::exchange(S().held, -1));
    S().heldPath.clear();
}

}  // namespace ondel::client
