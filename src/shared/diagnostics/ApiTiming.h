#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

namespace ondel::diagnostics {

// The timing of one server call while the performance log is on; written as one "api" record.
// The transport marks the headers, the connect phases of a new connection and the TLS handshake.
class ApiTiming {
public:
    // None while the performance log is off.
    static std::shared_ptr<ApiTiming> Begin(const QString& method, const QString& pathAndQuery);

    ApiTiming(QString method, QString path);
    // The first mark wins.
    void MarkHeaders();
    void MarkDnsConnect(double dnsMs, double connectMs);
    // TLS time runs from the end of the connect to now.
    void MarkTlsDone();
    // The phases of a new connection measured by the transport itself (−1 where not measured).
    void MarkPhases(double dnsMs, double connectMs, double tlsMs);
    // Writes the record; status 0 when no answer came.
    void Finish(int status);

    double DnsMs() const { return _dns; }
    double ConnectMs() const { return _connect; }
    double TlsMs() const { return _tls; }

private:
    QString _method;
    QString _path;
    std::int64_t _start;
    std::atomic<std::int64_t> _headers{0};
    std::int64_t _connectEnd = 0;
    double _dns = -1;
    double _connect = -1;
    double _tls = -1;
};

}  // namespace ondel::diagnostics
