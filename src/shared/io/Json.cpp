#include "shared/io/Json.h"

#include "shared/io/JsonWriter.h"

#include <QAnyStringView>
#include <QStringDecoder>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <locale.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ondel::io {

static_assert(sizeof(JsonNode) == 16);

// A parsed document: its text, the decoded strings, and every container's children side by side.
struct JsonTree {
    QByteArray source;
    std::u16string wide;
    std::vector<JsonNode> nodes;
    JsonNode root;

    const JsonNode* Children(const JsonNode& n) const { return nodes.data() + n.first; }
    QString Text(const JsonNode& n) const {
        return n.textWide() ? QString(reinterpret_cast<const QChar*>(wide.data() + n.first), qsizetype(n.count()))
                            : Utf8Text(source.constData() + n.first, qsizetype(n.count()));
    }
    QString Name(const JsonNode& n) const {
        return n.nameWide() ? QString(reinterpret_cast<const QChar*>(wide.data() + n.nameOffset), qsizetype(n.nameLength()))
                            : Utf8Text(source.constData() + n.nameOffset, qsizetype(n.nameLength()));
    }
    std::string_view Bytes(const JsonNode& n) const { return {source.constData() + n.first, n.count()}; }
    // The text of a value exactly as the document has it; nothing for a string with escapes (only its
    // decoded text is kept). A container's span sits in the node just before its children.
    std::optional<std::string_view> Written(const JsonNode& n) const {
        switch (n.kind()) {
        case JsonKind::Null: return std::string_view("null");
        case JsonKind::True: return std::string_view("true");
        case JsonKind::False: return std::string_view("false");
        case JsonKind::Number: return Bytes(n);
        case JsonKind::String:
            if (n.textWide())
                return std::nullopt;
            return std::string_view(source.constData() + n.first - 1, size_t(n.count()) + 2);
        case JsonKind::Array:
        case JsonKind::Object: {
            const JsonNode& span = nodes[n.first - 1];
            return std::string_view(source.constData() + span.nameOffset, span.first - span.nameOffset);
        }
        default: return std::nullopt;
        }
    }

    bool NameIs(const JsonNode& n, QStringView want) const {
        const uint32_t length = n.nameLength();
        if (n.nameWide())
            return QStringView(wide.data() + n.nameOffset, qsizetype(length)) == want;
        // UTF-8 never takes fewer bytes than UTF-16 takes units, and ASCII takes as many.
        const qsizetype size = want.size();
        if (qsizetype(length) < size)
            return false;
        const auto* s = reinterpret_cast<const unsigned char*>(source.constData() + n.nameOffset);
        for (uint32_t i = 0; i < length; ++i) {
            if (s[i] >= 0x80)
                return Utf8Text(reinterpret_cast<const char*>(s), qsizetype(length)) == want;
            if (qsizetype(i) >= size || char16_t(s[i]) != want[i].unicode())
                return false;
        }
        return qsizetype(length) == size;
    }
    bool NameIs(const JsonNode& n, QLatin1StringView want) const {
        const uint32_t length = n.nameLength();
        if (n.nameWide())
            return QStringView(wide.data() + n.nameOffset, qsizetype(length)) == want;
        if (qsizetype(length) < want.size())
            return false;
        const auto* s = reinterpret_cast<const unsigned char*>(source.constData() + n.nameOffset);
        const auto* w = reinterpret_cast<const unsigned char*>(want.data());
        for (uint32_t i = 0; i < length; ++i) {
            if (s[i] >= 0x80 || (qsizetype(i) < want.size() && w[i] >= 0x80))
                return Utf8Text(reinterpret_cast<const char*>(s), qsizetype(length)) == want;
            if (qsizetype(i) >= want.size() || s[i] != w[i])
                return false;
        }
        return qsizetype(length) == want.size();
    }
};

