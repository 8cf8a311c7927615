#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace ondel::ui {

// The one look of every tool tip (ThemedToolTip, TipArea): theme keys, size and show delay; and
// the rule that tool tips without content are not shown: none, or a text that is empty or blank.
class TooltipRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int showDelayMs READ ShowDelayMs NOTIFY LookChanged FINAL)
    Q_PROPERTY(QString backgroundKey READ BackgroundKey NOTIFY LookChanged FINAL)
    Q_PROPERTY(QString borderKey READ BorderKey NOTIFY LookChanged FINAL)
    Q_PROPERTY(QString foregroundKey READ ForegroundKey NOTIFY LookChanged FINAL)
    Q_PROPERTY(QString fontKey READ FontKey NOTIFY LookChanged FINAL)
    Q_PROPERTY(double fontSize READ FontSize NOTIFY LookChanged FINAL)
public:
    struct Look {
        QString BackgroundKey = QStringLiteral("ToolTipBackground");
        QString BorderKey = QStringLiteral("ToolTipBorderBrush");
        QString ForegroundKey = QStringLiteral("ToolTipForeground");
        QString FontKey = QStringLiteral("FontUi");
        double FontSize = 12;
        int ShowDelayMs = 400;
        bool operator==(const Look&) const = default;
    };
    static constexpr int DefaultShowDelayMs = 400;

    static TooltipRules* create(QQmlEngine*, QJSEngine*);
    // Called once at start; a given look stays in force.
    static void Install(const std::optional<Look>& look = std::nullopt);
    static const Look& Current();

    static bool IsEmptyTip(const QVariant& tip) {
        if (!tip.isValid() || tip.isNull())
            return true;
        if (tip.typeId() == QMetaType::QString)
            return tip.toString().trimmed().isEmpty();
        return false;
    }
    Q_INVOKABLE bool isEmptyTip(const QVariant& tip) const { return IsEmptyTip(tip); }
    int ShowDelayMs() const { return Current().ShowDelayMs; }
    QString BackgroundKey() const { return Current().BackgroundKey; }
    QString BorderKey() const { return Current().BorderKey; }
    QString ForegroundKey() const { return Current().ForegroundKey; }
    QString FontKey() const { return Current().FontKey; }
    double FontSize() const { return Current().FontSize; }

signals:
    void LookChanged();
};

}  // namespace ondel::ui
