#pragma once

#include "app/viewmodels/ChartPanelSurface.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ondel::app {

// The chart panel's model as far as the window needs it today: the live flag, the one-line action result,
// the chart sub-title and the margin banner's zone. The chart views bind to the same model later.
class ChartPanelViewModel : public QObject, public ChartPanelSurface {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("one per main window")
    Q_PROPERTY(bool isLive READ IsLive NOTIFY IsLiveChanged FINAL)
    Q_PROPERTY(QString actionResult READ ActionResult NOTIFY ActionResultChanged FINAL)
    Q_PROPERTY(bool actionResultOk READ ActionResultOk NOTIFY ActionResultChanged FINAL)
    Q_PROPERTY(QString actionFolder READ ActionFolder NOTIFY ActionResultChanged FINAL)
    Q_PROPERTY(QString chartSub READ ChartSub NOTIFY ChartSubChanged FINAL)
    Q_PROPERTY(QString drawingsCount READ DrawingsCount NOTIFY DrawingsCountChanged FINAL)
    Q_PROPERTY(int marginZone READ MarginZone NOTIFY MarginZoneChanged FINAL)
    Q_PROPERTY(bool oneClickPanelShown READ OneClickPanelShown WRITE SetOneClickPanelShown NOTIFY OneClickPanelShownChanged FINAL)
public:
    using QObject::QObject;

    bool IsLive() const override { return _isLive; }
    void SetIsLive(bool v);
    void SetChartSub(const QString& text) override;
    void SetMarginZone(int zone) override;
    void SetDrawingsCount(const QString& text) override;
    QString DrawingsCount() const { return _drawingsCount; }

    QString ActionResult() const { return _actionResult; }
    bool ActionResultOk() const { return _actionResultOk; }
    // A folder the action line links to (a crash report); empty for none.
    QString ActionFolder() const { return _actionFolder; }
    void SetActionResult(const QString& text, bool ok, const QString& folder = {});
    QString ChartSub() const { return _chartSub; }
    int MarginZone() const { return _marginZone; }
    bool OneClickPanelShown() const { return _oneClickPanelShown; }
    void SetOneClickPanelShown(bool v);

signals:
    void IsLiveChanged();
    void ActionResultChanged();
    void ChartSubChanged();
    void MarginZoneChanged();
    void DrawingsCountChanged();
    void OneClickPanelShownChanged();

private:
    bool _isLive = false;
    QString _actionResult;
    bool _actionResultOk = true;
    QString _actionFolder;
    QString _chartSub;
    int _marginZone = 0;
    QString _drawingsCount;
    bool _oneClickPanelShown = false;
};

}  // namespace ondel::app
