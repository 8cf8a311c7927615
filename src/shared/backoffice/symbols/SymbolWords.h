/*
 * Offers stateless helpers for showing and editing a symbol's coded fields, all static so that
 * callers need no instance. Display functions return text and put NotSet in place of a missing
 * value, while the stepping functions return the next value to store, where an empty optional
 * means the field is cleared.
 */
#pragma once

#include "shared/backoffice/records/BrokerSymbol.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::backoffice {

// The symbol form's coded fields as words, their one-click cycles, and where the symbol's prices come from.
class SymbolWords {
public:
    static inline const QString NotSet = QStringLiteral("Not set");
    static inline const QString NoLimit = QStringLiteral("No limit");
    static inline const QString NewServerReason = QStringLiteral("Coming with the next server update");
    static inline const QString RenameOnlyAdmin = QStringLiteral("Only an Admin can rename a liquidity provider");
    static const QStringList& TradeModes();
    static const QStringList& DayNames();

    static QString TradeMode(const std::optional<QString>& code);
    static QString Execution(const std::optional<QString>& code);
    static QString Fill(const std::optional<QString>& code);
    static QString SwapKind(const std::optional<QString>& code);
    static QString Book(const std::optional<QString>& code);
    static QString TripleDay(std::optional<int> day);
    static QString Or(const std::optional<QString>& text);
    static QString Or(std::optional<int> number);

    // Does not step to none, unlike NextOf: the last mode is followed by the first.
    static QString NextTradeMode(const std::optional<QString>& code);
    // Through the options and back to none.
    static std::optional<QString> NextOf(const std::optional<QString>& code, const QStringList& options);
    // Days are numbered from Sunday as 0; Saturday, 6, is followed by none.
    static std::optional<int> NextTripleDay(std::optional<int> day);

    // Returns the message to show, or an empty string when the name is acceptable.
    static QString CheckLpName(const QString& name);
    static QString LpNameOf(const QString& text);
    // Link is "lp:" plus the provider id, or "lpname:" plus the provider name.
    struct SourceLine {
        QString Kind;
        QString Text;
        QString Link;
        bool operator==(const SourceLine&) const = default;
    };
    static QList<SourceLine> PriceSource(const BrokerSymbol& s);
    static QString PriceSourceCell(const BrokerSymbol& s);
};

}  // namespace ondel::backoffice
