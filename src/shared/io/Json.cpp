#include "shared/io/Json.h"

#include "shared/io/JsonWriter.h"


#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <locale.h>

namespace ondel::io {

struct JsonNode {
    JsonKind kind = JsonKind::Null;
    QString text;                  // string value, or a number's text
    std::vector<JsonNode> items;   // array items, or member values
    std::vector<QString> names;    // member names, parallel to items
};

namespace {

const QString kEmpty;

// A strict recursive-descent reader. Numbers keep their text whatever their size, so a member
// too large for a double still parses and reads as its default later.
class Parser {
public:
    Parser(const char* begin, const char* end, const JsonParseOptions& options)
        : _begin(begin), _p(begin), _end(end), _options(options) {}

    bool ParseDocument(JsonNode& root) {
        if (!SkipBlank())
            return false;
        if (_p == _end)
            return Fail("the text holds no value");
        if (!ParseValue(root, 0))
            return false;
        if (!SkipBlank())
            return false;
        if (_p != _end)
            return Fail("more text after the value");
        return true;
    }

    const QString& Error() const { return _error; }

private:
    bool Fail(const char* what) {
        if (_error.isEmpty())
            _error = QStringLiteral("%1 (at offset %2)").arg(QLatin1String(what)).arg(_p - _begin);
        return false;
    }

    bool SkipBlank() {
        while (_p != _end) {
            const char c = *_p;
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++_p;
            } else if (c == '/' && _options.AllowComments && _end - _p >= 2 && _p[1] == '/') {
                while (_p != _end && *_p != '\n')
                    ++_p;
            } else if (c == '/' && _options.AllowComments && _end - _p >= 2 && _p[1] == '*') {
                const char* close = nullptr;
                for (const char* q = _p + 2; q + 1 < _end; ++q)
                    if (q[0] == '*' && q[1] == '/') {
                        close = q;
                        break;
                    }
                if (!close)
                    return Fail("unterminated comment");
                _p = close + 2;
            } else {
                break;
            }
        }
        return true;
    }

    bool Literal(const char* word, JsonKind kind, JsonNode& out) {
        const size_t n = std::strlen(word);
        if (size_t(_end - _p) < n || std::memcmp(_p, word, n) != 0)
            return Fail("invalid value");
        _p += n;
        out.kind = kind;
        return true;
    }

    bool ParseValue(JsonNode& out, int depth) {
        if (_p == _end)
            return Fail("unexpected end of text");
        switch (*_p) {
        case '{': return ParseContainer(out, depth + 1, true);
        case '[': return ParseContainer(out, depth + 1, false);
        case '"':
            out.kind = JsonKind::String;
            return ParseString(out.text);
        case 't': return Literal("true", JsonKind::True, out);
        case 'f': return Literal("false", JsonKind::False, out);
        case 'n': return Literal("null", JsonKind::Null, out);
        default:
            out.kind = JsonKind::Number;
            return ParseNumber(out.text);
        }
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    bool ParseNumber(QString& out) {
        const char* start = _p;
        if (_p != _end && *_p == '-')
            ++_p;
        if (_p == _end || !IsDigit(*_p))
            return Fail("invalid value");
        if (*_p == '0')
            ++_p;
        else
            while (_p != _end && IsDigit(*_p))
                ++_p;
        if (_p != _end && *_p == '.') {
            ++_p;
            if (_p == _end || !IsDigit(*_p))
                return Fail("a digit must follow the decimal point");
            while (_p != _end && IsDigit(*_p))
                ++_p;
        }
        if (_p != _end && (*_p == 'e' || *_p == 'E')) {
            ++_p;
            if (_p != _end && (*_p == '+' || *_p == '-'))
                ++_p;
            if (_p == _end || !IsDigit(*_p))
                return Fail("a digit must follow the exponent");
            while (_p != _end && IsDigit(*_p))
                ++_p;
        }
        out = QString::fromLatin1(start, _p - start);
        return true;
    }

    static int HexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool ParseHex4(char16_t& unit) {
        if (_end - _p < 4)
            return Fail("incomplete \\u escape");
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = HexValue(_p[i]);
            if (h < 0)
                return Fail("invalid \\u escape");
            v = v * 16 + h;
        }
        _p += 4;
        unit = char16_t(v);
        return true;
    }

