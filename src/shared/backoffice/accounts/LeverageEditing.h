#pragma once

#include "shared/backoffice/records/ShellInfo.h"

#include <QString>

#include <optional>

namespace ondel::backoffice {

// An account's custom leverage: who may set one, what a typed value means, and the field's hint.
class LeverageEditing {
public:
    struct Parsed {
        bool Ok = false;
        std::optional<int> Leverage;   // none with Ok: the account follows its group
        QString Error;

        bool operator==(const Parsed&) const = default;
    };

    static bool CanSetCustomLeverage(const std::optional<ShellInfo>& shell);
    static Parsed Parse(const QString& text, bool maySetCustom, int groupLeverage, std::optional<int> brokerMax);
    static QString Hint(bool maySetCustom, std::optional<int> groupLeverage);
};

}  // namespace ondel::backoffice
