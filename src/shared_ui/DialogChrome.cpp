#include "shared_ui/DialogChrome.h"

#include "shared_ui/DialogHost.h"

#include "shared_ui/ThemeTokens.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>

namespace ondel::ui {

QString DialogChrome::FontName() {
    const QString family = QStringLiteral("Segoe UI");
    // Read by the views on the UI thread; decided once the UI fonts' registration has named the substitute.
    static QString resolved;
    if (!resolved.isEmpty())
        return resolved;
    if (!qGuiApp || QFont::substitute(family) == family)
        return family;
    if (QFontDatabase::hasFamily(family)) {
        resolved = family;
        return resolved;
    }
    // Qt keeps substitutes lower-cased, and fonts are cached by the name as written: "ibm plex sans" beside the
    // theme's "IBM Plex Sans" would load every face and size a second time.
    const QString substitute = QFont::substitute(family);
    resolved = substitute;
    for (const QString& known : QFontDatabase::families())
        if (known.compare(substitute, Qt::CaseInsensitive) == 0) {
            resolved = known;
            break;
        }
    return resolved;
}

QColor DialogChrome::OnAccent(const std::optional<QColor>& accentFill) {
    if (accentFill && accentFill->isValid()) {
        const double luminance =
            (0.299 * accentFill->red() + 0.587 * accentFill->green() + 0.114 * accentFill->blue()) / 255.0;
        if (luminance > 0.62)
            return QColor::fromRgba(0xFF141414);
    }
    return QColor::fromRgba(0xFFFFFFFF);
}

void DialogChrome::Setup(QQuickWindow* window, const QString& title, int width) {
    if (!window)
        return;
    window->setTitle(title);
    window->setWidth(width);
    window->setMinimumWidth(width);
    window->setMaximumWidth(width);
    auto& tokens = ThemeTokens::Instance();
    QPointer<QQuickWindow> guard(window);
    auto paint = [guard, &tokens] {
        if (guard)
            guard->setColor(tokens.Brush(QStringLiteral("BrushBg"), tokens.Variant())->Color());
    };
    paint();
    QObject::connect(&tokens, &ThemeTokens::VariantChanged, window, paint);
    QObject::connect(&tokens, &ThemeTokens::BrushRecoloured, window, paint);
}

void DialogChrome::done(QWindow* dialog, bool accepted) const { DialogHost::Done(dialog, accepted); }

}  // namespace ondel::ui
