#pragma once

#include "shared/backoffice/records/BoFields.h"

#include <QString>

namespace ondel::backoffice {

// A mirror rule: copies a source's trades onto a target account, scaled and capped. Multiplier and caps
// are decimal texts read from strings only.
struct MirrorRule {
    QString Id;
    QString SourceType;  // "GROUP", else one account
    QString SourceId;
    QString SourceLabel;
    QString TargetAccountId;
    QString TargetAccountLabel;
    QString Direction;  // "REVERSE" takes the opposite side
    QString Multiplier;
    QString FillPriceMode;
    QString SymbolFilter;
    QString MaxOpenLots;
    QString MaxDailyLoss;
    bool Enabled = false;
    QString Status;
    QString CreatedAt;
    QString KilledAt;
    QString TargetCurrency;
    bool HasTargetCurrency = false;

    BO_RECORD(MirrorRule)
    static ReadResult<MirrorRule> FromJson(const io::JsonElement& row);
};

}  // namespace ondel::backoffice
