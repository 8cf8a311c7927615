#pragma once

#include "shared/io/Json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::backoffice {

// When the market traded at an asked price, and how exactly.
struct PriceTimeAnswer {
    std::optional<QDateTime> At;
    QString Precision;
    QString Series;

    bool Found() const { return At.has_value(); }
    static PriceTimeAnswer NotFound() { return {}; }
    static PriceTimeAnswer FromJson(const io::JsonElement& element);

    bool operator==(const PriceTimeAnswer&) const = default;
};

// The dry-run answer of a manual position: the server's own texts, empty when missing.
struct ManualPreview {
    QString OpenPrice;
    QString FloatingPnl;
    QString MarginUsedAfter;
    QString MarginLevelAfter;
    QString StopOutLevel;
    QString Currency;
    QString Refused;

    static ManualPreview FromJson(const io::JsonElement& element);

    bool operator==(const ManualPreview&) const = default;
};

// Open-time texts of manual positions, always UTC.
class OpenTimeText {
public:
    static inline const QString Format = QStringLiteral("d MMM yyyy HH:mm:ss");
    static const QStringList& Accepted();
    static inline const QString NotFound = QStringLiteral("price not found in history \u2014 set the time manually");
    static inline const QString UseLookup = QStringLiteral("use the price's time");
    static inline const QString BadTime = QStringLiteral("Open time: like 29 Oct 2026 14:05:00 (UTC)");

    static QString Show(const QDateTime& time);
    static std::optional<QDateTime> TryParse(const QString& text);
    static QString Precision(const PriceTimeAnswer& answer);
};

}  // namespace ondel::backoffice
