#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace ondel::ui {

// Tool tips without content are not shown: none, or a text that is empty or blank.
class TooltipRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int showDelayMs READ ShowDelayMs CONSTANT FINAL)
public:
    static constexpr int DefaultShowDelayMs = 400;
    static bool IsEmptyTip(const QVariant& tip) {
        if (!tip.isValid() || tip.isNull())
            return true;
        if (tip.typeId() == QMetaType::QString)
            return tip.toString().trimmed().isEmpty();
        return false;
    }
    Q_INVOKABLE bool isEmptyTip(const QVariant& tip) const { return IsEmptyTip(tip); }
    int ShowDelayMs() const { return DefaultShowDelayMs; }
};

}  // namespace ondel::ui