    bool ParseString(QString& out) {
        ++_p;  // opening quote
        const char* runStart = _p;
        QString text;
        auto flushRun = [&] {
            if (_p > runStart)
                text.append(QString::fromUtf8(runStart, _p - runStart));
        };
        while (true) {
            if (_p == _end)
                return Fail("unterminated string");
            const auto c = static_cast<unsigned char>(*_p);
            if (c == '"') {
                flushRun();
                ++_p;
                out = std::move(text);
                return true;
            }
            if (c < 0x20)
                return Fail("control character in string");
            if (c != '\\') {
                ++_p;
                continue;
            }
            flushRun();
            ++_p;
            if (_p == _end)
                return Fail("unterminated string");
            const char e = *_p++;
            switch (e) {
            case '"': text.append(u'"'); break;
            case '\\': text.append(u'\\'); break;
            case '/': text.append(u'/'); break;
            case 'b': text.append(u'\b'); break;
            case 'f': text.append(u'\f'); break;
            case 'n': text.append(u'\n'); break;
            case 'r': text.append(u'\r'); break;
            case 't': text.append(u'\t'); break;
            case 'u': {
                char16_t unit = 0;
                if (!ParseHex4(unit))
                    return false;
                text.append(QChar(unit));
                break;
            }
            default: return Fail("invalid escape in string");
            }
            runStart = _p;
        }
    }

    // Member names repeat from row to row: a plain name is read once and shared afterwards.
    bool ParseName(QString& out) {
        const char* start = _p + 1;
        const char* q = start;
        while (q != _end && *q != '"' && *q != '\\' && static_cast<unsigned char>(*q) >= 0x20)
            ++q;
        if (q == _end || *q != '"' || q - start > 64)
            return ParseString(out);
        const std::string_view key(start, size_t(q - start));
        auto it = _knownNames.find(key);
        if (it == _knownNames.end())
            it = _knownNames.emplace(key, QString::fromUtf8(start, q - start)).first;
        out = it->second;
        _p = q + 1;
        return true;
    }

    // Objects and arrays alike. Children gather on scratch stacks shared by the whole parse and move
    // into an exactly sized list when the container closes, so no list grows by reallocating.
    bool ParseContainer(JsonNode& out, int depth, bool isObject) {
        if (depth > _options.MaxDepth)
            return Fail("nesting too deep");
        out.kind = isObject ? JsonKind::Object : JsonKind::Array;
        const char close = isObject ? '}' : ']';
        const size_t itemBase = _items.size();
        const size_t nameBase = _names.size();
        ++_p;
        if (!SkipBlank())
            return false;
        bool closed = _p != _end && *_p == close;
        if (closed)
            ++_p;
        while (!closed) {
            if (isObject) {
                if (_p == _end || *_p != '"')
                    return Fail("a member name was expected");
                QString name;
                if (!ParseName(name) || !SkipBlank())
                    return false;
                if (_p == _end || *_p != ':')
                    return Fail("':' was expected");
                ++_p;
                if (!SkipBlank())
                    return false;
                _names.push_back(std::move(name));
            }
            JsonNode child;
            if (!ParseValue(child, depth) || !SkipBlank())
                return false;
            _items.push_back(std::move(child));
            if (_p != _end && *_p == ',') {
                ++_p;
                if (!SkipBlank())
                    return false;
                if (_options.AllowTrailingCommas && _p != _end && *_p == close) {
                    ++_p;
                    closed = true;
                }
                continue;
            }
            if (_p != _end && *_p == close) {
                ++_p;
                closed = true;
                continue;
            }
            return Fail(isObject ? "',' or '}' was expected" : "',' or ']' was expected");
        }
        out.items.reserve(_items.size() - itemBase);
        std::move(_items.begin() + std::ptrdiff_t(itemBase), _items.end(), std::back_inserter(out.items));
        _items.resize(itemBase);
        if (isObject) {
            out.names.reserve(_names.size() - nameBase);
            std::move(_names.begin() + std::ptrdiff_t(nameBase), _names.end(), std::back_inserter(out.names));
            _names.resize(nameBase);
        }
        return true;
    }

    const char* _begin;
    const char* _p;
    const char* _end;
    const JsonParseOptions& _options;
    QString _error;
    std::unordered_map<std::string_view, QString> _knownNames;
    std::vector<JsonNode> _items;
    std::vector<QString> _names;
};

bool NodesEqual(const JsonNode& a, const JsonNode& b) {
    if (a.kind != b.kind || a.text != b.text || a.names != b.names || a.items.size() != b.items.size())
        return false;
    for (size_t i = 0; i < a.items.size(); ++i)
        if (!NodesEqual(a.items[i], b.items[i]))
            return false;
    return true;
}

}  // namespace

JsonKind JsonElement::Kind() const { return _node ? _node->kind : JsonKind::Undefined; }

JsonElement JsonElement::Get(QStringView name) const {
    if (!_node || _node->kind != JsonKind::Object)
        return {};
    for (size_t i = _node->names.size(); i-- > 0;)
        if (_node->names[i] == name)
            return JsonElement(_doc, &_node->items[i]);
    return {};
}

JsonElement JsonElement::Get(QLatin1StringView name) const {
    if (!_node || _node->kind != JsonKind::Object)
        return {};
    const qsizetype size = name.size();
    for (size_t i = _node->names.size(); i-- > 0;) {
        const QString& candidate = _node->names[i];
        if (candidate.size() == size && candidate == name)
            return JsonElement(_doc, &_node->items[i]);
    }
    return {};
}

