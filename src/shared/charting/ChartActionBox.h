/*
 * Declares the action box model, the data passed between its steps, and the style values for
 * painting it. ChartBoxTarget holds only ids and a side, while ChartBoxView is a snapshot resolved
 * from live overlays, so a view has to be resolved again to show new prices. The box's only state
 * is Target and Variant; layout, hit testing and close requests are static functions of their
 * arguments. The default equality operators let a caller compare two snapshots or layouts by
 * value.
 */
#pragma once

#include "shared/charting/ChartCloseRequest.h"
#include "shared/charting/ChartHit.h"
#include "shared/charting/PositionOverlay.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::charting {

// What an open action box stands for.
struct ChartBoxTarget {
    // More than one id makes the target a group.
    QStringList Ids;
    bool IsBuy = false;
    bool IsGroup() const { return Ids.size() > 1; }
    bool operator==(const ChartBoxTarget&) const = default;
};

// One resolved position of a box.
struct ChartBoxRow {
    QString Id;
    qint64 Ticket = 0;
    QString Lots;
    QString Price;
    std::optional<double> Pnl;   // none without a conversion rate
    QString Currency;

    QString TicketText() const { return Ticket > 0 ? u'#' + QString::number(Ticket) : QString(); }
    QString PnlText() const;
    // A missing result counts as zero and zero counts as up, so test Pnl itself to tell unknown
    // from break-even.
    bool PnlUp() const { return Pnl.value_or(0) >= 0; }
    bool operator==(const ChartBoxRow&) const = default;
};

// Everything a painter needs for one box.
struct ChartBoxView {
    QStringList Ids;
    bool IsBuy = false;
    QString Symbol;
    QString Currency;
    // Set by Resolve only when each row has its own result.
    std::optional<double> Pnl;
    bool IsGroup = false;
    // In the order of the target's ids, not that of the overlays; Title and BadgeText read the
    // first row of a single position.
    QList<ChartBoxRow> Rows;

    QString Side() const { return IsBuy ? QStringLiteral("BUY") : QStringLiteral("SELL"); }
    QString Title() const;
    QString BadgeText() const;
    QString SubText() const { return IsGroup ? QStringLiteral("positions ") + Symbol : Symbol; }
    QString PnlText() const;
    bool PnlUp() const { return Pnl.value_or(0) >= 0; }
    bool operator==(const ChartBoxView&) const = default;
};

// The panel of one position or group line with its close buttons, as a model: what it stands for, its
// texts, its layout, the button under a point and the close request of a press.
class ChartActionBox {
public:
    static constexpr double Width = 176;
    static constexpr double ListWidth = 292;
    static constexpr double Pad = 6;
    static constexpr double HeaderH = 18;
    static constexpr double PnlH = 18;
    static constexpr double RowH = 18;
    static constexpr double ButtonH = 22;
    static constexpr double CloseSize = 16;
    // Limits the drawn rows only. Closing all still covers the hidden ones, because the request
    // takes its ids from the view.
    static constexpr int MaxRows = 8;

    enum class GroupVariant { Aggregate = 0, List = 1 };
    enum class PartKind { CloseOne = 0, CloseAll = 1, CloseRow = 2 };

    struct Part {
        PartKind Kind = PartKind::CloseOne;
        // Row index for CloseRow; the other kinds leave it at 0.
        int Index = 0;
        ChartHit::Rect Rect;
        bool operator==(const Part&) const = default;
    };
    struct Geometry {
        ChartHit::Rect Box;
        QList<Part> Parts;
        double TitleY = 0;
        double PnlY = 0;
        // Filled in for each layout, but rows are placed from it only in the list variant.
        double RowsTop = 0;
        int RowsShown = 0;
        int RowsHidden = 0;
        bool operator==(const Geometry&) const = default;
    };

    std::optional<ChartBoxTarget> Target;
    // Layout does not read this member; the caller passes the variant in. It makes no difference
    // for a single position.
    GroupVariant Variant = GroupVariant::Aggregate;
    bool IsOpen() const { return Target.has_value(); }

    void Open(const ChartBoxTarget& target);
    void Dismiss() { Target.reset(); }
    bool Escape();
    // Returns true when the target changed, including when the last id went and the box closed.
    bool Prune(const QStringList& openIds);
    std::optional<ChartBoxView> Resolve(const QList<PositionOverlay>& open, const QString& symbol) const;

    static Geometry Layout(const ChartBoxView& v, GroupVariant variant, double anchorY, double plotRight, double plotBottom);
    static std::optional<Part> PartAt(const Geometry& g, double px, double py);
    static ChartCloseRequest RequestFor(const ChartBoxView& v, const Part& part);
};

// Sizes and colours for whoever paints an action box.
class ChartBoxStyle {
public:
    // The theme colours a box uses, as ARGB.
    struct Palette {
        quint32 P1 = 0, P2 = 0, Line = 0, Up = 0, Down = 0, Txt = 0, Mut = 0;
    };

    static constexpr float Radius = 3;
    static constexpr float AccentWidth = 3;
    static constexpr float BadgeSize = 10.5f;
    static constexpr float TitleSize = 11;
    static constexpr float PnlSize = 12;
    static constexpr float SmallSize = 10.5f;
    static constexpr float CloseGlyphSize = 7;
    static constexpr int BadgeFillAlpha = 40;

    static quint32 Background(const Palette& p) { return p.P1; }
    static quint32 Border(const Palette& p) { return p.Line; }
    // Follows the side, while Pnl follows the sign of the result: a losing buy has an Up accent
    // and a Down amount.
    static quint32 Accent(bool isBuy, const Palette& p) { return isBuy ? p.Up : p.Down; }
    static quint32 Pnl(bool up, const Palette& p) { return up ? p.Up : p.Down; }
    static quint32 Text(const Palette& p) { return p.Txt; }
    static quint32 Dim(const Palette& p) { return p.Mut; }
    // At rest this equals Background, so only the border and glyph set the button off until it is
    // hot.
    static quint32 CloseFill(bool hot, const Palette& p) { return hot ? p.P2 : p.P1; }
    static quint32 CloseBorder(bool hot, const Palette& p) { return hot ? p.Mut : p.Line; }
    static quint32 CloseGlyph(bool hot, const Palette& p) { return hot ? p.Txt : p.Mut; }
};

}  // namespace ondel::charting
