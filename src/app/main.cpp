#include "shared/client/BrandStore.h"
#include "shared/client/ClientServices.h"
#include "shared/client/ClientIdentity.h"
#include "shared/io/BackgroundFileWriter.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>

#include <chrono>
#include <cstdio>

namespace {

// Appends one line to the error log in the data folder; when that can't be written the line goes to
// standard error instead, so a broken data folder is never silent.
void WriteErrorLog(const QString& line) {
    const QByteArray text =
        (QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + line + QLatin1Char('\n'))
            .toUtf8();
    QFile log(ondel::client::AppDataFolder::FilePath(QStringLiteral("terminal-errors.log")));
    if (!log.open(QIODevice::Append | QIODevice::Text) || log.write(text) != text.size())
        std::fprintf(stderr, "%s", text.constData());
}

}  // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));

    // Before anything resolves the data folder: the first start migrates and carries sign-ins over.
    ondel::client::ClientServices::Install();

    if (args.isEmpty()) {
        ondel::client::BrandStore::Startup(WriteErrorLog);
        // The build still runs unbranded; the log says why.
        if (const QString problem = ondel::client::ClientIdentity::Problem(); !problem.isEmpty())
            WriteErrorLog(problem);
    }

    if (qEnvironmentVariable("ONDEL_NO_UI") == QLatin1String("1") && args.isEmpty())
        return 0;

    if (!args.isEmpty() && args.first() == QLatin1String("--identity")) {
        std::printf("%s\n", qPrintable(ondel::client::ClientIdentity::Describe()));
        return 0;
    }

    std::printf("%s\n", qPrintable(ondel::client::ClientIdentity::Describe()));
    std::printf("data folder: %s\n", qPrintable(ondel::client::AppDataFolder::Dir()));
    std::printf("The trading window is not part of this build yet.\n");

    ondel::io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(3));
    return 0;
}
