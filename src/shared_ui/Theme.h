#pragma once

#include "shared_ui/ThemeTokens.h"

#include <QQmlPropertyMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace ondel::ui {

// The theme as QML sees it: one property per token, holding the value of the current variant.
// Colours and solid brushes are colours, gradients are ThemeBrush objects, fonts are family names
// and sizes numbers; "dark" tells the variant. A switch or a recolour updates every binding.
class Theme : public QQmlPropertyMap {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit Theme(ThemeTokens& tokens, QObject* parent = nullptr);
    static Theme* create(QQmlEngine* engine, QJSEngine* scriptEngine);

protected:
    QVariant updateValue(const QString& key, const QVariant& input) override;

private:
    QVariant Published(const QString& key) const;
    void PublishAll();

    ThemeTokens& _tokens;
};

// Registers the embedded IBM Plex faces and the family names the tokens use for them. Safe to call again.
class UiFonts {
public:
    static void Register();
};

}  // namespace ondel::ui
