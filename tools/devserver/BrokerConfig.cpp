#include "BrokerConfig.h"

#include "shared/io/JsonWriter.h"

#include <QRegularExpression>

using ondel::io::JsonElement;
using ondel::io::JsonWriter;

BrokerConfig& BrokerConfig::Of(Broker&) {
    static BrokerConfig config;
    return config;
}

std::optional<Reply> ConfigUnknownField(const JsonElement& body, const QStringList& allowed) {
    if (!body.IsObject())
        return StaffFieldError(QStringLiteral("body"), QStringLiteral("a JSON object"));
    for (const QString& name : body.Names())
        if (!allowed.contains(name))
            return StaffFieldError(name, QStringLiteral("unknown field"));
    return std::nullopt;
}

bool ConfigDecimalText(const JsonElement& v) {
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]{1,12}(\\.[0-9]{1,10})?$"));
    return v.IsString() && decimal.match(v.String()).hasMatch();
}

QByteArray ConfigMerge(const QByteArray& object, const QList<std::pair<QString, JsonElement>>& members) {
    const JsonElement old = ondel::io::ParseJson(object);
    QList<std::pair<QString, JsonElement>> rest = members;
    JsonWriter w;
    w.BeginObject();
    for (const auto& [name, value] : old.Members()) {
        const auto it = std::find_if(rest.begin(), rest.end(), [&name](const auto& m) { return m.first == name; });
        w.Key(name);
        if (it == rest.end()) {
            w.Element(value);
        } else {
            w.Element(it->second);
            rest.erase(it);
        }
    }
    for (const auto& [name, value] : rest)
        w.Key(name).Element(value);
    w.EndObject();
    return w.Take();
}

int ConfigGroupIndex(Broker& broker, const QString& id) {
    const QList<QByteArray>& groups = broker.Office->Groups;
    for (int i = 0; i < groups.size(); ++i)
        if (ondel::io::ParseJson(groups[i])["id"].String() == id)
            return i;
    return -1;
}

void ConfigAudit(Broker& broker, const StaffCall& staff, const QString& action, const QString& label, const QString& entityType,
                 const QString& entityId, const QString& reason) {
    broker.Office->AddAudit(staff.User->Email, action, reason.isEmpty() ? label : label + QStringLiteral(" · ") + reason, entityType,
                            entityId, entityId, TradingBook::NowMs());
}
