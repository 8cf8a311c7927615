/*
 * Turns one price message, as UTF-8 or UTF-16 text, into a PriceMessage, and holds small helpers
 * of the tick event. PriceMessageReader::Read tries up to three readers: ServerTickLayout matches
 * one exact layout, PriceMessageScanner checks general JSON without decoding it, and FromDocument
 * takes texts whose escapes or surrogates need decoding. A later reader starts again from the
 * beginning of the text. They share the PriceMessageReader's interned texts and numbers, and the
 * layout reader also reuses its last time frames and bar list; no step here takes a lock, so calls
 * on one reader must not overlap.
 */
#include "shared/api/PriceTickEvent.h"

#include "shared/api/StreamState.h"
#include "shared/api/records/JsonExt.h"
#include "shared/io/Json.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

namespace ondel::api {

QString StreamStateName(StreamState state) {
    switch (state) {
    case StreamState::Stopped: return QStringLiteral("Stopped");
    case StreamState::Connecting: return QStringLiteral("Connecting");
    case StreamState::Connected: return QStringLiteral("Connected");
    case StreamState::Reconnecting: return QStringLiteral("Reconnecting");
    }
    return QString::number(int(state));
}

std::optional<BrokerBar> PriceTickEvent::BarFor(const QString& tf, qint64 startMs) const {
    if (!Bars)
        return std::nullopt;
    // The start is tested first, so the text comparison runs just for plausible bars with that
    // start. An implausible bar is passed over, and a later one with the same start and time frame
    // can still match. The result is a copy.
    for (const BrokerBar& bar : *Bars)
        if (bar.StartMs == startMs && bar.IsPlausible() && bar.Tf == tf)
            return bar;
    return std::nullopt;
}

QString PriceTickEvent::ToString() const {
    return QStringLiteral("PriceTickEvent { Symbol = %1, Bid = %2, Ask = %3, ReceivedAtMs = %4, TickMs = %5, Bars = %6, "
                          "IsHeartbeat = %7, CandleTimeMs = %8, TimeMs = %9 }")
        .arg(Symbol)
        .arg(Bid)
        .arg(Ask)
        .arg(ReceivedAtMs)
        .arg(TickMs)
        .arg(Bars ? QString::number(Bars->size()) + QStringLiteral(" bars") : QStringLiteral("none"))
        .arg(IsHeartbeat ? QStringLiteral("True") : QStringLiteral("False"))
        .arg(CandleTimeMs())
        .arg(TimeMs());
}


qint64 TruncToInt64(double value) {
    // Casting a double outside the range of qint64 is undefined, so the range is tested first.
    // Minus 2^63 is itself a qint64 while 2^63 is not, hence >= and <. NaN fails the test and gets
    // the minimum too; 12.9 gives 12 and -12.9 gives -12.
    if (value >= -9223372036854775808.0 && value < 9223372036854775808.0)
        return qint64(std::trunc(value));
    return std::numeric_limits<qint64>::min();
}

namespace {

qint64 TickMsFromNumber(std::optional<qint64> whole, std::optional<double> d) {
    if (whole)
        return *whole;
    // Used when the number could not be read as a whole one: 1500.7 is cut to 1500. The limit lies
    // a little below 2^63, so the cast cannot overflow, and NaN fails the comparison and ends as
    // 0.
    if (d && std::abs(*d) < 9.2e18)
        return qint64(std::trunc(*d));
    return 0;
}

qint64 TickMsFromText(const QString& text) {
    bool ok = false;
    // Blanks around the digits are allowed, but the rest must be one whole number in range: 1500
    // between blanks gives 1500, while 1500.5 gives 0, which the client takes as no source time.
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

}  // namespace

// Has to accept and refuse the same values as the scanner's Build, or a message's result would
// depend on how its text was escaped. It interns nothing, so the symbol number stays at the -1 set
// by Read and the client looks the symbol up by its text.
PriceMessage PriceMessageReader::FromDocument(const io::JsonElement& root) {
    PriceMessage m;
    if (!root.IsObject())
        return m;
    if (root["type"].String() == QLatin1String("pong")) {
        m.Type = PriceMessage::Kind::Pong;
        m.PongT = root["t"].Double().value_or(0);
        return m;
    }
    const QString symbol = JsonExt::GetStringOr(root, u"symbol", QString());
    if (symbol.isEmpty())
        return m;
    const double bid = JsonExt::GetDoubleOr(root, u"bid", 0), ask = JsonExt::GetDoubleOr(root, u"ask", 0);
    // Written as a negated comparison, so NaN is refused along with zero and negative prices.
    if (!(bid > 0) || !(ask > 0))
        return m;
    m.Type = PriceMessage::Kind::Tick;
    m.Symbol = symbol;
    m.Bid = bid;
    m.Ask = ask;
    const io::JsonElement tickEl = root["tick_ms"];
    if (tickEl.IsString())
        m.TickMs = TickMsFromText(tickEl.String());
    else if (tickEl.IsNumber())
        m.TickMs = TickMsFromNumber(tickEl.Int64(), tickEl.Double());
    const io::JsonElement bars = root["bars"];
    if (bars.IsArray()) {
        QList<BrokerBar> list;
        for (const io::JsonElement& b : bars.Items()) {
            if (!b.IsObject())
                continue;
            const QString tf = b["tf"].String();
            const qint64 start = TruncToInt64(b["t"].Double().value_or(0));
            // A start that TruncToInt64 cannot represent comes back as the minimum and is dropped
            // here as well. Only the bar is lost; the tick and its other bars stay.
            if (tf.isEmpty() || start <= 0)
                continue;
            const qint64 v = TruncToInt64(b["v"].Double().value_or(0));
            list.append({tf, start, b["o"].Double().value_or(0), b["h"].Double().value_or(0), b["l"].Double().value_or(0),
                         std::max<qint64>(0, v)});
        }
        if (!list.isEmpty())
            m.Bars = std::move(list);
    }
    return m;
}

QString PriceMessageReader::Intern(std::string_view utf8, int* number) {
    if (const auto it = _interned.find(utf8); it != _interned.end()) {
        if (number)
            *number = it->second.Number;
        return it->second.Text;
    }
    QString text = io::Utf8Text(utf8.data(), qsizetype(utf8.size()));
    // Once the table is full, a new text is returned without being kept and with number -1, so an
    // endless run of new names cannot grow it.
    const bool room = _interned.size() < size_t(MaxInterned);
    // The number is the table's size before the insert, so kept texts are numbered 0, 1, 2 in
    // order of arrival. Symbols and time frames draw from this one count, and a text's number must
    // not change, because the client uses it as an index.
    const int kept = room ? int(_interned.size()) : -1;
    if (room)
        _interned.emplace(std::string(utf8), Kept{text, kept});
    if (number)
        *number = kept;
    return text;
}

size_t PriceMessageReader::WideHash(QStringView text) {
    // The hash picks a slot and sorts out mismatches early; a match is still confirmed by the text
    // itself, so a collision costs time and not correctness. The multiplication is unsigned and
    // may wrap.
    size_t h = 14695981039346656037ull;
    for (const QChar c : text)
        h = (h ^ c.unicode()) * 1099511628211ull;
    return h;
}

void PriceMessageReader::KeepWide(size_t hash, const QString& text, int number) {
    // Keeps the table at most half full, so a probe reaches an empty slot and the search loops
    // end. The first call makes 64 slots; with 32 texts kept, the next call finds 33 * 2 = 66 > 64
    // and doubles the table to 128.
    if ((_wideCount + 1) * 2 > _wide.size()) {
        std::vector<WideSlot> old(std::max<size_t>(64, _wide.size() * 2));
        old.swap(_wide);
        _wideCount = 0;
        // A slot's place depends on the mask, so the old entries are put in anew under the larger
        // one. The nested calls do not grow the table again: 32 texts fill a quarter of 128 slots.
        for (WideSlot& slot : old)
            if (!slot.Text.isNull())
                KeepWide(slot.Hash, slot.Text, slot.Number);
    }
    // The size is 64 doubled some number of times, so size - 1 masks the low bits and a probe
    // wraps from the last slot to slot 0.
    const size_t mask = _wide.size() - 1;
    size_t i = hash & mask;
    while (!_wide[i].Text.isNull())
        i = (i + 1) & mask;
    // There is no test for a text already present: Intern calls this after its own search has
    // missed. A null text would leave the slot looking empty.
    _wide[i] = {hash, text, number};
    ++_wideCount;
}

QString PriceMessageReader::Intern(QStringView text, int* number) {
    // Texts the table holds are found here without a trip through UTF-8.
    const size_t hash = WideHash(text);
    if (!_wide.empty()) {
        const size_t mask = _wide.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const WideSlot& slot = _wide[i];
            // An empty slot ends the search, because insertion takes the first empty slot from the
            // same starting place and single entries are not removed.
            if (slot.Text.isNull())
                break;
            // Hash and size are compared before the characters, so memcmp reads the same number of
            // units from both texts.
            if (slot.Hash == hash && slot.Text.size() == text.size() &&
                std::memcmp(slot.Text.constData(), text.data(), size_t(text.size()) * sizeof(QChar)) == 0) {
                if (number)
                    *number = slot.Number;
                return slot.Text;
            }
        }
    }
    int kept = -1;
    QString result;
    char ascii[64];
    // Pure ASCII of up to 64 units is narrowed on the stack; a longer text, or one with a unit of
    // 0x80 or above, goes through toUtf8. Both ways end at the UTF-8 table, so a symbol has one
    // number whether it arrived as bytes or as UTF-16.
    bool plain = text.size() <= qsizetype(sizeof ascii);
    for (qsizetype i = 0; i < text.size() && plain; ++i) {
        const char16_t c = text[i].unicode();
        plain = c < 0x80;
        ascii[i] = char(c);
    }
    if (plain) {
        result = Intern(std::string_view(ascii, size_t(text.size())), &kept);
    } else {
        const QByteArray utf8 = text.toUtf8();
        result = Intern(std::string_view(utf8.constData(), size_t(utf8.size())), &kept);
    }
    // Texts without a number are not kept, which bounds the growth of this table by that of the
    // UTF-8 table. A null text marks an empty slot and must not be stored.
    if (kept >= 0 && !result.isNull())
        KeepWide(hash, result, kept);
    if (number)
        *number = kept;
    return result;
}

// One pass over a message's text, checking it as strictly as the document reader does and keeping only
// the members a price message has. Ch is char for UTF-8 text and char16_t for UTF-16 text.
template <typename Ch>
class PriceMessageScanner {
public:
    // Read means the text was well formed, even when it held neither a pong nor a usable tick and
    // the message was left as it came. UseDocument means a text or a member name cannot be taken
    // as it is spelled.
    enum class Outcome { Read, Invalid, UseDocument };

