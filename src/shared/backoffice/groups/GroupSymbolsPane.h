/*
 * Declares the wording and selection logic for a group's symbols and pricing, apart from any
 * widget. AllowedSymbolsDialog and SymbolVisibility are two ways to edit the same choice, and both
 * produce ids with a restrict flag. The dialog's functions are static and take the loaded symbols
 * on each call, while SymbolVisibility is built once from them and holds the staged state until it
 * is saved or discarded. For both, call Validate before Payload, because Payload returns an empty
 * restricted list without complaint. PricingText is separate and turns one pricing row into cells
 * and a menu.
 */
#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/records/ManageGroup.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace ondel::backoffice {

// Column texts and counts for a group's symbols. Cell gives the short form ("3") and Sentence the
// long one ("3 of 10"), and both take the fields of Counts.
class GroupSymbolsText {
public:
    static inline const QString Column = QStringLiteral("SYMBOLS");
    static inline const QString ShowColumn = QStringLiteral("SHOW");
    static inline const QString ShowAll = QStringLiteral("SHOW ALL");
    static inline const QString HideAll = QStringLiteral("HIDE ALL");
    static inline const QString SaveChanges = QStringLiteral("SAVE CHANGES");
    static inline const QString DiscardChanges = QStringLiteral("DISCARD CHANGES");
    static inline const QString ShownTip = QStringLiteral("Shown: this group's traders see and trade it. Click to hide.");
    static inline const QString HiddenTip = QStringLiteral("Hidden from this group's traders. Click to show.");
    static inline const QString NoneShown =
        QStringLiteral("Show at least one symbol: with every symbol hidden, nobody in this group could open anything.");
    static QString Cell(bool restrict, int allowed, int total);
    static QString Sentence(bool restrict, int allowed, int total);
    // Allowed means something only together with Restrict: an unrestricted group may have 0 here
    // and still trade everything.
    struct Counts {
        int Allowed = 0;
        int Total = 0;
        bool Restrict = false;
        bool operator==(const Counts&) const = default;
    };
    static Counts CountsOf(const GroupSymbols& symbols);
    // Reads the counts carried by the group record itself, or none if any is absent, so no symbol
    // list has to be at hand.
    static std::optional<Counts> CountsOf(const ManageGroup& group);
    static QString Staged(int shown, int hidden);
};

// The allowed-symbols dialog: an "All symbols" switch and a comma-separated list.
class AllowedSymbolsDialog {
public:
    static inline const QString Title = QStringLiteral("ALLOWED SYMBOLS");
    static inline const QString AllLabel = QStringLiteral("All symbols");
    static inline const QString ListLabel = QStringLiteral("Symbols this group may trade");
    static inline const QString SearchPlaceholder = QStringLiteral("Search symbols");
    static inline const QString AllHint = QStringLiteral("Every symbol the broker enables, now and later.");
    static inline const QString Button = QStringLiteral("SAVE");
    // Initialised from the other class's text, so GroupSymbolsText must stay defined above this
    // one.
    static inline const QString NoneChosen = GroupSymbolsText::NoneShown;
    static inline const QString AllKey = QStringLiteral("all");
    static inline const QString ListKey = QStringLiteral("list");
    // The ids to tick at the start: the available ones from the stored list if restricted,
    // otherwise all the available ones.
    static QStringList Chosen(const GroupSymbols& symbols);
    static bool StartsAll(const GroupSymbols& symbols);
    static QList<std::pair<QString, QString>> Choices(const GroupSymbols& symbols);
    // (ids, restrict) to save: only available ids, trimmed, repeats dropped, order kept.
    static std::pair<QStringList, bool> Payload(const GroupSymbols& symbols, bool all, const QString& listText);
    // Returns the NoneChosen text when no available id survives the parsing, so a list of only
    // unknown ids fails like a blank one.
    static QString Validate(const GroupSymbols& symbols, bool all, const QString& listText);
    static QString Count(int chosen, int total);
};

