/*
 * Hands out one shared brush object per solid theme key and recolours these objects when the theme
 * changes. Get hooks the theme's signals on first use and creates a missing brush; Sync later
 * looks up each cached key again and changes the colour in place, so pointers held by bindings
 * stay valid.
 */
#include "shared_ui/LiveBrushes.h"

#include <QHash>
#include <QList>

#include <mutex>
#include <utility>

namespace ondel::ui {
namespace {

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}
QHash<QString, LiveBrush*>& Live() {
    static QHash<QString, LiveBrush*> live;
    return live;
}

}  // namespace

QVariant LiveBrushes::Resolve(const QString& key) {
    auto& tokens = ThemeTokens::Instance();
    return tokens.Lookup(key, tokens.Variant());
}

void LiveBrushes::Hook() {
    static bool hooked = false;
    // A second set of connections would run Sync twice for each change.
    if (hooked)
        return;
    hooked = true;
    QObject::connect(&ThemeTokens::Instance(), &ThemeTokens::VariantChanged, [] { Sync(); });
    QObject::connect(&ThemeTokens::Instance(), &ThemeTokens::BrushRecoloured, [] { Sync(); });
}

QObject* LiveBrushes::Get(const QString& key, QObject* fallback) {
    Hook();
    const QVariant resource = Resolve(key);
    if (auto* brush = resource.value<ThemeBrush*>()) {
        if (brush->IsGradient())
            return brush;
        std::lock_guard lock(Lock());
        // The cached brush is returned without comparing colours; Sync is what keeps it current.
        if (auto* cached = Live().value(key, nullptr))
            return cached;
        // Parented, so QML never takes one as its own and deletes it with an engine.
        auto* live = new LiveBrush(brush->Color(), &ThemeTokens::Instance());
        Live().insert(key, live);
        return live;
    }
    return fallback ? fallback : Grey();
}

void LiveBrushes::Sync() {
    // Recolouring runs bindings that come back here through Get: the lock only guards the copy.
    QList<std::pair<QString, LiveBrush*>> live;
    {
        std::lock_guard lock(Lock());
        live.reserve(Live().size());
        for (auto it = Live().cbegin(); it != Live().cend(); ++it)
            live.append({it.key(), it.value()});
    }
    // A key that is missing or a gradient in the new variant leaves its brush with the last solid
    // colour.
    for (const auto& [key, brush] : live)
        if (auto* token = Resolve(key).value<ThemeBrush*>(); token && !token->IsGradient())
            brush->SetColor(token->Color());
}

LiveBrush* LiveBrushes::Transparent() {
    // Kept outside the cache, so Sync never recolours it.
    static auto* transparent = new LiveBrush(QColor(Qt::transparent), &ThemeTokens::Instance());
    return transparent;
}

LiveBrush* LiveBrushes::Grey() {
    static auto* grey = new LiveBrush(QColor::fromRgba(0xFF808080), &ThemeTokens::Instance());
    return grey;
}

}  // namespace ondel::ui
