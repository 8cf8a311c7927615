#include "shared/backoffice/dealing/PlatformSwitch.h"

#include "shared/backoffice/accounts/GroupsAndSymbols.h"
#include "shared/backoffice/dealing/Emergency.h"
#include "shared/backoffice/framework/ServerRefusal.h"

#include <QSet>
#include <QUrl>

#include <functional>

namespace ondel::backoffice {

namespace {

using SwitchJson = io::JsonElement;

// The state a re-read shows, and the words of a success. Not Read: the state could not be read, which shows nothing
// either way.
struct SwitchShown {
    std::optional<bool> Now;
    QString Words;
    bool Read = false;
};
// Reads the state back; handed the write's answer (empty when the write failed).
using SwitchReread = std::function<QCoro::Task<SwitchShown>(const SwitchJson& answer)>;

// The one run of every action: the write, then the re-read whatever the write's outcome, so the state shown is
// always the server's.
QCoro::Task<PlatformSwitch::Run> SwitchRunAsync(QCoro::Task<api::ApiResult<SwitchJson>> write, SwitchReread reread, bool want) {
    const api::ApiResult<SwitchJson> sent = co_await std::move(write);
    const SwitchJson answer = sent.Ok() ? sent.Value() : SwitchJson();
    SwitchShown shown = co_await reread(answer);
    // A read that failed settles nothing: it is read again once before the outcome is left unknown.
    if (!shown.Read)
        shown = co_await reread(answer);
    PlatformSwitch::Run run;
    run.Now = shown.Now;
    if (!sent.Ok() && !sent.OutcomeUnknown()) {
        run.Text = EmergencyText::Failed(ServerRefusal::From(sent).Message);
        co_return run;
    }
    // The outcome is told by the re-read; one that cannot be read leaves it unknown, whatever the answer said.
    if (!shown.Read) {
        run.Text = sent.Ok() ? PlatformSwitch::Unread : PlatformSwitch::Unknown;
        co_return run;
    }
    if (run.Now != want) {
        run.Text = EmergencyText::Failed(PlatformSwitch::NotShown);
        co_return run;
    }
    run.Done = true;
    run.Text = shown.Words;
    co_return run;
}

// The re-reads, made outside the coroutines (GCC 12 cannot build some braced lists and lambdas inside one).
SwitchReread SwitchRiskReread(BackOfficeClient& client, bool halt) {
    return [&client, halt](const SwitchJson&) -> QCoro::Task<SwitchShown> {
        const auto risk = co_await client.FetchRiskSettingsAsync();
        if (!risk.Ok())
            co_return SwitchShown{};
        const bool now = halt ? risk.Value().TradingHalted : risk.Value().CloseOnly;
        co_return SwitchShown{now, halt ? EmergencyText::HaltStatus(now) : EmergencyText::CloseOnlyStatus(now), true};
    };
}

SwitchReread SwitchGroupReread(BackOfficeClient& client, const QString& groupId, bool halt) {
    return [&client, groupId, halt](const SwitchJson&) -> QCoro::Task<SwitchShown> {
        const auto groups = co_await client.FetchGroupsAsync();
        if (!groups.Ok())
            co_return SwitchShown{};
        for (const ManageGroup& g : groups.Value())
            if (g.Id == groupId)
                co_return SwitchShown{halt ? g.TradingHalted : g.CloseOnly, GroupText::Status(g), true};
        co_return SwitchShown{std::nullopt, QString(), true};
    };
}

SwitchReread SwitchSymbolReread(BackOfficeClient& client, const QString& symbolId) {
    return [&client, symbolId](const SwitchJson&) -> QCoro::Task<SwitchShown> {
        const auto symbols = co_await client.FetchBrokerSymbolsAsync();
        if (!symbols.Ok())
            co_return SwitchShown{};
        for (const BrokerSymbol& s : symbols.Value())
            if (s.BrokerSymbolId == symbolId || s.SymbolId == symbolId)
                co_return SwitchShown{s.Enabled, EmergencyText::SymbolStatus(s), true};
        co_return SwitchShown{std::nullopt, QString(), true};
    };
}

// The ids of the incident log as it is before a sign-out is sent; none when it cannot be read.
QCoro::Task<std::optional<QSet<QString>>> SwitchIncidentIdsAsync(BackOfficeClient& client) {
    const auto log = co_await client.FetchIncidentsAsync();
    if (!log.Ok())
        co_return std::nullopt;
    QSet<QString> ids;
    for (const IncidentRow& row : log.Value())
        ids.insert(row.Id);
    co_return ids;
}

// A sign-out is shown by the incident the answer names. One whose answer was lost is shown by a sign-out of every
// client that this staff member started since the send (an incident the log did not hold before it); a log that
// holds none shows it was not done. Without the log before the send, or the member's name, it shows nothing.
SwitchReread SwitchSignOutReread(BackOfficeClient& client, std::optional<QSet<QString>> before) {
    return [&client, before](const SwitchJson& answer) -> QCoro::Task<SwitchShown> {
        const QString incident = answer.Get(u"incidentId").String();
        const QString me = client.SignedInEmail();
        if (incident.isEmpty() && (!before || me.isEmpty()))
            co_return SwitchShown{};
        const auto log = co_await client.FetchIncidentsAsync();
        if (!log.Ok())
            co_return SwitchShown{};
        if (!incident.isEmpty()) {
            bool listed = false;
            for (const IncidentRow& row : log.Value())
                listed = listed || row.Id == incident;
            co_return SwitchShown{listed, Step2Text::SignOutAllResult(answer), true};
        }
        for (const IncidentRow& row : log.Value())
            if (!before->contains(row.Id) && row.Kind == PlatformSwitch::SignOutKind && row.StartedBy.compare(me, Qt::CaseInsensitive) == 0)
                co_return SwitchShown{true, PlatformSwitch::SignedOutUncounted, true};
        co_return SwitchShown{false, QString(), true};
    };
}

// The writes whose bodies are braced lists, made outside the coroutines for the same reason.
BackOfficeClient::Task<SwitchJson> SwitchRiskWrite(BackOfficeClient& client, const QString& key, bool on) {
    return client.PatchRiskAsync(api::JsonBody::Object{{key, on}});
}

BackOfficeClient::Task<SwitchJson> SwitchSymbolWrite(BackOfficeClient& client, const QString& symbolId, bool enable) {
    return client.PatchSymbolsBulkAsync(QStringList{symbolId}, api::JsonBody::Object{{QStringLiteral("enabled"), enable}});
}

}  // namespace

QCoro::Task<PlatformSwitch::Run> PlatformSwitch::HaltAsync(BackOfficeClient& client, bool halt) {
    co_return co_await SwitchRunAsync(SwitchRiskWrite(client, QStringLiteral("tradingHalted"), halt), SwitchRiskReread(client, true), halt);
}

QCoro::Task<PlatformSwitch::Run> PlatformSwitch::CloseOnlyAsync(BackOfficeClient& client, bool on) {
    co_return co_await SwitchRunAsync(SwitchRiskWrite(client, QStringLiteral("closeOnly"), on), SwitchRiskReread(client, false), on);
}

QCoro::Task<PlatformSwitch::Run> PlatformSwitch::GroupHaltAsync(BackOfficeClient& client, QString groupId, bool halt, QString reason) {
    co_return co_await SwitchRunAsync(client.SetGroupHaltAsync(groupId, halt, reason), SwitchGroupReread(client, groupId, true), halt);
}

QCoro::Task<PlatformSwitch::Run> PlatformSwitch::GroupCloseOnlyAsync(BackOfficeClient& client, QString groupId, bool on, QString reason) {
    co_return co_await SwitchRunAsync(client.SetGroupCloseOnlyAsync(groupId, on, reason), SwitchGroupReread(client, groupId, false), on);
}

QCoro::Task<PlatformSwitch::Run> PlatformSwitch::SymbolAsync(BackOfficeClient& client, QString symbolId, bool enable) {
    co_return co_await SwitchRunAsync(SwitchSymbolWrite(client, symbolId, enable), SwitchSymbolReread(client, symbolId), enable);
}

QCoro::Task<PlatformSwitch::Run> PlatformSwitch::SignOutAllAsync(BackOfficeClient& client, QString confirmation,
                                                                 std::optional<QString> reason) {
    // The log before the send, so that a lost answer is told by the incident it left, not by an earlier one.
    const auto before = co_await SwitchIncidentIdsAsync(client);
    co_return co_await SwitchRunAsync(client.SignOutAllClientsAsync(confirmation, reason), SwitchSignOutReread(client, before), true);
}

QCoro::Task<QString> PlatformSwitch::SignOutWordAsync(BackOfficeClient& client, QString brokerAddress) {
    const QString sessionHost = QUrl(QStringLiteral("https://") + client.Api().Host()).host();
    if (EmgHost::FromShell(brokerAddress))
        co_return EmgHost::Pick(brokerAddress, QString(), sessionHost);
    const std::optional<QString> expected = co_await client.ExpectedSignOutHostAsync();
    co_return EmgHost::Pick(brokerAddress, expected.value_or(QString()), sessionHost);
}

}  // namespace ondel::backoffice
