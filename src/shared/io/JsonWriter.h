#pragma once

#include <QByteArray>
#include <QString>
#include <QAnyStringView>

#include <string_view>
#include <vector>

namespace ondel::io {

class JsonElement;
class JsonValue;

// A value as compact JSON text (what JsonElement::ToJson gives, as text), written through one reused buffer:
// for readers that keep a nested value's JSON as text on every row. `text` turns the UTF-8 bytes into the
// text (a shared one, say); QString::fromUtf8 when none is given.
QString CompactJsonText(const JsonValue& value, QString (*text)(std::string_view utf8) = nullptr);

// Writes JSON with exact control over the layout: compact, or indented by two blanks with "key": value.
class JsonWriter {
public:
    enum class Layout { Compact, Indented };

    explicit JsonWriter(Layout layout = Layout::Compact) : _layout(layout) {}

    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Key(QAnyStringView name);

    JsonWriter& String(QAnyStringView text);
    JsonWriter& RawNumber(QStringView text);   // written as given; the caller vouches for its syntax
    JsonWriter& Double(double value);          // shortest text that reads back exactly; NaN and infinities as null
    JsonWriter& Int(qint64 value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();
    JsonWriter& Element(const JsonElement& value);

    QByteArray Take();

    static QByteArray Quote(QAnyStringView text);

private:
    struct Level {
        bool isObject = false;
        int count = 0;
    };
    void BeforeValue();
    void Newline();

    Layout _layout;
    QByteArray _out;
    std::vector<Level> _levels;
    bool _afterKey = false;
};

}  // namespace ondel::io
