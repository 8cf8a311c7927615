#include "shared/api/records/RecordFields.h"

#include "shared/api/records/TextWords.h"

#include "shared/io/JsonWriter.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace ondel::api::fields {

std::optional<double> OptionalNumber(const io::JsonElement& row, QStringView key) {
    const io::JsonElement value = row.Get(key);
    return OptionalNumber(value.View());
}

namespace {

// Recently read short texts by their UTF-8 bytes, one table per thread (about 90 KiB): a symbol or currency
// that a long answer repeats on every row is then one shared string. The table is large enough that the
// codes, labels and account numbers of one answer seldom push one another out.
class SharedTexts {
public:
    QString Get(std::string_view bytes) {
        if (bytes.empty() || bytes.size() > kLongest)
            return io::Utf8Text(bytes.data(), qsizetype(bytes.size()));
        const TextWords words = TextWords::Of(bytes);
        const uint64_t head = words.head;
        const uint64_t tail = words.tail;
        const uint64_t mixed = words.Mixed();
        // An unused slot holds no bytes, so it never matches a text that has some. The two words hold the
        // whole of a text of up to 16 bytes, so only a longer one compares its middle.
        Slot& slot = _slots[mixed >> (64 - kSlotBits)];
        const bool same = slot.size == bytes.size() && slot.head == head && slot.tail == tail && SameMiddle(slot, bytes);
        if (!same) {
            slot.text = io::Utf8Text(bytes.data(), qsizetype(bytes.size()));
            slot.size = uint8_t(bytes.size());
            slot.head = head;
            slot.tail = tail;
            std::memcpy(slot.bytes, bytes.data(), bytes.size());
        }
        return slot.text;
    }

private:
    static constexpr size_t kLongest = 40;
    static constexpr int kSlotBits = 10;
    struct Slot {
        QString text;
        uint64_t head = 0;
        uint64_t tail = 0;
        uint8_t size = 0;
        char bytes[kLongest];
    };
    Slot _slots[size_t(1) << kSlotBits];

    // The bytes between the first and the last eight, a word at a time (each word ends before the text does).
    static bool SameMiddle(const Slot& slot, std::string_view bytes) {
        for (size_t at = 8; at + 8 < bytes.size(); at += 8) {
            uint64_t kept = 0;
            uint64_t read = 0;
            std::memcpy(&kept, slot.bytes + at, 8);
            std::memcpy(&read, bytes.data() + at, 8);
            if (kept != read)
                return false;
        }
        return true;
    }
};

// Made on a thread's first read: in static thread storage the table would be cleared for every thread the
// process starts, most of which never read a record.
SharedTexts& SharedTextsOfThisThread() {
    thread_local std::unique_ptr<SharedTexts> texts;
    if (!texts) [[unlikely]]
        texts = std::make_unique<SharedTexts>();
    return *texts;
}

}  // namespace

QString Text(const io::JsonValue& value) { return value.String(); }

QString SharedText(const io::JsonValue& value) {
    if (const auto plain = value.PlainString())
        return SharedTextsOfThisThread().Get(*plain);
    return value.String();
}

QString SharedUtf8(std::string_view bytes) { return SharedTextsOfThisThread().Get(bytes); }

QString SharedName(const io::JsonValue& member) {
    if (const auto plain = member.PlainName())
        return SharedTextsOfThisThread().Get(*plain);
    return member.Name();
}

bool TextIs(const io::JsonValue& value, std::string_view ascii) {
    if (const auto plain = value.PlainString())
        return *plain == ascii;
    return value.IsString() && value.String() == QLatin1StringView(ascii.data(), qsizetype(ascii.size()));
}

bool HasText(const io::JsonValue& value) {
    if (const auto plain = value.PlainString())
        return !plain->empty();
    return !value.String().isEmpty();
}