namespace {

const QString kEmpty;

// A strict recursive-descent reader over text already checked to be UTF-8 without NUL bytes. Numbers
// keep their text whatever their size, so a member too large for a double still parses and reads as
// its default later.
class Parser {
public:
    Parser(JsonTree& tree, qsizetype start, const JsonParseOptions& options)
        : _tree(tree), _base(tree.source.constData()), _begin(_base + start), _p(_begin),
          _end(_base + tree.source.size()), _options(options) {}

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

    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    bool SkipBlank() {
        if (_p != _end && !IsBlank(*_p) && *_p != '/')
            return true;
        while (_p != _end) {
            const char c = *_p;
            if (IsBlank(c)) {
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

    bool Literal(const char* word, size_t n, JsonKind kind, JsonNode& out) {
        if (size_t(_end - _p) < n || std::memcmp(_p, word, n) != 0)
            return Fail("invalid value");
        _p += n;
        out.set(kind, 0);
        return true;
    }

    bool ParseValue(JsonNode& out, int depth) {
        if (_p == _end)
            return Fail("unexpected end of text");
        switch (*_p) {
        case '{': return ParseContainer(out, depth + 1, true);
        case '[': return ParseContainer(out, depth + 1, false);
        case '"': {
            uint32_t length = 0;
            bool wide = false;
            if (!ParseString(out.first, length, wide))
                return false;
            out.set(JsonKind::String, length, wide);
            return true;
        }
        case 't': return Literal("true", 4, JsonKind::True, out);
        case 'f': return Literal("false", 5, JsonKind::False, out);
        case 'n': return Literal("null", 4, JsonKind::Null, out);
        default: return ParseNumber(out);
        }
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    bool ParseNumber(JsonNode& out) {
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
        if (uint32_t(_p - start) > JsonNode::LengthMask)
            return Fail("a number too long to keep");
        out.first = uint32_t(start - _base);
        out.set(JsonKind::Number, uint32_t(_p - start));
        return true;
    }

    // Moves to the first quote, backslash or control character of a string.
    void ScanPlain() {
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i slash = _mm_set1_epi8('\\');
        const __m128i flip = _mm_set1_epi8(char(0x80));
        const __m128i control = _mm_set1_epi8(char(0xA0));   // below 0x20, once the top bit is flipped
        while (_end - _p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_p));
            const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, slash)),
                                             _mm_cmplt_epi8(_mm_xor_si128(v, flip), control));
            if (const int mask = _mm_movemask_epi8(hit)) {
                _p += __builtin_ctz(unsigned(mask));
                return;
            }
            _p += 16;
        }
#endif
        while (_p != _end) {
            const auto c = static_cast<unsigned char>(*_p);
            if (c == '"' || c == '\\' || c < 0x20)
                return;
            ++_p;
        }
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

    // A string without escapes stays a span of the text; one with escapes is decoded into the pool.
    bool ParseString(uint32_t& offset, uint32_t& length, bool& wide) {
        ++_p;  // opening quote
        const char* start = _p;
        ScanPlain();
        if (_p == _end)
            return Fail("unterminated string");
        if (*_p == '"') {
            if (uint32_t(_p - start) > JsonNode::LengthMask)
                return Fail("a string too long to keep");
            offset = uint32_t(start - _base);
            length = uint32_t(_p - start);
            wide = false;
            ++_p;
            return true;
        }
        if (static_cast<unsigned char>(*_p) < 0x20)
            return Fail("control character in string");
        std::u16string& pool = _tree.wide;
        const size_t poolStart = pool.size();
        const char* runStart = start;
        auto flushRun = [&] {
            if (_p > runStart) {
                const QString run = Utf8Text(runStart, _p - runStart);
                pool.append(reinterpret_cast<const char16_t*>(run.utf16()), size_t(run.size()));
            }
        };
        while (true) {
            ScanPlain();
            if (_p == _end)
                return Fail("unterminated string");
            const auto c = static_cast<unsigned char>(*_p);
            if (c == '"') {
                flushRun();
                ++_p;
                if (pool.size() > std::numeric_limits<uint32_t>::max() || pool.size() - poolStart > JsonNode::LengthMask)
                    return Fail("a string too long to keep");
                offset = uint32_t(poolStart);
                length = uint32_t(pool.size() - poolStart);
                wide = true;
                return true;
            }
            if (c < 0x20)
                return Fail("control character in string");
            flushRun();
            ++_p;
            if (_p == _end)
                return Fail("unterminated string");
            const char e = *_p++;
            switch (e) {
            case '"': pool.push_back(u'"'); break;
            case '\\': pool.push_back(u'\\'); break;
            case '/': pool.push_back(u'/'); break;
            case 'b': pool.push_back(u'\b'); break;
            case 'f': pool.push_back(u'\f'); break;
            case 'n': pool.push_back(u'\n'); break;
            case 'r': pool.push_back(u'\r'); break;
            case 't': pool.push_back(u'\t'); break;
            case 'u': {
                char16_t unit = 0;
                if (!ParseHex4(unit))
                    return false;
                pool.push_back(unit);
                break;
            }
            default: return Fail("invalid escape in string");
            }
            runStart = _p;
        }
    }