    PriceMessageScanner(PriceMessageReader& reader, const Ch* begin, const Ch* end) : _reader(reader), _p(begin), _end(end) {}

    Outcome Run(PriceMessage& out) {
        const Outcome o = Root();
        if (o != Outcome::Read)
            return o;
        return Build(out);
    }

    bool SawNonAscii() const { return _sawNonAscii; }

private:
    // Points into the caller's text, which must outlive the scan. A string's range leaves out the
    // quotes; for objects, arrays and literals just the kind is set, so begin and end must not be
    // used.
    struct Value {
        io::JsonKind kind = io::JsonKind::Undefined;
        const Ch* begin = nullptr;
        const Ch* end = nullptr;
        bool escaped = false;
        bool surrogate = false;   // UTF-16 text only
    };
    struct Bar {
        Value tf, t, o, h, l, v;
    };

    static constexpr int MaxDepth = 64;
    static unsigned U(Ch c) { return static_cast<std::make_unsigned_t<Ch>>(c); }

    bool Blank() {
        while (_p != _end && (*_p == ' ' || *_p == '\t' || *_p == '\n' || *_p == '\r'))
            ++_p;
        return _p != _end;
    }

    // Called on the opening quote and leaves _p past the closing one. Escapes are checked but not
    // decoded: the range keeps its backslashes, and the escaped flag tells Build and Members so.
    bool String(Value& v) {
        ++_p;
        v.kind = io::JsonKind::String;
        v.begin = _p;
        while (_p != _end) {
            const unsigned c = U(*_p);
            if (c == '"') {
                v.end = _p++;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c == '\\') {
                v.escaped = true;
                if (++_p == _end)
                    return false;
                switch (U(*_p++)) {
                case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': break;
                case 'u':
                    // isxdigit is defined for unsigned char values and EOF, so a unit of 0x80 or
                    // above is replaced by 0, which is no hex digit.
                    for (int i = 0; i < 4; ++i, ++_p)
                        if (_p == _end || !std::isxdigit(int(U(*_p) < 0x80 ? U(*_p) : 0)))
                            return false;
                    break;
                default: return false;
                }
                continue;
            }
            if (c >= 0x80) {
                _sawNonAscii = true;
                // Can hold for char16_t alone, since a char gives at most 255.
                if (c >= 0xD800 && c <= 0xDFFF)
                    v.surrogate = true;
            }
            ++_p;
        }
        return false;
    }

