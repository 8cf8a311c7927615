#pragma once

#include "shared/io/Json.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ondel::api {

// Turns raw server and transport error texts into plain sentences; the raw text goes to the error log
// through RawLog.
class PlainError {
public:
    static inline const QString Generic = QStringLiteral("Something went wrong. Try again.");
    static inline const QString Unreadable = QStringLiteral("The server's answer could not be read. Try again.");
    static inline const QString CouldNotLoad = QStringLiteral("Could not load. Try again.");
    static inline const QString NoAnswer = QStringLiteral("The server did not answer in time. Try again.");
    static inline const QString Unreachable = QStringLiteral("Could not reach the server. Check your connection.");
    static inline const QString PricesUnavailable = QStringLiteral("Live prices unavailable.");
    static inline const QString PricesInterrupted = QStringLiteral("Live prices interrupted.");
    static inline const QString TradingBriefly = QStringLiteral("Trading is briefly unavailable. Try again in a moment.");
    static inline const QString NotProcessed = QStringLiteral("Could not be processed.");
    static inline const QString EmailFailed = QStringLiteral("The e-mail could not be sent.");
    static inline const QString GroupMinVolumeCode = QStringLiteral("GROUP_MIN_VOLUME");
    static inline const QString MinVolumeStepCode = QStringLiteral("MIN_VOLUME_STEP");
    static inline const QString ChartSettingsUnread =
        QStringLiteral("chart settings could not be read from the server, nothing saved");

    // Sentences the terminal words for the user itself. Map keeps them as written; only a raw error the
    // terminal appended in brackets (" (" + error + ")") is mapped, on its own.
    static const QStringList& OwnSentences();

    using Sink = std::function<void(const QString&)>;
    // The raw-error sink; none until the application sets it. A failing sink is ignored.
    static Sink RawLog();
    static void SetRawLog(Sink sink);

    static QString Key(const QString& text);
    // raw: the error text; terminal: the terminal's wording; body: the failed answer's raw text.
    static QString Map(const std::optional<QString>& raw, bool terminal, const std::optional<QString>& body = std::nullopt);
    static bool IsPlain(const QString& text, bool terminal);
    // Hands a non-empty raw text to the sink and returns the sentence.
    static QString Log(const QString& raw, const QString& sentence);

    static std::optional<io::JsonElement> Root(const std::optional<QString>& body);
    static QString BodyCode(const std::optional<QString>& body);
    static std::optional<double> BodyNumber(const std::optional<QString>& body, const QString& name);
    static QStringList BodyStrings(const std::optional<QString>& body, const QString& name);

    static QString GroupMinVolume(const QString& text, const std::optional<QString>& body, bool terminal);
    static QString MinVolumeStep(const std::optional<QString>& body);
};

}  // namespace ondel::api