    // Objects and arrays alike. Children gather on a scratch stack shared by the whole parse and move,
    // side by side, into the document's node list when the container closes.
    bool ParseContainer(JsonNode& out, int depth, bool isObject) {
        if (depth > _options.MaxDepth)
            return Fail("nesting too deep");
        const char close = isObject ? '}' : ']';
        const size_t base = _stack.size();
        const char* open = _p;
        ++_p;
        if (!SkipBlank())
            return false;
        bool closed = _p != _end && *_p == close;
        if (closed)
            ++_p;
        while (!closed) {
            JsonNode child;
            if (isObject) {
                if (_p == _end || *_p != '"')
                    return Fail("a member name was expected");
                uint32_t length = 0;
                bool wide = false;
                if (!ParseString(child.nameOffset, length, wide) || !SkipBlank())
                    return false;
                child.nameInfo = length | (wide ? JsonNode::WideBit : 0u);
                if (_p == _end || *_p != ':')
                    return Fail("':' was expected");
                ++_p;
                if (!SkipBlank())
                    return false;
            }
            if (!ParseValue(child, depth) || !SkipBlank())
                return false;
            _stack.push_back(child);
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
        std::vector<JsonNode>& nodes = _tree.nodes;
        if (_stack.size() - base > JsonNode::LengthMask || nodes.size() > std::numeric_limits<uint32_t>::max() / 2)
            return Fail("too many values to keep");
        // The container's own text, from its opening to its closing bracket, ahead of its children.
        JsonNode span;
        span.nameOffset = uint32_t(open - _base);
        span.first = uint32_t(_p - _base);
        nodes.push_back(span);
        out.first = uint32_t(nodes.size());
        out.set(isObject ? JsonKind::Object : JsonKind::Array, uint32_t(_stack.size() - base));
        nodes.insert(nodes.end(), _stack.begin() + std::ptrdiff_t(base), _stack.end());
        _stack.resize(base);
        return true;
    }

    JsonTree& _tree;
    const char* _base;
    const char* _begin;
    const char* _p;
    const char* _end;
    const JsonParseOptions& _options;
    QString _error;
    std::vector<JsonNode> _stack;
};

bool TextsEqual(const JsonTree& ta, const JsonNode& a, const JsonTree& tb, const JsonNode& b) {
    if (!a.textWide() && !b.textWide())
        return ta.Bytes(a) == tb.Bytes(b);
    return ta.Text(a) == tb.Text(b);
}

bool NamesEqual(const JsonTree& ta, const JsonNode& a, const JsonTree& tb, const JsonNode& b) {
    if (!a.nameWide() && !b.nameWide())
        return std::string_view(ta.source.constData() + a.nameOffset, a.nameLength()) ==
               std::string_view(tb.source.constData() + b.nameOffset, b.nameLength());
    return ta.Name(a) == tb.Name(b);
}

bool NodesEqual(const JsonTree& ta, const JsonNode& a, const JsonTree& tb, const JsonNode& b) {
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case JsonKind::Number:
    case JsonKind::String: return TextsEqual(ta, a, tb, b);
    case JsonKind::Array:
    case JsonKind::Object: {
        if (a.count() != b.count())
            return false;
        const JsonNode* ca = ta.Children(a);
        const JsonNode* cb = tb.Children(b);
        for (uint32_t i = 0; i < a.count(); ++i) {
            if (a.kind() == JsonKind::Object && !NamesEqual(ta, ca[i], tb, cb[i]))
                return false;
            if (!NodesEqual(ta, ca[i], tb, cb[i]))
                return false;
        }
        return true;
    }
    default: return true;
    }
}

// Digits with an optional point between digits, no sign and no exponent, at most 15 digits in all: the digits
// as a whole number and the power of ten are both exact doubles, so their one division is the correctly rounded
// value, the one from_chars gives. Nothing for any other text, which takes the general reader.
// Written into `out`, and inlined into its callers: a std::optional<double> handed back through each layer
// costs a stall on every number.
[[gnu::always_inline]] inline bool ShortDecimal(const char* begin, const char* end, double& out) {
    static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    uint64_t digits = 0;
    int count = 0;
    int decimals = 0;
    bool point = false;
    for (const char* p = begin; p != end; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            if (++count > 15)
                return false;
            digits = digits * 10 + uint64_t(c - '0');
            if (point)
                ++decimals;
        } else if (c == '.' && !point && p != begin && p + 1 != end) {
            point = true;
        } else {
            return false;
        }
    }
    if (count == 0)
        return false;
    out = decimals > 0 ? double(digits) / kPow10[decimals] : double(digits);
    return true;
}

