#pragma once

// The dev server on a free loopback port for a benchmark run, trusted through SSL_CERT_FILE.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

#include <sys/prctl.h>
#include <unistd.h>

namespace ondel::bench {

// The one core application a dev-server benchmark's process needs.
inline QCoreApplication& CoreApp() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// A seed file in dir with one funded USD account, 100200 / "pass-100200"; its path.
inline QString SeedWithOneAccount(const QTemporaryDir& dir, double balance) {
    QFile seed(dir.filePath("seed.json"));
    seed.open(QIODevice::WriteOnly);
    seed.write(QStringLiteral(R"({"accounts":[{"accountNumber":"100200","password":"pass-100200","accountMode":"DEMO",)"
                              R"("currency":"USD","fullName":"Bench","balance":%1}]})")
                   .arg(balance, 0, 'f', 0)
                   .toUtf8());
    return seed.fileName();
}

struct DevServer {
    QString certDir;
    quint16 port = 0;
    std::unique_ptr<QProcess> process;

    // Needs a QCoreApplication; extraArgs go after the port and certificate options.
    explicit DevServer(const QStringList& extraArgs = {}) {
        const QString exeDir = QCoreApplication::applicationDirPath();
        certDir = qEnvironmentVariable("ONDEL_DEV_CERT_DIR", QDir(exeDir).absoluteFilePath("../../.devcerts"));
        qputenv("SSL_CERT_FILE", (certDir + "/ca.crt").toUtf8());
        process = std::make_unique<QProcess>();
        // Its log is read by no benchmark; left in the pipe it would stop the server once the pipe is full.
        process->setStandardErrorFile(QProcess::nullDevice());
        // A benchmark that dies takes its server with it.
        const pid_t parent = ::getpid();
        process->setChildProcessModifier([parent] {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit(1);
        });
        process->start(QDir(exeDir).absoluteFilePath("../tools/devserver/ondel-devserver"),
                       QStringList{"--port", "0", "--cert", certDir + "/server.crt", "--key", certDir + "/server.key"} +
                           extraArgs);
        QByteArray out;
        for (int i = 0; i < 100 && !out.contains('\n'); ++i) {
            process->waitForReadyRead(100);
            out += process->readAllStandardOutput();
        }
        port = quint16(out.mid(out.indexOf("port ") + 5).trimmed().toUInt());
    }
    ~DevServer() {
        // A server that never started has no process id, and kill(0) would signal this whole process group.
        if (process && process->processId() > 0) {
            ::kill(pid_t(process->processId()), SIGTERM);
            process->waitForFinished(3000);
        }
    }
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    QString Host() const { return QStringLiteral("trade.ondel.localhost:%1").arg(port); }
};

}  // namespace ondel::bench
