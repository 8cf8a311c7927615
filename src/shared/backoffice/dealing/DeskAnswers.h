#pragma once

#include "shared/api/ApiResult.h"
#include "shared/io/Json.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace ondel::backoffice {

// A requote or refusal of an order that met the slippage cap.
class SlippageCapAnswer {
public:
    // A string as sent, a number as "0.########"; empty otherwise.
    static QString Num(const io::JsonElement& o, QStringView name);
    // (text, requoted); none when the answer is not about the slippage cap.
    static std::optional<std::pair<QString, bool>> Of(bool ok, int status, const std::optional<io::JsonElement>& value,
                                                      const QByteArray& errorBody);
};

// The note under a list the server cut at its row limit.
class ListCap {
public:
    static QString Note(bool truncated, std::optional<int> totalCount, std::optional<int> rowLimit, int shown, const QString& noun);
    template <typename T>
    static QString Note(const api::ApiResult<T>& r, int shown, const QString& noun) {
        return Note(r.Truncated(), r.TotalCount(), r.RowLimit(), shown, noun);
    }
};

// The answer of the staff's bulk close of an account's positions (the terminal's own reading is apart).
struct BulkCloseResult {
    int Requested = 0;
    int Successful = 0;
    int Failed = 0;
    QList<std::pair<QString, QString>> Failures;   // (position id, error)

    bool operator==(const BulkCloseResult&) const = default;

    static BulkCloseResult Parse(const io::JsonElement& body);
    // Positions not closed: the failures counted or listed, or those requested and not reported closed.
    int NotClosed() const;
    using Label = std::function<QString(const QString& positionId)>;
    // (text, ok); ok only when every requested position closed.
    std::pair<QString, bool> Message(const QString& accountNumber, const Label& label) const;
    std::pair<QString, bool> ShortMessage(const QString& accountNumber, const Label& label) const;
};

// Which audit actions are dealing-desk decisions, and their short kind words.
class DealingAudit {
public:
    static bool IsDeskDecision(const QString& action, const QString& actionLabel);
    static QString Kind(const QString& action);
};

// Words of the dealing activity and closed-trades panels.
class Bo1097Words {
public:
    static QString Count(int n);
    static QString Updated(const QDateTime& utc);
    static QString Closed(const QString& range, const QString& count, bool one);
    static QString ActivityLabel(const QString& label);
};

class ActivityTime {
public:
    static std::optional<QDateTime> Parse(const QString& s);
    // Rows with a readable time first, newest first; ties and rows without a time keep their order.
    template <typename Row, typename At>
    static QList<Row> NewestFirst(const QList<Row>& rows, At&& at) {
        struct Timed {
            qsizetype Index;
            std::optional<qint64> Ms;
        };
        std::vector<Timed> timed;
        timed.reserve(size_t(rows.size()));
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const std::optional<QDateTime> t = Parse(at(rows[i]));
            timed.push_back({i, t ? std::optional<qint64>(t->toMSecsSinceEpoch()) : std::nullopt});
        }
        std::stable_sort(timed.begin(), timed.end(), [](const Timed& a, const Timed& b) {
            if (a.Ms.has_value() != b.Ms.has_value())
                return a.Ms.has_value();
            return a.Ms && *a.Ms > *b.Ms;
        });
        QList<Row> out;
        out.reserve(rows.size());
        for (const Timed& t : timed)
            out.append(rows[t.Index]);
        return out;
    }
};

}  // namespace ondel::backoffice