// Digits, one point and an exponent, with at most one sign in front: the caller has trimmed the text.
// The general reader, out of line: whatever ShortDecimal does not take.
bool ReadLongDouble(const char* begin, const char* end, bool negative, double& out) {
    // Only decimal digits, one point and an exponent: no "inf", "nan" or hex.
    for (const char* p = begin; p != end; ++p) {
        const char c = *p;
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
            return false;
    }
    double value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (ptr != end)
        return false;
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as the nearest value (zero or a subnormal); overflow is not a number.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        const std::string copy(begin, end);
        value = strtod_l(copy.c_str(), nullptr, cLocale);
    } else if (ec != std::errc()) {
        return false;
    }
    if (!std::isfinite(value))
        return false;
    out = negative ? -value : value;
    return true;
}

[[gnu::always_inline]] inline bool ReadDoubleTo(const char* begin, const char* end, double& out) {
    if (begin == end)
        return false;
    const bool negative = *begin == '-';
    if (*begin == '+' || negative) {
        ++begin;
        // from_chars takes no sign of its own; a second sign is garbage.
        if (begin == end || *begin == '+' || *begin == '-')
            return false;
    }
    double simple = 0;
    if (ShortDecimal(begin, end, simple)) {
        out = negative ? -simple : simple;
        return true;
    }
    return ReadLongDouble(begin, end, negative, out);
}

std::optional<double> ReadDouble(const char* begin, const char* end) {
    double value = 0;
    return ReadDoubleTo(begin, end, value) ? std::optional<double>(value) : std::nullopt;
}

// A JSON number's text: its grammar is a subset of what from_chars takes, sign included, so no checks of our own.
[[gnu::always_inline]] inline bool JsonDoubleTo(std::string_view text, double& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin == end || *begin == '+')
        return ReadDoubleTo(begin, end, out);
    const bool negative = *begin == '-';
    double simple = 0;
    if (ShortDecimal(negative ? begin + 1 : begin, end, simple)) {
        out = negative ? -simple : simple;
        return true;
    }
    double value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (ptr != end || ec != std::errc())
        return ReadDoubleTo(begin, end, out);
    if (!std::isfinite(value))
        return false;
    out = value;
    return true;
}

// Invariant numeric text in UTF-8: ASCII read in place, trimmed of the blanks QString::trimmed() removes.
bool InvariantUtf8To(std::string_view text, double& out);

}  // namespace


JsonElement JsonElement::Get(QStringView name) const {
    if (!_node || _node->kind() != JsonKind::Object)
        return {};
    const JsonNode* children = _doc->Children(*_node);
    for (uint32_t i = _node->count(); i-- > 0;)
        if (_doc->NameIs(children[i], name))
            return JsonElement(_doc, &children[i]);
    return {};
}

