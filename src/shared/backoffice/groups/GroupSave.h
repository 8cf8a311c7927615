#pragma once

#include "shared/api/records/JsonBody.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/ManageGroup.h"
#include "shared/core/ExactDecimal.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace ondel::backoffice {

// The group form's values as typed.
struct GroupEdit {
    QString Name;
    int Leverage = 0;
    QString MarginCall;
    QString StopOut;
    std::optional<QString> MinLot;
    QString MaxLot;   // empty: no cap
    QString Mode = QStringLiteral("ANY");
    QString Sides = QStringLiteral("BOTH");
    std::optional<bool> SwapFree;
    bool IsDefault = false;
    std::optional<QString> Category;
    bool Force = false;
    std::optional<QString> LotStep;
    std::optional<QString> DisplayName;

    bool operator==(const GroupEdit&) const = default;
};

// The group's three-way swap-free choice in the form's words.
class SwapFreeSetting {
public:
    static inline const QString Inherit = QStringLiteral("INHERIT");
    static inline const QString On = QStringLiteral("ON");
    static inline const QString Off = QStringLiteral("OFF");
    static inline const QString Hint = QStringLiteral("INHERIT: no group setting (the account decides; otherwise swaps are charged).");
    static QString ToChoice(std::optional<bool> setting);
    static std::optional<bool> FromChoice(const std::optional<QString>& choice);
};

// The group form's volume rules and the body a create or save sends.
class GroupSave {
public:
    static inline const QString MinLotLabel = QStringLiteral("Minimum volume (lots)");
    static inline const QString MinLotPlaceholder = QStringLiteral("0.01");
    static inline const QString MaxLotLabel = QStringLiteral("Maximum volume (lots)");
    static inline const QString MaxLotPlaceholder = QStringLiteral("100");
    static inline const QString MaxLotHint = QStringLiteral("blank = no cap");
    static inline const QString LotStepLabel = QStringLiteral("Volume step (lots)");
    static inline const QString LotStepPlaceholder = QStringLiteral("symbol step");
    static inline const QString LotStepHint = QStringLiteral("Volumes go min, min + step, ... Blank = each symbol's own step");
    static inline const QString SwapFreeLabel = QStringLiteral("Swap-free");
    static inline const QString DefaultLabel = QStringLiteral("Default group for new accounts");

    // Two decimals when the text reads as a number; otherwise the text as it is.
    static std::optional<QString> Lots(const std::optional<QString>& text);
    // The first problem of the three volume fields, or empty. Numbers read in the invariant form, no grouping.
    static QString Check(const QString& minimum, const QString& maximum, const QString& step);
    static QString CheckStep(const QString& step, const std::optional<core::ExactDecimal>& minimum,
                             const std::optional<core::ExactDecimal>& maximum);
    // value ÷ step is more than 0.000001 away from a whole number.
    static bool OffGrid(const core::ExactDecimal& value, const core::ExactDecimal& step);
    // Keys in the order the server reads them; group is the edited one, none for a new group.
    static api::JsonBody::Object Body(const std::optional<ManageGroup>& group, const GroupEdit& edit);
    // The group as it stands with only its trade handling and dealing-desk flag flipped by one click.
    static api::JsonBody::Object DeskToggleBody(const ManageGroup& group);
};

// The dealing-desk switch of a group's row and form. Only "B_BOOK" and "DEALING" groups can switch.
class GroupDesk {
public:
    static inline const QString Label = QStringLiteral("Dealing desk");
    static inline const QString SameAsSwitch = QStringLiteral("Same as dealing switch");

    // A category to send (none: keep the group's) and the force flag.
    using Choice = std::pair<std::optional<QString>, bool>;

    static bool Editable(const ManageGroup& g);
    // 0 off, 1 waits while the dealing switch is manual, 2 always waits.
    static int State(const ManageGroup& g);
    static bool FormChecked(const std::optional<ManageGroup>& g);
    static Choice Resolve(const std::optional<ManageGroup>& g, bool wanted);
    static Choice Click(const ManageGroup& g);
    static QString Text(const ManageGroup& g);
    static QString Header(const ManageGroup& g);
    static QString Tip(const ManageGroup& g, bool readOnly);
    static QString ConfirmTitle(bool turnOn);
    static QList<ImpactRow> Impact(const ManageGroup& g, bool turnOn);
};

}  // namespace ondel::backoffice