    static bool Digit(unsigned c) { return c >= '0' && c <= '9'; }

    bool Number(Value& v) {
        v.kind = io::JsonKind::Number;
        v.begin = _p;
        if (_p != _end && *_p == '-')
            ++_p;
        if (_p == _end || !Digit(U(*_p)))
            return false;
        // Nothing more is taken after a leading 0 but a fraction or an exponent: 012 ends as 0,
        // and the caller refuses the text at the 1, which is neither a comma nor a closing
        // bracket.
        if (*_p == '0')
            ++_p;
        else
            while (_p != _end && Digit(U(*_p)))
                ++_p;
        if (_p != _end && *_p == '.') {
            ++_p;
            if (_p == _end || !Digit(U(*_p)))
                return false;
            while (_p != _end && Digit(U(*_p)))
                ++_p;
        }
        if (_p != _end && (*_p == 'e' || *_p == 'E')) {
            ++_p;
            if (_p != _end && (*_p == '+' || *_p == '-'))
                ++_p;
            if (_p == _end || !Digit(U(*_p)))
                return false;
            while (_p != _end && Digit(U(*_p)))
                ++_p;
        }
        v.end = _p;
        return true;
    }

    // Does not look at what follows the word: for truex it succeeds, and the caller fails at the
    // x.
    bool Literal(const char* word, io::JsonKind kind, Value& v) {
        for (const char* w = word; *w; ++w, ++_p)
            if (_p == _end || U(*_p) != unsigned(static_cast<unsigned char>(*w)))
                return false;
        v.kind = kind;
        return true;
    }

