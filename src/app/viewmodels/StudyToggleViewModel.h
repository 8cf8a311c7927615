#pragma once

#include "shared/charting/ActiveIndicator.h"
#include "shared/charting/IndicatorKind.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ondel::app {

// One row of the chart's ADD INDICATOR catalogue: an indicator kind with its description and default
// parameters, shown or hidden by the catalogue's search. Pressing the row asks for the indicator to be added.
class StudyToggleViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the chart's catalogue")
    Q_PROPERTY(QString name READ Name CONSTANT FINAL)
    Q_PROPERTY(QString kind2 READ Kind2 CONSTANT FINAL)
    Q_PROPERTY(QString description READ Description CONSTANT FINAL)
    Q_PROPERTY(QString paramsHint READ ParamsHint CONSTANT FINAL)
    Q_PROPERTY(QString subLine READ SubLine CONSTANT FINAL)
    Q_PROPERTY(QString groupHeading READ GroupHeading NOTIFY FilteringChanged FINAL)
    Q_PROPERTY(bool hasGroupHeading READ HasGroupHeading NOTIFY FilteringChanged FINAL)
    Q_PROPERTY(QString defaultsLabel READ DefaultsLabel NOTIFY ConfigChanged FINAL)
    Q_PROPERTY(bool shown READ Shown WRITE SetShown NOTIFY ShownChanged FINAL)
    Q_PROPERTY(bool filtering READ Filtering WRITE SetFiltering NOTIFY FilteringChanged FINAL)
    Q_PROPERTY(bool isOn READ IsOn WRITE SetIsOn NOTIFY IsOnChanged FINAL)
public:
    StudyToggleViewModel(charting::IndicatorKind kind, bool isOn, std::optional<charting::ActiveIndicator> config = {},
                         QObject* parent = nullptr);

    charting::IndicatorKind Kind() const { return _kind; }
    QString Name() const;
    QString Kind2() const;
    QString Description() const;
    QString ParamsHint() const;
    QString SubLine() const;
    // Plain: set while the catalogue is built, before the row is shown.
    QString GroupHeading() const { return _groupHeading; }
    void SetGroupHeading(const QString& v) { _groupHeading = v; }
    bool HasGroupHeading() const { return !_groupHeading.isEmpty() && !_filtering; }
    const charting::ActiveIndicator& Config() const { return _config; }
    void SetConfig(const charting::ActiveIndicator& config);
    QString DefaultsLabel() const { return _config.Label(); }
    bool Shown() const { return _shown; }
    void SetShown(bool v);
    bool Filtering() const { return _filtering; }
    void SetFiltering(bool v);
    bool IsOn() const { return _isOn; }
    void SetIsOn(bool v);

    // True for an empty query, else when the name or the description holds it, ignoring case.
    bool Matches(const QString& query) const;
    void RequestSettings() { emit SettingsRequested(this); }
    void RequestAdd() { emit AddRequested(this); }

    static QString DescriptionOf(charting::IndicatorKind kind);

signals:
    void ShownChanged();
    void FilteringChanged();
    void IsOnChanged();
    void ConfigChanged();
    void Changed();
    void SettingsRequested(ondel::app::StudyToggleViewModel* row);
    void AddRequested(ondel::app::StudyToggleViewModel* row);

private:
    charting::IndicatorKind _kind;
    QString _groupHeading;
    charting::ActiveIndicator _config;
    bool _shown = true;
    bool _filtering = false;
    bool _isOn = false;
};

}  // namespace ondel::app
