#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <QStringList>

#include <mutex>
#include <optional>

// Faults that tests switch on through the /dev/ routes.
struct FaultRule {
    QString PathPrefix;        // matched against the request path
    QStringList QueryItems;    // "key=value" pairs the request's query must all hold (from a "?" in the rule's path)
    QString Method;            // empty: any method
    int Status = 0;            // 0: answer normally (after the delay)
    QString Error;             // "error" of the refusal body; empty gives a bare status body
    int DelayMs = 0;
    int Remaining = 1;         // answers it still affects; negative: until reset
    QByteArray RetryAfter;     // Retry-After header, when set
    QString Drop;              // "before": the connection closes unanswered and nothing is done;
                               // "after": the request is carried out, then the connection closes unanswered
    // Set: the answer is this body as sent (status 200 unless given) and nothing is done: a text is the body
    // itself (a proxy's page, an empty or cut answer), any other JSON value goes as written (a damaged answer).
    std::optional<QByteArray> Body;
    QByteArray BodyType = "text/html";
    bool Acted = false;        // with Body: the request is carried out first, then its answer replaced
    int Truncate = -1;         // 0 or more: the request is carried out and its answer cut to that many bytes
    // The route's last answer handed back again (a proxy's copy, status and body), and nothing is done: an answer
    // that names another change. Before any answer on the route, an empty object.
    bool Previous = false;
};

// One answer as it was sent, for a proxy that hands it back again.
struct SentAnswer {
    int Status = 200;
    QByteArray Body;
};

// One request as it arrived, for tests that check exactly what a client sent: the encoded target, the names
// (never the values) of the cookies and the body with secret values replaced; and what its handler moved ("balance",
// "position", "order"), whatever the answer became.
struct LoggedRequest {
    QString Method;
    QString Target;
    QStringList Cookies;
    QByteArray Body;
    QStringList Moved;
    quint64 Number = 0;       // in arrival order, for the handler's effect to find its entry
};

class Controls {
public:
    // The first rule that matches, counted down; nothing when no fault applies.
    std::optional<FaultRule> Take(const QString& method, const QString& path, const QString& query = {});
    void Add(const FaultRule& rule) { _rules.append(rule); }
    void Reset();

    // Ticket refusals: the next N ticket requests are answered with this status.
    int TicketRefusals = 0;
    int TicketRefusalStatus = 503;

    QSet<QString> StalledStreams;    // "prices", "trading", "events": nothing is sent, pings go unanswered
    QSet<QString> ClosedSymbols;     // market forced shut for these symbols
    // Candle answers of a symbol that a chart must not take: "fallback" (marked as from the fallback source),
    // "old" (the history ends AgeDays ago) or "empty".
    struct CandleFault {
        QString Mode;
        int AgeDays = 30;
        int Remaining = -1;          // answers it still affects; negative: until reset
    };
    QHash<QString, CandleFault> CandleFaults;  // by symbol
    // The fault for the next candle answer of the symbol, counted down; nothing when none applies.
    std::optional<CandleFault> TakeCandleFault(const QString& symbol);
    bool AlwaysOpen = false;         // sessions ignored, so tests run on any day
    QByteArray Branding;             // the broker-branding answer when set (a test's broker look)

    // Whether a symbol trades now: forced shut, else open always or by its sessions.
    bool IsOpen(const QString& symbol, bool inSession) const {
        return !ClosedSymbols.contains(symbol) && (AlwaysOpen || inSession);
    }

    // Every trader request in arrival order as "METHOD /path" (controls not included), for tests that check
    // the order in which a client calls.
    void LogRequest(const QString& line);
    QStringList Requests() const;
    // The entry's number.
    quint64 LogEntry(LoggedRequest entry);
    void LogMoved(quint64 number, const QStringList& moved);
    QList<LoggedRequest> Entries() const;
    void ClearRequests();

    // Staff lists that may be cut stop after this many rows (x-truncated, x-total-count, x-row-limit); 0: no cut.
    int RowLimit = 0;
    // The last 2xx answer of each route (method and path with its ids as "*"), kept over resets: answers, not faults.
    QHash<QString, SentAnswer> LastAnswers;
    // How long a dealer's offer lasts, in place of the broker's offer expiry (which is whole seconds from 10);
    // 0: the broker's setting.
    int OfferMs = 0;
    // A transfer between accounts is booked at once instead of waiting for a second staff member.
    bool TransferAtOnce = false;
    // By account: a balance movement that the account's period summaries show in no line, as a book that does not
    // reconcile.
    QHash<QString, double> SummaryOff;

private:
    QList<FaultRule> _rules;
    mutable std::mutex _requestsLock;
    QStringList _requests;
    QList<LoggedRequest> _entries;
    quint64 _nextEntry = 1;
};
