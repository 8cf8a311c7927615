#pragma once

#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/BrokerSymbol.h"
#include "shared/backoffice/records/StopLevelInput.h"
#include "shared/io/Json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace ondel::backoffice {

// The symbol's detail panel: five titled sections of figures.
struct SymbolSection {
    QString Title;
    QList<Figure> Figures;
    bool operator==(const SymbolSection&) const = default;
};
class SymbolSections {
public:
    static const QStringList& Order();
    static Figure F(const QString& label, const std::optional<QString>& value, const QString& tone = {});
    static QList<SymbolSection> For(const BrokerSymbol& s);
};

// A value typed into one of the symbol list's editable cells.
class SymbolEdit {
public:
    static const QStringList& Keys();
    // The symbol with that one field set or cleared, or the message; neither for a key that is not editable.
    static std::pair<std::optional<BrokerSymbol>, QString> Apply(const BrokerSymbol& symbol, const QString& key, const std::optional<QString>& text);
    // A non-negative decimal with at most `places` decimals; commas only in a proper thousands grouping.
    static bool Dec(const std::optional<QString>& text, int places);
    // The value of an acceptable decimal as plain text ("1,234.5" → "1234.5", "5+" → "5"); none otherwise.
    static std::optional<QString> DecText(const std::optional<QString>& text, int places);
};

// The broker's display order of its symbols and the position changes a move makes.
class SymbolOrder {
public:
    using Change = std::pair<QString, int>;   // broker symbol id, new 1-based position
    static QList<BrokerSymbol> Sorted(const QList<BrokerSymbol>& symbols);
    static QList<Change> MovedTo(const QList<BrokerSymbol>& symbols, const QString& brokerSymbolId, const QString& targetBrokerSymbolId);
    static QList<Change> Moved(const QList<BrokerSymbol>& symbols, const QString& brokerSymbolId, int step);
};

}  // namespace ondel::backoffice
