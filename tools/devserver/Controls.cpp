/*
 * Holds the faults that tests switch on and the record of requests that arrived. Take and
 * TakeCandleFault each hand out a copy of a fault and use up one of its counted answers, while
 * Reset drops the pending ones. The request logs sit behind one mutex, and LogEntry's number lets
 * LogMoved find its entry later.
 */
#include "Controls.h"

#include <algorithm>

// Rules are tried in the order added, so an earlier broad prefix hides a later narrower one.
std::optional<FaultRule> Controls::Take(const QString& method, const QString& path, const QString& query) {
    const QStringList items = query.split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < _rules.size(); ++i) {
        FaultRule& rule = _rules[i];
        if (!path.startsWith(rule.PathPrefix))
            continue;
        // Pairs match as exact text in any order, and extra ones are ignored: "tf=D1" matches
        // "a=1&tf=D1". A rule without pairs passes.
        if (!std::all_of(rule.QueryItems.cbegin(), rule.QueryItems.cend(), [&](const QString& item) { return items.contains(item); }))
            continue;
        if (!rule.Method.isEmpty() && rule.Method.compare(method, Qt::CaseInsensitive) != 0)
            continue;
        // Copied first because removeAt ends the reference's life. A count of 2 serves two calls
        // and goes with the second; zero or less is never counted down.
        FaultRule taken = rule;
        if (rule.Remaining > 0 && --rule.Remaining == 0)
            _rules.removeAt(i);
        return taken;
    }
    return std::nullopt;
}

// AlwaysOpen, LastAnswers and the request logs keep their contents.
void Controls::Reset() {
    _rules.clear();
    TicketRefusals = 0;
    TicketRefusalStatus = 503;
    StalledStreams.clear();
    ClosedSymbols.clear();
    CandleFaults.clear();
    Branding.clear();
    RowLimit = 0;
    TransferAtOnce = false;
    OfferMs = 0;
    SummaryOff.clear();
}

std::optional<Controls::CandleFault> Controls::TakeCandleFault(const QString& symbol) {
    const auto it = CandleFaults.find(symbol);
    if (it == CandleFaults.end())
        return std::nullopt;
    const CandleFault fault = *it;
    if (it->Remaining > 0 && --it->Remaining == 0)
        CandleFaults.erase(it);
    return fault;
}

void Controls::LogRequest(const QString& line) {
    std::lock_guard lock(_requestsLock);
    if (_requests.size() >= 10000)   // a long soak must not grow without bound
        _requests.removeFirst();
    _requests.append(line);
}

QStringList Controls::Requests() const {
    std::lock_guard lock(_requestsLock);
    return _requests;
}

quint64 Controls::LogEntry(LoggedRequest entry) {
    std::lock_guard lock(_requestsLock);
    if (_entries.size() >= 2000)
        _entries.removeFirst();
    // Numbering continues after a clear, so a late LogMoved cannot hit a newer entry.
    entry.Number = _nextEntry++;
    _entries.append(std::move(entry));
    return _entries.back().Number;
}

void Controls::LogMoved(quint64 number, const QStringList& moved) {
    std::lock_guard lock(_requestsLock);
    // The entry is the last one but for requests that arrived while the handler ran; it is gone after a clear.
    for (auto it = _entries.rbegin(); it != _entries.rend(); ++it)
        if (it->Number == number) {
            it->Moved = moved;
            return;
        }
}

// Returns a copy, so the caller can walk it after the lock is released.
QList<LoggedRequest> Controls::Entries() const {
    std::lock_guard lock(_requestsLock);
    return _entries;
}

void Controls::ClearRequests() {
    std::lock_guard lock(_requestsLock);
    _requests.clear();
    _entries.clear();
}
