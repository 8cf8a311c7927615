/*
 * Turns JSON values into UTF-8 bytes along two routes that share one string escaper. The writer's
 * methods append to a single buffer as they are called, with a stack of open containers and an
 * after-key flag deciding where commas and line breaks go. Parsed values can also be copied
 * recursively straight from their document, which serves compact output and skips that stack.
 * Calls must come in document order, with a Key before each member's value and an End for each
 * Begin, because the nesting is not checked.
 */
#include "shared/io/JsonWriter.h"

#include "shared/io/Json.h"

#include <charconv>
#include <string_view>
#include <utility>
#include <cmath>

namespace ondel::io {

namespace {

// Writes the surrounding quotes too. For a, line feed, b the loop flushes the run "a", writes \n
// as two characters, restarts the run after the line feed, and the final flush adds "b".
void AppendEscapedUtf8(QByteArray& out, std::string_view utf8) {
    static const char hex[] = "0123456789abcdef";
    out.append('"');
    // Runs of bytes that need no escape go in whole: one append each rather than one a byte.
    const char* run = utf8.data();
    const char* const end = run + utf8.size();
    for (const char* at = run; at != end; ++at) {
        // Unsigned, so that UTF-8 bytes from 0x80 up compare above 0x20 and pass through
        // unescaped; as negative chars they would fall into the control branch.
        const auto c = static_cast<unsigned char>(*at);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        if (at != run)
            out.append(run, at - run);
        run = at + 1;
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            out.append("\\u00");
            out.append(hex[c >> 4]);
            out.append(hex[c & 0xF]);
        }
    }
    if (end != run)
        out.append(run, end - run);
    out.append('"');
}

void AppendEscaped(QByteArray& out, QAnyStringView text) {
    const QByteArray utf8 = text.toString().toUtf8();
    AppendEscapedUtf8(out, std::string_view(utf8.constData(), size_t(utf8.size())));
}

// A value in compact form straight from the document: names and strings from their bytes when they are
// plain (valid UTF-8, so the text would give the same bytes back), decoded text otherwise.
void AppendCompact(QByteArray& out, const JsonValue& value) {
    switch (value.Kind()) {
    case JsonKind::Undefined:
    case JsonKind::Null: out.append("null"); return;
    case JsonKind::True: out.append("true"); return;
    case JsonKind::False: out.append("false"); return;
    case JsonKind::Number: {
        const std::string_view text = value.NumberText();
        // The digits are copied, not reformatted, so 1.50 stays 1.50 and large integers lose no
        // precision.
        out.append(text.data(), qsizetype(text.size()));
        return;
    }
    case JsonKind::String:
        if (const auto plain = value.PlainString())
            AppendEscapedUtf8(out, *plain);
        else
            AppendEscaped(out, value.String());
        return;
    case JsonKind::Array: {
        out.append('[');
        bool first = true;
        value.ForEachItem([&](const JsonValue& item) {
            // The exchange returns the old flag, so only the first item goes without a comma.
            if (!std::exchange(first, false))
                out.append(',');
            AppendCompact(out, item);
        });
        out.append(']');
        return;
    }
    case JsonKind::Object: {
        out.append('{');
        bool first = true;
        value.ForEachMember([&](std::string_view, const JsonValue& member) {
            if (!std::exchange(first, false))
                out.append(',');
            if (const auto plain = member.PlainName())
                AppendEscapedUtf8(out, *plain);
            else
                AppendEscaped(out, member.Name());
            out.append(':');
            AppendCompact(out, member);
        });
        out.append('}');
        return;
    }
    }
}

}  // namespace

constexpr qsizetype kKeptCompactBuffer = 64 * 1024;

// With a null text the bytes are decoded as UTF-8. A given function sees a view of the thread's
// shared buffer, so it must neither keep the view nor call back into this function on the same
// thread.
QString CompactJsonText(const JsonValue& value, QString (*text)(std::string_view utf8)) {
    // Cleared, never released: the buffer keeps its room for the next row.
    thread_local QByteArray buffer;
    buffer.resize(0);
    AppendCompact(buffer, value);
    QString out = text ? text(std::string_view(buffer.constData(), size_t(buffer.size()))) : QString::fromUtf8(buffer);
    // A rare large value gives its room back rather than holding it for the thread's life.
    if (buffer.capacity() > kKeptCompactBuffer)
        buffer = QByteArray();
    return out;
}

