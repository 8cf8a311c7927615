/*
 * Runs staff-side readers over one answer in two forms: the parsed element for structured replies,
 * and the raw bytes as refusal bodies and typed settings. Most results are dropped, but the
 * settings, risk and expiry parsers are held to their contracts, and a breach traps so that the
 * fuzzer keeps the input. The element also becomes an admin event, whose fields drive the badge,
 * link and tone rules.
 */
#include "StaffAnswersFuzz.h"

#include "shared/backoffice/staff/StaffPermissionList.h"
#include "shared/backoffice/client/ManageAnswers.h"
#include "shared/backoffice/framework/BadgeEvents.h"
#include "shared/backoffice/framework/NavBadgeCounts.h"
#include "shared/backoffice/framework/Navigation.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/framework/ServerRefusal.h"
#include "shared/backoffice/risk/ExpirySettings.h"
#include "shared/backoffice/risk/RiskForms.h"
#include "shared/backoffice/risk/SlippageCap.h"
#include "shared/backoffice/staff/CfgText.h"
#include "shared/backoffice/staff/SecText.h"
#include "shared/trading/numbers/NumberText.h"

namespace ondel::fuzz {

using namespace backoffice;
using api::ApiClient;
using api::ApiResult;

void ReadStaffAnswers(const io::JsonElement& root, const QByteArray& raw) {
    const QString path = QStringLiteral("/api/manage/x");
    (void)ApiClient::ParseListBody<ManageNotification>(root, &ManageNotification::FromJson, path, 200);
    (void)ApiClient::ParseListBody<ManageNotification>(root, &ManageNotification::FromJson, path, 200, QStringLiteral("rows"));
    (void)ApiClient::ParseListBody<ManageAuditRow>(root, &ManageAuditRow::FromJson, path, 200, QStringLiteral("rows"));
    (void)ApiClient::KindName(root);
    (void)ApiClient::PngFromDataUri(QString::fromUtf8(raw));
    // Each sign-in and management reader gets a success holding the parsed element and a 403
    // failure with the raw text as both message and body, so the two branches are tried on every
    // input.
    for (const auto& r : {ApiResult<io::JsonElement>::Success(root, 200),
                          ApiResult<io::JsonElement>::Fail(QString::fromUtf8(raw), 403, QString::fromUtf8(raw))}) {
        (void)ApiClient::IsTwoFactorSetupRequired(r);
        (void)ManageAnswers::Login(r, QStringLiteral("typed@x"));
        (void)ManageAnswers::TwoFactorStatus(r);
        (void)ManageAnswers::Setup(r);
        (void)ManageAnswers::BackupCodes(r);
        (void)ManageAnswers::RevokedSessions(r);
        (void)ManageAnswers::Admins(r, path);
        (void)ManageAnswers::SignIns(r);
        (void)ManageAnswers::NewPassword(r);
        (void)ManageAnswers::Dashboard(r);
        (void)ManageAnswers::Search(r);
        (void)ManageAnswers::Audit(r, path);
        (void)ManageAnswers::Incidents(r, path);
        (void)ManageAnswers::SettingsWithFlags(r, path);
    }
    (void)ManageAnswers::Report(QStringLiteral("k"), ApiResult<ApiClient::Download>::Success({raw, QStringLiteral("text/csv")}, 200));
    (void)NavBadgeCounts::FromJson(root);
    (void)StaffPermissionList::Parse(root);
    (void)EngineLiveText::Read(root);

    // Refusal bodies, badge-event payloads and typed numbers.
    const QString text = QString::fromUtf8(raw);
    // Typed settings: each reader gives a value or its error, never both.
    for (const auto& w : {CfgText::ParseSession(text), CfgText::ParseAudit(text), CfgText::ParsePasswordInterval(text)})
        if (w.Ok == !w.Error.isEmpty() || (w.HasValue && !w.Ok))
            __builtin_trap();
    // Ok and a non-empty error must be opposites: success with an error traps, and so does failure
    // without one. A value without Ok traps too, but Ok without a value is allowed.
    if (const CfgText::Amount a = CfgText::ParseAmount(text); a.Ok == !a.Error.isEmpty() || (a.Value && !a.Ok))
        __builtin_trap();
    (void)CfgText::ParseIpList(text);
    (void)CfgText::AutoApproveValue(text);
    // The body is dereferenced only after Ok, so Ok has to imply that one exists, and that body
    // must also serialize. A refused input must carry an error text.
    for (const RiskBody& b : {RiskLimitsInput::Parse(text), RiskForms::Slippage(text, text), RiskForms::Limits(text, text),
                              ExpirySettings::Body(true, text)})
        if (b.Ok() == !b.Error.isEmpty() || (b.Ok() && !api::JsonBody::Serialize(*b.Body)))
            __builtin_trap();
    // Both limits are inclusive: exactly Min or Max seconds passes, and one second beyond either
    // traps. A refused text is not range-checked.
    if (const auto e = ExpirySettings::Parse(text); e.Ok && (e.Seconds < ExpirySettings::Min || e.Seconds > ExpirySettings::Max))
        __builtin_trap();
    (void)SlippageCap::Norm(text);
    (void)SignInText95::Split(text);
    (void)DeviceText::Platform(text);
    for (const int status : {403, 422}) {
        (void)ServerRefusal::From(status, text, text).IsQuoteRefusal();
        (void)ApiRefusal::Describe(status, text, text);
    }
    // The type is copied out while the whole element stays as the payload, from which the Text
    // calls below take their fields.
    const api::AdminEvent event{root.Get(u"type").String(), root, 0};
    (void)BadgeEvents::AffectsBadges(event);
    (void)BadgeEvents::AffectsShell(event);
    (void)BadgeEvents::ScreenWants(event, {QStringLiteral("config")}, QSet<QString>{QStringLiteral("groups")});
    (void)RecordLinks::ForAudit(event.Text(u"entityType"), event.Type, event.Text(u"entityId"), event.Text(u"accountNumber"));
    (void)RecordLinks::ForNotification(event.Type, event.Text(u"entityType"), event.Text(u"entityId"));
    (void)StatusTone::Of(text);
    (void)TableTextRule::BrushKey(event.Text(u"tone"), text);
    if (const auto d = trading::NumberText::ReadDecimal(text)) {
        // The operators / and % bind equally and run left to right: for 3 this is (9 + 3) / 3 = 4,
        // then 4 % 3 = 1. There is no test for zero, so a text that reads as 0 takes both
        // operators through a zero divisor, and they must return instead of stopping the process.
        const auto sum = (*d * *d + *d) / *d % *d;
        (void)sum.ToText();
        (void)d->Format(QStringLiteral("#,##0.00"));
        (void)d->Round(2, core::ExactDecimal::Rounding::HalfEven).ToDouble();
    }
}

}  // namespace ondel::fuzz
