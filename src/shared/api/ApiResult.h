#pragma once

#include "shared/api/ApiFailure.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace ondel::api {

using ApiHeaders = QMap<QString, QString>;

namespace detail {
// A header read as a decimal 32-bit integer with optional blanks and sign; none otherwise.
std::optional<int> HeaderInt(const ApiHeaders& headers, const QString& name);
}

// The result of every server call. Server and transport failures come back here with Ok false and Error
// set, never as exceptions.
template <typename T>
class ApiResult {
public:
    using Headers_t = std::shared_ptr<const ApiHeaders>;

    ApiResult() = default;
    ApiResult(bool ok, T value, QString error, int status, QString errorBody)
        : _ok(ok), _value(std::move(value)), _error(std::move(error)), _status(status), _errorBody(std::move(errorBody)) {}

    static ApiResult Success(T value, int status) { return ApiResult(true, std::move(value), QString(), status, QString()); }
    // Callers without an answer pass status 0 and an empty body.
    static ApiResult Fail(const QString& error, int status, const QString& body) {
        return ApiResult(false, T{}, error, status, body);
    }
    // A change that went out and got no usable answer: status 0, the wording below, the raw answer if any.
    static ApiResult Unknown(const QString& body = QString()) {
        return Fail(OutcomeUnknownText(), 0, body).WithDelivery(Delivery::OutcomeUnknown);
    }
    // Tells that the outcome is being checked; never an invitation to send again.
    static QString OutcomeUnknownText() {
        return QStringLiteral("Sent, but the answer was lost. Checking whether it went through.");
    }

    bool Ok() const { return _ok; }
    const T& Value() const { return _value; }
    const QString& Error() const { return _error; }
    int Status() const { return _status; }
    const QString& ErrorBody() const { return _errorBody; }
    std::optional<double> ServerMs() const { return _serverMs; }
    // Known for successes and for every answered failure.
    Delivery DeliveryState() const { return _delivery; }
    bool OutcomeUnknown() const { return !_ok && _delivery == Delivery::OutcomeUnknown; }
    bool NotSent() const { return !_ok && _delivery == Delivery::NotSent; }
    // The answer's "x-" headers, names lower-cased; results without any share one empty map.
    const ApiHeaders& Headers() const { return *HeadersPtr(); }
    const Headers_t& HeadersPtr() const { return _headers ? _headers : EmptyHeaders(); }

    bool Truncated() const {
        const auto it = Headers().constFind(QStringLiteral("x-truncated"));
        return it != Headers().cend() && *it == u"true";
    }
    std::optional<int> TotalCount() const { return detail::HeaderInt(Headers(), QStringLiteral("x-total-count")); }
    std::optional<int> RowLimit() const { return detail::HeaderInt(Headers(), QStringLiteral("x-row-limit")); }

    // A copy carrying the server time and headers of the answer.
    ApiResult WithServerMs(std::optional<double> serverMs) const {
        ApiResult copy = *this;
        copy._serverMs = serverMs;
        return copy;
    }
    ApiResult WithDelivery(Delivery delivery) const {
        ApiResult copy = *this;
        copy._delivery = delivery;
        return copy;
    }
    ApiResult WithHeaders(Headers_t headers) const {
        ApiResult copy = *this;
        copy._headers = std::move(headers);
        return copy;
    }

    static const Headers_t& EmptyHeaders() {
        static const Headers_t empty = std::make_shared<const ApiHeaders>();
        return empty;
    }

    // Headers compare as the same map object, not by content.
    bool operator==(const ApiResult& other) const {
        const bool sameMs = _serverMs.has_value() == other._serverMs.has_value()
            && (!_serverMs || *_serverMs == *other._serverMs || (std::isnan(*_serverMs) && std::isnan(*other._serverMs)));
        return _ok == other._ok && _value == other._value && _error == other._error && _status == other._status
            && _errorBody == other._errorBody && _delivery == other._delivery && sameMs && HeadersPtr() == other.HeadersPtr();
    }

private:
    bool _ok = false;
    T _value{};
    QString _error;
    int _status = 0;
    QString _errorBody;
    std::optional<double> _serverMs;
    Headers_t _headers;
    Delivery _delivery = Delivery::Known;
};

}  // namespace ondel::api
