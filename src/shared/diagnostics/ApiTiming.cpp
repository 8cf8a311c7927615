/*
 * Gathers the phases of one call and hands them to PerfLog::Api in Finish; Begin gives null while
 * the log is off, so its callers have to check the pointer.
 */
#include "shared/diagnostics/ApiTiming.h"

#include "shared/diagnostics/PerfLog.h"
#include "shared/diagnostics/UiOps.h"

namespace ondel::diagnostics {

std::shared_ptr<ApiTiming> ApiTiming::Begin(const QString& method, const QString& pathAndQuery) {
    if (!PerfLog::Enabled())
        return nullptr;
    return std::make_shared<ApiTiming>(method, pathAndQuery);
}

ApiTiming::ApiTiming(QString method, QString path) : _method(std::move(method)), _path(std::move(path)), _start(UiOps::Now()) {}

void ApiTiming::MarkHeaders() {
    std::int64_t expected = 0;
    // Zero stands for "not marked", so the exchange succeeds once and later marks change nothing.
    _headers.compare_exchange_strong(expected, UiOps::Now());
}

void ApiTiming::MarkDnsConnect(double dnsMs, double connectMs) {
    _dns = dnsMs;
    _connect = connectMs;
    _connectEnd = UiOps::Now();
}

void ApiTiming::MarkTlsDone() {
    // Without an earlier MarkDnsConnect there is no start to measure from, and _tls keeps its
    // value.
    if (_connectEnd != 0)
        _tls = UiOps::Ms(UiOps::Now() - _connectEnd);
}

void ApiTiming::MarkPhases(double dnsMs, double connectMs, double tlsMs) {
    _dns = dnsMs;
    _connect = connectMs;
    _tls = tlsMs;
}

void ApiTiming::Finish(int status) {
    const std::int64_t now = UiOps::Now();
    const std::int64_t headers = _headers.load();
    // Without a header mark, the time to headers equals the total.
    PerfLog::Api(_method, _path, status, UiOps::Ms(now - _start), UiOps::Ms((headers ? headers : now) - _start), _dns,
                 _connect, _tls);
}

}  // namespace ondel::diagnostics