    // Any value, kept only as far as a member of a price message needs it. depth: its container's.
    bool Any(Value& v, int depth) {
        if (_p == _end)
            return false;
        switch (U(*_p)) {
        case '{':
        case '[':
            v.kind = *_p == '{' ? io::JsonKind::Object : io::JsonKind::Array;
            return Container(depth + 1);
        case '"': return String(v);
        case 't': return Literal("true", io::JsonKind::True, v);
        case 'f': return Literal("false", io::JsonKind::False, v);
        case 'n': return Literal("null", io::JsonKind::Null, v);
        // Whatever is left must be a number; Number refuses any other character at its first digit
        // test.
        default: return Number(v);
        }
    }

    bool Container(int depth) {
        // depth counts this container itself, with the root object as 1, so 64 levels pass and a
        // 65th is refused. This bounds the recursion between Any and Container, and with it the
        // stack a deeply nested text can take.
        if (depth > MaxDepth)
            return false;
        const bool object = *_p == '{';
        const unsigned close = object ? '}' : ']';
        ++_p;
        if (!Blank())
            return false;
        if (U(*_p) == close) {
            ++_p;
            return true;
        }
        while (true) {
            if (object) {
                Value name;
                if (*_p != '"' || !String(name) || !Blank() || *_p != ':')
                    return false;
                ++_p;
                if (!Blank())
                    return false;
            }
            Value skipped;
            if (!Any(skipped, depth) || !Blank())
                return false;
            // After a comma the loop expects another item, so a trailing comma fails: in [1,]
            // Number meets the closing bracket and finds no digit.
            if (*_p == ',') {
                ++_p;
                if (!Blank())
                    return false;
                continue;
            }
            if (U(*_p) != close)
                return false;
            ++_p;
            return true;
        }
    }

    // Compares the raw spelling, and both must end together: neither tick nor tick_ms2 matches
    // tick_ms.
    static bool Is(const Value& name, const char* key) {
        const Ch* p = name.begin;
        for (; *key; ++key, ++p)
            if (p == name.end || U(*p) != unsigned(static_cast<unsigned char>(*key)))
                return false;
        return p == name.end;
    }

    // The members of an object, each handed to take(name, depth) at its value; false on malformed text.
    template <typename Take>
    bool Members(Take take) {
        ++_p;
        if (!Blank())
            return false;
        if (*_p == '}') {
            ++_p;
            return true;
        }
        while (true) {
            Value name;
            if (*_p != '"' || !String(name) || !Blank() || *_p != ':')
                return false;
            if (name.escaped)
                _useDocument = true;
            ++_p;
            // take is called with _p on the first character of the value and must leave it just
            // past the value.
            if (!Blank() || !take(name) || !Blank())
                return false;
            if (*_p == ',') {
                ++_p;
                if (!Blank())
                    return false;
                continue;
            }
            if (*_p != '}')
                return false;
            ++_p;
            return true;
        }
    }

    bool Bars(int depth) {
        // Cleared at each bars array, so the last one counts when the member is repeated.
        _bars.clear();
        _bars.reserve(4);
        _barsIsArray = true;
        ++_p;
        if (!Blank())
            return false;
        if (*_p == ']') {
            ++_p;
            return true;
        }
        while (true) {
            // depth is the array's own, 2 under the root, so its objects stand at 3. Items that
            // are not objects are still checked as JSON and then left out.
            if (*_p == '{') {
                if (depth + 1 > MaxDepth)
                    return false;
                Bar bar;
                const bool ok = Members([&](const Value& name) {
                    Value* slot = Is(name, "tf") ? &bar.tf : Is(name, "t") ? &bar.t : Is(name, "o") ? &bar.o
                                : Is(name, "h") ? &bar.h : Is(name, "l") ? &bar.l : Is(name, "v") ? &bar.v : nullptr;
                    Value v;
                    if (!Any(v, depth + 1))
                        return false;
                    if (slot)
                        *slot = v;
                    return true;
                });
                if (!ok)
                    return false;
                // Kept even when members are missing or of the wrong kind; Build later drops a bar
                // without a time frame or a positive start.
                _bars.push_back(bar);
            } else {
                Value skipped;
                if (!Any(skipped, depth))
                    return false;
            }
            if (!Blank())
                return false;
            if (*_p == ',') {
                ++_p;
                if (!Blank())
                    return false;
                continue;
            }
            if (*_p != ']')
                return false;
            ++_p;
            return true;
        }
    }

