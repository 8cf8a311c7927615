#pragma once

#include "app/viewmodels/AccRowViewModel.h"
#include "app/viewmodels/ObjectListModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ondel::app {

// The account panel: eight figures, the margin gauge and level, and the margin-call and stop-out warnings.
class AccountViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(ondel::app::ObjectListModel* rows READ RowsModel CONSTANT FINAL)
    Q_PROPERTY(QString currency READ Currency NOTIFY CurrencyChanged FINAL)
    Q_PROPERTY(QString headerRight READ HeaderRight NOTIFY HeaderRightChanged FINAL)
    Q_PROPERTY(QString gaugeLeft READ GaugeLeft NOTIFY GaugeLeftChanged FINAL)
    Q_PROPERTY(QString gaugeRight READ GaugeRight NOTIFY GaugeRightChanged FINAL)
    Q_PROPERTY(QString levelTone READ LevelTone NOTIFY LevelToneChanged FINAL)
    Q_PROPERTY(QString marginCallText READ MarginCallText NOTIFY MarginCallTextChanged FINAL)
    Q_PROPERTY(QString stopOutText READ StopOutText NOTIFY StopOutTextChanged FINAL)
    Q_PROPERTY(double gaugeFraction READ GaugeFraction NOTIFY GaugeFractionChanged FINAL)
    Q_PROPERTY(bool gaugeWarn READ GaugeWarn NOTIFY GaugeWarnChanged FINAL)
    Q_PROPERTY(bool stopOutWarn READ StopOutWarn NOTIFY StopOutWarnChanged FINAL)
    Q_PROPERTY(QString gaugeAlert READ GaugeAlert NOTIFY GaugeAlertChanged FINAL)
    Q_PROPERTY(QString headerAlert READ HeaderAlert NOTIFY HeaderAlertChanged FINAL)
public:
    struct Figures {
        double Balance = 0;
        double Credit = 0;
        double Equity = 0;
        double OpenPnl = 0;
        double MarginUsed = 0;
        double FreeMargin = 0;
        bool HasMarginLevel = false;
        double MarginLevel = 0;
        std::optional<double> DayPnl;
        std::optional<double> WeekPnl;
        std::optional<double> MarginCallLevel;
        QString Currency;
        double StopOutLevel = 0;
        bool PeriodsStale = false;

        bool operator==(const Figures&) const = default;
    };

    explicit AccountViewModel(QObject* parent = nullptr);

    void Set(const Figures& f);
    // The equity as the panel shows it, for the command bar: the panel's own text when it shows this value.
    QString EquityText(double equity) const;
    // The margin level as the command bar shows it ("#,##0" and '%') when the panel shows this level and its gauge
    // holds that text; null otherwise.
    QString LevelPercentText(double level) const;
    void SetStale(bool stale, const QString& notice);
    void StartConnecting();

    ObjectList<AccRowViewModel>& Rows() { return _rows; }
    ObjectListModel* RowsModel() { return &_rows; }
    AccRowViewModel* Row(int index) const { return _rows.Raw(index); }
    QString Currency() const { return _currency; }
    QString HeaderRight() const { return _headerRight; }
    QString GaugeLeft() const { return _gaugeLeft; }
    QString GaugeRight() const { return _gaugeRight; }
    QString LevelTone() const { return _levelTone; }
    QString MarginCallText() const { return _marginCallText; }
    QString StopOutText() const { return _stopOutText; }
    double GaugeFraction() const { return _gaugeFraction; }
    bool GaugeWarn() const { return _gaugeWarn; }
    bool StopOutWarn() const { return _stopOutWarn; }
    QString GaugeAlert() const { return _gaugeAlert; }
    QString HeaderAlert() const { return _headerAlert; }
    int Zone() const { return _zone; }
    bool Stale() const { return _stale; }
    QString StaleText() const { return _staleText; }

signals:
    void ZoneChanged(int zone);
    void CurrencyChanged();
    void HeaderRightChanged();
    void GaugeLeftChanged();
    void GaugeRightChanged();
    void LevelToneChanged();
    void MarginCallTextChanged();
    void StopOutTextChanged();
    void GaugeFractionChanged();
    void GaugeWarnChanged();
    void StopOutWarnChanged();
    void GaugeAlertChanged();
    void HeaderAlertChanged();

private:
    // The figures the rows show, as the last Set wrote them: every tick sets them all again, and most stand.
    std::optional<Figures> _shown;
    QString _equityText;  // of _shown's equity
    QString _levelPercent;  // the gauge's level text, made for _levelPercentFor, and kept while the level shows alike
    double _levelPercentFor = 0;
    using Signal = void (AccountViewModel::*)();
    template <typename T>
    void Set(T& field, const T& value, Signal own) {
        if (field == value)
            return;
        field = value;
        emit(this->*own)();
    }
    void SetZone(int zone);

    ObjectList<AccRowViewModel> _rows;
    QString _currency = QStringLiteral("USD");
    QString _headerRight, _gaugeLeft, _gaugeRight;
    QString _levelTone = QStringLiteral("dim");
    QString _liveLevelTone = QStringLiteral("dim");
    QString _marginCallText, _stopOutText;
    double _gaugeFraction = 0;
    bool _gaugeWarn = false;
    bool _stopOutWarn = false;
    QString _gaugeAlert, _headerAlert;
    int _zone = 0;
    bool _stale = false;
    QString _staleText;
};

}  // namespace ondel::app
