/*
 * Declares the row object that QML binds to, for parent, plain and child lines alike. A line holds
 * its record by shared pointer to const, so the lines of one trade read the same data and cannot
 * alter it through that pointer. The leg, set only in the constructor, decides which role a line
 * plays. Bindings do not follow properties marked CONSTANT, so a value that starts to depend on
 * the grouped or expanded flag needs a notify signal, sent from AnnounceShape.
 */
#pragma once

#include "app/viewmodels/TableLayout.h"
#include "shared/api/records/HistoryRow.h"
#include "shared/trading/history/HistoryGroups.h"
#include "shared/trading/history/HistoryReasons.h"

#include <QObject>
#include <QVariant>

#include <memory>
#include <optional>

namespace ondel::app {

// One line of the history table: a closed or partly closed trade, or (with a close as its leg) one child
// line of a trade closed in steps. Child lines share their trade's record object.
class HistoryRowViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* layout READ LayoutObject CONSTANT FINAL)
    Q_PROPERTY(bool grouped READ Grouped WRITE SetGrouped NOTIFY GroupedChanged FINAL)
    Q_PROPERTY(bool isExpanded READ IsExpanded WRITE SetIsExpanded NOTIFY IsExpandedChanged FINAL)
    Q_PROPERTY(bool isChild READ IsChild CONSTANT FINAL)
    Q_PROPERTY(bool isParentOrPlain READ IsParentOrPlain CONSTANT FINAL)
    Q_PROPERTY(bool isGroup READ IsGroup NOTIFY IsGroupChanged FINAL)
    Q_PROPERTY(QString chevron READ Chevron NOTIFY ChevronChanged FINAL)
    Q_PROPERTY(QString shortId READ ShortId CONSTANT FINAL)
    Q_PROPERTY(QString symbol READ Symbol CONSTANT FINAL)
    Q_PROPERTY(bool isBuy READ IsBuy CONSTANT FINAL)
    Q_PROPERTY(QString lots READ Lots NOTIFY LotsChanged FINAL)
    Q_PROPERTY(QString open READ Open CONSTANT FINAL)
    Q_PROPERTY(QString close READ Close NOTIFY CloseChanged FINAL)
    Q_PROPERTY(QString opened READ Opened CONSTANT FINAL)
    Q_PROPERTY(QString closed READ Closed CONSTANT FINAL)
    Q_PROPERTY(QString duration READ Duration CONSTANT FINAL)
    Q_PROPERTY(QString sl READ Sl CONSTANT FINAL)
    Q_PROPERTY(QString tp READ Tp CONSTANT FINAL)
    Q_PROPERTY(QString slPlain READ Sl CONSTANT FINAL)
    Q_PROPERTY(QString tpPlain READ Tp CONSTANT FINAL)
    Q_PROPERTY(bool slIsAmount READ SlIsAmount CONSTANT FINAL)
    Q_PROPERTY(bool tpIsAmount READ TpIsAmount CONSTANT FINAL)
    Q_PROPERTY(QString slAmt READ Empty CONSTANT FINAL)
    Q_PROPERTY(QString tpAmt READ Empty CONSTANT FINAL)
    Q_PROPERTY(QString slTip READ Empty CONSTANT FINAL)
    Q_PROPERTY(QString tpTip READ Empty CONSTANT FINAL)
    Q_PROPERTY(QString swap READ Swap CONSTANT FINAL)
    Q_PROPERTY(QString commission READ Commission CONSTANT FINAL)
    Q_PROPERTY(QString pnl READ Pnl NOTIFY PnlChanged FINAL)
    Q_PROPERTY(QVariant pnlUp READ PnlUpValue NOTIFY PnlUpChanged FINAL)
    Q_PROPERTY(QString pnlTip READ PnlTip CONSTANT FINAL)
    Q_PROPERTY(QString reason READ Reason CONSTANT FINAL)
    Q_PROPERTY(bool isVoided READ IsVoided CONSTANT FINAL)
    Q_PROPERTY(double rowOpacity READ RowOpacity CONSTANT FINAL)
    Q_PROPERTY(bool hitSl READ HitSl CONSTANT FINAL)
    Q_PROPERTY(bool hitTp READ HitTp CONSTANT FINAL)
    Q_PROPERTY(bool tintSl READ TintSl CONSTANT FINAL)
    Q_PROPERTY(bool tintTp READ TintTp CONSTANT FINAL)
    Q_PROPERTY(QString tooltip READ Empty CONSTANT FINAL)
    Q_PROPERTY(QString childTicket READ ChildTicket CONSTANT FINAL)
    Q_PROPERTY(QString childBy READ ChildBy CONSTANT FINAL)
    Q_PROPERTY(QString childLots READ ChildLots CONSTANT FINAL)
    Q_PROPERTY(QString childClose READ ChildClose CONSTANT FINAL)
    Q_PROPERTY(QString childClosed READ ChildClosed CONSTANT FINAL)
    Q_PROPERTY(QString childPnl READ ChildPnl CONSTANT FINAL)
    Q_PROPERTY(QString childLead READ ChildLead CONSTANT FINAL)
    Q_PROPERTY(QString childLotsVolume READ ChildLotsVolume CONSTANT FINAL)
    Q_PROPERTY(QString childLotsOf READ ChildLotsOf CONSTANT FINAL)
    Q_PROPERTY(QVariant childPnlUp READ ChildPnlUpValue CONSTANT FINAL)
    Q_PROPERTY(double childSpanWidth READ ChildSpanWidth NOTIFY ChildSpanWidthChanged FINAL)
    Q_PROPERTY(bool childSpanVisible READ ChildSpanVisible NOTIFY ChildSpanWidthChanged FINAL)
