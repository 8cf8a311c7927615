#pragma once

// The dev server on a free loopback port for a benchmark run, trusted through SSL_CERT_FILE.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>
#include <memory>

namespace ondel::bench {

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
        if (process) {
            ::kill(pid_t(process->processId()), SIGTERM);
            process->waitForFinished(3000);
        }
    }
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    QString Host() const { return QStringLiteral("trade.ondel.localhost:%1").arg(port); }
};

}  // namespace ondel::bench
