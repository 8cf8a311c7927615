#pragma once

#include "shared/backoffice/records/SymbolSession.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QTimeZone>

#include <memory>
#include <optional>
#include <utility>

namespace ondel::backoffice {

// A symbol's sessions typed as one line ("MON 00:00-24:00 ; TUE 00:00-24:00") and the category words of the
// sessions cell and dialog.
class SymbolSessions {
public:
    static const QStringList& Days();
    static bool IgnoresSessions(const QString& category);
    static bool HasDailyBreak(const QString& category);
    static QString CellText(const QString& category, bool ownSessions);
    static QString DefaultRule(const QString& category);
    static QString DialogHelp(const QString& category);
    // The windows read and the first problem (empty when the whole text is valid). Windows read before a
    // problem are returned too but must not be saved.
    static std::pair<QList<SymbolSession>, QString> Parse(const QString& text);
    static bool TimeOk(const QString& text);
};

// One editable session window; rows are told apart by identity.
class HoursRow {
public:
    HoursRow() = default;
    HoursRow(QString kind, int day, QString open, QString close)
        : Kind(std::move(kind)), Day(day), Open(std::move(open)), Close(std::move(close)) {}
    QString Kind = QStringLiteral("TRADE");
    int Day = 0;
    QString Open;
    QString Close;
    QString Error;
    SymbolSession ToSession() const { return {Kind, Day, Open, Close}; }
};
using HoursRowPtr = std::shared_ptr<HoursRow>;

// The trading-hours editor: rows as typed, repaired across midnight, checked row by row and ordered for the
// save that carries each row's kind.
class HoursModel {
public:
    static inline const QString TradeKind = QStringLiteral("TRADE");
    static inline const QString QuoteKind = QStringLiteral("QUOTE");
    static inline const QString DefaultLine = QStringLiteral("Empty = FX default week");
    static inline const QString QuoteRefusalText = QStringLiteral("Quote sessions arrive with the next server update");
    static const QList<int>& DayOrder();
    static const QStringList& DayShort();

    explicit HoursModel(const QList<SymbolSession>& sessions = {});

    QList<HoursRowPtr> Rows;
    bool QuoteLocked = false;
    QString QuoteLockReason;

    QList<HoursRowPtr> For(const QString& kind, int day) const;
    int Count(const QString& kind) const;
    HoursRowPtr Add(const QString& kind, int day, const QString& open, const QString& close);
    bool Remove(const HoursRowPtr& row);
    void Clear(const QString& kind);
    void ApplyPreset(const SymbolHoursPreset& preset);
    void LockQuote(const QString& reason);

    static std::optional<int> Minutes(const QString& text, bool endOfDay);
    static QString Hhmm(int minutes);

    int Normalize();
    QList<std::pair<HoursRowPtr, QString>> Validate() const;
    bool Prepare();
    QList<HoursRowPtr> PayloadRows() const;
    static QStringList MarkServerErrors(const QList<HoursRowPtr>& sent, const QList<std::pair<int, QString>>& errors);
    // The (row index, message) pairs of a refused sessions save: field errors named "sessions[i]…".
    static QList<std::pair<int, QString>> ServerRowErrors(const QString& errorBody);

private:
    bool Skipped(const HoursRow& r) const { return QuoteLocked && r.Kind == QuoteKind; }
};

// The symbol's week as seen in UTC, the broker's zone and the staff member's own zone.
class HoursPreview {
public:
    using Window = std::pair<int, int>;   // minutes from local midnight, from < to ≤ 1440
    struct DayLine {
        int Day = 0;
        QString Name;
        QString Utc;
        QString Broker;
        QString Local;
        bool operator==(const DayLine&) const = default;
    };
    // An IANA id (a Windows zone name is mapped); UTC for a blank or unknown id.
    static QTimeZone Zone(const QString& id);
    static QString ZoneLabel(const QTimeZone& zone, const QDateTime& at);
    static QList<Window> Merge(QList<Window> windows);
    static QString Text(const QList<Window>& windows);
    static QMap<int, QList<Window>> InZone(const QList<SymbolSession>& sessions, const QTimeZone& zone, const QDateTime& now);
    static QList<DayLine> Week(const QList<SymbolSession>& sessions, const QString& kind, const QString& brokerZoneId,
                               const QTimeZone& local, const QDateTime& now);
};

}  // namespace ondel::backoffice