    Outcome Root() {
        if constexpr (sizeof(Ch) == 1) {
            // A byte order mark makes ServerTickLayout fail at its first literal, so texts that
            // begin with one are read from here on.
            if (_end - _p >= 3 && U(_p[0]) == 0xEF && U(_p[1]) == 0xBB && U(_p[2]) == 0xBF)
                _p += 3;
        } else {
            if (_p != _end && U(*_p) == 0xFEFF)
                ++_p;
        }
        if (!Blank() || *_p != '{')
            return Outcome::Invalid;   // malformed, or valid but not an object: nothing either way
        const bool ok = Members([&](const Value& name) {
            if (Is(name, "bars") && *_p == '[')
                return Bars(2);
            Value* slot = Is(name, "type") ? &_type : Is(name, "t") ? &_t : Is(name, "symbol") ? &_symbol
                        : Is(name, "bid") ? &_bid : Is(name, "ask") ? &_ask : Is(name, "tick_ms") ? &_tickMs : nullptr;
            Value v;
            if (!Any(v, 1))
                return false;
            // A repeated member overwrites the earlier one. In the same way, a later bars that is
            // not an array cancels the bars already collected.
            if (slot)
                *slot = v;
            else if (Is(name, "bars"))
                _barsIsArray = false;
            return true;
        });
        if (!ok)
            return Outcome::Invalid;
        // Blanks may follow the root object, but anything else makes the whole text invalid, even
        // though the object was complete.
        Blank();
        if (_p != _end)
            return Outcome::Invalid;
        return _useDocument ? Outcome::UseDocument : Outcome::Read;
    }

    // True when the raw range can be used as the text itself, with nothing to decode.
    static bool Plain(const Value& v) { return !v.escaped && !v.surrogate; }

    QString Text(const Value& v) const {
        if constexpr (sizeof(Ch) == 1)
            return io::Utf8Text(v.begin, v.end - v.begin);
        else
            return QStringView(v.begin, v.end - v.begin).toString();
    }

    QString Interned(const Value& v, int* number = nullptr) const {
        if constexpr (sizeof(Ch) == 1)
            return _reader.Intern(std::string_view(v.begin, size_t(v.end - v.begin)), number);
        else
            return _reader.Intern(QStringView(v.begin, v.end - v.begin), number);
    }

    template <typename Read>
    static auto WithBytes(const Value& v, Read read) {
        if constexpr (sizeof(Ch) == 1) {
            return read(std::string_view(v.begin, size_t(v.end - v.begin)));
        } else {
            // Number texts are ASCII; a very long one goes to the heap.
            char small[64];
            std::string large;
            const size_t size = size_t(v.end - v.begin);
            char* bytes = small;
            if (size > sizeof small) {
                large.resize(size);
                bytes = large.data();
            }
            for (size_t i = 0; i < size; ++i)
                bytes[i] = char(v.begin[i]);
            // The view points into storage local to this call, so read has to return a value and
            // must not keep the view.
            return read(std::string_view(bytes, size));
        }
    }

    static std::optional<double> Double(const Value& v) {
        if (v.kind != io::JsonKind::Number)
            return std::nullopt;
        return WithBytes(v, [](std::string_view s) { return io::ReadJsonDouble(s); });
    }

    // A number, or text holding one; anything else is 0.
    double Price(const Value& v) const {
        if (v.kind == io::JsonKind::String)
            return io::ParseInvariantDouble(Text(v)).value_or(0);
        // Build refuses a price of 0, so a missing price and an unreadable one end alike, without
        // a tick.
        return Double(v).value_or(0);
    }

    Outcome Build(PriceMessage& m) {
        // Texts the message reads must be plain; the document reader decodes the others.
        for (const Value* v : {&_type, &_symbol, &_bid, &_ask, &_tickMs})
            if (v->kind == io::JsonKind::String && !Plain(*v))
                return Outcome::UseDocument;
        // Settled before symbol and prices are looked at, so a pong needs neither. A t that is
        // missing or not a number gives 0.
        if (_type.kind == io::JsonKind::String && Is(_type, "pong")) {
            m.Type = PriceMessage::Kind::Pong;
            m.PongT = Double(_t).value_or(0);
            return Outcome::Read;
        }
        if (_symbol.kind != io::JsonKind::String || _symbol.begin == _symbol.end)
            return Outcome::Read;
        const double bid = Price(_bid), ask = Price(_ask);
        if (!(bid > 0) || !(ask > 0))
            return Outcome::Read;
        // Decided before the symbol is interned, so a message left to the document reader keeps
        // the symbol number -1.
        if (_barsIsArray)
            for (const Bar& b : _bars)
                if (b.tf.kind == io::JsonKind::String && !Plain(b.tf))
                    return Outcome::UseDocument;
        m.Type = PriceMessage::Kind::Tick;
        m.Symbol = Interned(_symbol, &_reader._symbolNumber);
        m.Bid = bid;
        m.Ask = ask;
        if (_tickMs.kind == io::JsonKind::String)
            m.TickMs = TickMsFromText(Text(_tickMs));
        else if (_tickMs.kind == io::JsonKind::Number) {
            // A whole number is the common case: the double is read only for the others.
            const std::optional<qint64> whole = WithBytes(_tickMs, [](std::string_view s) { return io::ReadJsonInt64(s); });
            m.TickMs = TickMsFromNumber(whole, whole ? std::nullopt : Double(_tickMs));
        }
        if (_barsIsArray) {
            QList<BrokerBar> list;
            list.reserve(qsizetype(_bars.size()));
            for (const Bar& b : _bars) {
                if (b.tf.kind != io::JsonKind::String || b.tf.begin == b.tf.end)
                    continue;
                // A missing t gives 0 and one out of range gives the minimum, so the test below
                // drops both without losing the tick. A volume out of range becomes the minimum in
                // the same way, and max turns it into 0.
                const qint64 start = TruncToInt64(Double(b.t).value_or(0));
                if (start <= 0)
                    continue;
                const qint64 v = TruncToInt64(Double(b.v).value_or(0));
                list.append({Interned(b.tf), start, Double(b.o).value_or(0), Double(b.h).value_or(0),
                             Double(b.l).value_or(0), std::max<qint64>(0, v)});
            }
            if (!list.isEmpty())
                m.Bars = std::move(list);
        }
        return Outcome::Read;
    }

