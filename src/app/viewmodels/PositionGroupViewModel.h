/*
 * Gathers the open positions of one symbol into cached texts and flags that a view binds to
 * through properties. Live changes arrive as a direct call from a row's tick to OnRowLive, while
 * other row changes come through connections kept per row in _listening; both kinds are told apart
 * by RowChange. Some getters return stored fields and others, such as IsMulti or ShowRows, are
 * worked out on each read, so the view sees a new value only if the matching signal is emitted.
 * The batch depth and the list of marked groups are static and have no lock, so groups must be
 * used from one thread.
 */
#pragma once

#include "app/viewmodels/CollectionPatch.h"
#include "app/viewmodels/ObjectListModel.h"
#include "app/viewmodels/PositionRowViewModel.h"
#include "app/viewmodels/TableLayout.h"
#include "shared/trading/positions/GroupedPositions.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <memory>
#include <optional>

namespace ondel::app {

// All open positions of one symbol as one row of the grouped positions view. It follows its member rows;
// inside a batch a row change only marks the group, and the group is refreshed once when the batch closes.
class PositionGroupViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString symbol READ Symbol CONSTANT FINAL)
    Q_PROPERTY(QObject* layout READ LayoutObject NOTIFY LayoutChanged FINAL)
    Q_PROPERTY(ondel::app::ObjectListModel* rows READ RowsModel CONSTANT FINAL)
    Q_PROPERTY(bool isExpanded READ IsExpanded WRITE SetIsExpanded NOTIFY IsExpandedChanged FINAL)
    Q_PROPERTY(QString countText READ CountText NOTIFY CountTextChanged FINAL)
    Q_PROPERTY(QString netText READ NetText NOTIFY NetTextChanged FINAL)
    Q_PROPERTY(QString netSide READ NetSide NOTIFY NetSideChanged FINAL)
    Q_PROPERTY(QVariant netUp READ NetUpValue NOTIFY NetUpChanged FINAL)
    Q_PROPERTY(QString avgEntry READ AvgEntry NOTIFY AvgEntryChanged FINAL)
    Q_PROPERTY(QString current READ Current NOTIFY CurrentChanged FINAL)
    Q_PROPERTY(QString duration READ Duration NOTIFY DurationChanged FINAL)
    Q_PROPERTY(QString plUsd READ PlUsd NOTIFY PlUsdChanged FINAL)
    Q_PROPERTY(QVariant plUp READ PlUpValue NOTIFY PlUpChanged FINAL)
    Q_PROPERTY(bool isStale READ IsStale WRITE SetIsStale NOTIFY IsStaleChanged FINAL)
    Q_PROPERTY(QString slText READ SlText NOTIFY SlTextChanged FINAL)
    Q_PROPERTY(QString tpText READ TpText NOTIFY TpTextChanged FINAL)
    Q_PROPERTY(QString sl READ Sl WRITE SetSl NOTIFY SlChanged FINAL)
    Q_PROPERTY(QString tp READ Tp WRITE SetTp NOTIFY TpChanged FINAL)
    Q_PROPERTY(bool slPencil READ SlPencil NOTIFY SlPencilChanged FINAL)
    Q_PROPERTY(bool tpPencil READ TpPencil NOTIFY TpPencilChanged FINAL)
    Q_PROPERTY(QString editNote READ EditNote WRITE SetEditNote NOTIFY EditNoteChanged FINAL)
    Q_PROPERTY(bool editNoteBad READ EditNoteBad WRITE SetEditNoteBad NOTIFY EditNoteBadChanged FINAL)
    Q_PROPERTY(int count READ Count NOTIFY TooltipChanged FINAL)
    Q_PROPERTY(bool isMulti READ IsMulti NOTIFY IsMultiChanged FINAL)
    Q_PROPERTY(bool showRows READ ShowRows NOTIFY ShowRowsChanged FINAL)
    Q_PROPERTY(ondel::app::ObjectListModel* shownRows READ ShownRows NOTIFY ShownRowsChanged FINAL)
    Q_PROPERTY(QString chevron READ Chevron NOTIFY ChevronChanged FINAL)
    Q_PROPERTY(int digits READ Digits NOTIFY TooltipChanged FINAL)
    Q_PROPERTY(QString tooltip READ Tooltip NOTIFY TooltipChanged FINAL)
    Q_PROPERTY(QString plColor READ PlColor NOTIFY PlColorChanged FINAL)
    Q_PROPERTY(QString levelTip READ LevelTip NOTIFY LevelTipChanged FINAL)
    Q_PROPERTY(QString slTip READ SlTip NOTIFY SlTipChanged FINAL)
    Q_PROPERTY(QString tpTip READ TpTip NOTIFY TpTipChanged FINAL)
    Q_PROPERTY(bool canBreakEven READ CanBreakEven NOTIFY CanBreakEvenChanged FINAL)
    Q_PROPERTY(QString breakEvenTip READ BreakEvenTip NOTIFY BreakEvenTipChanged FINAL)
    Q_PROPERTY(bool hasEditNote READ HasEditNote NOTIFY HasEditNoteChanged FINAL)
    Q_PROPERTY(bool canShareNet READ CanShareNet NOTIFY CanBreakEvenChanged FINAL)
    Q_PROPERTY(QString shareNetTip READ ShareNetTip NOTIFY CanBreakEvenChanged FINAL)