JsonElement JsonElement::Get(QLatin1StringView name) const {
    if (!_node || _node->kind() != JsonKind::Object)
        return {};
    const JsonNode* children = _doc->Children(*_node);
    for (uint32_t i = _node->count(); i-- > 0;)
        if (_doc->NameIs(children[i], name))
            return JsonElement(_doc, &children[i]);
    return {};
}

QList<std::pair<QString, JsonElement>> JsonElement::Members() const {
    QList<std::pair<QString, JsonElement>> out;
    if (!_node || _node->kind() != JsonKind::Object)
        return out;
    out.reserve(qsizetype(_node->count()));
    const JsonNode* children = _doc->Children(*_node);
    for (uint32_t i = 0; i < _node->count(); ++i)
        out.append({_doc->Name(children[i]), JsonElement(_doc, &children[i])});
    return out;
}

QStringList JsonElement::Names() const {
    QStringList out;
    if (!_node || _node->kind() != JsonKind::Object)
        return out;
    out.reserve(qsizetype(_node->count()));
    const JsonNode* children = _doc->Children(*_node);
    for (uint32_t i = 0; i < _node->count(); ++i)
        out.append(_doc->Name(children[i]));
    return out;
}

int JsonElement::Size() const {
    if (!_node || (_node->kind() != JsonKind::Array && _node->kind() != JsonKind::Object))
        return 0;
    return int(_node->count());
}

JsonElement JsonElement::At(int index) const {
    if (!_node || _node->kind() != JsonKind::Array || index < 0 || uint32_t(index) >= _node->count())
        return {};
    return JsonElement(_doc, _doc->Children(*_node) + index);
}

QList<JsonElement> JsonElement::Items() const {
    QList<JsonElement> out;
    if (!_node || _node->kind() != JsonKind::Array)
        return out;
    out.reserve(qsizetype(_node->count()));
    const JsonNode* children = _doc->Children(*_node);
    for (uint32_t i = 0; i < _node->count(); ++i)
        out.append(JsonElement(_doc, &children[i]));
    return out;
}

void JsonElement::WalkItems(void (*visit)(void*, const JsonElement&), void* context) const {
    if (!_node || _node->kind() != JsonKind::Array)
        return;
    const JsonNode* children = _doc->Children(*_node);
    // One element moves along the items, so the document is counted once and not once per item.
    JsonElement item(_doc, nullptr);
    for (uint32_t i = 0; i < _node->count(); ++i) {
        item._node = &children[i];
        visit(context, item);
    }
}

QString JsonElement::String() const { return IsString() ? _doc->Text(*_node) : kEmpty; }

QString JsonElement::RawNumber() const { return IsNumber() ? _doc->Text(*_node) : kEmpty; }

std::optional<double> JsonElement::Double() const {
    if (!IsNumber())
        return std::nullopt;
    return ReadJsonDouble(_doc->Bytes(*_node));
}

std::optional<qint64> JsonElement::Int64() const {
    if (!IsNumber())
        return std::nullopt;
    return ReadJsonInt64(_doc->Bytes(*_node));
}

std::optional<bool> JsonElement::Bool() const {
    if (Kind() == JsonKind::True)
        return true;
    if (Kind() == JsonKind::False)
        return false;
    return std::nullopt;
}

std::optional<std::string_view> JsonElement::WrittenText() const {
    if (!_node)
        return std::nullopt;
    return _doc->Written(*_node);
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
    return NodesEqual(*_doc, *_node, *other._doc, *other._node);
}


int JsonValue::Size() const {
    if (!_node || (_node->kind() != JsonKind::Array && _node->kind() != JsonKind::Object))
        return 0;
    return int(_node->count());
}

QString JsonValue::String() const { return IsString() ? (*_owner)->Text(*_node) : kEmpty; }

QString JsonValue::RawNumber() const { return IsNumber() ? (*_owner)->Text(*_node) : kEmpty; }

std::optional<double> JsonValue::Double() const {
    double value = 0;
    return DoubleTo(value) ? std::optional<double>(value) : std::nullopt;
}

bool JsonValue::DoubleTo(double& out) const { return IsNumber() && JsonDoubleTo((*_owner)->Bytes(*_node), out); }

