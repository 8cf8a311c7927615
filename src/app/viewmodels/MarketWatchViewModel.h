/*
 * Presents the market watch to QML as one object with a group list and notifying properties.
 * Values that concern only this object, such as the clock and the status, go through Set, which
 * stores and emits. The column switches go through SetColumn, and the filter and stale flag have
 * setters of their own, because those values must also reach the groups or their rows. Groups and
 * GroupsModel hand out the same member list, once typed for C++ and once as a model for the view.
 */
#pragma once

#include "app/viewmodels/MwLiveGroupViewModel.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace ondel::app {

// The market watch: groups of live quote rows, the column switches, the search filter and the feed marks.
// The terminal service builds the groups and pushes ticks; the view binds and toggles groups.
class MarketWatchViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the main view model")
    Q_PROPERTY(ondel::app::ObjectListModel* groups READ GroupsModel CONSTANT FINAL)
    Q_PROPERTY(bool showSpread READ ShowSpread WRITE SetShowSpread NOTIFY ShowSpreadChanged FINAL)
    Q_PROPERTY(bool showHighLow READ ShowHighLow WRITE SetShowHighLow NOTIFY ShowHighLowChanged FINAL)
    Q_PROPERTY(bool showChange READ ShowChange WRITE SetShowChange NOTIFY ShowChangeChanged FINAL)
    Q_PROPERTY(QString feedState READ FeedState WRITE SetFeedState NOTIFY FeedStateChanged FINAL)
    Q_PROPERTY(bool feedLive READ FeedLive WRITE SetFeedLive NOTIFY FeedLiveChanged FINAL)
    Q_PROPERTY(QString clock READ Clock WRITE SetClock NOTIFY ClockChanged FINAL)
    Q_PROPERTY(QString filter READ Filter WRITE SetFilter NOTIFY FilterChanged FINAL)
    Q_PROPERTY(QString status READ Status WRITE SetStatus NOTIFY StatusChanged FINAL)
    Q_PROPERTY(bool isStale READ IsStale WRITE SetIsStale NOTIFY IsStaleChanged FINAL)
    Q_PROPERTY(QString spreadTip READ SpreadTip WRITE SetSpreadTip NOTIFY SpreadTipChanged FINAL)
public:
    explicit MarketWatchViewModel(QObject* parent = nullptr);

    ObjectList<MwLiveGroupViewModel>& Groups() { return _groups; }
    // The list is a member, so its address holds for the life of this object and the property can
    // be CONSTANT. Changes inside the list reach the view through the model's own signals.
    ObjectListModel* GroupsModel() { return &_groups; }
    MwLiveRowViewModel* Find(const QString& symbol) const;
    QStringList CollapsedTitles() const;
    // The parameter type carries its full namespace because moc records the type name as it is
    // written, and QML resolves the argument by that name.
    Q_INVOKABLE void toggleCollapsed(ondel::app::MwLiveGroupViewModel* group);
    void ToggleCollapsed(MwLiveGroupViewModel* group) { toggleCollapsed(group); }

    bool ShowSpread() const { return _showSpread; }
    // Passes the field by reference and its signal as a member pointer, so the three switches
    // share one code path and differ only in these two arguments.
    void SetShowSpread(bool v) { SetColumn(_showSpread, v, &MarketWatchViewModel::ShowSpreadChanged); }
    bool ShowHighLow() const { return _showHighLow; }
    void SetShowHighLow(bool v) { SetColumn(_showHighLow, v, &MarketWatchViewModel::ShowHighLowChanged); }
    bool ShowChange() const { return _showChange; }
    void SetShowChange(bool v) { SetColumn(_showChange, v, &MarketWatchViewModel::ShowChangeChanged); }
    QString FeedState() const { return _feedState; }
    // The text and the feedLive flag are independent: setting one leaves the other as it was, so a
    // caller that changes the feed state has to set both.
    void SetFeedState(const QString& v) { Set(_feedState, v, &MarketWatchViewModel::FeedStateChanged); }
    bool FeedLive() const { return _feedLive; }
    void SetFeedLive(bool v) { Set(_feedLive, v, &MarketWatchViewModel::FeedLiveChanged); }
    QString Clock() const { return _clock; }
    void SetClock(const QString& v) { Set(_clock, v, &MarketWatchViewModel::ClockChanged); }
    QString Filter() const { return _filter; }
    void SetFilter(const QString& v);
    QString Status() const { return _status; }
    void SetStatus(const QString& v) { Set(_status, v, &MarketWatchViewModel::StatusChanged); }
    bool IsStale() const { return _isStale; }
    void SetIsStale(bool v);
    QString SpreadTip() const { return _spreadTip; }
    void SetSpreadTip(const QString& v) { Set(_spreadTip, v, &MarketWatchViewModel::SpreadTipChanged); }

signals:
    void ShowSpreadChanged();
    void ShowHighLowChanged();
    void ShowChangeChanged();
    void FeedStateChanged();
    void FeedLiveChanged();
    void ClockChanged();
    void FilterChanged();
    void StatusChanged();
    void IsStaleChanged();
    void SpreadTipChanged();
    // A group was collapsed or expanded by the user.
    void CollapsedChanged();

private:
    using Signal = void (MarketWatchViewModel::*)();
    // Emits only on a real change, so writing the same clock or status again causes no binding
    // updates. T is deduced from field and value alike, so both must have the same type. The
    // result tells the caller whether anything changed.
    template <typename T>
    bool Set(T& field, const T& value, Signal own) {
        if (field == value)
            return false;
        field = value;
        emit(this->*own)();
        return true;
    }
    // Like Set, but pushes the switches to the rows between the store and the signal.
    void SetColumn(bool& field, bool value, Signal own);
    void PushColumns();

    ObjectList<MwLiveGroupViewModel> _groups;
    // A change of these defaults must agree with the rows' own starting values, since the setters
    // skip the push when the value is already equal.
    bool _showSpread = true, _showHighLow = false, _showChange = true;
    QString _feedState = QStringLiteral("FEED OFFLINE");
    bool _feedLive = false;
    QString _clock, _filter, _status;
    bool _isStale = false;
    QString _spreadTip;
};

}  // namespace ondel::app