    PriceMessageReader& _reader;
    const Ch* _p;
    const Ch* _end;
    bool _sawNonAscii = false;
    bool _useDocument = false;
    Value _type, _t, _symbol, _bid, _ask, _tickMs;
    bool _barsIsArray = false;
    std::vector<Bar> _bars;
};

// A tick in the one layout the feed writes, {"symbol":"…","bid":…,"ask":…,"tick_ms":…,"bars":[{"tf":"…","t":…,
// "o":…,"h":…,"l":…,"v":…},…]}, without blanks, with plain ASCII texts and numbers of at most 15 digits and no
// exponent: read in one pass against that layout, each number as the general reader reads it. Any other text,
// or a value the general reader treats apart (no positive price, a bar without a start), is left to it.
// A literal of the feed's layout in both widths, made at compile time.
template <size_t N>
struct LayoutText {
    // N counts the literal's closing zero, which is not part of the layout: a literal of 7
    // characters has N = 8 and Size = 7. The fields must stay public, or C++20 would not take the
    // type as a template argument.
    static constexpr size_t Size = N - 1;
    char Narrow[N - 1] = {};
    char16_t Wide[N - 1] = {};
    constexpr LayoutText(const char (&text)[N]) {
        for (size_t i = 0; i < Size; ++i) {
            Narrow[i] = text[i];
            Wide[i] = char16_t(text[i]);
        }
    }
};

// Reads all or nothing. A false result says just that the text is not in this layout, not that it
// is bad JSON, and leaves the message untouched. The reader's bar list, last time frames and
// interned texts may have changed by then, which is harmless to the scan that follows.
template <typename Ch>
class ServerTickLayout {
public:
    ServerTickLayout(const Ch* begin, const Ch* end) : _p(begin), _end(end) {}

    bool Read(PriceMessageReader& reader, PriceMessage& m) {
        // The closing brace ends every digit run, so the number readers need not look for the text's end.
        if (_p == _end || _end[-1] != '}')
            return false;
        const Ch *symbolBegin = nullptr, *symbolEnd = nullptr;
        double bid = 0, ask = 0;
        qint64 tickMs = 0;
        // The terms stand in the order of the text, because each one moves _p past what it
        // matched. Text stops on the closing quote, so the literal after it begins with that
        // quote.
        if (!Lit<"{\"symbol\":\"">() || !Text(symbolBegin, symbolEnd) || !Lit<"\",\"bid\":">() || !Num(bid) || !Lit<",\"ask\":">() ||
            !Num(ask) || !Lit<",\"tick_ms\":">() || !Whole(tickMs) || !Lit<",\"bars\":[">())
            return false;
        if (!(bid > 0) || !(ask > 0))
            return false;
        // The reader's own list, filled in place once the last message's ticks have let it go.
        QList<BrokerBar>& bars = reader._bars;
        // If an earlier tick still shares this list, Qt's implicit sharing detaches it here, so
        // that tick keeps its bars. Otherwise the storage is used again.
        bars.clear();
        if (_p != _end && *_p == ']') {
            ++_p;
        } else {
            if (bars.capacity() < 2)
                bars.reserve(2);
            while (true) {
                const Ch *tfBegin = nullptr, *tfEnd = nullptr;
                double t = 0, o = 0, h = 0, l = 0, v = 0;
                if (!Lit<"{\"tf\":\"">() || !Text(tfBegin, tfEnd) || !Lit<"\",\"t\":">() || !Num(t) || !Lit<",\"o\":">() || !Num(o) ||
                    !Lit<",\"h\":">() || !Num(h) || !Lit<",\"l\":">() || !Num(l) || !Lit<",\"v\":">() || !Num(v) || !Lit<"}">())
                    return false;
                const qint64 start = TruncToInt64(t);
                // A t of 0 or 0.5 sends the whole message to the scanner, which drops that one bar
                // and keeps the rest.
                if (start <= 0)
                    return false;
                bars.append({Tf(reader, bars.size(), tfBegin, tfEnd), start, o, h, l, std::max<qint64>(0, TruncToInt64(v))});
                if (_p != _end && *_p == ',') {
                    ++_p;
                    continue;
                }
                if (!Lit<"]">())
                    return false;
                break;
            }
        }
        // The message and the symbol number are written only after this last test, so a text that
        // fails late, as with an extra member after bars, leaves both as they were.
        if (!Lit<"}">() || _p != _end)
            return false;
        m.Type = PriceMessage::Kind::Tick;
        m.Symbol = Intern(reader, symbolBegin, symbolEnd, &reader._symbolNumber);
        m.Bid = bid;
        m.Ask = ask;
        m.TickMs = tickMs;
        // The assignment shares the list's storage instead of copying the bars. With an empty
        // array Bars stays unset, as it does in the scanner.
        if (!bars.isEmpty())
            m.Bars = bars;
        return true;
    }

private:
    static unsigned U(Ch c) { return static_cast<std::make_unsigned_t<Ch>>(c); }

