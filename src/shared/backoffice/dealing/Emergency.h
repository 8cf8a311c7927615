/*
 * Declares the emergency controls' wording, menus, impact tables, figures and confirmation word as
 * classes of static functions, so there is no object to create or keep in step. An optional state
 * that is empty means it was not read, and it passes through to empty text instead of a default.
 * For bulk changes, the plan functions split a selection before the rows or the nothing-to-do line
 * are worded from the result.
 */
#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/BrokerSymbol.h"
#include "shared/backoffice/records/ManageGroup.h"
#include "shared/backoffice/records/PositionActionRequest.h"
#include "shared/io/Json.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace ondel::backoffice {

// The emergency screen's words.
class EmergencyText {
public:
    static inline const QString HaltPanel = QStringLiteral("TRADING HALT");
    static inline const QString CloseOnlyPanel = QStringLiteral("CLOSE-ONLY");
    static inline const QString GroupsPanel = QStringLiteral("HALT A GROUP");
    static inline const QString SymbolsPanel = QStringLiteral("DISABLE A SYMBOL");
    static inline const QString SearchSymbol = QStringLiteral("Search symbol");
    static inline const QString HaltAll = QStringLiteral("HALT ALL NEW TRADING");
    static inline const QString ResumeAll = QStringLiteral("RESUME ALL TRADING");
    static inline const QString CloseOnlyOn = QStringLiteral("TURN ON CLOSE-ONLY");
    // Worded apart from ResumeAll because the halt and close-only are two separate states.
    static inline const QString CloseOnlyOff = QStringLiteral("RESUME NORMAL TRADING");
    static inline const QString HaltNote =
        QStringLiteral("Blocks all new orders and positions for all clients, including hedge legs of closes. Open positions untouched.");
    static inline const QString CloseOnlyNote =
        QStringLiteral("Blocks new opens for all clients; closing stays allowed. Use to wind the book down, not freeze it.");
    static inline const QString SignOutAll = QStringLiteral("SIGN OUT ALL CLIENTS");
    static inline const QString IncidentPanel = QStringLiteral("INCIDENT LOG");
    static inline const QString NoIncidents = QStringLiteral("No incidents");
    static inline const QString Active = QStringLiteral("ACTIVE");
    static inline const QString Ended = QStringLiteral("ENDED");
    // Also the titles SymbolsTitle returns for a single symbol, so editing them changes both uses.
    static inline const QString DisableSymbolTitle = QStringLiteral("DISABLE SYMBOL");
    static inline const QString EnableSymbolTitle = QStringLiteral("ENABLE SYMBOL");
    static inline const QString NeedsHaltPermission = QStringLiteral("needs Trading halt permission");

    static QString IncidentWhat(const QString& kind);
    // Takes seconds; smaller units are cut off, never rounded up.
    static QString Length(std::optional<int> seconds);
    static QString IncidentReason(const IncidentRow& r);
    static QString IncidentStat(const QList<IncidentRow>& rows);
    static QString HaltStatus(std::optional<bool> halted);
    static QString CloseOnlyStatus(std::optional<bool> on);
    // The total is printed as given, so the caller must count both states over the same set of
    // groups.
    static QString GroupStat(int halted, int closeOnly, int total);
    static QString SymbolStat(int disabled, int total);
    static QString GroupName(const ManageGroup& g);
    static QString SymbolStatus(const BrokerSymbol& s);
    static QString SymbolStatusKind(const BrokerSymbol& s);
    static QString GroupsTitle(int n, bool halt);
    static QString SymbolsTitle(int n, bool enable);
    // An action the server refused (or whose new state a re-read did not show): the state stays.
    static QString Failed(const QString& refusalMessage);
};

// Menus for one group or symbol. Allows is asked only about the screens that navigation entries
// open; rights to change something arrive as noPermission, a text that is empty when the change is
// permitted.
class EmergencyMenu {
public:
    using Allows = std::function<bool(const QString& code)>;
    static EntityMenuDef Group(const ManageGroup& g, bool readOnly, const Allows& allows, const QString& noPermission);
    static EntityMenuDef Symbol(const BrokerSymbol& s, bool readOnly, const Allows& allows, const QString& noPermission);
    // The action the Enter key runs: the first enabled item with the "Enter" hint.
    static QString Toggle(const EntityMenuDef& menu);
};

// Rows of label, value and tone that show a change before it is made. These functions describe the
// change and do not perform it.
class EmergencyImpact {
public:
    static inline const QString OpenNote = QStringLiteral(
        "Open positions are untouched and can still be closed. Automatic closes (stop loss, take profit, stop-out) keep running.");
    // The first argument is the state now, the second the state wanted.
    static QList<ImpactRow> Halt(std::optional<bool> haltedNow, bool halt);
    static QList<ImpactRow> CloseOnly(std::optional<bool> onNow, bool on);
    static QList<ImpactRow> Symbol(const BrokerSymbol& s, bool enable);
    // Halt is the wanted state: true plans a halt, false a resume.
    static std::pair<QList<ManageGroup>, QList<ManageGroup>> GroupPlan(const QList<ManageGroup>& selected, bool halt);
    static std::pair<QList<BrokerSymbol>, QList<BrokerSymbol>> SymbolPlan(const QList<BrokerSymbol>& selected, bool enable);
    // Takes lists that are already split. The word "already enabled" or "already disabled" follows
    // the flag alone and the symbols' own state is not checked, so both lists must come from a
    // plan made with the same flag.
    static QList<ImpactRow> Symbols(const QList<BrokerSymbol>& apply, const QList<BrokerSymbol>& skip, bool enable);
    // The second argument is the state word: 3 and "halted" give "nothing to change · 3 already
    // halted".
    static QString NothingToDo(int skipped, const QString& what);
};

// Figures copy the record's values at the time of the call, so they need rebuilding after a
// change.
class EmergencyFigures {
public:
    static QList<Figure> Group(const ManageGroup& g);
    static QList<Figure> Symbol(const BrokerSymbol& s);
};

// The word typed to confirm an emergency action.
class EmgHost {
public:
    static QString Pick(const QString& serverExpected, const QString& sessionHost);
    static bool FromShell(const QString& brokerAddress);
    // The arguments are in order of preference. All are plain strings, so a swapped order compiles
    // and quietly changes which word has to be typed.
    static QString Pick(const QString& brokerAddress, const QString& serverExpected, const QString& sessionHost);
};

// Wording of the session sign-outs' answers; called on success only.
class Step2Text {
public:
    // Never fails: whatever is not a numeric member of an object counts as 0.
    static int N(const io::JsonElement& o, QStringView k);
    static std::optional<double> Released(const io::JsonElement& o);
    static QString Plural(int n, const QString& one);
    static QString Sessions(const io::JsonElement& o);
    static QString SignOutAllResult(const io::JsonElement& o);
};

}  // namespace ondel::backoffice