public:
    using Row = std::shared_ptr<PositionRowViewModel>;

    // Closes one batch when it goes out of scope.
    class BatchScope {
    public:
        BatchScope() = default;
        BatchScope(const BatchScope&) = delete;
        BatchScope& operator=(const BatchScope&) = delete;
        // The moved-from scope is switched off, so of the two objects only the new one still
        // closes the batch. Without this, returning a scope by value with a real move would close
        // the same batch twice.
        BatchScope(BatchScope&& other) noexcept : _open(other._open) { other._open = false; }
        ~BatchScope() { Dispose(); }
        void Dispose();

    private:
        friend class PositionGroupViewModel;
        bool _open = true;
    };

    explicit PositionGroupViewModel(const QString& symbol, QObject* parent = nullptr);
    // Rows are shared and may outlive the group, and they keep plain pointers to their listening
    // groups. A group therefore has to be off a row's listener list before it is destroyed, or the
    // row's next tick would call into freed memory.
    ~PositionGroupViewModel() override;

    [[nodiscard]] static BatchScope Batch();
    static void CloseBatch();
    // A count, not a flag, so batches can nest: an inner one that ends takes the depth from 2 to
    // 1, and the outer one is still open.
    static int BatchDepth() { return s_batch; }

    void SetRows(const QList<Row>& rows);
    // One of the rows ticked and moved its live texts.
    void OnRowLive() { OnRowChanged(RowChange::Live); }
    void SetPencils(bool sl, bool tp);
    void Refresh();
    void RefreshLive();
    void RefreshDuration();

    QString Symbol() const { return _symbol; }
    const std::shared_ptr<TableLayout>& Layout() const { return _layout; }
    void SetLayout(const std::shared_ptr<TableLayout>& layout);
    // The raw pointer lives only as long as _layout holds the object. A view must read it again on
    // LayoutChanged and not keep the old one.
    QObject* LayoutObject() const { return _layout.get(); }
    ObjectList<PositionRowViewModel>& Rows() { return _rows; }
    ObjectListModel* RowsModel() { return &_rows; }

    bool IsExpanded() const { return _isExpanded; }
    void SetIsExpanded(bool value);
    QString CountText() const { return _countText; }
    QString NetText() const { return _netText; }
    QString NetSide() const { return _netSide; }
    std::optional<bool> NetUp() const { return _netUp; }
    // An empty optional becomes an invalid QVariant, which QML sees as undefined. Bindings thus
    // have three cases to tell apart: true, false and no direction.
    QVariant NetUpValue() const { return _netUp ? QVariant(*_netUp) : QVariant(); }
    QString AvgEntry() const { return _avgEntry; }
    QString Current() const { return _current; }
    QString Duration() const { return _duration; }
    QString PlUsd() const { return _plUsd; }
    std::optional<bool> PlUp() const { return _plUp; }
    QVariant PlUpValue() const { return _plUp ? QVariant(*_plUp) : QVariant(); }
    bool IsStale() const { return _isStale; }
    void SetIsStale(bool value);
    QString SlText() const { return _slText; }
    QString TpText() const { return _tpText; }
    QString Sl() const { return _sl; }
    void SetSl(const QString& value);
    QString Tp() const { return _tp; }
    void SetTp(const QString& value);
    bool SlPencil() const { return _slPencil; }
    bool TpPencil() const { return _tpPencil; }
    QString EditNote() const { return _editNote; }
    void SetEditNote(const QString& value);
    bool EditNoteBad() const { return _editNoteBad; }
    void SetEditNoteBad(bool value);

    int Count() const { return _rows.Count(); }
    bool IsMulti() const { return Count() > 1; }
    // A group of one row shows it whatever the expanded flag says; the flag counts from two rows
    // on. With Count() 1 and collapsed this is true, with 3 and collapsed it is false. A change of
    // the row count can therefore flip the result just as a click on the chevron can.
    bool ShowRows() const { return Count() < 2 || _isExpanded; }
    ObjectListModel* ShownRows();
    QString Chevron() const;
    int Digits() const;
    // Depends on nothing but the row count, so it has to be announced when rows come or go, not
    // when prices move.
    QString Tooltip() const { return trading::GroupedPositions::CountText(Count()); }
    QString PlColor() const;
    QString LevelTip() const;
    QString SlTip() const;
    QString TpTip() const;
    bool CanBreakEven() const;
    QString BreakEvenTip() const;
    // Follows _editNote, so a note that goes from empty to filled or back needs HasEditNoteChanged
    // besides EditNoteChanged.
    bool HasEditNote() const { return !_editNote.isEmpty(); }
    QList<std::pair<double, bool>> Sides() const;
    bool CanShareNet() const;
    QString ShareNetTip() const;

