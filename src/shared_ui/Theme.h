/*
 * Hands the colours, gradients, fonts and sizes of ThemeTokens to QML as typed properties, and
 * decides whether they come from the dark or the light variant. A read goes from the property to
 * its macro-made getter and on to the registry; no value is kept here, so the Changed signal is
 * enough to bring bindings up to date. Theme follows the registry's variant, while ThemeScope can
 * override it through Request. Building either one registers the fonts, so a program that wants to
 * delay part of that work has to call UiFonts::HoldUntilFirstFrame before the first such object
 * exists.
 */
#pragma once

#include "shared_ui/ThemeTokens.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Declared at global scope because Qt defines them there; inside ondel::ui these would be new,
// unrelated types. Theme::create only names pointers to them, so their full definitions are not
// needed.
class QQmlEngine;
class QJSEngine;

// Token getters; each property below reads its token by its own name.
#define ONDEL_THEME_COLOUR(k) \
    QColor k() const { return SolidColour(QStringLiteral(#k)); }
// Hands QML the brush object itself, where ONDEL_THEME_COLOUR would reduce it to the single colour
// of Color(). The lookup depends on the variant, so QML code should read the property again after
// Changed and not hold on to an earlier pointer.
#define ONDEL_THEME_GRADIENT(k) \
    ondel::ui::ThemeBrush* k() const { return GradientBrush(QStringLiteral(#k)); }
// Asks ThemeTokens without a variant, so the family is the same in dark and light. That is why the
// font properties can be CONSTANT and have no signal. A key without a family yields an empty
// string.
#define ONDEL_THEME_FONT(k) \
    QString k() const { return ThemeTokens::FontFamily(QStringLiteral(#k)).value_or(QString()); }
// Independent of the variant like the fonts, with 0 for an unknown key. A size that reads as 0 in
// QML can therefore mean a missing token.
#define ONDEL_THEME_SIZE(k) \
    double k() const { return ThemeTokens::Size(QStringLiteral(#k)).value_or(0); }

namespace ondel::ui {

// The theme as QML sees it: one typed property per token of ThemeTokens, holding the value of the
// current variant, so the QML compiler can compile the bindings that read it. Colours and solid
// brushes are colours, gradients ThemeBrush objects, fonts family names and sizes numbers; "dark"
// tells the variant. A switch or a recolour of the current variant notifies every binding.
// The list is written out; ThemeTest checks it against the token table. The window's theme (Theme) and a region's
// own (ThemeScope) share it.
class ThemeValues : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool dark READ IsDark NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ColBg READ ColBg NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ColP0 READ ColP0 NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ColP1 READ ColP1 NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ColP2 READ ColP2 NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ColLine READ ColLine NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ColLine2 READ ColLine2 NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ColRowLine READ ColRowLine NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ColColLine READ ColColLine NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ColTxt READ ColTxt NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ColMut READ ColMut NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ColDim READ ColDim NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ColStale READ ColStale NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ColAccent READ ColAccent NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ColAccent2 READ ColAccent2 NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ColAmber READ ColAmber NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ColAccentFill READ ColAccentFill NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ColUp READ ColUp NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ColOk READ ColOk NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ColCandleUp READ ColCandleUp NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ColDown READ ColDown NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ColHdr READ ColHdr NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ColGrid READ ColGrid NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ColChartPlaceholder READ ColChartPlaceholder NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ColBlue READ ColBlue NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ColPdh READ ColPdh NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ColPdl READ ColPdl NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushBg READ BrushBg NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushP0 READ BrushP0 NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushP1 READ BrushP1 NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushP2 READ BrushP2 NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushLine READ BrushLine NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushLine2 READ BrushLine2 NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushRowLine READ BrushRowLine NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushColLine READ BrushColLine NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ToolTipBackground READ ToolTipBackground NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ToolTipBorderBrush READ ToolTipBorderBrush NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ToolTipForeground READ ToolTipForeground NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushTxt READ BrushTxt NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushMut READ BrushMut NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushDim READ BrushDim NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushStale READ BrushStale NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushAccent READ BrushAccent NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushAmber READ BrushAmber NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushBrand READ BrushBrand NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushAccentFill READ BrushAccentFill NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushUp READ BrushUp NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushOk READ BrushOk NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushPriceUp READ BrushPriceUp NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushPriceDown READ BrushPriceDown NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushDown READ BrushDown NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushBlue READ BrushBlue NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushBuy READ BrushBuy NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushSell READ BrushSell NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushHdr READ BrushHdr NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushAccentInk READ BrushAccentInk NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushPanelCode READ BrushPanelCode NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushTabActive READ BrushTabActive NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushSection READ BrushSection NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushBadgeLiveFg READ BrushBadgeLiveFg NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushWordmark READ BrushWordmark NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushGrid READ BrushGrid NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushChartPlaceholder READ BrushChartPlaceholder NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushTableHead READ BrushTableHead NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushTableTxt READ BrushTableTxt NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushAccentTint READ BrushAccentTint NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushWarn READ BrushWarn NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushBuyTint READ BrushBuyTint NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushBuyBorder READ BrushBuyBorder NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushBuyTintPressed READ BrushBuyTintPressed NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushBuyTintHover READ BrushBuyTintHover NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushSellTint READ BrushSellTint NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushSellBorder READ BrushSellBorder NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushSellTintPressed READ BrushSellTintPressed NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushSellTintHover READ BrushSellTintHover NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushOnBuy READ BrushOnBuy NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushOnSell READ BrushOnSell NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushBuyEdge READ BrushBuyEdge NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushOcBuyEdge READ BrushOcBuyEdge NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushSellEdge READ BrushSellEdge NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushOcSellEdge READ BrushOcSellEdge NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushBuyGhost READ BrushBuyGhost NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushSellGhost READ BrushSellGhost NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushBuyGhostText READ BrushBuyGhostText NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushSellGhostText READ BrushSellGhostText NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushOnAccent READ BrushOnAccent NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushWarnTint READ BrushWarnTint NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushImpactLow READ BrushImpactLow NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushImpactMed READ BrushImpactMed NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushImpactHigh READ BrushImpactHigh NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushEcoNext READ BrushEcoNext NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushDownTint READ BrushDownTint NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushDownTintHover READ BrushDownTintHover NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushUpTint READ BrushUpTint NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushUpTintHover READ BrushUpTintHover NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushDownTintStrong READ BrushDownTintStrong NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushDownTintStrongHover READ BrushDownTintStrongHover NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushUpTintStrong READ BrushUpTintStrong NOTIFY Changed FINAL)
    Q_PROPERTY(QColor BrushUpTintStrongHover READ BrushUpTintStrongHover NOTIFY Changed FINAL)
    Q_PROPERTY(ondel::ui::ThemeBrush* BrushBuyGrad READ BrushBuyGrad NOTIFY Changed FINAL)
    Q_PROPERTY(ondel::ui::ThemeBrush* BrushBuyGradHover READ BrushBuyGradHover NOTIFY Changed FINAL)
    Q_PROPERTY(ondel::ui::ThemeBrush* BrushBuyGradPressed READ BrushBuyGradPressed NOTIFY Changed FINAL)
    Q_PROPERTY(ondel::ui::ThemeBrush* BrushSellGrad READ BrushSellGrad NOTIFY Changed FINAL)
    Q_PROPERTY(ondel::ui::ThemeBrush* BrushSellGradHover READ BrushSellGradHover NOTIFY Changed FINAL)
    Q_PROPERTY(ondel::ui::ThemeBrush* BrushSellGradPressed READ BrushSellGradPressed NOTIFY Changed FINAL)
    Q_PROPERTY(ondel::ui::ThemeBrush* BrushLogoIcon READ BrushLogoIcon NOTIFY Changed FINAL)
    Q_PROPERTY(QColor TextControlSelectionHighlightColor READ TextControlSelectionHighlightColor NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ListBoxItemBackgroundSelected READ ListBoxItemBackgroundSelected NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ListBoxItemBackgroundSelectedUnfocused READ ListBoxItemBackgroundSelectedUnfocused NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ListBoxItemBackgroundSelectedPointerOver READ ListBoxItemBackgroundSelectedPointerOver NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ListBoxItemBackgroundSelectedPressed READ ListBoxItemBackgroundSelectedPressed NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ComboBoxItemBackgroundSelected READ ComboBoxItemBackgroundSelected NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ComboBoxItemBackgroundSelectedUnfocused READ ComboBoxItemBackgroundSelectedUnfocused NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ComboBoxItemBackgroundSelectedPointerOver READ ComboBoxItemBackgroundSelectedPointerOver NOTIFY Changed FINAL)
    Q_PROPERTY(QColor ComboBoxItemBackgroundSelectedPressed READ ComboBoxItemBackgroundSelectedPressed NOTIFY Changed FINAL)
    Q_PROPERTY(QColor MenuFlyoutPresenterBackground READ MenuFlyoutPresenterBackground NOTIFY Changed FINAL)
    Q_PROPERTY(QColor MenuFlyoutPresenterBorderBrush READ MenuFlyoutPresenterBorderBrush NOTIFY Changed FINAL)
    Q_PROPERTY(QColor MenuFlyoutItemForeground READ MenuFlyoutItemForeground NOTIFY Changed FINAL)
    Q_PROPERTY(QColor MenuFlyoutItemForegroundPointerOver READ MenuFlyoutItemForegroundPointerOver NOTIFY Changed FINAL)
    Q_PROPERTY(QColor MenuFlyoutItemForegroundPressed READ MenuFlyoutItemForegroundPressed NOTIFY Changed FINAL)
    Q_PROPERTY(QColor MenuFlyoutItemForegroundDisabled READ MenuFlyoutItemForegroundDisabled NOTIFY Changed FINAL)
    Q_PROPERTY(QColor MenuFlyoutItemBackground READ MenuFlyoutItemBackground NOTIFY Changed FINAL)
    Q_PROPERTY(QColor MenuFlyoutItemBackgroundPointerOver READ MenuFlyoutItemBackgroundPointerOver NOTIFY Changed FINAL)
    Q_PROPERTY(QColor MenuFlyoutItemBackgroundPressed READ MenuFlyoutItemBackgroundPressed NOTIFY Changed FINAL)
    Q_PROPERTY(QColor MenuFlyoutItemBackgroundDisabled READ MenuFlyoutItemBackgroundDisabled NOTIFY Changed FINAL)
    Q_PROPERTY(QColor MenuFlyoutSeparatorBackground READ MenuFlyoutSeparatorBackground NOTIFY Changed FINAL)
    Q_PROPERTY(QString FontUi READ FontUi CONSTANT FINAL)
    Q_PROPERTY(QString FontNum READ FontNum CONSTANT FINAL)
    Q_PROPERTY(QString FontMono READ FontMono CONSTANT FINAL)
    Q_PROPERTY(QString FontMonoMedium READ FontMonoMedium CONSTANT FINAL)
    Q_PROPERTY(QString FontMonoSemi READ FontMonoSemi CONSTANT FINAL)
    Q_PROPERTY(QString FontUiMedium READ FontUiMedium CONSTANT FINAL)
    Q_PROPERTY(QString FontUiSemi READ FontUiSemi CONSTANT FINAL)
    Q_PROPERTY(double RowCmd READ RowCmd CONSTANT FINAL)
    Q_PROPERTY(double RowTape READ RowTape CONSTANT FINAL)
    Q_PROPERTY(double RowStatus READ RowStatus CONSTANT FINAL)
    Q_PROPERTY(double ColMw READ ColMw CONSTANT FINAL)
    Q_PROPERTY(double ColTicket READ ColTicket CONSTANT FINAL)
    Q_PROPERTY(double RowBottomDock READ RowBottomDock CONSTANT FINAL)
    Q_PROPERTY(double Hair READ Hair CONSTANT FINAL)

public:
    // Registers the fonts, then subscribes to the registry. A switch of the registry's variant
    // raises Changed only while nothing is requested, since a request hides that switch; a
    // recoloured brush raises it only if its variant is the one held here. With Light requested
    // over a dark registry, recolouring a dark brush thus causes no new reads, while recolouring a
    // light one does. Both connections have this object as context and end with it.
    explicit ThemeValues(ThemeTokens& tokens, QObject* parent = nullptr);

    // Goes through Variant(), so a scope with its own request reports that variant and not the
    // window's.
    bool IsDark() const { return Variant() == ThemeVariant::Dark; }
    // The variant the properties hold: the registry's, unless a scope asked for its own.
    ThemeVariant Variant() const { return _requested.value_or(_tokens.Variant()); }

    // Each getter in this list is the READ function of the property with the same name above. The
    // macro argument serves as function name and token key at once: ONDEL_THEME_COLOUR(ColBg)
    // becomes a ColBg() that returns SolidColour of "ColBg". A new token needs both entries, with
    // the exact key and the macro that fits the property's type. A getter without a property stays
    // invisible to QML, a property without a getter does not compile, and a colour key the
    // registry lacks compiles but reads as an invalid colour.
    ONDEL_THEME_COLOUR(ColBg)
    ONDEL_THEME_COLOUR(ColP0)
    ONDEL_THEME_COLOUR(ColP1)
    ONDEL_THEME_COLOUR(ColP2)
    ONDEL_THEME_COLOUR(ColLine)
    ONDEL_THEME_COLOUR(ColLine2)
    ONDEL_THEME_COLOUR(ColRowLine)
    ONDEL_THEME_COLOUR(ColColLine)
    ONDEL_THEME_COLOUR(ColTxt)
    ONDEL_THEME_COLOUR(ColMut)
    ONDEL_THEME_COLOUR(ColDim)
    ONDEL_THEME_COLOUR(ColStale)
    ONDEL_THEME_COLOUR(ColAccent)
    ONDEL_THEME_COLOUR(ColAccent2)
    ONDEL_THEME_COLOUR(ColAmber)
    ONDEL_THEME_COLOUR(ColAccentFill)
    ONDEL_THEME_COLOUR(ColUp)
    ONDEL_THEME_COLOUR(ColOk)
    ONDEL_THEME_COLOUR(ColCandleUp)
    ONDEL_THEME_COLOUR(ColDown)
    ONDEL_THEME_COLOUR(ColHdr)
    ONDEL_THEME_COLOUR(ColGrid)
    ONDEL_THEME_COLOUR(ColChartPlaceholder)
    ONDEL_THEME_COLOUR(ColBlue)
    ONDEL_THEME_COLOUR(ColPdh)
    ONDEL_THEME_COLOUR(ColPdl)
    ONDEL_THEME_COLOUR(BrushBg)
    ONDEL_THEME_COLOUR(BrushP0)
    ONDEL_THEME_COLOUR(BrushP1)
    ONDEL_THEME_COLOUR(BrushP2)
    ONDEL_THEME_COLOUR(BrushLine)
    ONDEL_THEME_COLOUR(BrushLine2)
    ONDEL_THEME_COLOUR(BrushRowLine)
    ONDEL_THEME_COLOUR(BrushColLine)
    ONDEL_THEME_COLOUR(ToolTipBackground)
    ONDEL_THEME_COLOUR(ToolTipBorderBrush)
    ONDEL_THEME_COLOUR(ToolTipForeground)
    ONDEL_THEME_COLOUR(BrushTxt)
    ONDEL_THEME_COLOUR(BrushMut)
    ONDEL_THEME_COLOUR(BrushDim)
    ONDEL_THEME_COLOUR(BrushStale)
    ONDEL_THEME_COLOUR(BrushAccent)
    ONDEL_THEME_COLOUR(BrushAmber)
    ONDEL_THEME_COLOUR(BrushBrand)
    ONDEL_THEME_COLOUR(BrushAccentFill)
    ONDEL_THEME_COLOUR(BrushUp)
    ONDEL_THEME_COLOUR(BrushOk)
    ONDEL_THEME_COLOUR(BrushPriceUp)
    ONDEL_THEME_COLOUR(BrushPriceDown)
    ONDEL_THEME_COLOUR(BrushDown)
    ONDEL_THEME_COLOUR(BrushBlue)
    ONDEL_THEME_COLOUR(BrushBuy)
    ONDEL_THEME_COLOUR(BrushSell)
    ONDEL_THEME_COLOUR(BrushHdr)
    ONDEL_THEME_COLOUR(BrushAccentInk)
    ONDEL_THEME_COLOUR(BrushPanelCode)
    ONDEL_THEME_COLOUR(BrushTabActive)
    ONDEL_THEME_COLOUR(BrushSection)
    ONDEL_THEME_COLOUR(BrushBadgeLiveFg)
    ONDEL_THEME_COLOUR(BrushWordmark)
    ONDEL_THEME_COLOUR(BrushGrid)
    ONDEL_THEME_COLOUR(BrushChartPlaceholder)
    ONDEL_THEME_COLOUR(BrushTableHead)
    ONDEL_THEME_COLOUR(BrushTableTxt)
    ONDEL_THEME_COLOUR(BrushAccentTint)
    ONDEL_THEME_COLOUR(BrushWarn)
    ONDEL_THEME_COLOUR(BrushBuyTint)
    ONDEL_THEME_COLOUR(BrushBuyBorder)
    ONDEL_THEME_COLOUR(BrushBuyTintPressed)
    ONDEL_THEME_COLOUR(BrushBuyTintHover)
    ONDEL_THEME_COLOUR(BrushSellTint)
    ONDEL_THEME_COLOUR(BrushSellBorder)
    ONDEL_THEME_COLOUR(BrushSellTintPressed)
    ONDEL_THEME_COLOUR(BrushSellTintHover)
    ONDEL_THEME_COLOUR(BrushOnBuy)
    ONDEL_THEME_COLOUR(BrushOnSell)
    ONDEL_THEME_COLOUR(BrushBuyEdge)
    ONDEL_THEME_COLOUR(BrushOcBuyEdge)
    ONDEL_THEME_COLOUR(BrushSellEdge)
    ONDEL_THEME_COLOUR(BrushOcSellEdge)
    ONDEL_THEME_COLOUR(BrushBuyGhost)
    ONDEL_THEME_COLOUR(BrushSellGhost)
    ONDEL_THEME_COLOUR(BrushBuyGhostText)
    ONDEL_THEME_COLOUR(BrushSellGhostText)
    ONDEL_THEME_COLOUR(BrushOnAccent)
    ONDEL_THEME_COLOUR(BrushWarnTint)
    ONDEL_THEME_COLOUR(BrushImpactLow)
    ONDEL_THEME_COLOUR(BrushImpactMed)
    ONDEL_THEME_COLOUR(BrushImpactHigh)
    ONDEL_THEME_COLOUR(BrushEcoNext)
    ONDEL_THEME_COLOUR(BrushDownTint)
    ONDEL_THEME_COLOUR(BrushDownTintHover)
    ONDEL_THEME_COLOUR(BrushUpTint)
    ONDEL_THEME_COLOUR(BrushUpTintHover)
    ONDEL_THEME_COLOUR(BrushDownTintStrong)
    ONDEL_THEME_COLOUR(BrushDownTintStrongHover)
    ONDEL_THEME_COLOUR(BrushUpTintStrong)
    ONDEL_THEME_COLOUR(BrushUpTintStrongHover)
    ONDEL_THEME_GRADIENT(BrushBuyGrad)
    ONDEL_THEME_GRADIENT(BrushBuyGradHover)
    ONDEL_THEME_GRADIENT(BrushBuyGradPressed)
    ONDEL_THEME_GRADIENT(BrushSellGrad)
    ONDEL_THEME_GRADIENT(BrushSellGradHover)
    ONDEL_THEME_GRADIENT(BrushSellGradPressed)
    ONDEL_THEME_GRADIENT(BrushLogoIcon)
    ONDEL_THEME_COLOUR(TextControlSelectionHighlightColor)
    ONDEL_THEME_COLOUR(ListBoxItemBackgroundSelected)
    ONDEL_THEME_COLOUR(ListBoxItemBackgroundSelectedUnfocused)
    ONDEL_THEME_COLOUR(ListBoxItemBackgroundSelectedPointerOver)
    ONDEL_THEME_COLOUR(ListBoxItemBackgroundSelectedPressed)
    ONDEL_THEME_COLOUR(ComboBoxItemBackgroundSelected)
    ONDEL_THEME_COLOUR(ComboBoxItemBackgroundSelectedUnfocused)
    ONDEL_THEME_COLOUR(ComboBoxItemBackgroundSelectedPointerOver)
    ONDEL_THEME_COLOUR(ComboBoxItemBackgroundSelectedPressed)
    ONDEL_THEME_COLOUR(MenuFlyoutPresenterBackground)
    ONDEL_THEME_COLOUR(MenuFlyoutPresenterBorderBrush)
    ONDEL_THEME_COLOUR(MenuFlyoutItemForeground)
    ONDEL_THEME_COLOUR(MenuFlyoutItemForegroundPointerOver)
    ONDEL_THEME_COLOUR(MenuFlyoutItemForegroundPressed)
    ONDEL_THEME_COLOUR(MenuFlyoutItemForegroundDisabled)
    ONDEL_THEME_COLOUR(MenuFlyoutItemBackground)
    ONDEL_THEME_COLOUR(MenuFlyoutItemBackgroundPointerOver)
    ONDEL_THEME_COLOUR(MenuFlyoutItemBackgroundPressed)
    ONDEL_THEME_COLOUR(MenuFlyoutItemBackgroundDisabled)
    ONDEL_THEME_COLOUR(MenuFlyoutSeparatorBackground)
    ONDEL_THEME_FONT(FontUi)
    ONDEL_THEME_FONT(FontNum)
    ONDEL_THEME_FONT(FontMono)
    ONDEL_THEME_FONT(FontMonoMedium)
    ONDEL_THEME_FONT(FontMonoSemi)
    ONDEL_THEME_FONT(FontUiMedium)
    ONDEL_THEME_FONT(FontUiSemi)
    ONDEL_THEME_SIZE(RowCmd)
    ONDEL_THEME_SIZE(RowTape)
    ONDEL_THEME_SIZE(RowStatus)
    ONDEL_THEME_SIZE(ColMw)
    ONDEL_THEME_SIZE(ColTicket)
    ONDEL_THEME_SIZE(RowBottomDock)
    ONDEL_THEME_SIZE(Hair)

signals:
    // One signal serves dark and all colour and gradient properties, so a single recoloured brush
    // makes the bindings on all of them run again. It is raised on a registry switch, on a
    // recolour in the held variant, and by Request when the resulting variant differs. Request
    // stores the new variant before raising it, so receivers already read the new values.
    void Changed();

protected:
    // None follows the registry's variant.
    void Request(std::optional<ThemeVariant> variant);
    // The wish and not the result, which is Variant(). ThemeScope needs the difference to tell "no
    // request" from a request for the variant the registry happens to have; the two look alike
    // until the registry switches.
    std::optional<ThemeVariant> Requested() const { return _requested; }

private:
    // Looks for a brush under the key first and takes its colour, then for a plain colour, and
    // ends with an invalid QColor when neither exists. A key present as both is therefore answered
    // by the brush. Both lookups use one reading of Variant(), so they cannot mix variants.
    QColor SolidColour(const QString& key) const;
    // Has no second lookup as SolidColour does: a key that exists only as a plain colour finds no
    // brush here.
    ThemeBrush* GradientBrush(const QString& key) const;

    // Held by reference, so the registry has to outlive this object. Objects made by Theme::create
    // and by ThemeScope refer to the same ThemeTokens::Instance() and so share its state.
    ThemeTokens& _tokens;
    // Empty means follow the registry. A value fixes the variant even when it equals the
    // registry's: over a dark registry, requesting Dark changes no colour and raises no Changed,
    // yet a later switch to light then passes this object by. Clearing the request at that point
    // does raise Changed, because Request compares Variant() before and after storing.
    std::optional<ThemeVariant> _requested;
};

// The theme as QML sees it, of the registry's variant. The bases are written qualified: the QML type registrar
// reads a base by its written name.
class Theme : public ondel::ui::ThemeValues {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // Takes the registry as an argument, so an instance can be built over one other than the
    // shared ThemeTokens::Instance(). It makes no request of its own.
    explicit Theme(ThemeTokens& tokens, QObject* parent = nullptr) : ThemeValues(tokens, parent) {}
    // The QML engine calls this factory for its singleton, as the constructor needs a registry and
    // cannot be called without arguments. The object has no parent; the engine takes ownership of
    // it. Neither engine pointer is used. Two engines get two Theme objects, which agree because
    // they read the same registry.
    static Theme* create(QQmlEngine* engine, QJSEngine* scriptEngine);
};

// A region's own theme: the same properties as Theme, of the variant it asks for, read from ThemeTokens, or of the
// window's while it asks for none. Items inside read their tokens from it instead of from Theme, as the one-click
// strip does over a chart whose background is of the other variant.
class ThemeScope : public ondel::ui::ThemeValues {
    Q_OBJECT
    QML_ELEMENT
    // 0: the window's theme; 1: dark; 2: light.
    Q_PROPERTY(int requested READ RequestedCode WRITE SetRequestedCode NOTIFY RequestedChanged FINAL)
public:
    // Callable without arguments, so QML can create the type as an element. It begins without a
    // request, so until requested is set the scope shows the same values as the window's theme.
    explicit ThemeScope(QObject* parent = nullptr);

    // Translates the optional variant into QML's number. It reports the request and not the
    // variant shown, so a scope that follows a dark window answers 0, not 1.
    int RequestedCode() const;
    // Codes other than 1 and 2 clear the request, so writing 7 reads back as 0. Asking for what is
    // already requested does nothing. Otherwise Request runs first and may raise Changed, then
    // RequestedChanged follows, so handlers of either see the new request. In a dark window, going
    // from 0 to 1 raises RequestedChanged alone, and going on to 2 raises both.
    void SetRequestedCode(int code);

signals:
    // Separate from Changed because the two need not coincide: a new request can leave the colours
    // as they were, and a registry switch can change them without a new request.
    void RequestedChanged();
};

// Registers the embedded IBM Plex faces and the family names the tokens use for them. Safe to call again.
class UiFonts {
public:
    // The first call sets up greyscale text smoothing, the name substitutions and the faces; later
    // calls only load faces that a hold left out, once it is over. With a hold the order is
    // HoldUntilFirstFrame, Register, EndHold; a hold begun after an unheld Register has nothing
    // left to delay. The first call belongs after the QGuiApplication exists, or the change to the
    // application font is skipped and not made up later, and before the first window, as the scene
    // graph reads the smoothing variable once.
    static void Register();
    // Until EndHold, Register leaves out the faces the sign-in card does not draw with (all but the UI sans'
    // regular, semi-bold and bold): each registered face is read, and so held in memory, before the first frame.
    static void HoldUntilFirstFrame();
    // Registers what the hold left out, if Register ran meanwhile.
    static void EndHold();
};

}  // namespace ondel::ui

#undef ONDEL_THEME_COLOUR
#undef ONDEL_THEME_GRADIENT
#undef ONDEL_THEME_FONT
#undef ONDEL_THEME_SIZE
