#pragma once

#include "app/viewmodels/TableLayout.h"
#include "shared/api/records/PositionInfo.h"

#include <QDateTime>
#include <QObject>
#include <QVarLengthArray>
#include <QVariant>

#include <memory>
#include <optional>

namespace ondel::app {

class PositionGroupViewModel;

// One open position as a row of the positions table and as a member of its symbol group: live price
// and P/L, duration, levels, the close waiting for the dealer, comment and origin.
class PositionRowViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString id READ Id CONSTANT FINAL)
    Q_PROPERTY(QString shortId READ ShortId CONSTANT FINAL)
    Q_PROPERTY(QString symbol READ Symbol CONSTANT FINAL)
    Q_PROPERTY(bool isBuy READ IsBuy CONSTANT FINAL)
    Q_PROPERTY(QObject* layout READ LayoutObject NOTIFY LayoutChanged FINAL)
    Q_PROPERTY(bool isSelected READ IsSelected WRITE SetIsSelected NOTIFY IsSelectedChanged FINAL)
    Q_PROPERTY(QString duration READ Duration NOTIFY DurationChanged FINAL)
    Q_PROPERTY(QString localOrigin READ LocalOrigin WRITE SetLocalOrigin NOTIFY LocalOriginChanged FINAL)
    Q_PROPERTY(QString sl READ Sl WRITE SetSl NOTIFY SlChanged FINAL)
    Q_PROPERTY(QString tp READ Tp WRITE SetTp NOTIFY TpChanged FINAL)
    Q_PROPERTY(bool slIsAmount READ SlIsAmount NOTIFY SlIsAmountChanged FINAL)
    Q_PROPERTY(bool tpIsAmount READ TpIsAmount NOTIFY TpIsAmountChanged FINAL)
    Q_PROPERTY(QString slAmt READ SlAmt NOTIFY SlAmtChanged FINAL)
    Q_PROPERTY(QString tpAmt READ TpAmt NOTIFY TpAmtChanged FINAL)
    Q_PROPERTY(QString slTip READ SlTip NOTIFY SlTipChanged FINAL)
    Q_PROPERTY(QString tpTip READ TpTip NOTIFY TpTipChanged FINAL)
    Q_PROPERTY(QString slPlain READ SlPlain WRITE SetSlPlain NOTIFY SlPlainChanged FINAL)
    Q_PROPERTY(QString tpPlain READ TpPlain WRITE SetTpPlain NOTIFY TpPlainChanged FINAL)
    // Both live texts change together on most ticks: one signal a tick for the pair.
    Q_PROPERTY(QString current READ Current NOTIFY LiveTextsChanged FINAL)
    Q_PROPERTY(QString plUsd READ PlUsd NOTIFY LiveTextsChanged FINAL)
    Q_PROPERTY(QVariant plUp READ PlUpValue NOTIFY PlUpChanged FINAL)
    Q_PROPERTY(bool isStale READ IsStale WRITE SetIsStale NOTIFY IsStaleChanged FINAL)
    Q_PROPERTY(QString comment READ Comment WRITE SetComment NOTIFY CommentChanged FINAL)
    Q_PROPERTY(bool busy READ Busy WRITE SetBusy NOTIFY BusyChanged FINAL)
    Q_PROPERTY(bool compactTimes READ CompactTimes WRITE SetCompactTimes NOTIFY OpenedChanged FINAL)
    Q_PROPERTY(QString lots READ Lots NOTIFY LotsChanged FINAL)
    Q_PROPERTY(QString open READ Open NOTIFY OpenChanged FINAL)
    Q_PROPERTY(QString opened READ Opened NOTIFY OpenedChanged FINAL)
    Q_PROPERTY(QString swap READ Swap NOTIFY SwapChanged FINAL)
    Q_PROPERTY(QString comm READ Comm NOTIFY CommChanged FINAL)
    Q_PROPERTY(QString plColor READ PlColor NOTIFY PlColorChanged FINAL)
    Q_PROPERTY(QString tooltip READ Tooltip NOTIFY TooltipChanged FINAL)
    Q_PROPERTY(bool closePending READ ClosePending NOTIFY ClosePendingChanged FINAL)
    Q_PROPERTY(bool showActionChips READ ShowActionChips NOTIFY ShowActionChipsChanged FINAL)
    Q_PROPERTY(bool canPartial READ CanPartial NOTIFY CanPartialChanged FINAL)
    Q_PROPERTY(QString partTip READ PartTip NOTIFY PartTipChanged FINAL)
    Q_PROPERTY(QString breakEvenBlock READ BreakEvenBlock NOTIFY BreakEvenBlockChanged FINAL)
    Q_PROPERTY(bool canBreakEven READ CanBreakEven NOTIFY CanBreakEvenChanged FINAL)
    Q_PROPERTY(QString breakEvenTip READ BreakEvenTip NOTIFY BreakEvenTipChanged FINAL)
    Q_PROPERTY(QString closePendingText READ ClosePendingText NOTIFY ClosePendingTextChanged FINAL)
    Q_PROPERTY(QString closePendingShort READ ClosePendingShort NOTIFY ClosePendingShortChanged FINAL)
