#include "shared_ui/LiveBrushes.h"

#include <QHash>

#include <mutex>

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
        if (auto* cached = Live().value(key, nullptr))
            return cached;
        auto* live = new LiveBrush(brush->Color());
        Live().insert(key, live);
        return live;
    }
    return fallback ? fallback : Grey();
}

void LiveBrushes::Sync() {
    std::lock_guard lock(Lock());
    for (auto it = Live().begin(); it != Live().end(); ++it)
        if (auto* brush = Resolve(it.key()).value<ThemeBrush*>(); brush && !brush->IsGradient())
            it.value()->SetColor(brush->Color());
}

LiveBrush* LiveBrushes::Transparent() {
    static auto* transparent = new LiveBrush(QColor(Qt::transparent));
    return transparent;
}

LiveBrush* LiveBrushes::Grey() {
    static auto* grey = new LiveBrush(QColor::fromRgba(0xFF808080));
    return grey;
}

}  // namespace ondel::ui
