/*
 * Turns the smart-rule state of one account into JSON text and back, and builds the path of the
 * file that holds it. Save writes what ToJson builds, while Load and Parse both go through
 * ReadMarkers, which takes a text whole or not at all. LoadEach starts with Load and walks the
 * file position by position only when that gives no value. The ids it could not read can be handed
 * back to Save, which writes them as null so that the new file still names them.
 */
#include "shared/trading/smartrules/SmartRulesFiles.h"

#include "shared/io/Json.h"
#include "shared/io/JsonWriter.h"
#include "shared/io/TypedJson.h"

#include <QDir>
#include <QFile>

namespace ondel::trading {

using io::JsonElement;
using io::JsonWriter;

namespace {

// Letters and decimal digits of every script pass, not just ASCII ones; path signs such as '/',
// '\' and ':' do not.
bool KeptInFileName(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
        return true;
    default:
        return c == U'-' || c == U'.' || c == U'_';
    }
}

}  // namespace

// Makes one path component of a free text: " Demo/EU 1. " is trimmed and lowered to "demo/eu 1.",
// becomes "demo_eu_1." and ends as "demo_eu_1".
QString SmartRulesFiles::Safe(const QString& text) {
    const QString lowered = text.trimmed().toLower();
    QString out;
    out.reserve(lowered.size());
    for (const char32_t c : lowered.toUcs4()) {
        if (KeptInFileName(c))
            out += QString::fromUcs4(&c, 1);
        else
            out += u'_';
    }
    // Without this step ".." would pass as a name and lead out of the folder; here it shrinks to
    // nothing and becomes "_".
    qsizetype start = 0;
    qsizetype end = out.size();
    while (start < end && out[start] == u'.')
        ++start;
    while (end > start && out[end - 1] == u'.')
        --end;
    out = out.mid(start, end - start);
    return out.isEmpty() ? QStringLiteral("_") : out;
}

QString SmartRulesFiles::PathFor(const QString& dataFolder, const QString& server, const QString& account) {
    const QString path = dataFolder + u'/' + FolderName + u'/' + Safe(server) + u'/' + Safe(account) + ".json";
    return QDir::toNativeSeparators(path);
}

// A file in the new place wins even when the older one is there too, so newer state is not
// replaced by older.
bool SmartRulesFiles::ShouldMigrate(bool newFileExists, bool legacyFileExists) {
    return !newFileExists && legacyFileExists;
}

QByteArray SmartRulesFiles::ToJson(const StateMap& states, const QStringList& unread) {
    JsonWriter w(JsonWriter::Layout::Indented);
    w.BeginObject();
    // An id that has state is left to the loop below, otherwise the object would name it twice.
    for (const QString& id : unread)
        if (!states.contains(id))
            w.Key(id).Null();
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        const SmartRules::State& st = it.value();
        w.Key(it.key()).BeginObject();
        w.Key("BreakEvenDone").Bool(st.BreakEvenDone);
        w.Key("PartialDone").Bool(st.PartialDone);
        w.Key("ArmedVolume").Double(st.ArmedVolume);
        w.Key("LastRequestedSl");
        if (st.LastRequestedSl)
            w.Double(*st.LastRequestedSl);
        else
            w.Null();
        w.EndObject();
    }
    w.EndObject();
    return w.Take();
}

namespace {

SmartRules::State ReadMarker(const JsonElement& value) {
    const auto members = io::TypedMembers::Of(value, "a position's markers must be a JSON object");
    SmartRules::State st;
    members("BreakEvenDone", st.BreakEvenDone);
    members("PartialDone", st.PartialDone);
    members("ArmedVolume", st.ArmedVolume);
    members("LastRequestedSl", st.LastRequestedSl);
    return st;
}

// Every member in its own kind, by the settings' typed reader: a marker that cannot be read makes the whole file
// unreadable, never a rule that fired counted as not fired. Throws io::JsonWrongKind.
std::optional<SmartRulesFiles::StateMap> ReadMarkers(QByteArrayView text) {
    const JsonElement root = io::ParseJson(text);
    if (!root.IsObject())
        return std::nullopt;
    SmartRulesFiles::StateMap states;
    for (const auto& [id, value] : root.Members())
        states.insert(id, ReadMarker(value));
    return states;
}

}  // namespace

// Gives none both for a root that is not an object and for a member of the wrong kind, so callers
// need not catch JsonWrongKind.
std::optional<SmartRulesFiles::StateMap> SmartRulesFiles::Parse(QByteArrayView text) {
    try {
        return ReadMarkers(text);
    } catch (const io::JsonWrongKind&) {
        return std::nullopt;
    }
}

io::SafeJsonFile::LoadResult<SmartRulesFiles::StateMap> SmartRulesFiles::Load(const QString& path) {
    // A member of the wrong kind counts as damage, as in the settings file: the backup copy is read.
    auto result = io::SafeJsonFile::Load<StateMap>(path, [](const QString& text) { return ReadMarkers(text.toUtf8()); });
    // No value and no problem means there was no file. With a problem the value stays empty, which
    // is what sends LoadEach on to the single positions.
    if (!result.Value && result.Problem.isEmpty())
        result.Value = StateMap{};
    return result;
}

SmartRulesFiles::Markers SmartRulesFiles::LoadEach(const QString& path) {
    Markers out;
    auto whole = Load(path);
    out.Problem = whole.Problem;
    if (whole.Value) {
        out.Read = std::move(*whole.Value);
        return out;
    }
    // Reads the main file again itself, since Load hands over no text when it fails.
    QFile file(path);
    const JsonElement root = file.open(QIODevice::ReadOnly) ? io::ParseJson(file.readAll()) : JsonElement();
    if (!root.IsObject()) {
        out.NoneKnown = true;
        return out;
    }
    // A position named twice is read only when every copy of it reads.
    for (const auto& [id, value] : root.Members()) {
        try {
            const SmartRules::State st = ReadMarker(value);
            // Together with the removal below this makes the order of copies irrelevant: good then
            // bad drops the stored state, bad then good is ignored here. No id ends up in both
            // Read and Unread.
            if (!out.Unread.contains(id))
                out.Read.insert(id, st);
        } catch (const io::JsonWrongKind&) {
            out.Read.remove(id);
            if (!out.Unread.contains(id))
                out.Unread.append(id);
        }
    }
    return out;
}

// A file that cannot be opened and one that does not parse give the same empty result.
std::optional<SmartRulesFiles::StateMap> SmartRulesFiles::LoadLegacy(const QString& dataFolder) {
    QFile file(QDir(dataFolder).filePath(LegacyFileName));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return Parse(file.readAll());
}

io::SafeJsonFile::SaveResult SmartRulesFiles::Save(const QString& path, const StateMap& states, const QStringList& unread) {
    return io::SafeJsonFile::Save(path, QString::fromUtf8(ToJson(states, unread)), true);
}

}  // namespace ondel::trading
