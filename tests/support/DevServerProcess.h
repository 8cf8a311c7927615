#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace ondel::test {

// Where the local dev CA and server certificate live for this test run.
QString DevCertDir();
QString DevCaFile();

// A child started through `process` gets SIGTERM when this process ends, however it ends: a test program that
// dies leaves no server of its own behind. Call before start(); the thread that starts it must outlive the child.
void EndWithParent(QProcess& process);

// Starts ondel-devserver on a free loopback port and stops it with SIGTERM.
class DevServerProcess {
public:
    explicit DevServerProcess(QStringList extraArgs = {});
    ~DevServerProcess();

    bool Start(QString* error = nullptr);
    // Sends SIGTERM and waits; the exit code, or -1 when it had to be killed.
    int Stop();

    quint16 Port() const { return _port; }
    qint64 Pid() const { return _process ? _process->processId() : 0; }
    QString BaseUrl(const QString& host = QStringLiteral("trade.ondel.localhost")) const;
    // What the server logged since the last call; only the newest MaxLogBytes are kept meanwhile, so a long
    // test that never asks does not grow.
    QString Log() const;
    static constexpr qsizetype MaxLogBytes = 1 << 20;

private:
    QStringList _extraArgs;
    std::unique_ptr<QProcess> _process;
    quint16 _port = 0;
    mutable QByteArray _log;

    void TakeLog() const;
};

}  // namespace ondel::test