    // A bar's time frame: the text the last message had in that place when it is spelled alike (a feed sends the
    // same frames in the same order), else the interned one.
    static QString Tf(PriceMessageReader& reader, qsizetype place, const Ch* begin, const Ch* end) {
        const qsizetype size = end - begin;
        // place is the bar's index in the message. A match saves the hash and the table look-up; a
        // bar beyond the last place kept is interned each time.
        if (place < qsizetype(reader._lastTfs.size())) {
            const QString& last = reader._lastTfs[size_t(place)];
            bool same = last.size() == size;
            for (qsizetype i = 0; same && i < size; ++i)
                same = last[i].unicode() == U(begin[i]);
            if (same)
                return last;
        }
        QString tf = Intern(reader, begin, end);
        if (place < qsizetype(reader._lastTfs.size()))
            reader._lastTfs[size_t(place)] = tf;
        return tf;
    }

    // A literal of the layout, compared as one block of memory in the text's own width.
    template <LayoutText T>
    bool Lit() {
        // The length is tested first, because the comparison reads the full size of the literal
        // and could run past the text's end.
        if (size_t(_end - _p) < T.Size)
            return false;
        const void* expected = nullptr;
        if constexpr (sizeof(Ch) == 1)
            expected = T.Narrow;
        else
            expected = T.Wide;
        if (!SameBytes<T.Size * sizeof(Ch)>(_p, expected))
            return false;
        _p += T.Size;
        return true;
    }

    // N bytes compared in words, unrolled at compile time (a call to memcmp costs more than the literal).
    template <size_t N>
    static bool SameBytes(const void* a, const void* b) {
        const auto* x = static_cast<const unsigned char*>(a);
        const auto* y = static_cast<const unsigned char*>(b);
        if constexpr (N >= 8) {
            quint64 u = 0, v = 0;
            for (size_t i = 0; i + 8 <= N; i += 8) {
                // Copied with memcpy because the text may start at any address, where a direct
                // 8-byte read could be misaligned.
                std::memcpy(&u, x + i, 8);
                std::memcpy(&v, y + i, 8);
                if (u != v)
                    return false;
            }
            // The rest is covered by one more word that ends at the last byte and overlaps the one
            // before: for 11 bytes the loop compares 0 to 7 and this step 3 to 10. That needs N to
            // be at least 8.
            if constexpr (N % 8 != 0) {
                std::memcpy(&u, x + N - 8, 8);
                std::memcpy(&v, y + N - 8, 8);
                return u == v;
            }
            return true;
        } else {
            return std::memcmp(x, y, N) == 0;
        }
    }

    // A non-empty text of printable ASCII without escapes, up to its closing quote (left for the next literal).
    bool Text(const Ch*& begin, const Ch*& end) {
        begin = _p;
        for (; _p != _end; ++_p) {
            const unsigned c = U(*_p);
            if (c == '"') {
                end = _p;
                return end != begin;
            }
            // What passes is plain ASCII, so Read needs no UTF-8 test for a message taken by this
            // layout.
            if (c < 0x20 || c > 0x7E || c == '\\')
                return false;
        }
        return false;
    }

    // A character below '0' wraps to a large unsigned value, so one comparison tests both ends of
    // the range.
    static bool IsDigit(Ch c) { return unsigned(U(c) - '0') < 10; }