public:
    explicit PositionRowViewModel(const api::PositionInfo& position, QObject* parent = nullptr);

    void Update(const api::PositionInfo& position);
    // How many times, in this process, an update moved a row to another symbol: an index of rows by symbol is
    // made again when this has moved since it was made.
    static quint64 SymbolMoves() { return s_symbolMoves; }
    void Tick(double bid, double ask, std::optional<double> rate);
    // The groups told of each tick that moved the live texts, called directly: a flush ticks a symbol's twenty
    // rows, and a connection's walk would read lines of its own for each. A group that holds the row adds
    // itself and takes itself off before it lets the row go.
    void AddLiveListener(PositionGroupViewModel* group) { _liveListeners.append(group); }
    void RemoveLiveListener(PositionGroupViewModel* group) { _liveListeners.removeAll(group); }
    // A view that shows the row says so while it does: only then does a tick notify the live texts (a view
    // that starts showing it reads them then). Of a thousand rows, a screen shows a few dozen.
    Q_INVOKABLE void setShown(bool shown);
    bool Shown() const { return _shownBy > 0; }
    void TickClock(const QDateTime& nowUtc);
    void NotifyTimes() { emit OpenedChanged(); }

    static QString FormatTime(const QString& utc);
    static QString FormatDuration(qint64 spanMs);
    static QString FormatShared(double price, int digits);
    // "HH:mm" for today in the display zone, else "MM-dd".
    static QString CompactTime(const QString& utc, const QDateTime& nowUtc);

    const api::PositionInfo& Info() const { return _info; }
    const std::shared_ptr<TableLayout>& Layout() const { return _layout; }
    void SetLayout(const std::shared_ptr<TableLayout>& layout);
    QObject* LayoutObject() const { return _layout.get(); }
    double MinLot() const { return _minLot; }
    void SetMinLot(double lots);
    double Pnl() const { return _pnl; }
    bool Priced() const { return _priced; }
    double QuotePnl() const { return _quotePnl; }
    double CurrentPrice() const { return _currentPrice; }
    double Bid() const { return _bid; }
    double Ask() const { return _ask; }
    bool CompactTimes() const { return _compactTimes; }
    void SetCompactTimes(bool value);

    QString Id() const { return _info.Id; }
    QString ShortId() const;
    QString Symbol() const { return _info.Symbol; }
    bool IsBuy() const { return _info.IsBuy; }
    bool IsSelected() const { return _isSelected; }
    void SetIsSelected(bool value);
    QString Duration() const { return _duration; }
    QString LocalOrigin() const { return _localOrigin; }
    void SetLocalOrigin(const QString& value);
    QString Sl() const { return _sl; }
    void SetSl(const QString& value);
    QString Tp() const { return _tp; }
    void SetTp(const QString& value);
    bool SlIsAmount() const { return _slIsAmount; }
    bool TpIsAmount() const { return _tpIsAmount; }
    QString SlAmt() const { return _slAmt; }
    QString TpAmt() const { return _tpAmt; }
    QString SlTip() const { return _slTip; }
    QString TpTip() const { return _tpTip; }
    QString SlPlain() const { return _slPlain; }
    void SetSlPlain(const QString& value);
    QString TpPlain() const { return _tpPlain; }
    void SetTpPlain(const QString& value);
    // Made when first read after the tick that moved them: of a thousand rows, the screen shows a few.
    QString Current() const;
    QString PlUsd() const;
    std::optional<bool> PlUp() const { return _plUp; }
    QVariant PlUpValue() const { return _plUp ? QVariant(*_plUp) : QVariant(); }
    bool IsStale() const { return _isStale; }
    void SetIsStale(bool value);
    QString Comment() const { return _comment; }
    void SetComment(const QString& value);
    bool Busy() const { return _busy; }
    void SetBusy(bool value);

    QString Lots() const;
    QString Open() const;
    QString Opened() const;
    QString Swap() const;
    QString Comm() const;
    QString PlColor() const;
    QString Tooltip() const { return _comment; }
    bool ClosePending() const { return !_info.ClosePendingOrderId.isEmpty(); }
    bool ShowActionChips() const { return !ClosePending(); }
    bool CanPartial() const;
    QString PartTip() const;
    QString BreakEvenBlock() const;
    bool CanBreakEven() const { return BreakEvenBlock().isEmpty(); }
    QString BreakEvenTip() const;
    QString ClosePendingText() const;
    QString ClosePendingShort() const;
    std::optional<QDateTime> OpenedUtc() const;

