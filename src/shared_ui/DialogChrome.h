#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQuickWindow;

namespace ondel::ui {

// Parts of dialogs built in code (ChromeText, ChromeButton) share these rules.
class DialogChrome : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fontName READ FontName CONSTANT FINAL)
public:
    // The family of code-built dialog parts; Linux lacks it, so it falls back to the UI sans. Where the system has
    // no such family, the sans it falls back to is named directly: every text style would first miss it and ask
    // the system's font configuration for fall-backs (a cost at each start).
    static QString FontName();
    // Text on the accent fill: near-black on a light fill, white otherwise (also without a fill).
    static QColor OnAccent(const std::optional<QColor>& accentFill);
    Q_INVOKABLE QColor onAccent(const QColor& accentFill) const { return OnAccent(accentFill); }
    // A code-built dialog window: title, fixed width, and the page colour following theme switches.
    static void Setup(QQuickWindow* window, const QString& title, int width);
    // Closes a dialog window with its result (DialogHost::ShowDialogCentred hands it to the caller).
    Q_INVOKABLE void done(QWindow* dialog, bool accepted) const;
};

}  // namespace ondel::ui
