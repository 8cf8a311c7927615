/*
 * Runs the drag of a trade line from press to drop and decides which levels the chart shows
 * meanwhile. A starting method sets the handle, id and preview price, MoveTo then changes the
 * price, and Commit or Cancel ends the drag. Commit stores a hold under the id before it raises
 * its signal, and Shown lays the holds over the fed levels. A hold lasts until EndChange removes
 * it or, for positions, until ReleaseConfirmed sees the same level fed or the position gone.
 */
#include "shared/charting/ChartLineDrag.h"

#include "shared/charting/ChartControl.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/quotes/PricingMath.h"

#include <cmath>

namespace ondel::charting {

using core::PriceRounding;
using DragLineKind = ChartLineInteraction::Kind;

namespace {

// Two prices count as one level when they lie within half a tick.
bool DropMovedFrom(double price, double from, int digits) {
    // Exactly half a tick already counts as a move. With a tick of 0.25 the limit is 0.125: 100.25
    // against 100.00 has moved, 100.10 has not.
    return std::abs(price - from) >= PriceRounding::TickSize(digits) * 0.5;
}

}  // namespace

// ---- Held levels ----

PositionOverlay ChartLineDrag::Shown(const PositionOverlay& p) const {
    PositionOverlay out = p;
    // The outer optional says whether a leg is held, the inner one which level it has. A held but
    // empty level therefore removes the line from the copy, while a leg without a hold keeps the
    // fed value.
    const auto apply = [&out](const LevelHold& h) {
        if (h.Sl)
            out.SlPrice = *h.Sl;
        if (h.Tp)
            out.TpPrice = *h.Tp;
    };
    if (_dragHold && _dragHold->first == p.PositionId)
        apply(_dragHold->second);
    // Applied after the drag hold, so a level dropped earlier and still unconfirmed wins over the
    // one noted at the press.
    const auto held = _positionHolds.constFind(p.PositionId);
    if (held != _positionHolds.cend())
        apply(*held);
    return out;
}

PendingOverlay ChartLineDrag::Shown(const PendingOverlay& p) const {
    PendingOverlay out = p;
    const auto held = _pendingHolds.constFind(p.OrderId);
    if (held != _pendingHolds.cend()) {
        if (held->Entry)
            out.EntryPrice = *held->Entry;
        if (held->Sl)
            out.SlPrice = *held->Sl;
        if (held->Tp)
            out.TpPrice = *held->Tp;
    }
    return out;
}

bool ChartLineDrag::HoldsLevels(const PositionOverlay& p) const {
    return (_dragHold && _dragHold->first == p.PositionId) || _positionHolds.contains(p.PositionId);
}

// Pending orders are not handled here: their holds go through EndChange alone. Passing no
// positions at all drops every position hold.
void ChartLineDrag::ReleaseConfirmed(const PositionOverlay* primary, const QList<PositionOverlay>* others) {
    if (_positionHolds.isEmpty())
        return;
    // Holds pointers into the caller's data, so it must not outlive this call.
    QHash<QString, const PositionOverlay*> fed;
    if (primary)
        fed.insert(primary->PositionId, primary);
    if (others)
        for (const PositionOverlay& p : *others)
            fed.insert(p.PositionId, &p);
    // A hold is confirmed when a level is fed less than half a tick from it. If the owner feeds no
    // level for that leg, the hold stays.
    const auto confirmed = [](const std::optional<std::optional<double>>& held, const std::optional<double>& level, int digits) {
        return held && *held && level && std::abs(**held - *level) < PriceRounding::TickSize(digits) * 0.5;
    };
    for (auto it = _positionHolds.begin(); it != _positionHolds.end();) {
        const PositionOverlay* p = fed.value(it.key());
        // Each leg is released on its own: a confirmed stop-loss goes while a take-profit still
        // under way stays held.
        if (p) {
            if (confirmed(it->Sl, p->SlPrice, p->Digits))
                it->Sl.reset();
            if (confirmed(it->Tp, p->TpPrice, p->Digits))
                it->Tp.reset();
        }
        // erase returns the next entry, so the iterator moves on in just one of the two branches.
        if (!p || (!it->Sl && !it->Tp))
            it = _positionHolds.erase(it);
        else
            ++it;
    }
}

// The results are added rather than joined with ||, which would skip the second removal once the
// first had succeeded.
bool ChartLineDrag::EndChange(const QString& id) { return _positionHolds.remove(id) + _pendingHolds.remove(id) > 0; }

// Notes both legs, not just the dragged one. A leg the position lacks is stored as held and empty,
// so Shown keeps it hidden even if a level is fed during the drag.
void ChartLineDrag::HoldDraggedLevels(const QString& id) {
    const auto p = _c.OverlayById(id);
    if (!p)
        return;
    LevelHold h;
    h.Sl = p->SlPrice;
    h.Tp = p->TpPrice;
    _dragHold = std::make_pair(id, h);
}

void ChartLineDrag::HoldLevel(const QString& id, bool stopLoss, double price) {
    // Creates the entry if there is none, and otherwise leaves the other leg's hold as it was.
    LevelHold& h = _positionHolds[id];
    (stopLoss ? h.Sl : h.Tp) = std::optional<double>(price);
}

// ---- Starting a drag ----

bool ChartLineDrag::Start(const ChartLineInteraction::Line& line) {
    // State is written only once a level has been found, so a false result leaves any earlier
    // handle, id and price as they were.
    bool started = false;
    if (line.Kind == DragLineKind::PendingEntry || line.Kind == DragLineKind::PendingSl || line.Kind == DragLineKind::PendingTp) {
        if (const auto o = _c.PendingById(line.Id)) {
            if (line.Kind == DragLineKind::PendingEntry) {
                _dragging = DragHandle::PendingEntry;
                _previewPrice = o->EntryPrice;
                started = true;
            } else {
                const auto leg = line.Kind == DragLineKind::PendingSl ? o->SlPrice : o->TpPrice;
                if (leg) {
                    _dragging = line.Kind == DragLineKind::PendingSl ? DragHandle::PendingSl : DragHandle::PendingTp;
                    _previewPrice = *leg;
                    started = true;
                }
            }
        }
    } else if (const auto pos = _c.OverlayById(line.Id)) {
        // An entry line can always be dragged, since the drop creates a leg from it; a stop-loss
        // or take-profit needs a price to start from.
        if (line.Kind == DragLineKind::PositionEntry) {
            _dragging = DragHandle::Entry;
            _previewPrice = pos->OpenPrice;
            started = true;
        } else if (line.Kind == DragLineKind::PositionSl && pos->SlPrice) {
            _dragging = DragHandle::StopLoss;
            _previewPrice = *pos->SlPrice;
            started = true;
        } else if (line.Kind == DragLineKind::PositionTp && pos->TpPrice) {
            _dragging = DragHandle::TakeProfit;
            _previewPrice = *pos->TpPrice;
            started = true;
        }
        // Positions alone get a drag hold. It is taken at the press, before a tick can feed other
        // levels.
        if (started)
            HoldDraggedLevels(line.Id);
    }
    if (started)
        _draggingId = line.Id;
    return started;
}

bool ChartLineDrag::PressPreview(QPointF p) {
    if (!_legPreview)
        return false;
    // The grab zone is a band of LegPreviewGrabPx above and below the line, limits included, and
    // ends at the right edge of the plot. A press elsewhere discards the preview and is left to
    // the caller.
    if (p.x() < _c.PlotRight() && std::abs(p.y() - _c.YForPrice(_legPreview->Price)) <= ChartControl::LegPreviewGrabPx) {
        _dragging = _legPreview->IsStopLoss ? DragHandle::StopLoss : DragHandle::TakeProfit;
        _draggingId = _legPreview->PositionId;
        _previewPrice = _legPreview->Price;
        _previewDrag = true;
        return true;
    }
    _legPreview.reset();
    _c.MarkTickOnly();
    return false;
}

// The leg has no level yet, so the drag begins at the entry price. _fromButton makes Commit ignore
// a drop that is still there, so a plain click on the button creates nothing.
void ChartLineDrag::StartPendingLeg(const PendingOverlay& order, bool stopLoss) {
    _dragging = stopLoss ? DragHandle::PendingSl : DragHandle::PendingTp;
    _draggingId = order.OrderId;
    _previewPrice = order.EntryPrice;
    _fromButton = true;
    _c.MarkTickOnly();
}

void ChartLineDrag::ShowPreview(const PositionOverlay& position, bool stopLoss) {
    _legPreview = LegPreviewLine{position.PositionId, stopLoss, PreviewPriceFor(position, stopLoss)};
    _c.MarkTickOnly();
}

void ChartLineDrag::ClearPreview() {
    if (!_legPreview)
        return;
    // The drag flag goes with the line, because Commit reads the preview whenever the flag is set.
    _legPreview.reset();
    _previewDrag = false;
    _c.MarkTickOnly();
}

// The side of the open price decides the leg. A buy opened at 100 and dropped at 95 gets a
// stop-loss, a sell a take-profit. The open price itself would give a take-profit, but Commit
// turns that drop away first.
DragHandle ChartLineDrag::EntryDragKind(const PositionOverlay& p, double price) {
    const bool losing = p.IsBuy ? price < p.OpenPrice : price > p.OpenPrice;
    return losing ? DragHandle::StopLoss : DragHandle::TakeProfit;
}

double ChartLineDrag::PreviewPriceFor(const PositionOverlay& p, bool isStopLoss) {
    const int pips = isStopLoss ? ChartControl::PreviewSlPips : ChartControl::PreviewTpPips;
    // A pip is taken as ten points, or as one point when the price has no decimals.
    const double pip = trading::PricingMath::PointSize(p.Digits) * (p.Digits > 0 ? 10 : 1);
    const double distance = PriceRounding::RoundToTick(pip * pips, p.Digits);
    // True for a buy's stop-loss and a sell's take-profit, the two legs that lie below the open
    // price.
    const bool below = p.IsBuy == isStopLoss;
    return PriceRounding::RoundToTick(below ? p.OpenPrice - distance : p.OpenPrice + distance, p.Digits);
}

// ---- Moving and dropping ----

int ChartLineDrag::Digits() const {
    // The kind of handle decides where the id is looked up. A position that is not found falls
    // back to the primary position's digits, then to the model's; an order that is not found goes
    // straight to the model's.
    const bool pending = _dragging == DragHandle::PendingEntry || _dragging == DragHandle::PendingSl ||
                         _dragging == DragHandle::PendingTp;
    if (pending) {
        if (const auto o = _c.PendingById(_draggingId))
            return o->Digits;
    } else if (const auto p = _c.OverlayById(_draggingId)) {
        return p->Digits;
    } else if (_c.Position()) {
        return _c.Position()->Digits;
    }
    return _c.Model().Digits;
}

void ChartLineDrag::MoveTo(double y) {
    // Rounding on each move keeps the shown price equal to one that can be dropped.
    _previewPrice = PriceRounding::RoundToTick(_c.PriceAtY(y), Digits());
    _c.MarkTickOnly();
    emit _c.OverlayInvalidated();
}

// Committed holds and the leg preview line are left alone; only the note of the levels at the
// press goes, so the position shows its fed levels again unless a committed hold covers them.
void ChartLineDrag::Cancel() {
    _dragging = DragHandle::None;
    _draggingId.clear();
    _dragHold.reset();
    _previewDrag = false;
    _fromButton = false;
}

void ChartLineDrag::Commit() {
    // The kind and id are copied and the drag is cleared before any signal goes out, so a receiver
    // that asks finds no active drag.
    const DragHandle kind = _dragging;
    const QString id = _draggingId;
    _dragging = DragHandle::None;
    _draggingId.clear();
    _dragHold.reset();
    _c.Lines().Release();
    if (kind == DragHandle::PendingEntry) {
        if (const auto order = _c.PendingById(id)) {
            const double price = PriceRounding::RoundToTick(_previewPrice, order->Digits);
            if (DropMovedFrom(price, order->EntryPrice, order->Digits)) {
                // The hold is stored before the signal. A receiver may end the change inside the
                // signal; a hold stored afterwards would miss that and stay.
                _pendingHolds[id].Entry = price;
                _c.MarkTickOnly();
                emit _c.PendingPriceDragCommitted(id, price);
                return;
            }
        }
        _c.MarkTickOnly();
        return;
    }
    const bool fromButton = _fromButton;
    _fromButton = false;
    if (kind == DragHandle::PendingSl || kind == DragHandle::PendingTp) {
        if (const auto order = _c.PendingById(id)) {
            const double price = PriceRounding::RoundToTick(_previewPrice, order->Digits);
            const bool sl = kind == DragHandle::PendingSl;
            const auto old = sl ? order->SlPrice : order->TpPrice;
            // Two conditions must hold: a leg pulled from the button has left the entry price, and
            // an existing leg has left its old level. A new leg has no old level, so the second
            // passes by itself.
            if ((!fromButton || DropMovedFrom(price, order->EntryPrice, order->Digits)) &&
                (!old || DropMovedFrom(price, *old, order->Digits))) {
                LevelHold& h = _pendingHolds[id];
                (sl ? h.Sl : h.Tp) = std::optional<double>(price);
                _c.MarkTickOnly();
                // The last argument is true when the order had no such leg before.
                emit _c.PendingLegDragCommitted(id, sl, price, !old);
                return;
            }
        }
        _c.MarkTickOnly();
        return;
    }
    if (_previewDrag) {
        _previewDrag = false;
        // Copied before the reset, because the price it was shown at is still needed below. A drop
        // within half a tick of that price only removes the preview.
        const auto preview = _legPreview;
        _legPreview.reset();
        if (preview)
            if (const auto pos = _c.OverlayById(preview->PositionId)) {
                const double price = PriceRounding::RoundToTick(_previewPrice, pos->Digits);
                if (DropMovedFrom(price, preview->Price, pos->Digits)) {
                    HoldLevel(pos->PositionId, preview->IsStopLoss, price);
                    _c.MarkTickOnly();
                    emit _c.PositionLegPreviewCommitted(pos->PositionId, preview->IsStopLoss, price);
                    return;
                }
            }
        _c.MarkTickOnly();
        return;
    }
    const auto primary = _c.Position();
    const auto pos = primary ? _c.OverlayById(id) : std::nullopt;
    if (!pos) {
        _c.MarkTickOnly();
        return;
    }
    const double price = PriceRounding::RoundToTick(_previewPrice, pos->Digits);
    // An entry line put back on the open price names no side, so nothing is sent for it.
    const bool movedFromOpen = DropMovedFrom(price, pos->OpenPrice, pos->Digits);
    DragHandle leg = kind;
    if ((fromButton && !movedFromOpen) || (kind == DragHandle::Entry && !movedFromOpen)) {
        _c.MarkTickOnly();
        return;
    }
    // From here on an entry drag is an ordinary leg change, with the leg chosen by where it was
    // dropped.
    if (kind == DragHandle::Entry) {
        leg = EntryDragKind(*pos, price);
    } else {
        // A drop back on the stored level is no change: sending it would turn a money-amount leg into a price.
        const auto old = kind == DragHandle::StopLoss ? pos->SlPrice : pos->TpPrice;
        if (old && !DropMovedFrom(price, *old, pos->Digits)) {
            _c.MarkTickOnly();
            return;
        }
    }
    HoldLevel(pos->PositionId, leg == DragHandle::StopLoss, price);
    _c.MarkTickOnly();
    // A drop on the primary position raises both signals, this one first; a drop on another
    // position raises just the second.
    if (_c.Position() && _c.Position()->PositionId == pos->PositionId)
        emit _c.SlTpDragCommitted(leg, price);
    emit _c.PositionLegDragCommitted(pos->PositionId, leg, price);
}

}  // namespace ondel::charting
