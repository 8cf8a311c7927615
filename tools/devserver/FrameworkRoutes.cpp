#include "BackOffice.h"
#include "Broker.h"
#include "StaffGate.h"
#include "Streams.h"

#include "shared/io/Json.h"

// What every back-office screen reads beside its own family: the reference lists (trading groups), and the
// controls that change them and raise staff-stream events the way the desk would.
namespace {

QList<QByteArray> SeedGroups() {
    return {
        R"({"id":"grp-std","name":"Standard","leverage":100,"marginCallLevel":100,"stopOutLevel":50,"isDefault":true,"category":"B_BOOK","isClientSelectable":true})",
        R"({"id":"grp-pro","name":"Pro","leverage":200,"marginCallLevel":100,"stopOutLevel":50,"category":"A_BOOK","isClientSelectable":true})",
        R"({"id":"grp-cov","name":"Coverage","leverage":100,"marginCallLevel":100,"stopOutLevel":50,"category":"COVERAGE"})",
    };
}

}  // namespace

void RegisterFrameworkRoutes(StaffRouter& router, QHttpServer& http, Broker& broker) {
    broker.Office->Groups = SeedGroups();
    router.Add({QHttpServerRequest::Method::Get, "/api/manage/groups", StaffFamily::Shell, [&broker](StaffCall&) {
        return Reply::Json("[" + broker.Office->Groups.join(',') + "]");
    }});
    // {"groups": [objects]} replaces the group list; {} brings back the seeded one.
    AddRoute(http, broker, "/dev/groups", QHttpServerRequest::Method::Post, [&broker](const Call& call) {
        const auto groups = call.Body["groups"];
        if (!groups.IsArray()) {
            broker.Office->Groups = SeedGroups();
            return Reply::Json("{\"ok\":true}");
        }
        QList<QByteArray> rows;
        for (const auto& g : groups.Items()) {
            if (!g.IsObject())
                return Reply::Error(400, "INVALID_REQUEST", "groups are objects");
            rows.append(g.ToJson());
        }
        broker.Office->Groups = rows;
        return Reply::Json("{\"ok\":true}");
    });
    // {"event": object}: one staff-stream event to every staff connection.
    AddRoute(http, broker, "/dev/staff-event", QHttpServerRequest::Method::Post, [&broker](const Call& call) {
        if (!call.Body["event"].IsObject())
            return Reply::Error(400, "INVALID_REQUEST", "event is an object");
        broker.Streams->PublishStaff(call.Body["event"].ToJson());
        return Reply::Json("{\"ok\":true}");
    });
}
