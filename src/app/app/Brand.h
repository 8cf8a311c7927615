#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

#include <optional>

namespace ondel::app {

// The terminal's own reader of "brand.json": stricter than the shared one, a key of the wrong kind
// voids the whole file.
class Brand {
public:
    QString Name = QStringLiteral("OndelVurize");
    QString Slug = QStringLiteral("ondeltrader");
    QString DefaultHost;
    QString UpdateUrl;
    QString Version;
    QString Icon;
    QString Prompt;
    QString TerminalName;

    QString CommandPrefix() const;
    QString ProductTitle() const;

    bool operator==(const Brand&) const = default;

    // The brand beside the executable, or the defaults.
    static Brand Load();
    static Brand LoadFrom(const QString& folder);
    static Brand FromText(const QByteArray& text);

    static const Brand& Current();
    static const QIcon& WindowIcon();
    static const std::optional<QImage>& LogoBitmap();
    static bool HasLogo() { return LogoBitmap().has_value(); }
    static bool HasNoLogo() { return !HasLogo(); }

    // For a given folder (tests): the icon file, the icon, the logo.
    static QString IconFileIn(const QString& folder, const Brand& brand);
    static QIcon WindowIconIn(const QString& folder, const Brand& brand);
    static std::optional<QImage> LogoIn(const QString& folder, const Brand& brand);

    static inline const QString BuiltInIcon = QStringLiteral(":/assets/app.svg");
};

}  // namespace ondel::app