signals:
    void LayoutChanged();
    void IsExpandedChanged();
    void CountTextChanged();
    void NetTextChanged();
    void NetSideChanged();
    void NetUpChanged();
    void AvgEntryChanged();
    void CurrentChanged();
    void DurationChanged();
    void PlUsdChanged();
    void PlUpChanged();
    void IsStaleChanged();
    void SlTextChanged();
    void TpTextChanged();
    void SlChanged();
    void TpChanged();
    void SlPencilChanged();
    void TpPencilChanged();
    void EditNoteChanged();
    void EditNoteBadChanged();
    void IsMultiChanged();
    void ShowRowsChanged();
    void ShownRowsChanged();
    void ChevronChanged();
    // Also the notify signal of the count and digits properties, so it must be emitted when either
    // of them changes, even if the tooltip text itself stays the same.
    void TooltipChanged();
    void PlColorChanged();
    void LevelTipChanged();
    void SlTipChanged();
    void TpTipChanged();
    // Serves canShareNet and shareNetTip as well. A change that touches only sharing the net
    // position still has to emit this one, as those two have no signal of their own.
    void CanBreakEvenChanged();
    void BreakEvenTipChanged();
    void HasEditNoteChanged();

private:
    enum class RowChange { Live, Full, Duration };
    void OnRowChanged(RowChange change);
    void MarkDirty();
    void Listen(PositionRowViewModel* row);
    trading::GroupSummary Summarize();
    void ApplyLive(double pnl, const QString& side);
    // Takes the field by reference and the signal as a member pointer, so one helper can serve
    // many text properties. Field and signal must be passed as a matching pair, since the compiler
    // can't check that they belong together.
    void SetText(QString& field, const QString& value, void (PositionGroupViewModel::*signal)());

    QString _symbol;
    std::shared_ptr<TableLayout> _layout;
    ObjectList<PositionRowViewModel> _rows;
    // Keyed by the row's address, which doesn't keep the row alive. An entry has to go when its
    // row leaves the group, because a later row could be allocated at the same address and be
    // taken for one already listened to.
    QHash<PositionRowViewModel*, QList<QMetaObject::Connection>> _listening;
    bool _isExpanded = false;
    QString _countText, _netText, _netSide;
    std::optional<bool> _netUp;
    QString _avgEntry, _current, _duration, _plUsd;
    // Starts as true where _netUp starts empty, which matches the starting value of the same field
    // in a row.
    std::optional<bool> _plUp = true;
    bool _isStale = false;
    QString _slText, _tpText, _sl, _tp;
    bool _slPencil = true, _tpPencil = true;
    QString _editNote;
    bool _editNoteBad = false;

    bool _inDirty = false;
    // What the batch's end refreshes: everything, or the live figures and the duration as they were marked.
    bool _needFull = false;
    bool _needLive = false;
    bool _needDuration = false;
    // A member and not a local, so its memory can be used again from one summary to the next. Its
    // contents mean nothing between calls.
    QList<trading::GroupLeg> _legsBuf;

    static int s_batch;
    // QPointer turns null when its group is destroyed, so a group may be deleted while a batch is
    // open. Code that walks the list has to test each entry before using it.
    static QList<QPointer<PositionGroupViewModel>> s_dirty;
};

}  // namespace ondel::app
