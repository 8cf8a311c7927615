#include "shared/api/records/ExecutionFields.h"

#include "shared/api/records/TextPack.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>

namespace ondel::api {

namespace {

constexpr qsizetype kLengthUnits = 2;

qsizetype ReadLength(const char16_t* at) { return qsizetype(at[0]) | (qsizetype(at[1]) << 16); }

}  // namespace

// Gathers the texts on the stack, then writes them sorted into one string of the exact size.
class ExecutionMap::Builder {
public:
    void Add(QStringView name, QStringView value) {
        Span span{_units.size(), name.size(), 0, value.size()};
        _units.append(reinterpret_cast<const char16_t*>(name.utf16()), name.size());
        span.valueAt = _units.size();
        _units.append(reinterpret_cast<const char16_t*>(value.utf16()), value.size());
        _spans.append(span);
    }
    // UTF-8 text: plain ASCII is widened in place, anything else goes through the decoder.
    void AddUtf8(QStringView name, std::string_view value) {
        for (const char c : value)
            if (static_cast<unsigned char>(c) >= 0x80)
                return Add(name, io::Utf8Text(value.data(), qsizetype(value.size())));
        Span span{_units.size(), name.size(), 0, qsizetype(value.size())};
        _units.append(reinterpret_cast<const char16_t*>(name.utf16()), name.size());
        span.valueAt = _units.size();
        for (const char c : value)
            _units.append(char16_t(c));
        _spans.append(span);
    }

    // An object whose names and values are all plain ASCII (no escapes), as execution details almost always
    // are: sorted as spans of the document's bytes and widened once, straight into the map's one string.
    // False, with nothing made, for any other object; the general path then reads it.
    static bool FromPlain(const io::JsonValue& nested, ExecutionMap& out);
    // The map of the units at `from` of a string that other maps or texts share.
    static ExecutionMap Slice(const QString& text, qsizetype from, qsizetype size) {
        ExecutionMap out;
        out._text = text;
        out._from = from;
        out._size = size;
        return out;
    }
    ExecutionMap Finish() {
        const auto nameOf = [this](const Span& s) { return QStringView(_units.constData() + s.nameAt, s.nameSize); };
        // Stable, so that of equal names the last one read stays last; names compare by UTF-16 units, as QString
        // does. A trade's handful of fields is sorted in place, without the buffer std::stable_sort takes from the heap.
        const auto units = [this](const Span& s) { return std::u16string_view(_units.constData() + s.nameAt, size_t(s.nameSize)); };
        const auto before = [&](const Span& a, const Span& b) { return units(a) < units(b); };
        if (_spans.size() <= kFewFields) {
            for (qsizetype i = 1; i < _spans.size(); ++i) {
                const Span moving = _spans[i];
                qsizetype j = i;
                for (; j > 0 && before(moving, _spans[j - 1]); --j)
                    _spans[j] = _spans[j - 1];
                _spans[j] = moving;
            }
        } else {
            std::stable_sort(_spans.begin(), _spans.end(), before);
        }
        qsizetype total = 0;
        for (qsizetype i = 0; i < _spans.size(); ++i)
            if (Kept(i, nameOf))
                total += 2 * kLengthUnits + _spans[i].nameSize + _spans[i].valueSize;
        ExecutionMap out;
        if (total == 0)
            return out;
        out._text = QString(total, Qt::Uninitialized);
        out._size = total;
        char16_t* at = reinterpret_cast<char16_t*>(out._text.data());
        const auto put = [&](qsizetype from, qsizetype size) {
            *at++ = char16_t(size & 0xFFFF);
            *at++ = char16_t(size >> 16);
            std::copy_n(_units.constData() + from, size, at);
            at += size;
        };
        for (qsizetype i = 0; i < _spans.size(); ++i) {
            if (!Kept(i, nameOf))
                continue;
            put(_spans[i].nameAt, _spans[i].nameSize);
            put(_spans[i].valueAt, _spans[i].valueSize);
        }
        return out;
    }

private:
    static constexpr qsizetype kFewFields = 24;
    struct Span {
        qsizetype nameAt;
        qsizetype nameSize;
        qsizetype valueAt;
        qsizetype valueSize;
    };
    // The last of a run of equal names.
    template <typename NameOf>
    bool Kept(qsizetype i, const NameOf& nameOf) const {
        return i + 1 == _spans.size() || nameOf(_spans[i]) != nameOf(_spans[i + 1]);
    }