signals:
    void LayoutChanged();
    void IsSelectedChanged();
    void DurationChanged();
    void LocalOriginChanged();
    void SlChanged();
    void TpChanged();
    void SlIsAmountChanged();
    void TpIsAmountChanged();
    void SlAmtChanged();
    void TpAmtChanged();
    void SlTipChanged();
    void TpTipChanged();
    void SlPlainChanged();
    void TpPlainChanged();
    void PlUpChanged();
    void IsStaleChanged();
    void CommentChanged();
    void BusyChanged();
    void LotsChanged();
    void OpenChanged();
    void OpenedChanged();
    void SwapChanged();
    void CommChanged();
    void PlColorChanged();
    void TooltipChanged();
    void ClosePendingChanged();
    void ShowActionChipsChanged();
    void CanPartialChanged();
    void PartTipChanged();
    void BreakEvenBlockChanged();
    void CanBreakEvenChanged();
    void BreakEvenTipChanged();
    void ClosePendingTextChanged();
    void ClosePendingShortChanged();
    // Once per tick that moved the closing price or the P/L while a view shows the row: the notify of both texts.
    void LiveTextsChanged();

private:
    void SetPlUp(std::optional<bool> value);
    void SetDuration(const QString& value);
    void SetText(QString& field, const QString& value, void (PositionRowViewModel::*signal)());
    void SetFlag(bool& field, bool value, void (PositionRowViewModel::*signal)());
    QString LevelText(bool isSl) const;

    // What a tick reads and writes comes first, beside the object's header and the position's first fields:
    // a flush walks twenty rows of a symbol that were last read fifty ticks ago.
    double _bid = 0;
    double _ask = 0;
    std::optional<double> _tkRate;
    double _currentPrice = 0;
    double _pnl = 0;
    double _quotePnl = 0;
    mutable QString _current;
    mutable QString _plUsd;
    std::optional<bool> _plUp = true;
    bool _tkValid = false;  // a tick set the figures and the texts follow them (an update makes them anew)
    mutable bool _currentDue = false;
    mutable bool _plUsdDue = false;
    bool _priced = true;
    QVarLengthArray<PositionGroupViewModel*, 1> _liveListeners;
    int _shownBy = 0;

    api::PositionInfo _info;
    std::shared_ptr<TableLayout> _layout;
    double _minLot = 0.01;
    bool _compactTimes = false;

    bool _isSelected = false;
    QString _duration;
    QString _localOrigin;
    QString _sl, _tp;
    bool _slIsAmount = false, _tpIsAmount = false;
    QString _slAmt, _tpAmt, _slTip, _tpTip, _slPlain, _tpPlain;
    bool _isStale = false;
    QString _comment;
    bool _busy = false;

    static quint64 s_symbolMoves;
    mutable std::optional<QDateTime> _openedUtc;
    mutable bool _openedUtcSet = false;
};

}  // namespace ondel::app
