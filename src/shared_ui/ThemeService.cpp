/*
 * Holds the current theme name and carries a switch through the program. Apply updates the name,
 * tokens and palette before it refreshes the windows, so the redraw reads new colours; saving and
 * the Changed signal come last.
 */
#include "shared_ui/ThemeService.h"

#include "shared/theme/Palette.h"
#include "shared_ui/ThemeRefresh.h"
#include "shared_ui/ThemeTokens.h"

namespace ondel::ui {

ThemeService& ThemeService::Instance() {
    static ThemeService* instance = new ThemeService();
    return *instance;
}

QString ThemeService::Current() { return Instance()._current; }
bool ThemeService::IsDark() { return Instance()._current == QLatin1String("dark"); }

void ThemeService::Apply(const QString& name, bool save, ThemeSettings* settings) {
    bool dark = name.size() == 4;
    // The ASCII check comes before lowering because some other characters lower to ASCII: the
    // Kelvin sign becomes "k", yet "DAR" plus that sign still gives light.
    for (qsizetype i = 0; dark && i < 4; ++i)
        dark = name[i].unicode() < 128 && name[i].toLower() == QLatin1Char("dark"[i]);
    const QString chosen = dark ? QStringLiteral("dark") : QStringLiteral("light");
    Instance()._current = chosen;
    ThemeTokens::Instance().SetVariant(dark ? ThemeVariant::Dark : ThemeVariant::Light);
    theme::Palette::Apply(dark ? theme::Palette::Dark() : theme::Palette::Light());
    ThemeRefresh::All();
    if (save && settings) {
        settings->SetTheme(chosen);
        settings->Save();
    }
    emit Instance().Changed();
}

void ThemeService::Toggle(ThemeSettings& settings) { Apply(IsDark() ? "light" : "dark", true, &settings); }

QString ThemeService::StartName(const QString& environmentValue, const QString& saved) {
    return environmentValue.isEmpty() ? saved : environmentValue;
}

void ThemeService::ApplyAtStart(const QString& saved) {
    // Nothing is saved here, so an ONDEL_THEME override does not replace the stored choice.
    Apply(StartName(qEnvironmentVariable("ONDEL_THEME"), saved), false, nullptr);
}

void ThemeService::ResetForTests() { Instance()._current = QStringLiteral("light"); }

}  // namespace ondel::ui