bool JsonValue::NumberOrTextTo(double& out) const {
    if (!_node)
        return false;
    switch (_node->kind()) {
    case JsonKind::Number: return JsonDoubleTo((*_owner)->Bytes(*_node), out);
    case JsonKind::String:
        if (!_node->textWide())
            return InvariantUtf8To((*_owner)->Bytes(*_node), out);
        if (const auto value = ParseInvariantDouble((*_owner)->Text(*_node))) {
            out = *value;
            return true;
        }
        return false;
    default: return false;
    }
}

std::optional<qint64> JsonValue::Int64() const {
    if (!IsNumber())
        return std::nullopt;
    return ReadJsonInt64((*_owner)->Bytes(*_node));
}

std::optional<bool> JsonValue::Bool() const {
    if (Kind() == JsonKind::True)
        return true;
    if (Kind() == JsonKind::False)
        return false;
    return std::nullopt;
}

std::optional<std::string_view> JsonValue::PlainString() const {
    if (!IsString() || _node->textWide())
        return std::nullopt;
    return (*_owner)->Bytes(*_node);
}

std::optional<std::string_view> JsonValue::WrittenText() const {
    if (!_node)
        return std::nullopt;
    return (*_owner)->Written(*_node);
}

std::string_view JsonValue::NumberText() const { return IsNumber() ? (*_owner)->Bytes(*_node) : std::string_view(); }

QString JsonValue::Name() const { return _node ? (*_owner)->Name(*_node) : kEmpty; }

std::optional<std::string_view> JsonValue::PlainName() const {
    if (!_node || _node->nameWide())
        return std::nullopt;
    return std::string_view((*_owner)->source.constData() + _node->nameOffset, _node->nameLength());
}

JsonElement JsonValue::Element() const { return _node ? JsonElement(*_owner, _node) : JsonElement(); }

void JsonValue::WalkMembers(MemberVisit visit, void* context) const {
    if (!_node || _node->kind() != JsonKind::Object)
        return;
    const JsonTree& tree = **_owner;
    const JsonNode* children = tree.Children(*_node);
    QByteArray decoded;
    for (uint32_t i = 0; i < _node->count(); ++i) {
        const JsonNode& child = children[i];
        std::string_view name;
        if (child.nameWide()) {
            // Escaped names are rare: decoded back to UTF-8 so that they match the names they spell. A lone
            // surrogate becomes U+FFFD, as it would otherwise read as '?' and match a name it does not spell.
            QString text = tree.Name(child);
            for (qsizetype k = 0; k < text.size(); ++k) {
                if (text[k].isHighSurrogate() && k + 1 < text.size() && text[k + 1].isLowSurrogate())
                    ++k;
                else if (text[k].isSurrogate())
                    text[k] = QChar::ReplacementCharacter;
            }
            decoded = text.toUtf8();
            name = std::string_view(decoded.constData(), size_t(decoded.size()));
        } else {
            name = std::string_view(tree.source.constData() + child.nameOffset, child.nameLength());
        }
        visit(context, name, JsonValue(_owner, &child));
    }
}

void JsonValue::WalkItems(ItemVisit visit, void* context) const {
    if (!_node || _node->kind() != JsonKind::Array)
        return;
    const JsonNode* children = (*_owner)->Children(*_node);
    for (uint32_t i = 0; i < _node->count(); ++i)
        visit(context, JsonValue(_owner, &children[i]));
}

