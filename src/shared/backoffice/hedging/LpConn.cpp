#include "shared/backoffice/hedging/LpConn.h"

#include "shared/trading/numbers/NumberText.h"

namespace ondel::backoffice {

using api::JsonBody;
using core::ExactDecimal;

namespace {
const QString NoSpaces = QStringLiteral("must have no spaces");

// Blanks, a leading or trailing sign and a decimal point; no group separators.
std::optional<ExactDecimal> ConnDecimal(const QString& text) {
    QString t = text.trimmed();
    if (t.endsWith(u'-') || t.endsWith(u'+')) {
        const QChar sign = t.back();
        t.chop(1);
        t = QString(sign) + t.trimmed();
    }
    if (t.contains(u',') || t.contains(u'e', Qt::CaseInsensitive))
        return std::nullopt;
    const auto d = ExactDecimal::Parse(t);
    return d && d->IsValid() ? d : std::nullopt;
}

std::optional<QString> ConnUnitsAs(const std::optional<QString>& text, QStringView pattern) {
    if (!text)
        return std::nullopt;
    const auto d = trading::NumberText::ReadDecimal(text->trimmed());
    return d && d->IsValid() ? d->Format(pattern) : *text;
}

QString ConnSerialized(const JsonBody::Value& v) { return JsonBody::Serialize(v).value_or(QString()); }
}  // namespace

LpConnText::Codes LpConnText::Roles() { return {{QStringLiteral("TRADE"), QStringLiteral("Trading")}, {QStringLiteral("QUOTE"), QStringLiteral("Prices")}}; }

LpConnText::Codes LpConnText::Dialects() {
    return {{QStringLiteral("FIX44"), QStringLiteral("FIX 4.4")}, {QStringLiteral("CSERVER"), QStringLiteral("Venue API")}};
}

LpConnText::Codes LpConnText::TlsModes() {
    return {{QStringLiteral("WEBPKI"), QStringLiteral("On")},
            {QStringLiteral("NATIVE"), QStringLiteral("On \u00B7 Windows certificates")},
            {QStringLiteral("OFF"), QStringLiteral("Off")}};
}

QString LpConnText::Stat(int count) { return QString::number(count) + QStringLiteral(" CONNECTION") + (count == 1 ? QString() : QStringLiteral("S")); }

QString LpConnText::Label(const Codes& codes, const QString& code) {
    for (const auto& [c, label] : codes)
        if (c == code)
            return label;
    return code;
}

LpConn::Draft LpConn::Draft::Of(const LpConnection& c) {
    return {c.LiquidityProviderId, c.Role,     c.Dialect, c.Host, QString::number(c.Port), c.SenderCompId, c.TargetCompId, c.SenderSubId,
            c.TargetSubId,         c.Username, c.Tls,     c.TlsServerName, QString::number(c.HeartbeatSecs), c.ResetSeqOnLogon, c.Enabled};
}

LpConn::Draft LpConn::Draft::New(const QString& providerId) {
    Draft d;
    d.ProviderId = providerId;
    d.Role = QStringLiteral("TRADE");
    d.Dialect = QStringLiteral("FIX44");
    d.Tls = QStringLiteral("WEBPKI");
    d.Heartbeat = QStringLiteral("30");
    return d;
}

const QRegularExpression& LpConn::FixText() {
    static const QRegularExpression re(QStringLiteral("^[\\x21-\\x7e]+$"));
    return re;
}

const QRegularExpression& LpConn::HostName() {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9.-]+$"));
    return re;
}

const QRegularExpression& LpConn::Digits() {
    static const QRegularExpression re(QStringLiteral("^[0-9]+$"));
    return re;
}

ExactDecimal LpConn::MaxUnits() { return ExactDecimal(99'999'999'999'999LL); }

std::optional<QString> LpConn::Text(const std::optional<QString>& value, const QString& label, int maxLength, const QRegularExpression& pattern,
                                    const QString& rule, bool required) {
    const QString t = value.value_or(QString()).trimmed();
    if (t.isEmpty())
        return required ? std::optional<QString>(label + QStringLiteral(" is required")) : std::nullopt;
    if (t.size() > maxLength)
        return label + QStringLiteral(" must be at most ") + QString::number(maxLength) + QStringLiteral(" characters");
    if (!pattern.match(t).hasMatch())
        return label + u' ' + rule;
    return std::nullopt;
}

std::optional<int> LpConn::Int(const QString& text, int minimum, int maximum) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 9 || !Digits().match(t).hasMatch())
        return std::nullopt;
    const int v = t.toInt();
    return v >= minimum && v <= maximum ? std::optional<int>(v) : std::nullopt;
}

