#include "shared/backoffice/dealing/PlatformSwitch.h"

#include "shared/backoffice/dealing/Emergency.h"
#include "shared/backoffice/framework/ServerRefusal.h"

namespace ondel::backoffice {

namespace {

QCoro::Task<PlatformSwitch::Run> SwitchAsync(BackOfficeClient& client, const char* key, bool on, bool halt) {
    api::JsonBody::Object body{{QString::fromLatin1(key), on}};
    const auto sent = co_await client.PatchRiskAsync(std::move(body));
    PlatformSwitch::Run run;
    const auto reread = co_await client.FetchRiskSettingsAsync();
    if (reread.Ok())
        run.Now = halt ? reread.Value().TradingHalted : reread.Value().CloseOnly;
    if (!sent.Ok()) {
        run.Text = EmergencyText::Failed(ServerRefusal::From(sent).Message);
        co_return run;
    }
    if (run.Now != on) {
        run.Text = EmergencyText::Failed(PlatformSwitch::NotShown);
        co_return run;
    }
    run.Done = true;
    run.Text = halt ? EmergencyText::HaltStatus(on) : EmergencyText::CloseOnlyStatus(on);
    co_return run;
}

}  // namespace

QCoro::Task<PlatformSwitch::Run> PlatformSwitch::HaltAsync(BackOfficeClient& client, bool halt) {
    co_return co_await SwitchAsync(client, "tradingHalted", halt, true);
}

QCoro::Task<PlatformSwitch::Run> PlatformSwitch::CloseOnlyAsync(BackOfficeClient& client, bool on) {
    co_return co_await SwitchAsync(client, "closeOnly", on, false);
}

}  // namespace ondel::backoffice