    QVarLengthArray<char16_t, 512> _units;
    QVarLengthArray<Span, 16> _spans;
};

namespace {

// Trivial, so that the array of them below is left unset rather than cleared on every read.
struct PlainExecutionField {
    const char* nameAt;
    const char* valueAt;
    uint32_t nameSize;
    uint32_t valueSize;
    std::string_view name() const { return {nameAt, nameSize}; }
    std::string_view value() const { return {valueAt, valueSize}; }
};
constexpr int kPlainExecutionFields = 16;

// The fields of an object whose names and values are all plain ASCII, sorted by name, with the units their
// entries take; false for any other object.
struct PlainExecutionFields {
    PlainExecutionField fields[kPlainExecutionFields];
    int count = 0;
    qsizetype units = 0;

    bool Gather(const io::JsonValue& nested) {
        if (nested.Size() > kPlainExecutionFields)
            return false;
        bool plain = true;
        unsigned char high = 0;
        nested.ForEachMember([&](std::string_view, const io::JsonValue& value) {
            if (!plain)
                return;
            const auto name = value.PlainName();
            if (!name) {
                plain = false;
                return;
            }
            std::string_view text;
            switch (value.Kind()) {
            case io::JsonKind::String: {
                const auto bytes = value.PlainString();
                if (!bytes) {
                    plain = false;
                    return;
                }
                // Empty texts are left out.
                if (bytes->empty())
                    return;
                text = *bytes;
                break;
            }
            case io::JsonKind::Number: text = value.NumberText(); break;
            case io::JsonKind::True: text = "true"; break;
            case io::JsonKind::False: text = "false"; break;
            default: return;
            }
            for (const char c : *name)
                high |= static_cast<unsigned char>(c);
            for (const char c : text)
                high |= static_cast<unsigned char>(c);
            fields[count++] = {name->data(), text.data(), uint32_t(name->size()), uint32_t(text.size())};
        });
        if (!plain || high >= 0x80)
            return false;
        // Stable, so that of equal names the last one read stays last; ASCII bytes order as their UTF-16 units do.
        for (int i = 1; i < count; ++i) {
            const PlainExecutionField moving = fields[i];
            int j = i;
            for (; j > 0 && moving.name() < fields[j - 1].name(); --j)
                fields[j] = fields[j - 1];
            fields[j] = moving;
        }
        for (int i = 0; i < count; ++i)
            if (Kept(i))
                units += 2 * kLengthUnits + qsizetype(fields[i].nameSize) + qsizetype(fields[i].valueSize);
        return true;
    }

    // The last of a run of equal names.
    bool Kept(int i) const { return i + 1 == count || fields[i].name() != fields[i + 1].name(); }

