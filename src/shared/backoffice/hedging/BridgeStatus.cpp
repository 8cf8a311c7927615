#include "shared/backoffice/hedging/BridgeStatus.h"

#include "shared/backoffice/records/BoFields.h"

#include <QTimeZone>

namespace ondel::backoffice {

using io::JsonElement;

int BridgeConsole::Int(const JsonElement& e, QStringView key) { return bo::WholeInt32(e.Get(key)).value_or(0); }

std::optional<BridgeConsole> BridgeConsole::FromJson(const JsonElement& answer) {
    const JsonElement console = answer.Get(u"console");
    if (!console.IsObject())
        return std::nullopt;
    BridgeConsole c;
    c.Health = bo::Str(console.Get(u"health"));
    const JsonElement held = console.Get(u"held");
    c.HeldTotal = Int(held, u"total");
    for (const auto& [reason, count] : held.Get(u"byReason").Members())
        c.HeldByReason.append({reason, bo::WholeInt32(count).value_or(0)});
    c.Lanes = bo::ItemsOf<BridgeLane>(console.Get(u"lanes"), [](const JsonElement& l) {
        return BridgeLane{bo::Str(l.Get(u"id")),        bo::Str(l.Get(u"name")),          bo::Str(l.Get(u"state")),
                          Int(l, u"inFlight"),          Int(l, u"completedSinceStart"), Int(l, u"logonRejects"),
                          Int(l, u"maintenanceRefusals")};
    });
    return c;
}

std::optional<QDateTime> BridgeStatus::Ts(const JsonElement& e, QStringView key) {
    const JsonElement v = e.Get(key);
    if (!v.IsString())
        return std::nullopt;
    QDateTime at = QDateTime::fromString(v.String().trimmed(), Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    if (at.timeSpec() == Qt::LocalTime)
        at.setTimeZone(QTimeZone::utc());
    return at.toUTC();
}

BridgeStatus BridgeStatus::FromJson(const JsonElement& answer) {
    BridgeStatus s;
    s.Badge = bo::Str(answer.Get(u"badge"));
    s.Text = bo::Str(answer.Get(u"text"));
    s.Since = Ts(answer, u"since");
    s.LastReportAt = Ts(answer, u"lastReportAt");
    s.Console = BridgeConsole::FromJson(answer);
    return s;
}

}  // namespace ondel::backoffice