// Indents by two spaces for each open level, so callers must push or pop the level first.
void JsonWriter::Newline() {
    if (_layout != Layout::Indented)
        return;
    _out.append('\n');
    _out.append(QByteArray(qsizetype(_levels.size()) * 2, ' '));
}

// A value right after a key continues the member that the key has already counted, so it takes no
// comma or line break. At the top level nothing is written.
void JsonWriter::BeforeValue() {
    if (_afterKey) {
        _afterKey = false;
        return;
    }
    if (_levels.empty())
        return;
    // The count rises for each array item or key: it is 0 before the first, which gets no comma,
    // and 1 before the second, which does.
    if (_levels.back().count++ > 0)
        _out.append(',');
    Newline();
}

JsonWriter& JsonWriter::BeginObject() {
    BeforeValue();
    _out.append('{');
    _levels.push_back({true, 0});
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    // Read before the pop discards the count. An empty object stays {} on one line; otherwise the
    // break follows the pop, so the brace lines up with the parent's indent.
    const bool any = !_levels.empty() && _levels.back().count > 0;
    if (!_levels.empty())
        _levels.pop_back();
    if (any)
        Newline();
    _out.append('}');
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    _out.append('[');
    _levels.push_back({false, 0});
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    const bool any = !_levels.empty() && _levels.back().count > 0;
    if (!_levels.empty())
        _levels.pop_back();
    if (any)
        Newline();
    _out.append(']');
    return *this;
}

// The key takes the member's comma and line break, then sets the flag that makes the next value
// skip both.
JsonWriter& JsonWriter::Key(QAnyStringView name) {
    BeforeValue();
    AppendEscaped(_out, name);
    _out.append(_layout == Layout::Indented ? ": " : ":");
    _afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::String(QAnyStringView text) {
    BeforeValue();
    AppendEscaped(_out, text);
    return *this;
}

// The text goes out unchecked and unquoted, so the caller must pass a valid JSON number.
JsonWriter& JsonWriter::RawNumber(QStringView text) {
    BeforeValue();
    _out.append(text.toLatin1());
    return *this;
}

JsonWriter& JsonWriter::Double(double value) {
    // JSON has no NaN or infinity, so these become null. This comes before BeforeValue because
    // Null calls it itself; twice would add a stray comma.
    if (!std::isfinite(value))
        return Null();
    BeforeValue();
    char buf[64];
    // Without a precision this gives the shortest text that reads back as the same double,
    // whatever the locale.
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) {
        _out.append('0');
        return *this;
    }
    _out.append(buf, ptr - buf);
    return *this;
}

JsonWriter& JsonWriter::Int(qint64 value) {
    BeforeValue();
    _out.append(QByteArray::number(value));
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    BeforeValue();
    _out.append(value ? "true" : "false");
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    _out.append("null");
    return *this;
}

JsonWriter& JsonWriter::Element(const JsonElement& value) {
    // One BeforeValue covers the whole value, since AppendCompact places its inner commas itself.
    // The indented route below goes through the public methods instead, so nested levels get their
    // line breaks.
    if (_layout == Layout::Compact) {
        BeforeValue();
        AppendCompact(_out, value.View());
        return *this;
    }
    switch (value.Kind()) {
    case JsonKind::Undefined:
    case JsonKind::Null: return Null();
    case JsonKind::True: return Bool(true);
    case JsonKind::False: return Bool(false);
    case JsonKind::Number: return RawNumber(value.RawNumber());
    case JsonKind::String: return String(value.String());
    case JsonKind::Array:
        BeginArray();
        for (const auto& item : value.Items())
            Element(item);
        return EndArray();
    case JsonKind::Object:
        BeginObject();
        for (const auto& [name, member] : value.Members()) {
            Key(name);
            Element(member);
        }
        return EndObject();
    }
    return *this;
}

// Leaves the writer empty and ready for a new document. Containers still open are forgotten, not
// closed, so end them first.
QByteArray JsonWriter::Take() {
    _levels.clear();
    _afterKey = false;
    return std::exchange(_out, {});
}

QByteArray JsonWriter::Quote(QAnyStringView text) {
    QByteArray out;
    AppendEscaped(out, text);
    return out;
}

}  // namespace ondel::io
