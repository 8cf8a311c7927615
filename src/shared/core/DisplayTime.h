#pragma once
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <optional>

namespace ondel::core {

// The one process-wide display zone: "UTC" (default), "Local" (the computer's zone) or "Broker"
// (New York, where the trading day starts at 17:00). Instants are QDateTime values; a clock time is
// the instant converted into the display zone (read its date() and time()).
class DisplayTime : public QObject {
    Q_OBJECT
public:
    static inline const QString Utc = QStringLiteral("UTC");
    static inline const QString Local = QStringLiteral("Local");
    static inline const QString Broker = QStringLiteral("Broker");
    static const QStringList& Modes();
    static constexpr int BrokerRolloverHours = 17;

    // The object that raises Changed after the mode has changed.
    static DisplayTime* Instance();

    static QString Normalize(const QString& mode);
    static QString ModeLabel(const QString& mode);
    static QString Mode();
    static void SetMode(const QString& mode);

    static QTimeZone LocalZone();
    static void SetLocalZone(const QTimeZone& zone);
    static QTimeZone NewYork();
    static std::optional<QTimeZone> Find(const QStringList& identifiers);
    static QTimeZone Zone(const QString& mode);

    static QDateTime Of(const QDateTime& t);
    static QDateTime Of(const QDateTime& t, const QString& mode);
    static QDateTime OfMs(qint64 ms);
    static QDate TradingDate(const QDateTime& t, const QString& mode);
    static QDateTime DayStart(const QDate& date, const QString& mode);
    static QDateTime StartOfToday(const QDateTime& now);
    static QDateTime StartOfToday(const QDateTime& now, const QString& mode);

    static QString Format(const QDateTime& t, const QString& format);
    static QString FormatIso(const QString& text, const QString& format);
    static QString Offset(int offsetSeconds);
    static QString Abbrev();
    static QString Abbrev(const QString& mode, const QDateTime& at);
    static QString Explain();
    static QString Explain(const QString& mode, const QDateTime& at);

    // A date-time text read with the invariant culture; a text without an offset is UTC. In UTC.
    static std::optional<QDateTime> ParseUtc(const QString& text);

signals:
    void Changed();

private:
    DisplayTime() = default;
};

}  // namespace ondel::core

namespace ondel::trading {
using core::DisplayTime;
}  // namespace ondel::trading
