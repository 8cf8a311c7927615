#pragma once
#include "shared/trading/SmartRules.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

namespace ondel::trading {

// Where the smart-rule state of one account lives and how it is written: one JSON object mapping each
// position id to {"BreakEvenDone", "PartialDone", "ArmedVolume", "LastRequestedSl"}.
class SmartRulesFiles {
public:
    using StateMap = QMap<QString, SmartRules::State>;

    static inline const QString FolderName = QStringLiteral("smart-rules");
    static inline const QString LegacyFileName = QStringLiteral("smart-rules-state.json");

    static QString PathFor(const QString& dataFolder, const QString& server, const QString& account);
    static QString Safe(const QString& text);
    static bool ShouldMigrate(bool newFileExists, bool legacyFileExists);

    static QByteArray ToJson(const StateMap& states);
    // None when the text is not a JSON object of position objects.
    static std::optional<StateMap> Parse(QByteArrayView text);
};

}  // namespace ondel::trading