namespace {

void ParseOwned(QByteArray source, const JsonParseOptions& options, QString& error, std::shared_ptr<const JsonTree>& out) {
    const QByteArrayView text(source);
    if (options.MaxBytes > 0 && text.size() > options.MaxBytes) {
        error = QStringLiteral("text of %1 bytes is over the limit of %2").arg(text.size()).arg(options.MaxBytes);
        return;
    }
    // Offsets are 32-bit.
    if (text.size() >= qsizetype(std::numeric_limits<int32_t>::max())) {
        error = QStringLiteral("text of %1 bytes is too large to read").arg(text.size());
        return;
    }
    const qsizetype start = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const QByteArrayView body = text.sliced(start);
    if (const auto nul = body.indexOf('\0'); nul >= 0) {
        error = QStringLiteral("unexpected NUL byte at offset %1").arg(nul);
        return;
    }
    if (!body.isValidUtf8()) {
        error = QStringLiteral("the text is not valid UTF-8");
        return;
    }
    auto tree = std::make_shared<JsonTree>();
    tree->source = std::move(source);
    // Every value takes two bytes of text at least; most take far more. A reservation left unused in a
    // large document is never touched, and a growing list would copy every node it holds.
    tree->nodes.reserve(size_t(body.size() / 4) + 4);
    Parser parser(*tree, start, options);
    JsonNode root;
    if (!parser.ParseDocument(root)) {
        error = parser.Error();
        return;
    }
    tree->root = root;
    if (tree->nodes.size() < 4096)
        tree->nodes.shrink_to_fit();
    out = std::move(tree);
    return;
}

}  // namespace

JsonDocument JsonDocument::Parse(QByteArrayView text, const JsonParseOptions& options) {
    if (options.MaxBytes > 0 && text.size() > options.MaxBytes) {
        JsonDocument doc;
        doc._error = QStringLiteral("text of %1 bytes is over the limit of %2").arg(text.size()).arg(options.MaxBytes);
        return doc;
    }
    return Parse(text.toByteArray(), options);
}

JsonDocument JsonDocument::Parse(const QByteArray& text, const JsonParseOptions& options) {
    JsonDocument doc;
    // A text that owns its bytes is shared, not copied; one that borrows them is copied, as the
    // document outlives the call.
    QByteArray source = const_cast<QByteArray&>(text).data_ptr().isMutable() ? text : QByteArray(text.constData(), text.size());
    ParseOwned(std::move(source), options, doc._error, doc._root);
    return doc;
}

JsonDocument JsonDocument::Parse(const QString& text, const JsonParseOptions& options) {
    return Parse(text.toUtf8(), options);
}

JsonElement JsonDocument::Root() const {
    if (!_root)
        return {};
    return JsonElement(_root, &_root->root);
}

JsonElement ParseJson(QByteArrayView text, const JsonParseOptions& options) {
    return JsonDocument::Parse(text, options).Root();
}

constexpr qsizetype kWidenedDirectly = 128;

QString Utf8Text(const char* data, qsizetype size) {
    // Short ASCII texts (ids, times, codes: most of an answer's strings) are widened straight into their
    // string; anything else, and the empty text, takes the decoder.
    if (size > 0 && size <= kWidenedDirectly) {
        bool ascii = true;
        for (qsizetype i = 0; i < size; ++i)
            ascii &= static_cast<unsigned char>(data[i]) < 0x80;
        if (ascii) {
            QString text(size, Qt::Uninitialized);
            char16_t* to = reinterpret_cast<char16_t*>(text.data());
            for (qsizetype i = 0; i < size; ++i)
                to[i] = char16_t(static_cast<unsigned char>(data[i]));
            return text;
        }
    }
    if (size < 3 || data[0] != '\xEF' || data[1] != '\xBB' || data[2] != '\xBF')
        return QString::fromUtf8(data, size);
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(data, size));
}

std::optional<double> ParseInvariantDouble(QStringView text) {
    const QByteArray bytes = text.trimmed().toLatin1();
    return ReadDouble(bytes.constData(), bytes.constData() + bytes.size());
}

namespace {

bool InvariantUtf8To(std::string_view text, double& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    for (const char* p = begin; p != end; ++p)
        if (static_cast<unsigned char>(*p) >= 0x80) {
            const auto value = ParseInvariantDouble(Utf8Text(begin, qsizetype(text.size())));
            if (value)
                out = *value;
            return value.has_value();
        }
    // The ASCII blanks that QString::trimmed() removes.
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (begin != end && blank(*begin))
        ++begin;
    while (end != begin && blank(end[-1]))
        --end;
    return ReadDoubleTo(begin, end, out);
}

}  // namespace

std::optional<double> ReadJsonDouble(std::string_view text) {
    double value = 0;
    return JsonDoubleTo(text, value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<qint64> ReadJsonInt64(std::string_view text) {
    qint64 value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

}  // namespace ondel::io