    // The JSON number grammar without an exponent; the value as ShortDecimal gives it (at most 15 digits).
    // Called only before a literal, never at the text's end: the closing brace stops every run of digits.
    [[gnu::always_inline]] bool Num(double& out) {
        static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        // Works on a copy of the position, so _p stays where it was when the number is refused.
        const Ch* p = _p;
        const bool negative = *p == '-';
        p += negative;
        if (!IsDigit(*p))
            return false;
        quint64 digits = 0;
        const Ch* const first = p;
        if (*p == '0')
            ++p;
        else
            for (; IsDigit(*p); ++p)
                digits = digits * 10 + (U(*p) - '0');
        int count = int(p - first);
        int decimals = 0;
        if (*p == '.') {
            ++p;
            if (!IsDigit(*p))
                return false;
            const Ch* const from = p;
            // Wraps on a run too long, which the count below turns away.
            for (; IsDigit(*p); ++p)
                digits = digits * 10 + (U(*p) - '0');
            // Capped at 16, which is enough to fail the limit of 15 digits below and keeps a very
            // long run from overflowing the int.
            decimals = int(std::min<qsizetype>(p - from, 16));
            count += decimals;
        }
        // Has to come before the division: it also keeps decimals inside kPow10. A leading 0
        // counts as a digit, so 0.5 has a count of 2.
        if (count > 15 || *p == 'e' || *p == 'E')
            return false;
        _p = p;
        // Up to 15 digits lie below 2^53 and the powers used are exact doubles, so the single
        // division is correctly rounded. For 1.08425, digits is 108425 and decimals is 5, which
        // gives 108425 / 1e5.
        const double value = decimals > 0 ? double(digits) / kPow10[decimals] : double(digits);
        out = negative ? -value : value;
        return true;
    }

    // A whole JSON number of at most 18 digits, as from_chars reads it; like Num, never at the text's end.
    bool Whole(qint64& out) {
        const Ch* p = _p;
        const bool negative = *p == '-';
        p += negative;
        if (!IsDigit(*p))
            return false;
        qint64 value = 0;
        if (*p == '0') {
            ++p;
        } else {
            const Ch* const first = p;
            // Digits after the 18th are passed over but not added, so value cannot overflow:
            // eighteen nines are still below 2^63. A number of 19 digits is then refused and left
            // to the scanner.
            for (; IsDigit(*p); ++p)
                if (p - first < 18)
                    value = value * 10 + (U(*p) - '0');
            if (p - first > 18)
                return false;
        }
        // A fraction or an exponent is left to the scanner, which can go by way of a double:
        // 1500.7 becomes 1500 there.
        if (*p == '.' || *p == 'e' || *p == 'E')
            return false;
        _p = p;
        out = negative ? -value : value;
        return true;
    }

    static QString Intern(PriceMessageReader& reader, const Ch* begin, const Ch* end, int* number = nullptr) {
        if constexpr (sizeof(Ch) == 1)
            return reader.Intern(std::string_view(begin, size_t(end - begin)), number);
        else
            return reader.Intern(QStringView(begin, end - begin), number);
    }

    const Ch* _p;
    const Ch* _end;
};

PriceMessage PriceMessageReader::Read(QByteArrayView utf8) {
    // Reset for each message, since the number is set only when a tick's symbol is interned.
    // Without this, the client could use the previous symbol's places for a message from the
    // document reader.
    _symbolNumber = -1;
    PriceMessage m;
    // The common layout is tried first because it reads the text in one pass; after a miss the
    // scanner starts again at the first byte.
    if (ServerTickLayout<char>(utf8.data(), utf8.data() + utf8.size()).Read(*this, m))
        return m;
    PriceMessageScanner<char> scanner(*this, utf8.data(), utf8.data() + utf8.size());
    const auto outcome = scanner.Run(m);
    // Bytes above ASCII sit only in strings of a well-formed text; they must be UTF-8 throughout.
    if (outcome != decltype(outcome)::Invalid && scanner.SawNonAscii() && !utf8.isValidUtf8())
        return {};
    if (outcome == decltype(outcome)::UseDocument)
        return FromDocument(io::ParseJson(utf8));
    if (outcome == decltype(outcome)::Invalid)
        return {};
    return m;
}

PriceMessage PriceMessageReader::Read(QStringView text) {
    _symbolNumber = -1;
    const auto* begin = reinterpret_cast<const char16_t*>(text.utf16());
    PriceMessage m;
    if (ServerTickLayout<char16_t>(begin, begin + text.size()).Read(*this, m))
        return m;
    PriceMessageScanner<char16_t> scanner(*this, begin, begin + text.size());
    const auto outcome = scanner.Run(m);
    // The document reader is given UTF-8, so the text is converted here, a cost paid just by
    // messages that need decoding.
    if (outcome == decltype(outcome)::UseDocument)
        return FromDocument(io::ParseJson(text.toUtf8()));
    if (outcome == decltype(outcome)::Invalid)
        return {};
    return m;
}

}  // namespace ondel::api