public:
    using Record = std::shared_ptr<const api::HistoryRow>;

    // Copies the row into a new record object, so two lines built this way from the same row do
    // not share it. Without a layout the line takes TableLayout::History().
    explicit HistoryRowViewModel(const api::HistoryRow& info, std::shared_ptr<TableLayout> layout = nullptr, QObject* parent = nullptr);
    // The line of a held record, shared and not copied.
    HistoryRowViewModel(Record record, std::shared_ptr<TableLayout> layout, QObject* parent = nullptr);
    // A child line of the record for one of its closes.
    HistoryRowViewModel(Record record, std::shared_ptr<TableLayout> layout, const api::HistoryClose& leg, QObject* parent = nullptr);

    // The list comes from the whole record and not from the leg, so a child line would return new
    // lines for itself and its siblings.
    QList<std::shared_ptr<HistoryRowViewModel>> Children() const;

    // The reference lasts only while the record is held, and ShareRecord may swap it; keep
    // RecordObject() for longer use.
    const api::HistoryRow& Info() const { return *_record; }
    const Record& RecordObject() const { return _record; }
    // Holds an equal record in place of its own (nothing shown changes), so that the next look-up finds
    // the line by the row it shares.
    void ShareRecord(const Record& equal) {
        // Null is ignored because the accessors dereference the record. The pointer test comes
        // before the full comparison, so a line that already shares the object skips it. A
        // differing record is refused: no signal is sent here, and bound cells would keep their
        // old text.
        if (equal && _record != equal && *_record == *equal)
            _record = equal;
    }
    const std::optional<api::HistoryClose>& Leg() const { return _leg; }
    const std::shared_ptr<TableLayout>& Layout() const { return _layout; }
    QObject* LayoutObject() const { return _layout.get(); }
    trading::HistoryReasonKind Kind() const;

    bool Grouped() const { return _grouped; }
    void SetGrouped(bool value);
    bool IsExpanded() const { return _isExpanded; }
    void SetIsExpanded(bool value);
    bool IsChild() const { return _leg.has_value(); }
    bool IsParentOrPlain() const { return !_leg.has_value(); }
    // A child line is never a group, even after SetGrouped(true).
    bool IsGroup() const { return _grouped && !_leg; }
    QString Chevron() const;
    QString ShortId() const;
    QString Symbol() const { return _record->Symbol; }
    bool IsBuy() const { return _record->IsBuy; }
    QString Lots() const;
    QString Open() const;
    QString Close() const;
    QString Opened() const;
    QString Closed() const;
    QString Duration() const;
    // A price text or empty, even when the trade carries a money amount: Level turns that into a
    // price, so SlIsAmount and TpIsAmount stay false.
    QString Sl() const { return Level(true); }
    QString Tp() const { return Level(false); }
    bool SlIsAmount() const { return false; }
    bool TpIsAmount() const { return false; }
    QString Swap() const;
    QString Commission() const;
    QString Pnl() const;
    std::optional<bool> PnlUp() const;
    QVariant PnlUpValue() const;
    QString PnlTip() const;
    QString Reason() const;
    bool IsVoided() const { return _record->IsVoided(); }
    double RowOpacity() const { return IsVoided() ? 0.45 : 1.0; }
    bool HitSl() const;
    bool HitTp() const;
    bool TintSl() const;
    bool TintTp() const;
    trading::HistoryGroups::ChildCells Cell() const;
    // This and the next five accessors each build the full set of cells anew and pick one text
    // from it.
    QString ChildTicket() const { return Cell().Ticket; }
    QString ChildBy() const { return Cell().By; }
    QString ChildLots() const { return Cell().Lots; }
    QString ChildClose() const { return Cell().Close; }
    QString ChildClosed() const { return Cell().Closed; }
    QString ChildPnl() const { return Cell().Pnl; }
    QString ChildLead() const;
    QString ChildLotsVolume() const;
    QString ChildLotsOf() const;
    std::optional<bool> ChildPnlUp() const;
    QVariant ChildPnlUpValue() const;
    double ChildSpanWidth() const;
    // Shares the width's signal, since it is derived from the width and changes only along with
    // it.
    bool ChildSpanVisible() const { return ChildSpanWidth() > 0; }
    // Backs the amount, tip and tooltip properties that a history line leaves blank; returning
    // text here would fill all five at once.
    QString Empty() const { return {}; }

signals:
    void GroupedChanged();
    void IsExpandedChanged();
    void IsGroupChanged();
    void ChevronChanged();
    void LotsChanged();
    void CloseChanged();
    void PnlChanged();
    void PnlUpChanged();
    void ChildSpanWidthChanged();

private:
    void AnnounceShape();
    // True picks the stop-loss side, false the take-profit. Tries the recorded price, then the
    // average close price if that level closed the trade, then the money amount; the text is empty
    // when none gives a level.
    QString Level(bool isSl) const;
    std::optional<double> PnlValue() const;
    void WatchSpan();

    // Must be non-null from construction on, as the accessors dereference it directly.
    Record _record;
    // A copy of the close, not a pointer into the record, so swapping the record in ShareRecord
    // leaves it valid.
    std::optional<api::HistoryClose> _leg;
    // Shared with the child lines, so a resized column reaches them all; the constructors replace
    // a null layout with the history one.
    std::shared_ptr<TableLayout> _layout;
    bool _grouped = false;
    bool _isExpanded = false;
};

}  // namespace ondel::app