QList<std::pair<QString, JsonElement>> JsonElement::Members() const {
    QList<std::pair<QString, JsonElement>> out;
    if (!_node || _node->kind != JsonKind::Object)
        return out;
    out.reserve(qsizetype(_node->items.size()));
    for (size_t i = 0; i < _node->items.size(); ++i)
        out.append({_node->names[i], JsonElement(_doc, &_node->items[i])});
    return out;
}

QStringList JsonElement::Names() const {
    QStringList out;
    if (_node && _node->kind == JsonKind::Object)
        for (const auto& n : _node->names)
            out.append(n);
    return out;
}

int JsonElement::Size() const {
    if (!_node || (_node->kind != JsonKind::Array && _node->kind != JsonKind::Object))
        return 0;
    return int(_node->items.size());
}

JsonElement JsonElement::At(int index) const {
    if (!_node || _node->kind != JsonKind::Array || index < 0 || size_t(index) >= _node->items.size())
        return {};
    return JsonElement(_doc, &_node->items[size_t(index)]);
}

QList<JsonElement> JsonElement::Items() const {
    QList<JsonElement> out;
    if (!_node || _node->kind != JsonKind::Array)
        return out;
    out.reserve(qsizetype(_node->items.size()));
    for (const auto& item : _node->items)
        out.append(JsonElement(_doc, &item));
    return out;
}

QString JsonElement::String() const { return IsString() ? _node->text : kEmpty; }

QString JsonElement::RawNumber() const { return IsNumber() ? _node->text : kEmpty; }

std::optional<double> JsonElement::Double() const {
    if (!IsNumber())
        return std::nullopt;
    return ParseInvariantDouble(_node->text);
}

std::optional<qint64> JsonElement::Int64() const {
    if (!IsNumber())
        return std::nullopt;
    const QByteArray text = _node->text.toLatin1();
    qint64 value = 0;
    const char* end = text.constData() + text.size();
    auto [ptr, ec] = std::from_chars(text.constData(), end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::optional<bool> JsonElement::Bool() const {
    if (Kind() == JsonKind::True)
        return true;
    if (Kind() == JsonKind::False)
        return false;
    return std::nullopt;
}

QByteArray JsonElement::ToJson() const {
    JsonWriter w;
    w.Element(*this);
    return w.Take();
}

bool JsonElement::operator==(const JsonElement& other) const {
    if (_node == other._node)
        return true;
    if (!_node || !other._node)
        return false;
    return NodesEqual(*_node, *other._node);
}

JsonDocument JsonDocument::Parse(QByteArrayView text, const JsonParseOptions& options) {
    JsonDocument doc;
    if (options.MaxBytes > 0 && text.size() > options.MaxBytes) {
        doc._error = QStringLiteral("text of %1 bytes is over the limit of %2").arg(text.size()).arg(options.MaxBytes);
        return doc;
    }
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    if (const auto nul = text.indexOf('\0'); nul >= 0) {
        doc._error = QStringLiteral("unexpected NUL byte at offset %1").arg(nul);
        return doc;
    }
    if (!text.isValidUtf8()) {
        doc._error = QStringLiteral("the text is not valid UTF-8");
        return doc;
    }
    JsonNode root;
    Parser parser(text.data(), text.data() + text.size(), options);
    if (!parser.ParseDocument(root)) {
        doc._error = parser.Error();
        return doc;
    }
    doc._root = std::make_shared<const JsonNode>(std::move(root));
    return doc;
}

JsonDocument JsonDocument::Parse(const QString& text, const JsonParseOptions& options) {
    const QByteArray utf8 = text.toUtf8();
    return Parse(QByteArrayView(utf8), options);
}

JsonElement JsonDocument::Root() const {
    if (!_root)
        return {};
    return JsonElement(_root, _root.get());
}

JsonElement ParseJson(QByteArrayView text, const JsonParseOptions& options) {
    return JsonDocument::Parse(text, options).Root();
}

std::optional<double> ParseInvariantDouble(QStringView text) {
    const QByteArray bytes = text.trimmed().toLatin1();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (begin == end)
        return std::nullopt;
    const bool negative = *begin == '-';
    if (*begin == '+' || negative) {
        ++begin;
        // from_chars takes no sign of its own; a second sign is garbage.
        if (begin == end || *begin == '+' || *begin == '-')
            return std::nullopt;
    }
    // Only decimal digits, one point and an exponent: no "inf", "nan" or hex.
    for (const char* p = begin; p != end; ++p) {
        const char c = *p;
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
            return std::nullopt;
    }
    double value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (ptr != end)
        return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as the nearest value (zero or a subnormal); overflow is not a number.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        const std::string copy(begin, end);
        value = strtod_l(copy.c_str(), nullptr, cLocale);
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    if (!std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

}  // namespace ondel::io
