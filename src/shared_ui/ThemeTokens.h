#pragma once

#include <QColor>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace ondel::ui {

enum class ThemeVariant { Dark, Light };

// One brush of one variant. Shared by every user of its key, so a recolour in place reaches them all.
class ThemeBrush : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("brushes come from the theme")
    Q_PROPERTY(QColor color READ Color NOTIFY ColorChanged FINAL)
    Q_PROPERTY(QColor startColor READ StartColor NOTIFY ColorChanged FINAL)
    Q_PROPERTY(QColor endColor READ EndColor NOTIFY ColorChanged FINAL)
    Q_PROPERTY(bool gradient READ IsGradient CONSTANT FINAL)
    Q_PROPERTY(bool radial READ IsRadial CONSTANT FINAL)
public:
    enum class Kind { Solid, Radial, Linear };

    ThemeBrush(Kind kind, QColor first, QColor last, QObject* parent = nullptr);

    Kind BrushKind() const { return _kind; }
    bool IsGradient() const { return _kind != Kind::Solid; }
    bool IsRadial() const { return _kind == Kind::Radial; }
    // The solid colour; for a radial gradient its base colour, for a linear one its first stop.
    QColor Color() const;
    QColor StartColor() const { return _first; }
    QColor EndColor() const { return _last; }

    void SetColor(const QColor& color);
    void SetStops(const QColor& first, const QColor& last);

signals:
    void ColorChanged();

private:
    Kind _kind;
    QColor _first;
    QColor _last;
};

// The design tokens: colours and brushes once per variant, fonts and sizes shared by both.
// Brushes are built on first lookup and then returned as the same object.
class ThemeTokens : public QObject {
    Q_OBJECT
public:
    explicit ThemeTokens(QObject* parent = nullptr);
    ~ThemeTokens() override;

    // The application's registry.
    static ThemeTokens& Instance();

    // Keys in document order.
    static const QStringList& ColourKeys();
    static const QStringList& BrushKeys();
    static const QStringList& VariantKeys();
    static const QStringList& FontKeys();
    static const QStringList& SizeKeys();

    static bool IsColourKey(const QString& key);
    static bool IsBrushKey(const QString& key);

    std::optional<QColor> Colour(const QString& key, ThemeVariant variant) const;
    ThemeBrush* Brush(const QString& key, ThemeVariant variant);
    static std::optional<QString> FontFamily(const QString& key);
    static std::optional<double> Size(const QString& key);
    // Colour, brush, family or size; invalid for an unknown key.
    QVariant Lookup(const QString& key, ThemeVariant variant);

    // The variant that references resolve to.
    ThemeVariant Variant() const { return _variant; }
    void SetVariant(ThemeVariant variant);

signals:
    void VariantChanged();
    void BrushRecoloured(const QString& key, ondel::ui::ThemeVariant variant);

private:
    QHash<QString, ThemeBrush*> _built[2];
    ThemeVariant _variant = ThemeVariant::Dark;
};

}  // namespace ondel::ui