// The SHOW switches of the symbols pane: what is shown now against what was shown when it opened.
class SymbolVisibility {
public:
    // Takes its own sets of ids, so later changes to the symbols passed in do not reach an open
    // pane.
    explicit SymbolVisibility(const GroupSymbols& symbols);
    int Total() const { return int(_enabled.size()); }
    int ShownCount() const { return int(_shown.size()); }
    // An id outside the enabled set reads as shown. WasShown answers the same, so such an id does
    // not look changed.
    bool IsShown(const QString& id) const { return !_enabled.contains(id) || _shown.contains(id); }
    bool WasShown(const QString& id) const { return !_enabled.contains(id) || _opened.contains(id); }
    void Toggle(const QString& id);
    void ShowAll() { _shown = _enabled; }
    // Allowed as a step on the way, for example to hide all and then show two; Validate refuses
    // the empty result.
    void HideAll() { _shown.clear(); }
    void Discard() { _shown = _opened; }
    // Compares the sets and not the clicks, so toggling a symbol twice leaves nothing to save.
    bool Dirty() const { return _shown != _opened; }
    QString Validate() const;
    // Ids in ordinal order.
    std::pair<QStringList, bool> Payload() const;

private:
    // The fixed range of ids the switches work on; the two sets below stay within it.
    QSet<QString> _enabled;
    // The state at opening, which Discard returns to. It does not move after a save, so a new
    // object is needed to start from the saved state.
    QSet<QString> _opened;
    QSet<QString> _shown;
};

// The group pricing pane's words.
class PricingText {
public:
    static inline const QString Symbol = QStringLiteral("SYMBOL");
    static inline const QString SourceSpread = QStringLiteral("SOURCE SPREAD (POINTS)");
    static inline const QString Markup = QStringLiteral("YOUR MARKUP (POINTS)");
    static inline const QString ClientSpread = QStringLiteral("CLIENT SPREAD (POINTS)");
    static inline const QString SetBy = QStringLiteral("SET BY");
    static inline const QString Commission = QStringLiteral("COMMISSION (PER LOT)");
    static inline const QString SwapLong = QStringLiteral("SWAP LONG (PER LOT)");
    static inline const QString SwapShort = QStringLiteral("SWAP SHORT (PER LOT)");
    static inline const QString MoneyNote = QStringLiteral("Commission and swap are charged in each account's currency.");
    static inline const QString CommissionField = QStringLiteral("Commission (per lot)");
    static inline const QString SwapLongField = QStringLiteral("Swap long (per lot)");
    static inline const QString SwapShortField = QStringLiteral("Swap short (per lot)");
    static inline const QString OwnTone = QStringLiteral("am");
    static inline const QString SymbolLevel = QStringLiteral("SYMBOL");
    static inline const QString Title = QStringLiteral("GROUP PRICING");
    // Spread below weighs only the group and symbol levels; it takes no account-level value.
    static inline const QString Precedence = QStringLiteral("Spread: account > group > symbol, first set wins. Points (1 pip = 10 points).");
    static inline const QString Here = QStringLiteral("THIS GROUP");
    static inline const QString ResetLabel = QStringLiteral("Reset to symbol pricing\u2026");
    static inline const QString ResetTitle = QStringLiteral("RESET TO SYMBOL PRICING");
    static inline const QString NothingOwnReason = QStringLiteral("nothing set by this group");
    static inline const QString NextLevel = QStringLiteral("Default (symbol's setting)");
    static inline const QString EmptyHint = QStringLiteral("Empty = default");
    // Spread fills exactly one of the two point values: TargetPts for a fixed total, MarkupPts for
    // a markup added on top. Own is true when the value comes from the group, and SetBy then holds
    // Here instead of SymbolLevel.
    struct SpreadCell {
        QString Markup;
        bool Own = false;
        QString SetBy;
        std::optional<double> MarkupPts;
        std::optional<double> TargetPts;
        bool operator==(const SpreadCell&) const = default;
    };
    static SpreadCell Spread(const GroupPricingRow& row, int digits, const QString& symbolMarkup);
    // The flag is true when the group has its own value, false when the symbol's value or the "0"
    // default is shown.
    static std::pair<QString, bool> Money(const QString& groupValue, const QString& symbolValue);
    // Two decimals with thousands grouping, so "1234.5" gives "1,234.50"; text that is not a
    // number is returned as it is.
    static QString Fmt(const QString& text);
    static EntityMenuDef Menu(const QString& groupName, const GroupPricingRow& row, bool readOnly);
};

}  // namespace ondel::backoffice
