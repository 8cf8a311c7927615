#pragma once

#include "shared/backoffice/records/BoFields.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// Counts of a group's symbol configurations by pricing kind.
struct PricingKinds {
    int Markup = 0;
    int Fixed = 0;
    int Fees = 0;

    BO_RECORD(PricingKinds)
};

// One trading group. "Standard" is the client-facing name when the server gives none.
struct ManageGroup {
    QString Id;
    QString Name;
    int Leverage = 0;
    double MarginCallLevel = 0;
    double StopOutLevel = 0;
    bool IsDefault = false;
    QString MaxLotSize;
    QString TradingRestriction;
    bool TradingHalted = false;
    bool SwapFree = false;
    bool ForceDealingMode = false;
    QString GroupType;
    QString DealingMode;
    QString Tier;
    bool HasMirrorRule = false;
    QString Category;
    QString ModeRestriction;
    int SymbolConfigCount = 0;
    bool IsClientSelectable = false;
    bool CloseOnly = false;
    std::optional<bool> AcceptsAccountsReported;
    std::optional<bool> SwapFreeSetting;
    std::optional<backoffice::PricingKinds> PricingKinds;
    QString MinLotSize;
    QString DisplayName = QStringLiteral("Standard");
    QString LotStep;
    std::optional<bool> RestrictSymbols;
    std::optional<int> EnabledSymbolCount;
    std::optional<int> AllowedSymbolCount;

    // The server's verdict when it gives one; else client-selectable groups other than the coverage group.
    bool AcceptsAccounts() const {
        return AcceptsAccountsReported.value_or(IsClientSelectable && Category != QStringLiteral("COVERAGE"));
    }

    BO_RECORD(ManageGroup)

    // Refuses anything but an object, and a symbol count that is no whole 32-bit number.
    static ReadResult<ManageGroup> FromJson(const io::JsonElement& row);
};

// The rule for a group's name as clients see it.
class GroupDisplayName {
public:
    static inline const QString Default = QStringLiteral("Standard");
    static constexpr int MaxLength = 40;
    static inline const QString Label = QStringLiteral("Name shown to clients");
    static inline const QString Hint = QStringLiteral("Clients see this, never the group name");

    // What is wrong with a proposed name, or nothing; the name itself is never changed.
    static std::optional<QString> Check(const std::optional<QString>& text);
};

// The pricing of one symbol in one group; the pricing values are texts as sent.
struct GroupPricingRow {
    QString SymbolId;
    QString SymbolName;
    QString Category;
    bool HasOverride = false;
    QString SpreadMarkup;
    QString TargetTotalSpreadPips;
    QString CommissionPerLot;
    QString SwapLong;
    QString SwapShort;

    BO_RECORD(GroupPricingRow)

    static ReadResult<GroupPricingRow> FromJson(const io::JsonElement& row);
    // A string as sent, a number exactly as written, else "". Refuses anything but an object.
    static ReadResult<QString> Str(const io::JsonElement& row, QStringView key);
};

// A symbol a group's allowed list may hold.
struct AvailableSymbol {
    QString Id;
    QString Name;
    QString Category;

    BO_RECORD(AvailableSymbol)
};

// The allowed-symbol list of one group.
struct GroupSymbols {
    bool Restrict = false;
    QList<QString> AllowedIds;
    QList<AvailableSymbol> Available;

    BO_RECORD(GroupSymbols)
    static ReadResult<GroupSymbols> FromJson(const io::JsonElement& answer);
};

}  // namespace ondel::backoffice
