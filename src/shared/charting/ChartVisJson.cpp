/*
 * Converts chart settings to and from JSON through one table that pairs each key with a member of
 * the settings. Read looks every key up in the table and lets Assign check the value's kind;
 * reserved keys are dropped and other unknown ones are collected in Extra. Write walks the same
 * table and then appends Extra, so unknown keys survive a read followed by a write.
 */
#include "shared/charting/ChartVisJson.h"

#include "shared/io/JsonWriter.h"

#include <variant>

namespace ondel::charting {

namespace {
using S = ChartVisualSettings;
using Member = std::variant<QString S::*, bool S::*, std::optional<bool> S::*>;

// The variant's alternative tells which kind of JSON value the member accepts, and both Assign and
// Write branch on it. A new kind of member needs a branch in each.
struct Field {
    const char* Key;
    Member M;
};

// The order here is the order of Keys and of the written document. A setting without a row is
// neither filled by Read nor written from its member.
const Field Fields[] = {
    {"candleUpColor", &S::CandleUpColor},
    {"candleDownColor", &S::CandleDownColor},
    {"candleUpBorderColor", &S::CandleUpBorderColor},
    {"candleDownBorderColor", &S::CandleDownBorderColor},
    {"candleUpWickColor", &S::CandleUpWickColor},
    {"candleDownWickColor", &S::CandleDownWickColor},
    {"showGrid", &S::ShowGrid},
    {"showLastPriceLine", &S::ShowLastPriceLine},
    {"showAskLine", &S::ShowAskLine},
    {"showSessionHighLow", &S::ShowSessionHighLow},
    {"showSessionMap", &S::ShowSessionMap},
    {"showOhlcBar", &S::ShowOhlcBar},
    {"slTpTagPnlAlways", &S::SlTpTagPnlAlwaysStored},
    {"oneClickDefault", &S::OneClickDefault},
    {"soundsEnabled", &S::SoundsEnabled},
    {"soundOrderFilled", &S::SoundOrderFilled},
    {"soundPositionClosed", &S::SoundPositionClosed},
    {"soundSlHit", &S::SoundSlHit},
    {"soundTpHit", &S::SoundTpHit},
    {"soundPendingTriggered", &S::SoundPendingTriggered},
    {"soundRequoteReceived", &S::SoundRequoteReceived},
    {"soundAlertTriggered", &S::SoundAlertTriggered},
    {"soundError", &S::SoundError},
};

const Field* FindField(const QString& key) {
    // Case is ignored, so "ShowGrid" sets the same member as "showGrid"; Write puts out the
    // table's spelling.
    for (const Field& f : Fields)
        if (key.compare(QLatin1String(f.Key), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// Sets the member from a value of its kind; false leaves the member alone.
bool Assign(S& s, const Member& m, const io::JsonElement& v) {
    if (auto text = std::get_if<QString S::*>(&m)) {
        if (v.IsString()) {
            s.*(*text) = v.String();
            return true;
        }
        // Null becomes a null QString, which Write turns back into null; an empty string stays a
        // string.
        if (v.IsNull()) {
            s.*(*text) = QString();
            return true;
        }
        return false;
    }
    if (auto flag = std::get_if<bool S::*>(&m)) {
        if (!v.IsBool())
            return false;
        s.*(*flag) = *v.Bool();
        return true;
    }
    // The last alternative left, so this get cannot throw. Null clears the value, which differs
    // from storing false.
    auto opt = std::get<std::optional<bool> S::*>(m);
    if (v.IsNull()) {
        s.*opt = std::nullopt;
        return true;
    }
    if (!v.IsBool())
        return false;
    s.*opt = *v.Bool();
    return true;
}
}  // namespace

const QStringList& ChartVisJson::Keys() {
    static const QStringList keys = [] {
        QStringList k;
        for (const Field& f : Fields)
            k << QString::fromLatin1(f.Key);
        return k;
    }();
    return keys;
}

// These keys are neither read into a member nor kept in Extra, so they disappear at the next
// write. They are not reported as skipped either.
bool ChartVisJson::IsReserved(const QString& key) {
    static const char* reserved[] = {"PositionLines", "ShowBidAskLines", "ShowTradeHistory", "VolumeUpColor",
                                     "ChartStyle",    "VolumeDownColor", "Canvas"};
    for (const char* r : reserved)
        if (key.compare(QLatin1String(r), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

ChartVisualSettings ChartVisJson::Read(const io::JsonElement& document, QStringList* skipped) {
    // Starts from the defaults, so a missing key or a value of the wrong kind keeps the default,
    // and a document that is not an object gives defaults throughout.
    ChartVisualSettings s;
    if (!document.IsObject())
        return s;
    for (const auto& [key, value] : document.Members()) {
        if (const Field* f = FindField(key)) {
            if (!Assign(s, f->M, value) && skipped)
                skipped->append(key);
            continue;
        }
        if (IsReserved(key))
            continue;
        // Created at the first outside key, so a document without any leaves Extra unset.
        if (!s.Extra)
            s.Extra.emplace();
        // A repeated outside key keeps its first place and takes the later value.
        bool replaced = false;
        for (auto& [k, v] : *s.Extra)
            if (k == key) {
                v = value;
                replaced = true;
            }
        if (!replaced)
            s.Extra->append({key, value});
    }
    return s;
}

QByteArray ChartVisJson::Write(const ChartVisualSettings& s) {
    io::JsonWriter w;
    w.BeginObject();
    for (const Field& f : Fields) {
        if (auto text = std::get_if<QString S::*>(&f.M)) {
            w.Key(QLatin1String(f.Key));
            const QString& v = s.*(*text);
            if (v.isNull())
                w.Null();
            else
                w.String(v);
        } else if (auto flag = std::get_if<bool S::*>(&f.M)) {
            w.Key(QLatin1String(f.Key)).Bool(s.*(*flag));
        } else {
            // An unset optional is left out instead of being written as null, so its key may be
            // absent although Keys lists it.
            const auto& opt = s.*std::get<std::optional<bool> S::*>(f.M);
            if (opt)
                w.Key(QLatin1String(f.Key)).Bool(*opt);
        }
    }
    if (s.Extra)
        for (const auto& [key, value] : *s.Extra)
            w.Key(key).Element(value);
    w.EndObject();
    return w.Take();
}

}  // namespace ondel::charting
