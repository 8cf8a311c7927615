#pragma once
#include <QString>
#include <optional>

namespace ondel::trading {

// Journal and result texts of the trader's break-even command.
class BreakEvenLog {
public:
    static inline const QString MarketClosed = QStringLiteral("Market closed");

    static QString Line(const QString& label, const QString& stopLossText, std::optional<qint64> elapsedMs);
    static std::optional<QString> Summary(int positions, int moved, int notInProfit, int failed, int marketClosed);
    static QString Result(int moved, int skipped, int marketClosed);
    static bool IsMarketClosed(const QString& refusal);
};

// The question asked when the terminal is closed while smart rules are armed.
class ArmedRulesClose {
public:
    static bool NeedsConfirm(bool managerOn, int armedRules, bool systemShutdown);
    static QString Text(int armedRules);
};

// The per-account key: host trimmed and lower-cased, "|", account trimmed.
class AccountSettingsKey {
public:
    static QString For(const QString& host, const QString& account);
};

}  // namespace ondel::trading
