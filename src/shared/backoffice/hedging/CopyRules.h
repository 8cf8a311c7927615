/*
 * Turns a MirrorRule into what the back-office screens show: cell texts, menus, confirmation rows,
 * figures and CSV. The functions are static and keep no state between calls, so a result rests on
 * the rule and on the arguments, such as a currency or a time already made into text. Short
 * mappings are defined inline here and the longer ones only declared. For a bulk change, a plan
 * first sorts the rules into groups, and the impact rows are then built from those same groups.
 */
#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/MirrorRule.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ondel::backoffice {

// The caps of a copy rule as typed, and the words before re-enabling a rule the server stopped.
class MirrorCaps {
public:
    // Ok starts false, so a default-built result counts as a failed read until it is set. Value is
    // optional, which keeps "no value" apart from a value that is an empty text.
    struct Parsed {
        std::optional<QString> Value;
        QString Error;
        bool Ok = false;
        bool operator==(const Parsed&) const = default;
    };
    // Ignores case, so "killed" and "KILLED" both match, while an empty or unfamiliar status does
    // not.
    static bool IsKilled(const MirrorRule& r) { return r.Status.compare(u"KILLED", Qt::CaseInsensitive) == 0; }
    // Read strictly: "1 000" and "1,000" read, "1,5" is refused rather than taken as 15.
    static Parsed Parse(const std::optional<QString>& typed, const QString& fieldLabel);
    // Only an empty text means no cap; a cap of "0" is not empty and is shown as "0".
    static QString Describe(const QString& cap) { return cap.isEmpty() ? QStringLiteral("no cap") : cap; }
    static QString ReEnableText(const MirrorRule& r, const QString& stoppedAt, const QString& currency);
};

// The inline statics are QString objects built during program start-up, one of each for the whole
// program. Code that runs in another file's static initialiser must not read them, because they
// may not be built yet.
class CopyRuleText {
public:
    static inline const QString Title = QStringLiteral("REVERSE RULES");
    static inline const QString Add = QStringLiteral("ADD RULE");
    static inline const QString NoRules = QStringLiteral("No reverse rules");
    static inline const QString From = QStringLiteral("FROM");
    static inline const QString Type = QStringLiteral("DIRECTION");
    static inline const QString Into = QStringLiteral("INTO");
    static inline const QString Status = QStringLiteral("STATUS");
    static inline const QString Multiplier = QStringLiteral("RATIO");
    static inline const QString Fill = QStringLiteral("FILL PRICE");
    static inline const QString Symbols = QStringLiteral("SYMBOLS");
    static inline const QString Limits = QStringLiteral("LIMITS");
    static inline const QString Ccy = QStringLiteral("CCY");
    static inline const QString Created = QStringLiteral("CREATED (UTC)");
    static inline const QString NewTitle = QStringLiteral("NEW REVERSE RULE");
    static inline const QString EditTitle = QStringLiteral("EDIT REVERSE RULE");
    static inline const QString LimitsTitle = QStringLiteral("REVERSE RULE LIMITS");
    static inline const QString DisableTitle = QStringLiteral("DISABLE REVERSE RULE");
    static inline const QString EnableTitle = QStringLiteral("ENABLE REVERSE RULE");
    static inline const QString ReEnableTitle = QStringLiteral("RE-ENABLE STOPPED REVERSE RULE");
    static inline const QString MaxLotsField = QStringLiteral("Max open volume (lots)");

    // Stat(2, 5) gives "2 ACTIVE OF 5".
    static QString Stat(int active, int total) { return QString::number(active) + QStringLiteral(" ACTIVE OF ") + QString::number(total); }
    static QString Source(const MirrorRule& r);
    // The match is exact and case-sensitive, and everything but "REVERSE" falls to SAME, an empty
    // direction included.
    static QString CopyType(const QString& direction) { return direction == u"REVERSE" ? QStringLiteral("OPPOSITE") : QStringLiteral("SAME"); }
    // Works the same way: only the exact "MARKET" gives the current price, and an empty or unknown
    // mode reads as the original price.
    static QString FillPrice(const QString& mode) { return mode == u"MARKET" ? QStringLiteral("CURRENT PRICE") : QStringLiteral("ORIGINAL PRICE"); }
    // An empty ratio is shown as 1, and the text is not parsed: "0.5" becomes "× 0.5".
    static QString MultiplierCell(const QString& m) { return QStringLiteral("\u00D7 ") + (m.isEmpty() ? QStringLiteral("1") : m); }
    static QString SymbolsCell(const QString& filter) { return filter.isEmpty() ? QStringLiteral("ALL") : filter; }
    static QString StatusText(const MirrorRule& r);
    static QString StatusKind(const MirrorRule& r);
    static QString Money(const QString& text);
    static QString Lots(const QString& text);
    static QString LimitsCell(const MirrorRule& r);
    // An absent currency and an empty one give the same empty text, so a caller that must tell
    // them apart has to test the optional first.
    static QString Currency(const std::optional<QString>& c) { return c.value_or(QString()); }
    static QString ManyTitle(int count, bool enable);
    static QString MaxLossField(const QString& currency);
};

class CopyRuleMenu {
public:
    static inline const QString DeletedReason = QStringLiteral("account deleted");
    static inline const QString DisableFirstReason = QStringLiteral("disable the rule first");

    // The rules to change and those already in the wanted state are kept whole; stopped rules are
    // only counted, so their identity cannot be recovered from the plan.
    struct BulkPlan {
        QList<MirrorRule> Change;
        QList<MirrorRule> Already;
        int Stopped = 0;
    };
    // Menus only: the server authorises each write.
    static EntityMenuDef Build(const MirrorRule& r, bool readOnly, const std::function<bool(const QString&)>& canOpen);
    static PickerModel CopyItems(const MirrorRule& r);
    static QString CopyValue(const MirrorRule& r, const std::optional<QString>& itemId);
    // Rules stopped by a limit never join a bulk enable: each is re-enabled on its own.
    static BulkPlan Plan(const QList<MirrorRule>& rules, bool enable);
    static QString NothingToDo(int already, int stopped, bool enable);
};

class CopyRuleImpact {
public:
    static QList<ImpactRow> Toggle(const MirrorRule& r, bool enable);
    // Takes the three parts of a BulkPlan as separate arguments; pass them from one plan made with
    // the same enable value, or the rows will not match the change.
    static QList<ImpactRow> Many(const QList<MirrorRule>& change, const QList<MirrorRule>& already, int stopped, bool enable);
};

class CopyRuleFigures {
public:
    static QList<Figure> For(const MirrorRule& r, const QString& currency, const QString& created, const QString& stopped);
};

class CopyRuleCsv {
public:
    static QStringList Header();
    static QString G(const QString& cell);
    static QString Build(const QList<MirrorRule>& rules, const std::function<QString(const MirrorRule&)>& currencyOf);
};

}  // namespace ondel::backoffice
