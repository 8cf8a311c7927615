#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace ondel::ui {

// The value converters of the views: view-model values to live theme brushes, texts, opacities
// and thicknesses. Brushes come from LiveBrushes, so a brush a binding holds follows theme switches.
class Converters : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    Q_INVOKABLE QObject* boolToUpDownBrush(const QVariant& value) const;
    Q_INVOKABLE QObject* colorKeyToBrush(const QVariant& value) const;
    Q_INVOKABLE QObject* boolToResource(const QVariant& value, const QString& parameter) const;
    Q_INVOKABLE QObject* impactToBrush(const QVariant& value) const;
    Q_INVOKABLE QObject* impactToBadgeBrush(const QVariant& value) const;
    Q_INVOKABLE QObject* buySellBrush(const QVariant& value) const;
    Q_INVOKABLE QString buySellText(const QVariant& value) const;
    Q_INVOKABLE QObject* boolToUpAmberBrush(const QVariant& value) const;
    Q_INVOKABLE QObject* tfActiveBg(const QVariant& value, const QVariant& parameter) const;
    Q_INVOKABLE QObject* timeframeChipBg(const QVariant& value, const QVariant& parameter) const;
    Q_INVOKABLE QObject* timeframeChipFg(const QVariant& value, const QVariant& parameter) const;
    Q_INVOKABLE QObject* tfActiveFg(const QVariant& value, const QVariant& parameter) const;
    Q_INVOKABLE QObject* tabActiveFg(const QVariant& value, const QVariant& parameter) const;
    // The same number on all four sides.
    Q_INVOKABLE double boolToThickness(const QVariant& value, const QString& parameter) const;
    Q_INVOKABLE QString boolToText(const QVariant& value, const QVariant& parameter = {}) const;
    Q_INVOKABLE double boolToDim(const QVariant& value) const;
    Q_INVOKABLE double boolToOpacity(const QVariant& value, const QVariant& parameter = {}) const;
    Q_INVOKABLE QString stripNotice(const QVariant& value) const;
    Q_INVOKABLE bool stripNoticeShown(const QVariant& value) const;
    Q_INVOKABLE bool marginBlock(const QVariant& value) const;
    Q_INVOKABLE QObject* stringEqualsBrush(const QVariant& value, const QVariant& parameter) const;
};

}  // namespace ondel::ui
