#pragma once

#include "shared/api/records/JsonBody.h"
#include "shared/backoffice/accounts/GroupsAndSymbols.h"
#include "shared/backoffice/records/BrokerSymbol.h"
#include "shared/io/Json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::backoffice {

// The settings a bulk edit changes on every ticked symbol; an absent one stays as it is.
struct BulkSet {
    std::optional<bool> Enabled;
    std::optional<QString> MarkupPoints;
    std::optional<QString> SwapLong;
    std::optional<QString> SwapShort;
    std::optional<QString> MaxLot;
    std::optional<QList<SymbolSession>> Sessions;

    bool IsEmpty() const { return !Enabled && !MarkupPoints && !SwapLong && !SwapShort && !MaxLot && !Sessions; }
    bool operator==(const BulkSet&) const = default;
};

// One bulk request: the broker symbol ids it changes and its "set" object.
struct BulkCall {
    QStringList Ids;
    api::JsonBody::Object Set;
};

class BulkPlan {
public:
    static inline const QString UnsavedReason = SymbolMenu::NoConfigReason;
    static bool Num(const std::optional<QString>& text);
    static QString Check(const BulkSet& set, bool anyTicked);
    // The calls for the ticked symbols that have settings of their own; the markup goes per pip value.
    // Symbols without a BrokerSymbolId are in no call (Unsaved lists them).
    static QList<BulkCall> Calls(const QList<BrokerSymbol>& symbols, const BulkSet& set);
    static QList<BrokerSymbol> Unsaved(const QList<BrokerSymbol>& symbols);
};

struct BulkRowResult {
    QString Id;
    QString Symbol;
    bool Ok = false;
    QString Error;
    bool operator==(const BulkRowResult&) const = default;
};

// The results of one bulk run, gathered call by call; rows are only ever added.
class BulkOutcome {
public:
    static inline const QString NoAnswer = QStringLiteral("The server gave no answer for this symbol");
    QList<BulkRowResult> Rows;

    void AddCall(const QStringList& ids, const io::JsonElement& answer, const QHash<QString, QString>& namesById);
    void AddRefused(const QStringList& ids, const QString& error, const QHash<QString, QString>& namesById);
    // Ticked symbols that were never sent, each failed with the reason.
    void AddUnsaved(const QList<BrokerSymbol>& symbols);

    int Changed() const;
    int Failed() const { return int(Rows.size()) - Changed(); }
    QList<BulkRowResult> Failures() const;
    QString Summary() const;
    QString SameReason() const;
    QString Toast() const;
};

}  // namespace ondel::backoffice
