#include "shared_ui/Theme.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

namespace ondel::ui {

Theme::Theme(ThemeTokens& tokens, QObject* parent) : QQmlPropertyMap(this, parent), _tokens(tokens) {
    UiFonts::Register();
    PublishAll();
    connect(&_tokens, &ThemeTokens::VariantChanged, this, &Theme::PublishAll);
    connect(&_tokens, &ThemeTokens::BrushRecoloured, this, [this](const QString& key, ThemeVariant variant) {
        if (variant == _tokens.Variant())
            insert(key, Published(key));
    });
}

Theme* Theme::create(QQmlEngine*, QJSEngine*) { return new Theme(ThemeTokens::Instance()); }

QVariant Theme::updateValue(const QString& key, const QVariant&) {
    // Tokens are read-only from QML.
    return value(key);
}

QVariant Theme::Published(const QString& key) const {
    const ThemeVariant v = _tokens.Variant();
    if (auto* brush = _tokens.Brush(key, v))
        return brush->IsGradient() ? QVariant::fromValue(brush) : QVariant(brush->Color());
    return _tokens.Lookup(key, v);
}

void Theme::PublishAll() {
    for (const auto& key : ThemeTokens::VariantKeys())
        insert(key, Published(key));
    for (const auto& key : ThemeTokens::FontKeys())
        insert(key, *ThemeTokens::FontFamily(key));
    for (const auto& key : ThemeTokens::SizeKeys())
        insert(key, *ThemeTokens::Size(key));
    insert(QStringLiteral("dark"), _tokens.Variant() == ThemeVariant::Dark);
}

void UiFonts::Register() {
    static bool done = false;
    if (done)
        return;
    done = true;
    const QDir dir(QStringLiteral(":/qt/qml/Ondel/Ui/fonts"));
    for (const auto& file : dir.entryList({QStringLiteral("*.ttf")}, QDir::Files))
        QFontDatabase::addApplicationFont(dir.filePath(file));
    // Code-built dialog parts name a Windows family; here it is the UI sans.
    QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("IBM Plex Sans"));
    // The files name their medium and semi-bold faces "Medium" and "SemiBold".
    QFont::insertSubstitution(QStringLiteral("IBM Plex Sans Medm"), QStringLiteral("IBM Plex Sans Medium"));
    QFont::insertSubstitution(QStringLiteral("IBM Plex Sans SmBld"), QStringLiteral("IBM Plex Sans SemiBold"));
    QFont::insertSubstitution(QStringLiteral("IBM Plex Mono Medm"), QStringLiteral("IBM Plex Mono Medium"));
    QFont::insertSubstitution(QStringLiteral("IBM Plex Mono SmBld"), QStringLiteral("IBM Plex Mono SemiBold"));
}

}  // namespace ondel::ui
