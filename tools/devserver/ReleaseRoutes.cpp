#include "DevServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QUrl>

// The terminal's release feed: GET /releases/<path> answers the file at that path under the release folder
// ("releases.json" and one folder per version). Read-only, and nothing outside the folder is ever served.
void RegisterReleaseRoutes(DevServer& server, const QString& folder) {
    const QString root = QFileInfo(folder).canonicalFilePath();
    server.Http().route("/releases/<arg>", QHttpServerRequest::Method::Get,
                        [root](const QUrl& relative, const QHttpServerRequest&, QHttpServerResponder&& responder) {
        const QString path = relative.path(QUrl::FullyDecoded);
        const QStringList parts = path.split(u'/');
        const bool plain = !path.isEmpty() && !path.startsWith(u'/') && !path.contains(u'\\')
                           && !parts.contains(QString()) && !parts.contains(QStringLiteral("."))
                           && !parts.contains(QStringLiteral(".."));
        const QString file = QFileInfo(root + u'/' + path).canonicalFilePath();
        QFile f(file);
        if (root.isEmpty() || !plain || !file.startsWith(root + u'/') || !QFileInfo(file).isFile()
            || !f.open(QIODevice::ReadOnly)) {
            responder.write(QByteArrayLiteral("{\"error\":\"NOT_FOUND\"}"), "application/json",
                            QHttpServerResponder::StatusCode::NotFound);
            return;
        }
        const QByteArray type = path.endsWith(QLatin1String(".json")) ? "application/json" : "application/octet-stream";
        responder.write(f.readAll(), type);
    });
}
