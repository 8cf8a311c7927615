/*
 * Declares the journal wording and its duplicate rules as static functions, so callers hold the
 * rows and pass them in. Keep and Collapse thin out a finished list, while DecideClose tells the
 * caller what to do with a single close line before it is added.
 */
#pragma once

#include <QDateTime>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace ondel::trading {

// Wording of the trading journal's fill and close lines, refusal reasons, and the rules that keep
// the journal free of lines that say the same thing twice.
class TradeLog {
public:
    // Source equal to "server" makes a row eligible for hiding; any other value is treated as the
    // terminal's own.
    struct Row {
        QDateTime At;
        QString Message;
        QString Source;
        bool operator==(const Row&) const = default;
    };

    // Event is a line starting with "Position closed", Own is one built by CloseLine, and None
    // takes no part in duplicate checks.
    enum class CloseRowKind { None = 0, Event = 1, Own = 2 };
    // Replace means the new line takes the place of the lines at the returned indices.
    enum class CloseDecision { Add = 0, Skip = 1, Replace = 2 };

    // The limit is inclusive and applies only to pairing fills; placed lines are matched by tag
    // without a time limit.
    static constexpr qint64 DefaultKeepWindowMs = 30 * 1000;
    static constexpr qint64 DefaultCloseWindowMs = 5 * 60 * 1000;

    static const QRegularExpression& InternalTag();
    static const QRegularExpression& ServerTrade();
    static const QRegularExpression& LocalFill();
    static const QRegularExpression& CloseTicketRx();

    static QString FillLine(bool isBuy, double lots, const QString& symbol, const QString& priceText, qint64 ticket,
                            std::optional<qint64> elapsedMs);
    static QString CloseLine(bool isBuy, const QString& lotsText, const QString& symbol, const QString& priceText,
                             qint64 ticket, std::optional<qint64> elapsedMs);
    // Starts with the dot separator, ready to append to a line, or is empty when nothing can be
    // said.
    static QString RefusalReason(int status, const QString& code, const QString& body);
    static QString TagOf(const QString& message);
    static QString Clean(const QString& message);
    static bool SameLots(const QString& a, const QString& b);
    // (message, row index) of the rows to keep, in row order.
    static QList<std::pair<QString, int>> Keep(const QList<Row>& rows, std::optional<qint64> windowMs = std::nullopt);
    static QList<Row> Collapse(const QList<Row>& rows, std::optional<qint64> windowMs = std::nullopt);
    static std::pair<QString, CloseRowKind> CloseRow(const QString& message);
    static std::pair<QList<int>, CloseDecision> DecideClose(const QString& message,
                                                            const QList<std::pair<QString, QDateTime>>& lines,
                                                            const QDateTime& at,
                                                            std::optional<qint64> windowMs = std::nullopt);
};

}  // namespace ondel::trading
