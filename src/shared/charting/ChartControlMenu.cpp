/*
 * Builds the right-click menu as plain data and hands it to whoever shows it through a signal.
 * BuildContextMenu reads the model, the open positions and the Listened checks, then appends items
 * whose callbacks either emit a signal or call back into the control. Prices, ids and toggle
 * states are captured while the menu is built, so a pick acts on what the menu showed, even if the
 * market has moved since. ShowContextMenu is the step that emits the finished menu.
 */
#include "shared/charting/ChartControl.h"

#include "shared/charting/drawings/DrawingEnums.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/ticket/ChartOrderMenu.h"

#include <QPointer>

#include <algorithm>

namespace ondel::charting {

using core::PriceRounding;

// The context menu: orders, legs and alerts at the pointer's price, the drawing under it and the display choices.

std::optional<ChartMenu> ChartControl::BuildContextMenu(QPointF p, std::optional<double> pricePassed) {
    // Without candles there is no menu at all, not even the compact one, and ShowContextMenu then
    // emits nothing.
    if (_model.Candles->isEmpty())
        return std::nullopt;
    // The callbacks live as long as the menu does, which may be longer than the control. Each one
    // tests this guarded pointer first, so a pick after the control is destroyed does nothing.
    QPointer<ChartControl> self(this);
    ChartMenu menu;
    menu.At = p;
    // A compact chart gets just these two items and returns before any price is worked out.
    if (Compact) {
        menu.Items.append(ChartMenuItem::Plain(QStringLiteral("Reset view"), [self] {
            if (self)
                self->ResetView();
        }));
        menu.Items.append(ChartMenuItem::Plain(QStringLiteral("Maximize"), [self] {
            if (self)
                emit self->DoubleClicked();
        }));
        return menu;
    }
    const int digits = _model.Digits;
    // A price handed in wins over the one under the pointer. Rounding happens once, here, so the
    // item texts and the price sent by the callbacks agree.
    const double price = PriceRounding::RoundToTick(pricePassed.value_or(PriceAtY(p.y())), digits);
    const QString priceText = PriceRounding::Format(price, digits);
    // A quote of zero or less counts as missing: the bid falls back to the last price and the ask
    // to the bid. With Bid 0, Ask 0 and a last price of 1.1, both become 1.1 and the spread is
    // zero.
    const double bid = _model.Bid > 0 ? _model.Bid : _model.LastPrice();
    const double ask = _model.Ask > 0 ? _model.Ask : bid;
    const bool below = bid > price;
    const auto options = trading::ChartOrderMenu::Options(price, bid, ask);
    QList<ChartMenuItem>& items = menu.Items;
    items.append(ChartMenuItem::Heading(priceText + QStringLiteral(" · ") + trading::ChartOrderMenu::Where(price, bid, ask)));
    items.append(ChartMenuItem::Rule());
    if (Listened(&ChartControl::OrderAtPriceRequested))
        for (const auto& o : options) {
            // The raw Side and Type go out with the signal; only the text is derived. Anything
            // other than BUY reads as Sell, and anything other than LIMIT reads as Stop.
            const QString text = (o.Side == QStringLiteral("BUY") ? QStringLiteral("Buy") : QStringLiteral("Sell")) +
                                 QStringLiteral(" ") +
                                 (o.Type == QStringLiteral("LIMIT") ? QStringLiteral("Limit") : QStringLiteral("Stop")) +
                                 QStringLiteral(" @ ") + priceText;
            items.append(ChartMenuItem::Plain(text, [self, o, price] {
                if (self)
                    emit self->OrderAtPriceRequested(o.Side, o.Type, price);
            }));
        }
    if (Listened(&ChartControl::NewOrderAtPriceRequested)) {
        // The first option prefills the new order. With no options both values stay unset and the
        // signal carries the price alone.
        const std::optional<QString> side = options.isEmpty() ? std::nullopt : std::optional<QString>(options.first().Side);
        const std::optional<QString> type = options.isEmpty() ? std::nullopt : std::optional<QString>(options.first().Type);
        items.append(ChartMenuItem::Plain(QStringLiteral("New order at ") + priceText + QStringLiteral("…"), [self, side, type, price] {
            if (self)
                emit self->NewOrderAtPriceRequested(side, type, price);
        }));
    }
    items.append(ChartMenuItem::Rule());
    QList<PositionOverlay> positions = AllPositions();
    // Shared by the single-position and the submenu layout. The flag in the signal is true for SL
    // and false for TP.
    const auto legItems = [self, price, priceText](const QString& id) {
        return QList<ChartMenuItem>{
            ChartMenuItem::Plain(QStringLiteral("Set SL ") + priceText, [self, id, price] {
                if (self)
                    emit self->SetLegAtPriceRequested(id, true, price);
            }),
            ChartMenuItem::Plain(QStringLiteral("Set TP ") + priceText, [self, id, price] {
                if (self)
                    emit self->SetLegAtPriceRequested(id, false, price);
            })};
    };
    if (positions.size() == 1) {
        items.append(legItems(positions.first().PositionId));
    } else if (positions.size() > 1) {
        // Ordered by ticket, then by id, so the submenu does not depend on the order AllPositions
        // returns. Positions that share a ticket are told apart by id.
        std::stable_sort(positions.begin(), positions.end(), [](const PositionOverlay& a, const PositionOverlay& b) {
            return a.Ticket != b.Ticket ? a.Ticket < b.Ticket : QString::compare(a.PositionId, b.PositionId) < 0;
        });
        QList<ChartMenuItem> subs;
        for (const PositionOverlay& pos : positions)
            subs.append(ChartMenuItem::Sub(ChartLegMenu::Describe(pos), legItems(pos.PositionId)));
        items.append(ChartMenuItem::Sub(QStringLiteral("Set SL / TP ") + priceText + QStringLiteral(" on…"), subs));
    }
    // The separator is added only after leg items; otherwise it would directly follow the one
    // above.
    if (!positions.isEmpty())
        items.append(ChartMenuItem::Rule());
    if (Listened(&ChartControl::AlertRequested)) {
        // The alert lies on the far side of the bid: with a bid of 1.1050 a price of 1.1000 gives
        // BELOW. A price equal to the bid gives ABOVE, since the comparison is strict.
        const QString cond = below ? QStringLiteral("BELOW") : QStringLiteral("ABOVE");
        items.append(ChartMenuItem::Plain(QStringLiteral("Alert ") + (below ? QStringLiteral("below") : QStringLiteral("above")) +
                                              QStringLiteral(" ") + priceText,
                                          [self, cond, price] {
                                              if (self)
                                                  emit self->AlertRequested(cond, price);
                                          }));
        items.append(ChartMenuItem::Rule());
    }
    items.append(ChartMenuItem::Plain(OneClickPanelShown ? QStringLiteral("Collapse one-click panel")
                                                         : QStringLiteral("Expand one-click panel"),
                                      [self] {
                                          if (self)
                                              emit self->OneClickPanelToggleRequested();
                                      }));
    items.append(ChartMenuItem::Rule());
    const qsizetype count = _model.Drawings->size();
    if (count > 0) {
        if (const auto d = _editor.DrawingNear(p)) {
            const QString kind = DrawingEnums::KindName(d->Kind());
            // The callback keeps its own copy, because d ends with this block.
            const ChartDrawing drawing = *d;
            items.append(ChartMenuItem::Plain(kind + QStringLiteral(" settings…"), [self, drawing] {
                if (self)
                    emit self->DrawingEditRequested(drawing);
            }));
            const QString id = d->Id();
            items.append(ChartMenuItem::Plain(QStringLiteral("Remove this ") + kind, [self, id] {
                if (self)
                    self->_editor.RemoveUnlockedDrawing(id);
            }));
        }
        items.append(ChartMenuItem::Plain(QStringLiteral("Clear all drawings (") + QString::number(count) + QStringLiteral(")…"), [self] {
            if (self)
                self->RequestClearDrawings();
        }));
        items.append(ChartMenuItem::Rule());
    }
    QList<ChartMenuItem> modes;
    const QString current = PositionGrouping::Normalize(_model.Visual().PositionLines);
    // Only the grouped mode has a label of its own. The callback passes the mode string, never the
    // label, to SetPositionLines.
    for (const QString& mode : PositionGrouping::Modes())
        modes.append(ChartMenuItem::CheckItem(mode == PositionGrouping::Grouped ? QStringLiteral("Grouped (average)") : mode,
                                              mode == current, [self, mode] {
                                                  if (self)
                                                      self->SetPositionLines(mode);
                                              }));
    items.append(ChartMenuItem::Sub(QStringLiteral("Position lines"), modes));
    const ChartVisualSettings& v = _model.Visual();
    if (Listened(&ChartControl::BidAskLinesChanged)) {
        // The state is frozen here, so a pick sets the opposite of the check mark shown, not of
        // the state at pick time. This holds for the toggles below as well.
        const bool on = v.ShowBidAskLines;
        items.append(ChartMenuItem::CheckItem(BidAskMenuLabel, on, [self, on] {
            if (self)
                self->SetBidAskLines(!on);
        }));
    }
    if (Listened(&ChartControl::TradeHistoryChanged)) {
        const bool on = v.ShowTradeHistory;
        items.append(ChartMenuItem::CheckItem(QStringLiteral("Show trade history"), on, [self, on] {
            if (self)
                self->SetShowTradeHistory(!on);
        }));
    }
    if (Listened(&ChartControl::GridChanged)) {
        // The grid counts as shown only if the main switch is on and at least one direction is
        // drawn. With ShowGrid true but GridH and GridV both false the item is unchecked, and a
        // pick asks for the grid to be shown.
        const bool on = v.ShowGrid && (v.Canvas.GridH || v.Canvas.GridV);
        items.append(ChartMenuItem::CheckItem(QStringLiteral("Show grid"), on, [self, on] {
            if (self)
                self->SetShowGrid(!on);
        }));
    }
    if (Listened(&ChartControl::ChartSettingsRequested))
        items.append(ChartMenuItem::Plain(QStringLiteral("Chart settings…"), [self] {
            if (self)
                emit self->ChartSettingsRequested();
        }));
    items.append(ChartMenuItem::Plain(QStringLiteral("Reset view"), [self] {
        if (self)
            self->ResetView();
    }));
    return menu;
}

// A caller without a price, such as PointerPressed, gets the one at the height of p.
void ChartControl::ShowContextMenu(QPointF p, std::optional<double> price) {
    if (auto menu = BuildContextMenu(p, price))
        emit MenuRequested(*menu);
}

}  // namespace ondel::charting
