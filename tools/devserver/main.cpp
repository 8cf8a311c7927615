/*
 * Starts the development server from its command line and runs it until SIGTERM or SIGINT. Options
 * are checked before anything listens; then the server starts, the broker starts on top of it, and
 * only after both succeed is the port written out and printed. A caller can therefore take the
 * port file or the printed line as the sign that startup is complete. Exit code 2 means a bad
 * command line or missing certificate settings, 1 a failure while starting.
 */
#include "Broker.h"
#include "DevServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler gets no context argument, so the socket pair has to be global. The handler
// writes to end 1 and the event loop reads from end 0.
int signalPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls are allowed. write() is one of them
// and QCoreApplication::quit() is not, so the handler just wakes the event loop with one byte.
void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] auto n = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop, so the server closes its sockets and exits cleanly.
void QuitOnSignals(QCoreApplication& app) {
    // Without the pair no handlers are installed, and both signals keep their default action of
    // ending the process at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte;
        // The byte has to be taken out, since the notifier keeps firing as long as there is data
        // to read.
        [[maybe_unused]] auto n = ::read(signalPipe[0], &byte, 1);
        app.quit();
    });
    // Installed last, so that the handler can run only once the socket pair and the notifier
    // exist. SA_RESTART lets system calls that can be restarted resume after a signal instead of
    // failing with EINTR.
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
    parser.setApplicationDescription(QStringLiteral(
        "Local stand-in for the broker's trading server.\nWithout --cert and --key the certificate and key are "
        "server.crt and server.key in the folder ONDEL_DEV_CERT_DIR names (scripts/env.sh sets it)."));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to bind (0 to 65535); 0 picks a free one."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    QCommandLineOption portFileOption(QStringLiteral("port-file"), QStringLiteral("Write the bound port here."),
                                      QStringLiteral("file"));
    QCommandLineOption certOption(QStringLiteral("cert"), QStringLiteral("Server certificate (PEM)."), QStringLiteral("file"));
    QCommandLineOption keyOption(QStringLiteral("key"), QStringLiteral("Server private key (PEM)."), QStringLiteral("file"));
    QCommandLineOption handshakeOption(QStringLiteral("handshake-ms"),
                                       QStringLiteral("Time a connection has for its TLS handshake (50 to 600000)."),
                                       QStringLiteral("ms"), QStringLiteral("5000"));
    QCommandLineOption requestOption(QStringLiteral("request-ms"),
                                     QStringLiteral("Time a request has for its head and body (50 to 600000)."),
                                     QStringLiteral("ms"), QStringLiteral("10000"));
    QCommandLineOption releaseOption(QStringLiteral("release-folder"),
                                     QStringLiteral("Serve the terminal's release feed under /releases/ from this folder."),
                                     QStringLiteral("folder"));
    parser.addOptions({portOption, portFileOption, certOption, keyOption, handshakeOption, requestOption, releaseOption});
    Broker::AddOptions(parser);
    // Handles --help and unknown options by ending the process itself, so the code below sees only
    // options that parsed.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "devserver: unexpected argument \"%s\" (see --help)\n",
                     qPrintable(parser.positionalArguments().first()));
        return 2;
    }

    quint64 port = 0, handshakeMs = 0, requestMs = 0;
    QString error;
    // Stops at the first option that fails, so error describes that one. The ranges also make the
    // later casts lossless: 65535 fits quint16 and 600000 fits int.
    if (!WholeOption(parser, QStringLiteral("port"), 0, 65535, port, error)
        || !WholeOption(parser, QStringLiteral("handshake-ms"), 50, 600000, handshakeMs, error)
        || !WholeOption(parser, QStringLiteral("request-ms"), 50, 600000, requestMs, error)) {
        std::fprintf(stderr, "devserver: %s\n", qPrintable(error));
        return 2;
    }
    // An option given on the command line wins over the folder. With the folder "certs" and no
    // --cert the result is "certs/server.crt"; with neither it is empty, which the check below
    // turns into an error.
    auto fileOption = [&](const QCommandLineOption& option, const char* name) -> QString {
        if (parser.isSet(option))
            return parser.value(option);
        return certDir.isEmpty() ? QString() : certDir + QLatin1Char('/') + QLatin1String(name);
    };
    const QString certFile = fileOption(certOption, "server.crt"), keyFile = fileOption(keyOption, "server.key");
    if (certFile.isEmpty() || keyFile.isEmpty()) {
        std::fprintf(stderr, "devserver: no certificate: give --cert and --key, or set ONDEL_DEV_CERT_DIR to the folder "
                             "with server.crt and server.key (source scripts/env.sh)\n");
        return 2;
    }

    // The health, test and release routes are registered before Start, so they are in place when
    // the first connection arrives.
    DevServer server;
    RegisterHealthRoutes(server);
    RegisterTestRoutes(server);
    if (parser.isSet(releaseOption)) {
        // Checked before the server starts, so a mistyped folder is reported as a command line
        // error and not as failing downloads later.
        if (!QFileInfo(parser.value(releaseOption)).isDir()) {
            std::fprintf(stderr, "devserver: --release-folder: no folder \"%s\"\n", qPrintable(parser.value(releaseOption)));
            return 2;
        }
        RegisterReleaseRoutes(server, parser.value(releaseOption));
    }

    ConnectionLimits limits;
    limits.HandshakeMs = int(handshakeMs);
    limits.RequestMs = int(requestMs);
    if (!server.Start({quint16(port), certFile, keyFile, limits}, error)) {
        std::fprintf(stderr, "devserver: %s\n", qPrintable(error));
        return 1;
    }
    // The broker needs a server that has already started. Being declared later, it is also
    // destroyed before the server when main returns.
    Broker broker;
    if (!broker.Start(server, parser, error)) {
        std::fprintf(stderr, "devserver: %s\n", qPrintable(error));
        // A message that begins with "--" names an option, so it counts as a command line error
        // (2); any other is a startup failure (1).
        return error.startsWith(QLatin1String("--")) ? 2 : 1;
    }
    if (parser.isSet(portFileOption)) {
        // QSaveFile writes to a temporary file and puts it in place on commit, so a script polling
        // for the port file never reads a half-written number. With --port 0 this is the port
        // actually bound.
        QSaveFile f(parser.value(portFileOption));
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray::number(server.Port())) < 0 || !f.commit()) {
            std::fprintf(stderr, "devserver: cannot write the port file %s: %s\n", qPrintable(parser.value(portFileOption)),
                         qPrintable(f.errorString()));
            return 1;
        }
    }
    std::printf("listening on port %u\n", unsigned(server.Port()));
    // Output to a pipe is buffered in blocks, so without the flush a parent process waiting for
    // this line might not see it while the server runs.
    std::fflush(stdout);
    QuitOnSignals(app);
    // Blocks until quit() is called, which makes exec() return 0.
    const int code = app.exec();
    std::fprintf(stderr, "devserver: stopped\n");
    return code;
}
