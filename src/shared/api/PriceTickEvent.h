#pragma once

#include "shared/io/Json.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <QByteArrayView>
#include <QStringView>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ondel::io {
class JsonElement;
}

namespace ondel::api {

// One bar of a tick message; it carries no close, the tick's price is the bar's current close.
struct BrokerBar {
    QString Tf;
    qint64 StartMs = 0;
    double O = 0;
    double H = 0;
    double L = 0;
    qint64 V = 0;

    bool IsPlausible() const { return O > 0 && L > 0 && L <= H; }
    bool operator==(const BrokerBar&) const = default;
};

// One price tick as the price stream parsed it.
struct PriceTickEvent {
    QString Symbol;
    double Bid = 0;
    double Ask = 0;
    qint64 ReceivedAtMs = 0;
    qint64 TickMs = 0;                           // the source's time, 0 when unknown
    std::optional<QList<BrokerBar>> Bars;        // none, never an empty list
    bool IsHeartbeat = false;

    qint64 CandleTimeMs() const { return TickMs > 0 ? TickMs : ReceivedAtMs; }
    qint64 TimeMs() const { return CandleTimeMs(); }
    std::optional<BrokerBar> BarFor(const QString& tf, qint64 startMs) const;
    QString ToString() const;

    bool operator==(const PriceTickEvent&) const = default;
};

// What one price-stream message says: a pong with its echoed time, a tick, or nothing the stream uses.
struct PriceMessage {
    enum class Kind { Other, Pong, Tick };
    Kind Type = Kind::Other;
    double PongT = 0;                            // 0 when the pong carries no time
    QString Symbol;
    double Bid = 0;
    double Ask = 0;
    qint64 TickMs = 0;                           // as the source wrote it; 0 when missing or unreadable
    std::optional<QList<BrokerBar>> Bars;        // none, never an empty list

    bool operator==(const PriceMessage&) const = default;
};

// Reads price-stream messages straight from their text, without building a document. Symbol and time
// frame texts are made once and shared by every later message that names them. A message with escapes
// in the texts it reads goes through the document reader, which gives the same answer for everything.
// One reader per stream: it is not shared between threads.
class PriceMessageReader {
public:
    PriceMessage Read(QByteArrayView utf8);
    PriceMessage Read(QStringView text);
    // The message read from a parsed document: the reference the direct reading is held to.
    static PriceMessage FromDocument(const io::JsonElement& root);
    int InternedCount() const { return int(_interned.size()); }
    // The last message's symbol as a number of its own, the same for every message that spells it alike: the
    // place of its text in the table, 0 on; -1 when the text was made afresh (a message read through the
    // document, or the table full).
    int SymbolNumber() const { return _symbolNumber; }

    // Interned texts beyond this many are made afresh each time: a feed of ever new names cannot grow the table.
    static constexpr int MaxInterned = 4096;

private:
    template <typename Ch>
    friend class PriceMessageScanner;
    template <typename Ch>
    friend class ServerTickLayout;
    // The shared text, and its place in the table in `number` (-1: made afresh).
    QString Intern(std::string_view utf8, int* number = nullptr);
    QString Intern(QStringView text, int* number = nullptr);
    static size_t WideHash(QStringView text);
    void KeepWide(size_t hash, const QString& text, int number);

    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    struct Kept {
        QString Text;
        int Number = 0;
    };
    std::unordered_map<std::string, Kept, Hash, std::equal_to<>> _interned;
    // The same interned texts found straight from UTF-16 text: open addressing, a power of two in size.
    struct WideSlot {
        size_t Hash = 0;
        QString Text;   // null when free
        int Number = 0;
    };
    std::vector<WideSlot> _wide;
    size_t _wideCount = 0;
    int _symbolNumber = -1;
    std::array<QString, 4> _lastTfs;  // the time frames of the last message's first bars, in their places
    QList<BrokerBar> _bars;           // handed on shared; written again in place once nothing else holds it
};

// A double cut to a whole number the way the processor does it, with anything out of range as the lowest value.
qint64 TruncToInt64(double value);

}  // namespace ondel::api

Q_DECLARE_METATYPE(ondel::api::PriceTickEvent)
