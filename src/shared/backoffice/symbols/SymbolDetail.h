#pragma once

#include "shared/backoffice/records/BrokerSymbol.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace ondel::backoffice {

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