QString AnyText(const io::JsonValue& value) {
    switch (value.Kind()) {
    case io::JsonKind::Undefined:
    case io::JsonKind::Null: return QString();
    case io::JsonKind::String: return value.String();
    case io::JsonKind::Number: return value.RawNumber();
    case io::JsonKind::True: return QStringLiteral("True");
    case io::JsonKind::False: return QStringLiteral("False");
    default: return io::CompactJsonText(value);
    }
}

std::optional<double> NumberFromTextOnly(const io::JsonElement& row, QStringView key) {
    const io::JsonElement value = row.Get(key);
    if (!value.IsString())
        return std::nullopt;
    return io::ParseInvariantDouble(value.String());
}

qint64 WholeJsonNumber(const io::JsonElement& row, QStringView key) {
    return row.Get(key).Int64().value_or(0);
}

qint64 TruncateToInt64(double value) {
    const double cut = std::trunc(value);
    // 2^63 is exact as a double; anything at or beyond it does not fit.
    if (!std::isfinite(cut) || cut >= 9223372036854775808.0 || cut < -9223372036854775808.0)
        return 0;
    return qint64(cut);
}

QString AnyText(const io::JsonElement& row, QStringView key) {
    const io::JsonElement value = row.Get(key);
    return AnyText(value.View());
}

std::optional<QDateTime> ParseUtc(const QString& text) {
    static const QRegularExpression shape(QStringLiteral(
        R"(^\s*(\d{4}-\d{2}-\d{2})(?:[Tt ](\d{2}:\d{2}(?::\d{2})?)(?:\.(\d{1,9}))?\s*(Z|z|[+-]\d{2}:?\d{2})?)?\s*$)"));
    const auto m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(m.captured(1), Qt::ISODate);
    QTime time(0, 0);
    if (m.hasCaptured(2)) {
        const QString clock = m.captured(2);
        time = QTime::fromString(clock, clock.size() == 5 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
        if (m.hasCaptured(3) && time.isValid()) {
            // Fractions beyond milliseconds are dropped; the terminal keeps milliseconds.
            const QString frac = (m.captured(3) + QStringLiteral("00")).left(3);
            time = time.addMSecs(frac.toInt());
        }
    }
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    if (m.hasCaptured(4) && m.captured(4).compare(QStringLiteral("Z"), Qt::CaseInsensitive) != 0) {
        QString offset = m.captured(4);
        offset.remove(u':');
        const int sign = offset.startsWith(u'-') ? -1 : 1;
        const int hours = offset.mid(1, 2).toInt();
        const int minutes = offset.mid(3, 2).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = sign * (hours * 3600 + minutes * 60);
    }
    QDateTime utc(date, time, Qt::UTC);
    return utc.addSecs(-offsetSeconds);
}

}  // namespace ondel::api::fields

namespace ondel::api::fields {

SideMode ParseSideMode(const QString& text) {
    QString key = text.trimmed().toUpper();
    key.replace(u'-', u'_').replace(u' ', u'_');
    if (key == u"BUY_ONLY" || key == u"BUYONLY")
        return SideMode::BuyOnly;
    if (key == u"SELL_ONLY" || key == u"SELLONLY")
        return SideMode::SellOnly;
    return SideMode::Both;
}

TradingState RefinedByRights(TradingState state, const QString& rights) {
    const QString r = rights.toUpper();
    if (r == u"READ_ONLY")
        return TradingState::ReadOnly;
    if (r == u"CLOSE_ONLY" && state == TradingState::Open)
        return TradingState::CloseOnly;
    return state;
}

TradingState ParseTradingState(const QString& state, const QString& rights) {
    QString s = state.trimmed().toLower();
    s.replace(u'-', u'_');
    const TradingState parsed = s == u"halted"                              ? TradingState::Halted
                                : s == u"close_only" || s == u"closeonly" ? TradingState::CloseOnly
                                                                           : TradingState::Open;
    return RefinedByRights(parsed, rights);
}

}  // namespace ondel::api::fields
