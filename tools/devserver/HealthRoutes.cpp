/*
 * Answers GET on /api/health with a fixed JSON body and reads no server state.
 */
#include "DevServer.h"

#include <QHttpServerResponse>

void RegisterHealthRoutes(DevServer& server) {
    server.Http().route("/api/health", QHttpServerRequest::Method::Get, [] {
        return QHttpServerResponse("application/json", QByteArrayLiteral("{\"status\":\"ok\"}"));
    });
}
