/*
 * Turns one shared history record, plus an optional close taken as the leg, into the texts and
 * flags that the table binds to. The accessors compute from the record on each call and cache
 * nothing. The setters for grouping and expansion store their flag and then let AnnounceShape
 * signal the dependent cells. A child line fills its cells through Cell and follows the layout's
 * column widths through WatchSpan.
 */
#include "app/viewmodels/HistoryRowViewModel.h"

#include "app/viewmodels/PositionRowViewModel.h"
#include "shared/api/records/Tickets.h"
#include "shared/core/DisplayTime.h"
#include "shared/core/NumberFormat.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/history/HistoryTotals.h"
#include "shared/trading/ticket/AmountSlTp.h"

namespace ondel::app {

using core::DisplayTime;
using core::NumberFormat;
using core::PriceRounding;
using trading::HistoryGroups;
using trading::HistoryReasonKind;

namespace {

QString RowMoney(double v) { return NumberFormat::Unsigned(v, 2, true); }

}  // namespace

HistoryRowViewModel::HistoryRowViewModel(const api::HistoryRow& info, std::shared_ptr<TableLayout> layout, QObject* parent)
    : QObject(parent), _record(std::make_shared<const api::HistoryRow>(info)),
      _layout(layout ? std::move(layout) : TableLayout::History()) {
    WatchSpan();
}

HistoryRowViewModel::HistoryRowViewModel(Record record, std::shared_ptr<TableLayout> layout, QObject* parent)
    : QObject(parent), _record(std::move(record)), _layout(layout ? std::move(layout) : TableLayout::History()) {}

HistoryRowViewModel::HistoryRowViewModel(Record record, std::shared_ptr<TableLayout> layout, const api::HistoryClose& leg, QObject* parent)
    : QObject(parent), _record(std::move(record)), _leg(leg), _layout(layout ? std::move(layout) : TableLayout::History()) {
    WatchSpan();
}

void HistoryRowViewModel::WatchSpan() {
    // A line without a leg makes no connections, so its ChildSpanWidthChanged never fires.
    if (!_leg)
        return;
    // The same three keys as in ChildSpanWidth; a column summed there but not watched here would
    // change the width without a signal.
    for (const char* key : {"ticket", "symbol", "side"}) {
        ColumnDef* c = _layout->Item(QString::fromLatin1(key));
        if (c == TableLayout::Placeholder())
            continue;
        // Hiding a column changes the sum as much as resizing it, so both signals are forwarded.
        // With this as receiver the connections end with the line.
        connect(c, &ColumnDef::WidthChanged, this, &HistoryRowViewModel::ChildSpanWidthChanged);
        connect(c, &ColumnDef::VisibleChanged, this, &HistoryRowViewModel::ChildSpanWidthChanged);
    }
}

QList<std::shared_ptr<HistoryRowViewModel>> HistoryRowViewModel::Children() const {
    QList<std::shared_ptr<HistoryRowViewModel>> out;
    // Each call builds new lines without a QObject parent, owned by the returned pointers alone.
    // Three closes give three lines, all on this line's record and layout; no closes give an empty
    // list.
    for (const api::HistoryClose& close : _record->Closes)
        out.append(std::make_shared<HistoryRowViewModel>(_record, _layout, close));
    return out;
}

trading::HistoryReasonKind HistoryRowViewModel::Kind() const {
    return trading::HistoryReasons::Of(*_record, _record->Deal ? &*_record->Deal : nullptr);
}

// Callers store the new flag first, since bound cells read it back as soon as these signals
// arrive.
void HistoryRowViewModel::AnnounceShape() {
    emit ChevronChanged();
    emit LotsChanged();
    emit CloseChanged();
    emit PnlChanged();
    emit PnlUpChanged();
    emit IsGroupChanged();
}

void HistoryRowViewModel::SetGrouped(bool value) {
    if (_grouped == value)
        return;
    _grouped = value;
    AnnounceShape();
    emit GroupedChanged();
}

void HistoryRowViewModel::SetIsExpanded(bool value) {
    if (_isExpanded == value)
        return;
    _isExpanded = value;
    AnnounceShape();
    emit IsExpandedChanged();
}

QString HistoryRowViewModel::Chevron() const { return _isExpanded ? QStringLiteral("\u25BE") : QStringLiteral("\u25B8"); }
QString HistoryRowViewModel::ShortId() const { return api::Tickets::Label(_record->Ticket); }
QString HistoryRowViewModel::Lots() const { return NumberFormat::Unsigned(HistoryGroups::OriginalVolume(*_record), 2, false); }
QString HistoryRowViewModel::Open() const { return PriceRounding::Format(_record->OpenPrice, _record->Digits); }

QString HistoryRowViewModel::Close() const {
    const auto avg = HistoryGroups::AverageClosePrice(*_record);
    return avg ? PriceRounding::Format(*avg, _record->Digits) : QString();
}

QString HistoryRowViewModel::Opened() const { return PositionRowViewModel::FormatTime(_record->OpenedAt); }
QString HistoryRowViewModel::Closed() const { return PositionRowViewModel::FormatTime(_record->ClosedAt); }

QString HistoryRowViewModel::Duration() const {
    const auto opened = DisplayTime::ParseUtc(_record->OpenedAt);
    const auto closed = DisplayTime::ParseUtc(_record->ClosedAt);
    return opened && closed ? PositionRowViewModel::FormatDuration(opened->msecsTo(*closed)) : QString();
}

QString HistoryRowViewModel::Level(bool isSl) const {
    const api::HistoryRow& r = *_record;
    std::optional<double> level = isSl ? r.SlPrice : r.TpPrice;
    // With no recorded price, a trade closed by this very level shows its average close price: a
    // take-profit close at 1.2 without TpPrice gives 1.2 as TP, while SL goes on to the amount
    // below.
    if (!level && Kind() == (isSl ? HistoryReasonKind::StopLoss : HistoryReasonKind::TakeProfit))
        level = HistoryGroups::AverageClosePrice(r);
    // Last resort: the level is derived from the money amount, with an absent amount passed as an
    // empty string.
    if (!level)
        level = trading::AmountSlTp::LevelOf(r.Symbol, r.IsBuy, isSl, r.OpenPrice, HistoryGroups::OriginalVolume(r),
                                             (isSl ? r.SlAmount : r.TpAmount).value_or(QString()), r.Digits);
    return level ? PriceRounding::Format(*level, r.Digits) : QString();
}

QString HistoryRowViewModel::Swap() const { return RowMoney(_record->Swap); }

QString HistoryRowViewModel::Commission() const {
    return RowMoney(trading::HistoryTotals::ClientCommission(_record->Commission));
}

std::optional<double> HistoryRowViewModel::PnlValue() const {
    // Grouping alone switches the figure from the record's realized result to the net one, which
    // is why AnnounceShape also signals the P/L cells.
    if (IsGroup())
        return HistoryGroups::NetPnl(*_record);
    return _record->RealizedPnl;
}

QString HistoryRowViewModel::Pnl() const {
    if (IsVoided())
        return QStringLiteral("VOIDED");
    const auto v = PnlValue();
    return v ? RowMoney(*v) : QString();
}

std::optional<bool> HistoryRowViewModel::PnlUp() const {
    if (IsVoided())
        return std::nullopt;
    // A missing result is judged as zero here, though Pnl shows it as empty text. The 2 matches
    // the decimals of RowMoney.
    return NumberFormat::Direction(PnlValue().value_or(0), 2);
}

// QML cannot read std::optional, so "no direction" becomes an invalid QVariant, which scripts see
// as undefined.
QVariant HistoryRowViewModel::PnlUpValue() const {
    const auto up = PnlUp();
    return up ? QVariant(*up) : QVariant();
}

QString HistoryRowViewModel::PnlTip() const {
    if (!IsVoided())
        return {};
    const auto v = PnlValue();
    return QStringLiteral("Voided: the result ") + (v ? RowMoney(*v) : QString()) + QStringLiteral(" was reversed by the broker");
}

QString HistoryRowViewModel::Reason() const {
    if (IsVoided())
        return QStringLiteral("VOIDED");
    return trading::HistoryReasons::Text(*_record, _record->Deal ? &*_record->Deal : nullptr);
}

// A stop-out counts as an SL hit but TintSl leaves it out: such a row has HitSl true and TintSl
// false.
bool HistoryRowViewModel::HitSl() const {
    const auto k = Kind();
    return k == HistoryReasonKind::StopLoss || k == HistoryReasonKind::StopOut;
}

bool HistoryRowViewModel::HitTp() const { return Kind() == HistoryReasonKind::TakeProfit; }
bool HistoryRowViewModel::TintSl() const { return Kind() == HistoryReasonKind::StopLoss; }
bool HistoryRowViewModel::TintTp() const { return Kind() == HistoryReasonKind::TakeProfit; }

trading::HistoryGroups::ChildCells HistoryRowViewModel::Cell() const {
    // A parent or plain line gets default-built cells, so the accessors built on Cell need no leg
    // check of their own.
    if (!_leg)
        return {};
    return HistoryGroups::ChildOf(*_record, *_leg, &PositionRowViewModel::FormatTime, &RowMoney);
}

QString HistoryRowViewModel::ChildLead() const {
    const auto cell = Cell();
    return cell.By.isEmpty() ? cell.Ticket : cell.Ticket + QStringLiteral("  ") + cell.By;
}

QString HistoryRowViewModel::ChildLotsVolume() const {
    return _leg ? NumberFormat::Unsigned(_leg->Volume, 2, false) : QString();
}

QString HistoryRowViewModel::ChildLotsOf() const {
    // A close of 0.3 from an original 1 lot puts 0.3 in ChildLotsVolume and "of " plus the 1 here.
    return _leg ? QStringLiteral("of ") + NumberFormat::Unsigned(HistoryGroups::OriginalVolume(*_record), 2, false) : QString();
}

std::optional<bool> HistoryRowViewModel::ChildPnlUp() const {
    // A voided trade's closes were reversed: their results carry no direction.
    if (IsVoided())
        return std::nullopt;
    return NumberFormat::Direction(_leg ? _leg->Pnl : 0, 2);
}

QVariant HistoryRowViewModel::ChildPnlUpValue() const {
    const auto up = ChildPnlUp();
    return up ? QVariant(*up) : QVariant();
}

double HistoryRowViewModel::ChildSpanWidth() const {
    double sum = 0;
    for (const char* key : {"ticket", "symbol", "side"}) {
        const ColumnDef* c = _layout->Item(QString::fromLatin1(key));
        // Hidden columns add nothing: widths 80 and 70 with the third hidden give 150, and all
        // three hidden give 0, which ChildSpanVisible reads as false.
        if (c->Visible())
            sum += c->Width();
    }
    return sum;
}

}  // namespace ondel::app
