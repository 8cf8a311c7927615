/*
 * Turns a tree of body values into compact JSON text. JsonBody::Write visits the value's variant
 * with Writer, whose overload for the held type emits it; the object and array overloads call
 * Write again for each child. A false result climbs through every level, and Serialize then drops
 * the whole text.
 */
#include "shared/api/records/JsonBody.h"

#include <charconv>
#include <cmath>

namespace ondel::api {

namespace {

QString IsoText(const QDateTime& at) {
    QString text = at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // Milliseconds are padded to three digits before trailing zeros go: 120 gives ".12" and 5
    // gives ".005". Zero is skipped, so the loop below stops at a nonzero digit.
    if (const int ms = at.time().msec(); ms != 0) {
        QString frac = QStringLiteral("%1").arg(ms, 3, 10, QLatin1Char('0'));
        while (frac.endsWith(u'0'))
            frac.chop(1);
        text += u'.' + frac;
    }
    if (at.timeSpec() == Qt::UTC)
        return text + u'Z';
    const int offset = at.offsetFromUtc();
    // The sign is taken off before dividing, so an offset of -12600 seconds becomes 210 minutes
    // and reads "-03:30".
    const int minutes = std::abs(offset) / 60;
    return text + QStringLiteral("%1%2:%3")
                      .arg(QChar(offset < 0 ? u'-' : u'+'))
                      .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                      .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

struct Writer {
    io::JsonWriter& w;

    bool operator()(std::monostate) { return w.Null(), true; }
    bool operator()(bool b) { return w.Bool(b), true; }
    bool operator()(qint64 n) { return w.Int(n), true; }
    bool operator()(quint64 n) { return w.RawNumber(QString::number(n)), true; }
    bool operator()(double d) {
        if (!std::isfinite(d))
            return false;
        w.Double(d);
        return true;
    }
    bool operator()(float f) {
        if (!std::isfinite(f))
            return false;
        // Shortest text that reads back as the same float: 0.1f gives 0.1, where widening it to
        // double would give 0.10000000149011612.
        char buf[64];
        const auto res = std::to_chars(buf, buf + sizeof buf, f);
        w.RawNumber(QString::fromLatin1(buf, res.ptr - buf));
        return true;
    }
    bool operator()(const QString& s) { return w.String(s), true; }
    bool operator()(const QDateTime& at) { return w.String(IsoText(at)), true; }
    bool operator()(const QUuid& id) { return w.String(id.toString(QUuid::WithoutBraces)), true; }
    bool operator()(const io::JsonElement& json) { return w.Element(json), true; }
    bool operator()(const std::shared_ptr<const JsonBody::Object>& members) {
        w.BeginObject();
        for (const auto& [key, value] : *members) {
            w.Key(key);
            // Stopping here leaves the object open in the writer, so after false its content must
            // be discarded.
            if (!JsonBody::Write(w, value))
                return false;
        }
        w.EndObject();
        return true;
    }
    bool operator()(const std::shared_ptr<const JsonBody::Array>& items) {
        w.BeginArray();
        for (const auto& item : *items)
            if (!JsonBody::Write(w, item))
                return false;
        w.EndArray();
        return true;
    }
};

}  // namespace

bool JsonBody::Write(io::JsonWriter& writer, const Value& value) { return std::visit(Writer{writer}, value._v); }

std::optional<QString> JsonBody::Serialize(const Value& body) {
    io::JsonWriter writer(io::JsonWriter::Layout::Compact);
    if (!Write(writer, body))
        return std::nullopt;
    return QString::fromUtf8(writer.Take());
}

}  // namespace ondel::api
