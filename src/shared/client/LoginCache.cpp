/*
 * Keeps one small JSON file per server host with the last symbol list and broker name, and reads
 * it back. Save first loads the existing file with the age check off, so a part the caller leaves
 * out is carried over from it, however old. A load that fails in some way gives no entry and a
 * failed save gives false, exceptions included, so callers can go on without the cache.
 */
#include "shared/client/LoginCache.h"

#include "shared/client/ShellCache.h"
#include "shared/core/DisplayTime.h"
#include "shared/io/JsonWriter.h"
#include "shared/io/SafeJsonFile.h"

#include <QDir>
#include <QFile>

namespace ondel::client {

QString LoginCache::PathFor(const QString& folder, const QString& host) {
    return QDir(folder).filePath(QStringLiteral("login-cache/") + ShellCache::Safe(host) + QStringLiteral(".json"));
}

std::optional<LoginCache::Entry> LoginCache::TryLoad(const QString& folder, const QString& host, const QDateTime& now,
                                                     bool ignoreAge) {
    try {
        QFile f(PathFor(folder, host));
        if (!f.exists() || !f.open(QIODevice::ReadOnly))
            return std::nullopt;
        const io::JsonDocument doc = io::JsonDocument::Parse(f.readAll());
        const io::JsonElement root = doc.Root();
        if (!root.IsObject())
            return std::nullopt;
        // A file of another version counts as absent, so Save carries nothing over from it either.
        const auto v = root["v"].Int64();
        if (!root["v"].IsNumber() || !v || *v != Version)
            return std::nullopt;
        const io::JsonElement at = root["at"];
        if (!at.IsUndefined() && !at.IsString())
            return std::nullopt;
        Entry e;
        const auto parsed = at.IsString() ? core::DisplayTime::ParseUtc(at.String()) : std::nullopt;
        e.SavedAt = parsed ? *parsed : QDateTime();
        // With the age check on, a missing or unparsable time counts as too old. The limit is 7 *
        // 86400000 = 604800000 ms; an entry of exactly that age still passes.
        if (!ignoreAge && (!parsed || parsed->msecsTo(now.toUTC()) > MaxAgeDays * 86400000))
            return std::nullopt;
        e.Broker = root["broker"].IsString() ? root["broker"].String() : QString();
        if (root["symbols"].IsObject()) {
            // A copy that does not keep the whole file's tree alive.
            e.Symbols = io::ParseJson(root["symbols"].ToJson());
        }
        return e;
    } catch (...) {
        return std::nullopt;
    }
}

bool LoginCache::Save(const QString& folder, const QString& host, const std::optional<QByteArray>& rawSymbols,
                      const std::optional<QString>& broker, const QDateTime& now) {
    try {
        if (host.trimmed().isEmpty())
            return false;
        const auto existing = TryLoad(folder, host, now, true);
        const QString path = PathFor(folder, host);
        io::JsonWriter w;
        w.BeginObject();
        w.Key("v").Int(Version);
        w.Key("at").String(ShellCache::RoundTrip(now));
        // An empty broker that is passed in replaces the stored name; an absent one keeps it.
        w.Key("broker").String(broker ? *broker : existing ? existing->Broker : QString());
        if (rawSymbols) {
            const io::JsonDocument symbols = io::JsonDocument::Parse(*rawSymbols);
            if (!symbols.IsValid())
                return false;  // only valid JSON is stored
            w.Key("symbols").Element(symbols.Root());
        } else if (existing && existing->Symbols) {
            // Without this, a save that brings just a broker name would drop the symbol list.
            w.Key("symbols").Element(*existing->Symbols);
        }
        w.EndObject();
        return io::SafeJsonFile::Save(path, QString::fromUtf8(w.Take()), false).Ok;
    } catch (...) {
        return false;
    }
}

}  // namespace ondel::client
