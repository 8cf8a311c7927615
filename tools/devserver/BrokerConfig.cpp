/*
 * Helpers shared by the routes that change broker configuration: some check a request body, the
 * others find, rewrite and audit stored records. The checks stop at the first problem and hand
 * back a ready reply, or nullopt when the body passes, so a caller runs them before it touches any
 * state. Records such as groups are kept as JSON bytes, which means a lookup parses them and a
 * change builds new bytes that the caller has to store back itself.
 */
#include "BrokerConfig.h"

#include "shared/io/JsonWriter.h"

#include <QRegularExpression>

using ondel::io::JsonElement;
using ondel::io::JsonWriter;

// The argument is ignored: the state is a function-local static built on the first call, so every
// Broker in the process shares it.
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
    // One to 12 digits before the point and, if there is a point, 1 to 10 after it: "-0.25"
    // passes, while ".5", "1." and "1e3" do not.
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]{1,12}(\\.[0-9]{1,10})?$"));
    return v.IsString() && decimal.match(v.String()).hasMatch();
}

QByteArray ConfigMerge(const QByteArray& object, const QList<std::pair<QString, JsonElement>>& members) {
    const JsonElement old = ondel::io::ParseJson(object);
    // Holds the members not yet written; what remains after the walk over the old object is new
    // and goes at the end. Merging b=3 and c=4 into {"a":1,"b":2} gives {"a":1,"b":3,"c":4}.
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
            // Erasing invalidates the iterator, so the value is written first; without the erase
            // the member would appear twice.
            rest.erase(it);
        }
    }
    for (const auto& [name, value] : rest)
        w.Key(name).Element(value);
    w.EndObject();
    return w.Take();
}

// Parses the groups one by one until an id matches. The index holds only while the list keeps its
// order.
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

// Only members that were sent are checked, so a missing one passes and a route must test for
// required members itself.
std::optional<Reply> ConfigCheck(const JsonElement& body, const QList<ConfigField>& fields) {
    if (!body.IsObject())
        return StaffFieldError(QStringLiteral("body"), QStringLiteral("a JSON object"));
    for (const auto& [name, v] : body.Members()) {
        const auto it = std::find_if(fields.cbegin(), fields.cend(), [&name](const ConfigField& f) { return name == QLatin1String(f.Name); });
        if (it == fields.cend())
            return StaffFieldError(name, QStringLiteral("unknown field"));
        const auto whole = v.Int64();
        switch (it->Kind) {
        case ConfigKind::Decimal:
            if (!ConfigDecimalText(v))
                return StaffFieldError(name, QStringLiteral("a decimal sent as text"));
            break;
        case ConfigKind::DecimalOrNull:
            if (!v.IsNull() && !ConfigDecimalText(v))
                return StaffFieldError(name, QStringLiteral("a decimal sent as text, or null"));
            break;
        case ConfigKind::Flag:
            if (!v.IsBool())
                return StaffFieldError(name, QStringLiteral("true or false"));
            break;
        case ConfigKind::Text:
            if (!v.IsString())
                return StaffFieldError(name, QStringLiteral("a text"));
            break;
        case ConfigKind::TextOrNull:
            if (!v.IsNull() && !v.IsString())
                return StaffFieldError(name, QStringLiteral("a text, or null"));
            break;
        case ConfigKind::WholeOrNull:
            // The order matters: null is accepted first, and the empty optional is ruled out
            // before it is dereferenced. Both 0 and 1000000000 pass.
            if (!v.IsNull() && (!v.IsNumber() || !whole || *whole < 0 || *whole > 1000000000))
                return StaffFieldError(name, QStringLiteral("a whole number, or null"));
            break;
        case ConfigKind::DayOrNull:
            if (!v.IsNull() && (!v.IsNumber() || !whole || *whole < 0 || *whole > 6))
                return StaffFieldError(name, QStringLiteral("a day from 0 (Sunday) to 6, or null"));
            break;
        case ConfigKind::List:
            if (!v.IsArray())
                return StaffFieldError(name, QStringLiteral("a list"));
            break;
        }
    }
    return std::nullopt;
}
