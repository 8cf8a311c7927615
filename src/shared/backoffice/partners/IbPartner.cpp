/*
 * Groups referral links into partners and derives from them the figures, wording, menus and checks
 * of the partners screen. IbPartner::Of does the grouping, and the partner's methods recompute
 * their answers from its links on each call, with nothing cached. IbText turns those answers into
 * display text, and IbMenu combines them with the user's role to decide which actions are refused
 * and why. In IbMenu an empty reason means there is no objection, so reasons are tested in order
 * and the first one found is kept.
 */
#include "shared/backoffice/partners/IbPartner.h"

#include "shared/backoffice/client/ClientAnswers.h"
#include "shared/backoffice/onboarding/ClientsText.h"

#include <algorithm>

namespace ondel::backoffice {

using core::ExactDecimal;

namespace {

// An amount that FromDouble can't convert counts as zero, so it adds nothing to a sum and reads as
// nothing owed.
ExactDecimal IbPending(const IbRelationship& link) { return ExactDecimal::FromDouble(link.PendingCommission).value_or(ExactDecimal()); }

// Partner-level facts are repeated on the links, so the first link with a non-empty value speaks
// for the partner. The result is empty when there are no links or none has the field filled.
QString IbFirst(const QList<IbRelationship>& links, QString IbRelationship::*field) {
    for (const IbRelationship& l : links)
        if (!(l.*field).isEmpty())
            return l.*field;
    return {};
}

// The match is exact, so "active" in lower case refuses; an empty status, meaning unknown, does
// not.
bool IbAccountRefuses(const QString& status) { return !status.isEmpty() && status != u"ACTIVE"; }

}  // namespace

ExactDecimal IbPartner::Owed() const {
    ExactDecimal sum;
    for (const IbRelationship& l : Relationships)
        sum += IbPending(l);
    return sum;
}

// Plans are compared by their display text and kept in order of first appearance, so two links at
// the same rate and type yield one entry.
QStringList IbPartner::Plans() const {
    QStringList plans;
    for (const IbRelationship& l : Relationships) {
        const QString p = IbText::PlanText(l);
        if (!plans.contains(p))
            plans.append(p);
    }
    return plans;
}

// One shared plan is spelled out; otherwise the cell shows the number of distinct plans, such as
// "2 PLANS", or "0 PLANS" for a partner without links.
QString IbPartner::PlanCell() const {
    const QStringList plans = Plans();
    return plans.size() == 1 ? plans.front() : QString::number(plans.size()) + QStringLiteral(" PLANS");
}

// The stamps are compared as text, which finds the latest one only while they share a format whose
// text order is also time order. A partner that was never paid gives an empty string.
QString IbPartner::LastPaid() const {
    QString last;
    for (const IbRelationship& l : Relationships)
        if (!l.LastPayoutAt.isEmpty() && l.LastPayoutAt > last)
            last = l.LastPayoutAt;
    return last;
}

QString IbPartner::SuspendedAt() const { return IbFirst(Relationships, &IbRelationship::PartnerSuspendedAt); }

QString IbPartner::AccountStatus() const { return IbFirst(Relationships, &IbRelationship::PartnerAccountStatus); }

QString IbPartner::Currency() const { return IbFirst(Relationships, &IbRelationship::Currency); }

// Number and name are taken from the first link seen for an id; later links only extend the list.
// Links for A, B, A give A with two links, then B with one.
QList<IbPartner> IbPartner::Of(const QList<IbRelationship>& links) {
    QList<IbPartner> partners;
    for (const IbRelationship& l : links) {
        auto it = std::find_if(partners.begin(), partners.end(), [&](const IbPartner& p) { return p.Id == l.IbAccountId; });
        if (it == partners.end()) {
            partners.append({l.IbAccountId, l.IbAccountNumber, l.IbAccountFullName, {}});
            // The iterator is taken again after the append, since growing the list can invalidate
            // the earlier one.
            it = partners.end() - 1;
        }
        it->Relationships.append(l);
    }
    return partners;
}

QList<std::pair<QString, QString>> IbText::Chips() {
    return {{QStringLiteral("ALL"), QStringLiteral("ALL")},
            {QStringLiteral("PAYOUT DUE"), QStringLiteral("OWED")},
            {QStringLiteral("PER LOT"), QStringLiteral("PER LOT")},
            {QStringLiteral("PERCENTAGE"), QStringLiteral("% OF COMMISSION")}};
}

// Suspension outranks the account status, so a suspended partner with a closed account reads
// "PAUSED".
QString IbText::StateText(const IbPartner& partner) {
    if (partner.Suspended())
        return QStringLiteral("PAUSED");
    const QString status = partner.AccountStatus();
    return IbAccountRefuses(status) ? status : QStringLiteral("ACTIVE");
}

QString IbText::StateChip(const IbPartner& partner) {
    const QString state = StateText(partner);
    return state == u"ACTIVE" ? QStringLiteral("ok") : state == u"PAUSED" ? QStringLiteral("wait") : QStringLiteral("bad");
}

// A rate of 1.5 reads "1.5 PER LOT" or "1.5% OF COMMISSION". A type outside these two is shown as
// it came, without its rate.
QString IbText::PlanText(const IbRelationship& link) {
    if (link.CommissionType == u"PER_LOT")
        return link.CommissionRate + QStringLiteral(" PER LOT");
    if (link.CommissionType == u"PERCENTAGE")
        return link.CommissionRate + QStringLiteral("% OF COMMISSION");
    return link.CommissionType;
}

QString IbText::Money(const ExactDecimal& amount) { return amount.Format(u"#,##0.00", core::Decimal::Minus::True); }

QString IbText::OwedText(const ExactDecimal& amount, const QString& currency) {
    return currency.isEmpty() ? Money(amount) : Money(amount) + u' ' + currency;
}

QString IbText::PayManyTitle(int count) {
    return count == 1 ? PayTitle : QStringLiteral("PAY ") + QString::number(count) + QStringLiteral(" PARTNERS");
}

QString IbMenu::AccountReason(const QString& status) {
    return QStringLiteral("partner account is ") + status.toLower() + QStringLiteral(": payouts are refused");
}

// Covers only suspension and account status. Whether anything is owed is left to the caller, as
// Partner does below.
QString IbMenu::PayRefusal(const IbPartner& partner) {
    if (partner.Suspended())
        return FrozenReason;
    const QString status = partner.AccountStatus();
    return IbAccountRefuses(status) ? AccountReason(status) : QString();
}

// Pay is refused for the first reason that applies: read-only role, suspension, account status,
// then nothing owed. Editing the plan, suspending and resuming depend on the role alone.
EntityMenuDef IbMenu::Partner(const IbPartner& partner, const QString& currency, bool readOnly, const Allows& allows, bool admin) {
    const QString ro = readOnly ? QStringLiteral("read-only role") : QString();
    const ExactDecimal owed = partner.Owed();
    // A negative total counts as nothing owed too.
    const bool nothing = owed <= ExactDecimal();
    QString pay = ro;
    if (pay.isEmpty())
        pay = PayRefusal(partner);
    if (pay.isEmpty() && nothing)
        pay = NothingOwedReason;
    const QString o = IbText::OwedText(owed, currency);

    EntityMenuDef m;
    m.Header = partner.Number + QStringLiteral(" · ") + partner.Name;
    auto clients = ClientsText::Item(QStringLiteral("clients"), QStringLiteral("Show referred clients"), MenuSection::Top, {});
    clients.Primary = true;
    clients.KeyHint = QStringLiteral("Enter");
    m.Items.append(clients);
    m.Items.append(ClientsText::Item(QStringLiteral("open"), QStringLiteral("Open partner account"), MenuSection::Top,
                                     allows && allows(QStringLiteral("CLI")) ? QString() : QStringLiteral("not in your menu")));
    m.Items.append(ClientsText::Item(QStringLiteral("pay"), QStringLiteral("Pay ") + o + QStringLiteral(" owed…"), MenuSection::Money, pay));
    m.Items.append(ClientsText::Item(QStringLiteral("plan"), QStringLiteral("Edit pay plan…"), MenuSection::Money, ro));
    if (partner.Suspended()) {
        // PayRefusal can't be used here, because it refuses any suspended partner and release
        // exists for exactly that case. The account status is therefore tested separately, after
        // the admin and amount checks.
        QString release = ro;
        if (release.isEmpty() && !admin)
            release = QStringLiteral("admin only");
        if (release.isEmpty() && nothing)
            release = NothingOwedReason;
        if (release.isEmpty() && IbAccountRefuses(partner.AccountStatus()))
            release = AccountReason(partner.AccountStatus());
        m.Items.append(ClientsText::Item(QStringLiteral("resume"), QStringLiteral("Resume partner…"), MenuSection::Manage, ro));
        m.Items.append(ClientsText::Item(QStringLiteral("release"), QStringLiteral("Release ") + o + QStringLiteral(" owed pay…"),
                                         MenuSection::Manage, release));
    } else {
        auto suspend = ClientsText::Item(QStringLiteral("suspend"), QStringLiteral("Suspend partner…"), MenuSection::Manage, ro);
        suspend.Danger = true;
        m.Items.append(suspend);
    }
    return m;
}

// Judges a single link by its own suspension, status and pending amount, so a client with nothing
// pending is refused even when the partner is owed pay through others.
EntityMenuDef IbMenu::Client(const IbRelationship& link, const QString& currency, bool readOnly, const Allows& allows) {
    const ExactDecimal owed = IbPending(link);
    QString reason;
    if (readOnly)
        reason = QStringLiteral("read-only role");
    else if (!link.PartnerSuspendedAt.isEmpty())
        reason = FrozenReason;
    else if (IbAccountRefuses(link.PartnerAccountStatus))
        reason = AccountReason(link.PartnerAccountStatus);
    else if (owed <= ExactDecimal())
        reason = NothingOwedReason;
    EntityMenuDef m;
    m.Header = link.ClientAccountNumber + QStringLiteral(" · ") + link.ClientAccountFullName;
    m.Items.append(ClientsText::Item(QStringLiteral("open"), QStringLiteral("Open client"), MenuSection::Top,
                                     allows && allows(QStringLiteral("CLI")) ? QString() : QStringLiteral("not in your menu")));
    auto pay = ClientsText::Item(QStringLiteral("pay"), QStringLiteral("Pay ") + IbText::OwedText(owed, currency) + QStringLiteral(" owed…"),
                                 MenuSection::Money, reason);
    pay.Primary = true;
    pay.KeyHint = QStringLiteral("Enter");
    m.Items.append(pay);
    return m;
}

PickerModel IbMenu::CopyItems(const IbPartner& partner) {
    PickerModel p;
    p.Items = {{QStringLiteral("number"), QStringLiteral("Partner account"), partner.Number},
               {QStringLiteral("name"), QStringLiteral("Name"), partner.Name}};
    return p;
}

// Any id other than "name", including none, copies the account number.
QString IbMenu::CopyValue(const IbPartner& partner, const std::optional<QString>& id) {
    return id.value_or(QString()) == u"name" ? partner.Name : partner.Number;
}

// Splits off the partners that have nothing to pay, keeping the order of the rest: totals of 12, 0
// and -3 give one partner to pay and a skipped count of 2.
std::pair<QList<IbPartner>, int> IbMenu::PayPlan(const QList<IbPartner>& partners) {
    std::pair<QList<IbPartner>, int> plan{{}, 0};
    for (const IbPartner& p : partners) {
        if (p.Owed() > ExactDecimal())
            plan.first.append(p);
        else
            ++plan.second;
    }
    return plan;
}

// Returns the first objection to show, or nullopt when type and rate are acceptable.
std::optional<QString> IbMenu::PlanError(const std::optional<QString>& type, const std::optional<QString>& rate) {
    const QString t = type.value_or(QString());
    if (t != u"PER_LOT" && t != u"PERCENTAGE")
        return QStringLiteral("Choose per lot or % of commission.");
    const QString typed = rate.value_or(QString()).trimmed();
    const auto value = ExactDecimal::Parse(typed);
    if (!value)
        return QStringLiteral("Rate must be greater than 0.");
    // The stored rate holds four decimals: a finer one would be stored as another rate (0.00004 as 0). A rate with
    // more digits than are read is finer still, whatever its sign.
    const StaffAmount::Checked stored = ClientAnswers::CommissionRate(typed);
    if (!ExactDecimal::ParseExact(typed))
        return stored.Error;
    if (*value <= ExactDecimal())
        return QStringLiteral("Rate must be greater than 0.");
    // The ceiling applies to percentages only: 100 passes and 100.5 is refused, while a per-lot
    // rate has no upper limit in this check.
    if (t == u"PERCENTAGE" && *value > ExactDecimal(100))
        return QStringLiteral("A percentage is at most 100.");
    // Tested last, so a rate that is also negative or over the ceiling gets the plainer message
    // first.
    if (!stored.Ok())
        return stored.Error;
    return std::nullopt;
}

}  // namespace ondel::backoffice