std::optional<QString> LpConn::Opt(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

std::optional<QString> LpConn::Problem(const Draft& d, bool hasSymbols) {
    if (d.ProviderId.isEmpty())
        return QStringLiteral("choose a provider");
    if (auto p = Text(d.Host, QStringLiteral("host"), 253, HostName(), QStringLiteral("must be a host name or IP address (no scheme, port or spaces)"), true))
        return p;
    if (!Int(d.Port, 1, 65535))
        return QStringLiteral("port must be 1 to 65535");
    const std::pair<const QString*, const char*> ids[] = {
        {&d.SenderCompId, "SenderCompID"}, {&d.TargetCompId, "TargetCompID"}, {&d.SenderSubId, "SenderSubID"}, {&d.TargetSubId, "TargetSubID"}, {&d.Username, "username"}};
    for (int i = 0; i < 5; ++i)
        if (auto p = Text(*ids[i].first, QString::fromLatin1(ids[i].second), 64, FixText(), NoSpaces, i < 2))
            return p;
    if (auto p = Text(d.TlsServerName, QStringLiteral("TLS server name"), 253, HostName(), QStringLiteral("must be a host name"), false))
        return p;
    if (d.Tls == u"OFF" && !d.TlsServerName.trimmed().isEmpty())
        return QStringLiteral("a TLS server name needs TLS on");
    if (!Int(d.Heartbeat, 1, 300))
        return QStringLiteral("heartbeat must be 1 to 300 seconds");
    if (d.Dialect == u"CSERVER" && d.Enabled && !hasSymbols)
        return LpConnText::VenueApiNeedsSymbols;
    return std::nullopt;
}

JsonBody::Object LpConn::Fields(const Draft& d) {
    return {{QStringLiteral("role"), d.Role},
            {QStringLiteral("dialect"), d.Dialect},
            {QStringLiteral("host"), d.Host.trimmed()},
            {QStringLiteral("port"), Int(d.Port, 0, 65535).value_or(0)},
            {QStringLiteral("senderCompId"), d.SenderCompId.trimmed()},
            {QStringLiteral("targetCompId"), d.TargetCompId.trimmed()},
            {QStringLiteral("senderSubId"), Opt(d.SenderSubId)},
            {QStringLiteral("targetSubId"), Opt(d.TargetSubId)},
            {QStringLiteral("username"), Opt(d.Username)},
            {QStringLiteral("tls"), d.Tls},
            {QStringLiteral("tlsServerName"), Opt(d.TlsServerName)},
            {QStringLiteral("heartbeatSecs"), Int(d.Heartbeat, 0, 1'000'000).value_or(0)},
            {QStringLiteral("resetSeqOnLogon"), d.ResetSeq},
            {QStringLiteral("enabled"), d.Enabled}};
}

JsonBody::Object LpConn::Body(const Draft& d) {
    JsonBody::Object body = Fields(d);
    body.emplace_back(QStringLiteral("liquidityProviderId"), d.ProviderId);
    return body;
}

JsonBody::Object LpConn::Patch(const LpConnection& c, const Draft& d) {
    const JsonBody::Object stored = Fields(Draft::Of(c));
    JsonBody::Object out;
    for (const auto& [key, value] : Fields(d)) {
        if (key == u"role")
            continue;
        const auto was = std::find_if(stored.cbegin(), stored.cend(), [&](const auto& kv) { return kv.first == key; });
        if (was == stored.cend() || ConnSerialized(was->second) != ConnSerialized(value))
            out.emplace_back(key, value);
    }
    return out;
}

std::optional<QString> LpConn::SymbolProblem(const QString& venue, const QString& contract, const QString& minUnits, const QString& stepUnits,
                                             const QString& dialect) {
    if (auto p = Text(venue, QStringLiteral("provider symbol"), 32, FixText(), NoSpaces, true))
        return p;
    std::optional<ExactDecimal> read[3];
    const std::pair<const QString*, const char*> fields[] = {{&contract, "contract size"}, {&minUnits, "minimum units"}, {&stepUnits, "step units"}};
    for (int i = 0; i < 3; ++i) {
        const QString label = QString::fromLatin1(fields[i].second);
        const auto v = ConnDecimal(*fields[i].first);
        if (!v || *v <= ExactDecimal(0))
            return label + QStringLiteral(" must be a number above 0");
        if (*v > MaxUnits())
            return label + QStringLiteral(" is too large");
        if (v->Round(4, ExactDecimal::Rounding::HalfEven) != *v)
            return label + QStringLiteral(" can have at most 4 decimals");
        read[i] = v;
    }
    if (!(*read[1] % *read[2]).IsZero())
        return QStringLiteral("minimum units must be a multiple of step units");
    if (dialect == u"CSERVER" && !Digits().match(venue.trimmed()).hasMatch())
        return QStringLiteral("a venue API symbol is its numeric symbol id");
    return std::nullopt;
}

std::optional<QString> LpConn::Units(const std::optional<QString>& text) { return ConnUnitsAs(text, u"#,##0.####"); }
std::optional<QString> LpConn::Plain(const std::optional<QString>& text) { return ConnUnitsAs(text, u"0.####"); }

QList<ImpactRow> LpConn::DeleteImpact(const LpConnection& c) {
    const bool any = !c.Symbols.isEmpty();
    return {{QStringLiteral("Connection"),
             c.LiquidityProviderName + QStringLiteral(" \u00B7 ") + LpConnText::RoleText(c.Role) + QStringLiteral(" \u00B7 ") + c.Host + u':' +
                 QString::number(c.Port),
             QString()},
            {QStringLiteral("Symbols"), any ? QString::number(c.Symbols.size()) + QStringLiteral(" removed with it") : QStringLiteral("none"),
             any ? QString() : QStringLiteral("mu")},
            {QStringLiteral("After"), QStringLiteral("the bridge server drops this session at its next restart; the audit log keeps a full copy"), QString()}};
}

}  // namespace ondel::backoffice