    void Write(char16_t* at) const {
        const auto put = [&](std::string_view bytes) {
            const size_t size = bytes.size();
            *at++ = char16_t(size & 0xFFFF);
            *at++ = char16_t(size >> 16);
            for (const char c : bytes)
                *at++ = char16_t(static_cast<unsigned char>(c));
        };
        for (int i = 0; i < count; ++i) {
            if (!Kept(i))
                continue;
            put(fields[i].name());
            put(fields[i].value());
        }
    }
};

}  // namespace

bool ExecutionMap::Builder::FromPlain(const io::JsonValue& nested, ExecutionMap& out) {
    PlainExecutionFields plain;
    if (!plain.Gather(nested))
        return false;
    out = ExecutionMap();
    if (plain.units == 0)
        return true;
    out._text = QString(plain.units, Qt::Uninitialized);
    out._size = plain.units;
    plain.Write(reinterpret_cast<char16_t*>(out._text.data()));
    return true;
}

ExecutionMap::Entry ExecutionMap::Iterator::operator*() const {
    const qsizetype nameSize = ReadLength(_at);
    const char16_t* value = _at + kLengthUnits + nameSize;
    return {QStringView(_at + kLengthUnits, nameSize), QStringView(value + kLengthUnits, ReadLength(value))};
}

ExecutionMap::Iterator& ExecutionMap::Iterator::operator++() {
    const char16_t* value = _at + kLengthUnits + ReadLength(_at);
    _at = value + kLengthUnits + ReadLength(value);
    return *this;
}

ExecutionMap::ExecutionMap(std::initializer_list<std::pair<QString, QString>> entries) {
    Builder builder;
    for (const auto& [name, value] : entries)
        builder.Add(name, value);
    *this = builder.Finish();
}

std::optional<QStringView> ExecutionMap::Find(QStringView name) const {
    for (const Entry entry : *this) {
        if (entry.Name == name)
            return entry.Value;
        // Sorted: past the place it would have.
        if (name < entry.Name)
            break;
    }
    return std::nullopt;
}

QString ExecutionMap::value(QStringView name) const {
    const auto found = Find(name);
    return found ? found->toString() : QString();
}


std::optional<QMap<QString, QString>> ExecutionFields::Of(const io::JsonElement& row, QStringView name) {
    const io::JsonElement nested = row.Get(name);
    return OfValue(nested.View());
}

std::optional<QMap<QString, QString>> ExecutionFields::OfValue(const io::JsonValue& nested) {
    // One reading rule for both forms: the compact list, handed over in its (sorted) order.
    const auto list = ListOfValue(nested);
    if (!list)
        return std::nullopt;
    std::map<QString, QString> out;
    for (const auto entry : *list)
        out.emplace_hint(out.end(), entry.Name.toString(), entry.Value.toString());
    return QMap<QString, QString>(std::move(out));
}

void ExecutionFields::PairOfValues(const io::JsonValue& openNested, const io::JsonValue& closeNested,
                                   std::optional<ExecutionMap>& open, std::optional<ExecutionMap>& close,
                                   fields::TextPack& texts) {
    // Each side: none for anything but an object, a slice of the texts' string for plain fields, else read alone.
    PlainExecutionFields openFields;
    PlainExecutionFields closeFields;
    const bool openPlain = openNested.IsObject() && openFields.Gather(openNested);
    const bool closePlain = closeNested.IsObject() && closeFields.Gather(closeNested);
    open = openPlain ? std::optional<ExecutionMap>(ExecutionMap()) : ListOfValue(openNested);
    close = closePlain ? std::optional<ExecutionMap>(ExecutionMap()) : ListOfValue(closeNested);
    const qsizetype openUnits = openPlain ? openFields.units : 0;
    const qsizetype closeUnits = closePlain ? closeFields.units : 0;
    texts.Finish(openUnits + closeUnits, [&](char16_t* at, const QString& block, qsizetype offset) {
        if (openUnits > 0) {
            openFields.Write(at);
            *open = ExecutionMap::Builder::Slice(block, offset, openUnits);
        }
        if (closeUnits > 0) {
            closeFields.Write(at + openUnits);
            *close = ExecutionMap::Builder::Slice(block, offset + openUnits, closeUnits);
        }
    });
}

std::optional<ExecutionMap> ExecutionFields::ListOfValue(const io::JsonValue& nested) {
    if (!nested.IsObject())
        return std::nullopt;
    if (ExecutionMap plain; ExecutionMap::Builder::FromPlain(nested, plain))
        return plain;
    ExecutionMap::Builder builder;
    nested.ForEachMember([&](std::string_view, const io::JsonValue& value) {
        // Names as Members() gives them; plain ASCII ones widened without a string of their own.
        QVarLengthArray<char16_t, 64> wide;
        QString decoded;
        QStringView name;
        const auto plain = value.PlainName();
        bool ascii = plain.has_value();
        if (ascii)
            for (const char c : *plain)
                ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (ascii) {
            for (const char c : *plain)
                wide.append(char16_t(c));
            name = QStringView(wide.constData(), wide.size());
        } else {
            decoded = value.Name();
            name = decoded;
        }
        switch (value.Kind()) {
        case io::JsonKind::String:
            if (const auto text = value.PlainString()) {
                if (!text->empty())
                    builder.AddUtf8(name, *text);
            } else if (const QString text = value.String(); !text.isEmpty()) {
                builder.Add(name, text);
            }
            break;
        case io::JsonKind::Number: builder.AddUtf8(name, value.NumberText()); break;
        case io::JsonKind::True: builder.Add(name, u"true"); break;
        case io::JsonKind::False: builder.Add(name, u"false"); break;
        default: break;
        }
    });
    return builder.Finish();
}

}  // namespace ondel::api
