#include "Broker.h"
#include "DevServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] auto n = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop, so the server closes its sockets and exits cleanly.
void QuitOnSignals(QCoreApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte;
        [[maybe_unused]] auto n = ::read(signalPipe[0], &byte, 1);
        app.quit();
    });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ondel-devserver"));

    const QString certDir = qEnvironmentVariable("ONDEL_DEV_CERT_DIR");
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in for the broker's trading server."));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to bind; 0 picks a free one."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    QCommandLineOption portFileOption(QStringLiteral("port-file"), QStringLiteral("Write the bound port here."),
                                      QStringLiteral("file"));
    QCommandLineOption certOption(QStringLiteral("cert"), QStringLiteral("Server certificate (PEM)."),
                                  QStringLiteral("file"), certDir + QStringLiteral("/server.crt"));
    QCommandLineOption keyOption(QStringLiteral("key"), QStringLiteral("Server private key (PEM)."),
                                 QStringLiteral("file"), certDir + QStringLiteral("/server.key"));
    parser.addOptions({portOption, portFileOption, certOption, keyOption});
    Broker::AddOptions(parser);
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "devserver: --port takes a number from 0 to 65535\n");
        return 2;
    }

    DevServer server;
    RegisterHealthRoutes(server);
    RegisterTestRoutes(server);

    QString error;
    if (!server.Start({quint16(port), parser.value(certOption), parser.value(keyOption)}, error)) {
        std::fprintf(stderr, "devserver: %s\n", qPrintable(error));
        return 1;
    }
    Broker broker;
    if (!broker.Start(server, parser, error)) {
        std::fprintf(stderr, "devserver: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("listening on port %u\n", unsigned(server.Port()));
    std::fflush(stdout);
    if (parser.isSet(portFileOption)) {
        QSaveFile f(parser.value(portFileOption));
        if (f.open(QIODevice::WriteOnly)) {
            f.write(QByteArray::number(server.Port()));
            f.commit();
        }
    }
    QuitOnSignals(app);
    const int code = app.exec();
    std::fprintf(stderr, "devserver: stopped\n");
    return code;
}
