#pragma once

#include "shared_ui/LiveBrushes.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace ondel::ui {

// The value converters of the views: view-model values to live theme brushes, texts, opacities
// and thicknesses. Brushes come from LiveBrushes, so a brush a binding holds follows theme switches.
// Values stay untyped on the way in because a value of another type than expected (null, a number
// where a flag is due) picks the converter's fallback; what comes out is typed. boolToResource
// names any key, gradients included, so it hands out the brush object as it is.
class Converters : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    Q_INVOKABLE ondel::ui::LiveBrush* boolToUpDownBrush(const QVariant& value) const;
    Q_INVOKABLE ondel::ui::LiveBrush* colorKeyToBrush(const QVariant& value) const;
    Q_INVOKABLE QObject* boolToResource(const QVariant& value, const QString& parameter) const;
    Q_INVOKABLE ondel::ui::LiveBrush* impactToBrush(const QVariant& value) const;
    Q_INVOKABLE ondel::ui::LiveBrush* impactToBadgeBrush(const QVariant& value) const;
    Q_INVOKABLE ondel::ui::LiveBrush* buySellBrush(const QVariant& value) const;
    Q_INVOKABLE QString buySellText(const QVariant& value) const;
    Q_INVOKABLE ondel::ui::LiveBrush* boolToUpAmberBrush(const QVariant& value) const;
    Q_INVOKABLE ondel::ui::LiveBrush* tfActiveBg(const QVariant& value, const QVariant& parameter) const;
    Q_INVOKABLE ondel::ui::LiveBrush* timeframeChipBg(const QVariant& value, const QVariant& parameter) const;
    Q_INVOKABLE ondel::ui::LiveBrush* timeframeChipFg(const QVariant& value, const QVariant& parameter) const;
    Q_INVOKABLE ondel::ui::LiveBrush* tfActiveFg(const QVariant& value, const QVariant& parameter) const;
    Q_INVOKABLE ondel::ui::LiveBrush* tabActiveFg(const QVariant& value, const QVariant& parameter) const;
    // The same number on all four sides.
    Q_INVOKABLE double boolToThickness(const QVariant& value, const QString& parameter) const;
    Q_INVOKABLE QString boolToText(const QVariant& value, const QVariant& parameter = {}) const;
    Q_INVOKABLE double boolToDim(const QVariant& value) const;
    Q_INVOKABLE double boolToOpacity(const QVariant& value, const QVariant& parameter = {}) const;
    Q_INVOKABLE QString stripNotice(const QVariant& value) const;
    Q_INVOKABLE bool stripNoticeShown(const QVariant& value) const;
    Q_INVOKABLE bool marginBlock(const QVariant& value) const;
    Q_INVOKABLE ondel::ui::LiveBrush* stringEqualsBrush(const QVariant& value, const QVariant& parameter) const;
};

}  // namespace ondel::ui
