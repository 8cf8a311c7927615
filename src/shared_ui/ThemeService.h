#pragma once

#include <QObject>
#include <QString>

namespace ondel::ui {

// Where the chosen variant is saved (the terminal settings).
class ThemeSettings {
public:
    virtual ~ThemeSettings() = default;
    virtual void SetTheme(const QString& theme) = 0;
    virtual void Save() = 0;
};

// The terminal's theme variant and its switch at run time.
class ThemeService : public QObject {
    Q_OBJECT
public:
    static ThemeService& Instance();

    static QString Current();
    static bool IsDark();

    // "dark" in any letter case gives dark, every other value light.
    static void Apply(const QString& name, bool save, ThemeSettings* settings);
    static void Toggle(ThemeSettings& settings);
    // The variant at start: ONDEL_THEME when set and not empty, else the saved one.
    static QString StartName(const QString& environmentValue, const QString& saved);
    static void ApplyAtStart(const QString& saved);

    // Back to "light" before any Apply (tests).
    static void ResetForTests();

signals:
    void Changed();

private:
    QString _current = QStringLiteral("light");
};

}  // namespace ondel::ui
