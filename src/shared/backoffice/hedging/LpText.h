/*
 * Declares the fixed titles and column heads of the liquidity screens together with the functions
 * that word changing values, build row menus and describe a status change. All members are static,
 * so no object is needed and no state is kept between calls. A menu is built from the current
 * record and the user's rights; for copying, the id of the picked entry goes from CopyItems to
 * CopyValue. The menus return descriptions only, and acting on a chosen entry is left to the
 * caller.
 */
#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/LiquidityProvider.h"
#include "shared/backoffice/records/ManageGroup.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace ondel::backoffice {

// Words of the liquidity-provider list.
class LpText {
public:
    // The first of each pair is the code to store and compare, the second is the label to show.
    static QList<std::pair<QString, QString>> Statuses();

    // Inline static members give one shared string across all sources that include the header,
    // with no separate definition needed.
    static inline const QString Title = QStringLiteral("LIQUIDITY PROVIDERS");
    static inline const QString NoProviders = QStringLiteral("No liquidity providers yet");
    static inline const QString Add = QStringLiteral("ADD LIQUIDITY PROVIDER");
    static inline const QString Provider = QStringLiteral("PROVIDER");
    static inline const QString Protocol = QStringLiteral("TYPE");
    static inline const QString Status = QStringLiteral("STATUS");
    static inline const QString Rules = QStringLiteral("ROUTING RULES");
    static inline const QString Contact = QStringLiteral("CONTACT");
    static inline const QString Since = QStringLiteral("ADDED (UTC)");
    // Adjacent literals are joined into one string, so the space at the end of each piece has to
    // stay or words run together.
    static inline const QString NoBridge = QStringLiteral(
        "HEDGING IS NOT SWITCHED ON \u00B7 every order is filled in the book (A-book groups are refused) \u00B7 the status below is your "
        "record of each relationship");
    static inline const QString NewTitle = QStringLiteral("NEW LIQUIDITY PROVIDER");
    static inline const QString NotesTitle = QStringLiteral("LIQUIDITY PROVIDER NOTES");
    static inline const QString StatusTitle = QStringLiteral("SET PROVIDER STATUS");
    static inline const QString NowTitle = QStringLiteral("HOW ORDERS FILL TODAY");
    static inline const QString Group = QStringLiteral("GROUP");
    static inline const QString Handling = QStringLiteral("TRADE HANDLING");
    static inline const QString What = QStringLiteral("WHAT HAPPENS TO A CLIENT ORDER");
    static inline const QString BookTitle = QStringLiteral("EXPOSURE BY TRADE HANDLING");
    static inline const QString Symbol = QStringLiteral("SYMBOL");
    static inline const QString Market = QStringLiteral("A-BOOK (LOTS)");
    static inline const QString Broker = QStringLiteral("B-BOOK (LOTS)");
    static inline const QString Total = QStringLiteral("TOTAL (LOTS)");
    static inline const QString MarketPct = QStringLiteral("A-BOOK (%)");
    static inline const QString LastHedge = QStringLiteral("LAST HEDGE (UTC)");
    static inline const QString Hedges24 = QStringLiteral("HEDGES \u00B7 24H");
    static inline const QString InFull24 = QStringLiteral("IN FULL \u00B7 24H (%)");
    static inline const QString RulesTitle = QStringLiteral("ROUTING RULES");
    static inline const QString Level = QStringLiteral("LEVEL");
    static inline const QString Symbols = QStringLiteral("SYMBOLS");
    static inline const QString Split = QStringLiteral("SPLIT (%)");
    static inline const QString AddRule = QStringLiteral("ADD RULE");
    static inline const QString NewRuleTitle = QStringLiteral("NEW ROUTING RULE");
    static inline const QString DeleteRuleTitle = QStringLiteral("DELETE ROUTING RULE");
    static inline const QString HedgesTitle = QStringLiteral("HEDGES");
    static inline const QString ExposureTitle = QStringLiteral("EXPOSURE BY SYMBOL");
    static inline const QString TimeUtc = QStringLiteral("TIME (UTC)");
    static inline const QString Account = QStringLiteral("ACCOUNT");
    static inline const QString Position = QStringLiteral("POSITION");
    static inline const QString Side = QStringLiteral("SIDE");
    // Cannot be called Lots, because a class may not have a data member and a function of the same
    // name, and Lots formats the numbers.
    static inline const QString LotsCol = QStringLiteral("LOTS");
    static inline const QString Outcome = QStringLiteral("OUTCOME");
    static inline const QString Filled = QStringLiteral("FILLED (LOTS)");
    static inline const QString ProviderPrice = QStringLiteral("PROVIDER PRICE");
    static inline const QString Slippage = QStringLiteral("SLIPPAGE");
    static inline const QString ClientsNet = QStringLiteral("CLIENTS NET (LOTS)");
    static inline const QString HedgedNet = QStringLiteral("HEDGED NET (LOTS)");
    static inline const QString Unhedged = QStringLiteral("UNHEDGED (LOTS)");

    // Heading text with the count in front and the plural handled.
    static QString Stat(int count);
    // Absent and empty status both give an empty string, so callers need no check of their own.
    static QString StatusText(const std::optional<QString>& status);
    // Returns a style key, not words: "ok" for a connected provider, "info" for a contracted one
    // and "b" for the rest, an absent status included.
    static QString StatusKind(const std::optional<QString>& status);
    // With 0 saved rules the bracketed count is left out; with 3 the text ends in "(3 saved)".
    static QString RulesHidden(int saved);
    // Pass an empty optional while the desk state is not known; false means known to be off.
    static QString Desk(std::optional<bool> deskOn);
    // Two decimals with grouped thousands, so 1234.5 reads "1,234.50".
    static QString Lots(double lots);
    // Gives an empty string when the category has no handling text.
    static QString HandlingText(const std::optional<QString>& category);
};

// Menus of the provider, group and symbol rows. They gate the screen only: the server authorises each write.
class LpMenu {
public:
    // Shown on the status entry the provider already has, which is disabled since choosing it
    // would change nothing.
    static inline const QString CurrentReason = QStringLiteral("current status");
    // Notes and status need a role that can write; connecting and deleting need admin as well.
    // Entries the user may not use stay visible with a reason.
    static EntityMenuDef Build(const LiquidityProvider& p, bool readOnly, bool admin);
    static PickerModel CopyItems(const LiquidityProvider& p);
    // Expects an id from CopyItems and falls back to the provider's name, so a missing id still
    // yields something to copy.
    static QString CopyValue(const LiquidityProvider& p, const std::optional<QString>& itemId);
    // The canOpen callback takes a string and answers whether the user may open that screen.
    static EntityMenuDef Group(const ManageGroup& g, const std::function<bool(const QString&)>& canOpen);
    // The header is shown as passed in, so the caller decides how the symbol is named.
    static EntityMenuDef Symbol(const QString& header, const std::function<bool(const QString&)>& canOpen);
};

// What a provider's status change changes.
class LpImpact {
public:
    // A caller that leaves out hedgingOn gets the shorter wording, which does not mention routing
    // rules.
    static QList<ImpactRow> Status(const LiquidityProvider& p, const QString& newLabel, bool hedgingOn = false);
};

}  // namespace ondel::backoffice
