/*
 * Turns the broker's branding answer into a list of servers, chooses one from it and compares its
 * kind with an account's. FromBranding yields a usable list even from a bad answer, because it
 * falls back to a Live and Demo pair named after the brand. Pick and ForKind then work on such a
 * list, while the last three functions deal with the kind the server reports. Nothing here keeps
 * state between calls.
 */
#include "shared/client/ServerList.h"

namespace ondel::client {

// Keeps letters and digits only: "My Broker-7" becomes "MyBroker7". A name with neither gives the
// fixed text, so the result is never empty.
QString ServerList::Compact(const QString& brandName) {
    QString out;
    for (const QChar c : brandName) {
        if (c.isLetter() || c.isDigit())
            out += c;
    }
    return out.isEmpty() ? QStringLiteral("OnDelVurize") : out;
}

QList<ServerChoice> ServerList::Fallback(const QString& brandName) {
    const QString c = Compact(brandName);
    return {{c + QStringLiteral("Live"), Live}, {c + QStringLiteral("Demo"), Demo}};
}

// A bad entry is skipped on its own; the fallback pair is used only when no entry survives.
QList<ServerChoice> ServerList::FromBranding(const io::JsonElement& branding, const QString& brandName) {
    const io::JsonElement servers = branding["servers"];
    if (!branding.IsObject() || !servers.IsArray())
        return Fallback(brandName);
    QList<ServerChoice> out;
    for (const auto& s : servers.Items()) {
        if (!s.IsObject())
            continue;
        const QString name = s["name"].IsString() ? s["name"].String().trimmed() : QString();
        const QString kind = s["kind"].IsString() ? s["kind"].String().trimmed().toUpper() : QString();
        if (name.isEmpty() || (kind != Live && kind != Demo))
            continue;
        // Names are unique without regard to case and the first one wins, even if the kinds
        // differ: "Main" LIVE followed by "main" DEMO leaves only the LIVE one.
        const bool seen = std::any_of(out.begin(), out.end(), [&](const ServerChoice& c) {
            return c.Name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!seen)
            out << ServerChoice{name, kind};
    }
    return out.isEmpty() ? Fallback(brandName) : out;
}

// Tries the remembered name, then the remembered kind, then the first live server, then the first
// of the list. Only an empty list gives nothing.
std::optional<ServerChoice> ServerList::Pick(const QList<ServerChoice>& servers, const QString& rememberedName,
                                             const QString& rememberedKind) {
    if (servers.isEmpty())
        return std::nullopt;
    auto first = [&](auto pred) -> std::optional<ServerChoice> {
        for (const auto& s : servers)
            if (pred(s))
                return s;
        return std::nullopt;
    };
    if (!rememberedName.isEmpty())
        if (auto s = first([&](const ServerChoice& c) { return c.Name.compare(rememberedName, Qt::CaseInsensitive) == 0; }))
            return s;
    if (!rememberedKind.isEmpty())
        if (auto s = first([&](const ServerChoice& c) { return c.Kind == rememberedKind.toUpper(); }))
            return s;
    if (auto s = first([](const ServerChoice& c) { return c.IsLive(); }))
        return s;
    return servers.first();
}

std::optional<ServerChoice> ServerList::ForKind(const QList<ServerChoice>& servers, const QString& kind,
                                                const QString& preferredName) {
    // The kind is binding and the name only a preference: a server of the preferred name but
    // another kind is passed over.
    const QString k = kind.toUpper();
    std::optional<ServerChoice> firstOfKind;
    for (const auto& s : servers) {
        if (s.Kind != k)
            continue;
        if (!firstOfKind)
            firstOfKind = s;
        if (s.Name.compare(preferredName, Qt::CaseInsensitive) == 0)
            return s;
    }
    return firstOfKind;
}

QString ServerList::MismatchText(const QString& actualKind) {
    // Any kind other than LIVE, an empty one included, is worded as Demo.
    return QStringLiteral("This account belongs to the ") +
           (actualKind.toUpper() == Live ? QStringLiteral("Live") : QStringLiteral("Demo")) + QStringLiteral(" server.");
}

QString ServerList::KindFromRefusal(const QString& error) {
    const QString e = error.toLower();
    // The kind is read from the wording of the refusal, so these phrases must stay in step with
    // the server's text.
    if (e.contains(u"this is a demo account"))
        return Demo;
    if (e.contains(u"this is a live account"))
        return Live;
    return {};
}

bool ServerList::Matches(const QString& chosenKind, const QString& accountMode) {
    const QString m = accountMode.trimmed().toUpper();
    // A mode that is neither LIVE nor DEMO, such as an empty one, counts as a match, so it does
    // not block the sign-in.
    if (m != Live && m != Demo)
        return true;
    return chosenKind.trimmed().compare(m, Qt::CaseInsensitive) == 0;
}

}  // namespace ondel::client
