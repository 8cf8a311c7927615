/*
 * Declares the model behind the chart settings dialog and what QML can bind to in it. QML reaches
 * each canvas field through a constant property, the candle and volume colours as rows, and the
 * other switches page by page through toggles(). C++ code builds the model from the opening
 * settings, asks InvalidFields for an error text and then calls ToSettings for the result. The
 * selected page, the status text and the position line mode are plain values kept here, each with
 * a setter and a signal of its own.
 */
#pragma once

#include "shared/charting/ChartVisualSettings.h"
#include "shared_ui/chartsettings/ChartSettingsFields.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ondel::chartsettings {

// Everything the chart settings dialog edits: one field per setting, built from the opening settings and read
// back into new settings. It never saves or touches a chart; the window hands the result to its opener.
class ChartSettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the chart settings dialog")
    Q_PROPERTY(QString status READ Status WRITE SetStatus NOTIFY StatusChanged FINAL)
    Q_PROPERTY(QStringList sectionTitles READ SectionTitles CONSTANT FINAL)
    Q_PROPERTY(int sectionIndex READ SectionIndex WRITE SetSectionIndex NOTIFY SelectedSectionChanged FINAL)
    Q_PROPERTY(QString sectionKey READ SectionKey NOTIFY SelectedSectionChanged FINAL)
    Q_PROPERTY(ondel::chartsettings::ChoiceFieldViewModel* bgMode READ Qml_bgMode CONSTANT FINAL)
    Q_PROPERTY(ondel::chartsettings::ColorFieldViewModel* bgColor READ Qml_bgColor CONSTANT FINAL)
    Q_PROPERTY(ondel::chartsettings::ToggleFieldViewModel* bgFollow READ Qml_bgFollow CONSTANT FINAL)
    Q_PROPERTY(ondel::chartsettings::ColorFieldViewModel* bgColor2 READ Qml_bgColor2 CONSTANT FINAL)
    Q_PROPERTY(ondel::chartsettings::ToggleFieldViewModel* gridV READ Qml_gridV CONSTANT FINAL)
    Q_PROPERTY(ondel::chartsettings::ColorFieldViewModel* gridVColor READ Qml_gridVColor CONSTANT FINAL)
    Q_PROPERTY(ondel::chartsettings::ToggleFieldViewModel* gridH READ Qml_gridH CONSTANT FINAL)
    Q_PROPERTY(ondel::chartsettings::ColorFieldViewModel* gridHColor READ Qml_gridHColor CONSTANT FINAL)
    Q_PROPERTY(ondel::chartsettings::ColorFieldViewModel* paneSepColor READ Qml_paneSepColor CONSTANT FINAL)
    Q_PROPERTY(ondel::chartsettings::ChoiceFieldViewModel* crossStyle READ Qml_crossStyle CONSTANT FINAL)
    Q_PROPERTY(ondel::chartsettings::ColorFieldViewModel* crossColor READ Qml_crossColor CONSTANT FINAL)
    Q_PROPERTY(ondel::chartsettings::ToggleFieldViewModel* watermark READ Qml_watermark CONSTANT FINAL)
    Q_PROPERTY(ondel::chartsettings::ColorFieldViewModel* watermarkColor READ Qml_watermarkColor CONSTANT FINAL)
    Q_PROPERTY(ondel::chartsettings::ChoiceFieldViewModel* watermarkText READ Qml_watermarkText CONSTANT FINAL)
    Q_PROPERTY(ondel::chartsettings::ChoiceFieldViewModel* navButtons READ Qml_navButtons CONSTANT FINAL)
    Q_PROPERTY(ondel::chartsettings::ChoiceFieldViewModel* paneButtons READ Qml_paneButtons CONSTANT FINAL)
    Q_PROPERTY(ondel::chartsettings::ChoiceFieldViewModel* scaleTextSize READ Qml_scaleTextSize CONSTANT FINAL)
    Q_PROPERTY(ondel::chartsettings::ColorFieldViewModel* scaleTextColor READ Qml_scaleTextColor CONSTANT FINAL)
    Q_PROPERTY(ondel::chartsettings::ToggleFieldViewModel* scaleLines READ Qml_scaleLines CONSTANT FINAL)
    Q_PROPERTY(ondel::chartsettings::ColorFieldViewModel* scaleLineColor READ Qml_scaleLineColor CONSTANT FINAL)
    Q_PROPERTY(ondel::chartsettings::NumberFieldViewModel* marginTop READ Qml_marginTop CONSTANT FINAL)
    Q_PROPERTY(ondel::chartsettings::NumberFieldViewModel* marginBottom READ Qml_marginBottom CONSTANT FINAL)
    Q_PROPERTY(ondel::chartsettings::NumberFieldViewModel* rightBars READ Qml_rightBars CONSTANT FINAL)
    Q_PROPERTY(bool bgIsGradient READ BgIsGradient NOTIFY BgIsGradientChanged FINAL)
    Q_PROPERTY(QVariantList candleRows READ CandleRowsQml CONSTANT FINAL)
    Q_PROPERTY(QVariantList volumeRows READ VolumeRowsQml CONSTANT FINAL)
    Q_PROPERTY(QString positionLines READ PositionLines WRITE SetPositionLines NOTIFY PositionLinesChanged FINAL)

public:
    // Reads current only while constructing and keeps no reference to it, so it may go away
    // afterwards; ToSettings is given its base anew.
    explicit ChartSettingsViewModel(const charting::ChartVisualSettings& current, QObject* parent = nullptr);

    // The list is fixed after construction, but its pointers are not const, so a caller can edit
    // the fields through it.
    const QList<ColorFieldViewModel*>& Colors() const { return _colors; }
    const QList<ToggleFieldViewModel*>& Toggles() const { return _toggles; }
    // One shared list for all instances; a page's position in it is its sectionIndex.
    static const QList<ChartSettingsSection>& Sections();

    const QString& Status() const { return _status; }
    void SetStatus(const QString& status);
    const ChartSettingsSection& SelectedSection() const { return _section; }
    // Accepts any section, also one that is not in Sections(); SetSectionIndex can select only
    // listed ones.
    void SetSelectedSection(const ChartSettingsSection& section);
    QStringList SectionTitles() const;
    // Finds the page by key and title. It gives -1 when the selected section is not in the list.
    int SectionIndex() const { return int(Sections().indexOf(_section)); }
    void SetSectionIndex(int index);
    QString SectionKey() const { return _section.Key; }
    bool IsSection(const QString& key) const { return _section.Key == key; }

    const QString& PositionLines() const { return _positionLines; }
    // Takes any text and does not check it; emits only when the mode differs from the stored one.
    void SetPositionLines(const QString& mode);
    // Writing false does nothing: a mode is left only by choosing another.
    void SetPosMode(const QString& mode, bool on) {
        if (on)
            SetPositionLines(mode);
    }

    // The rows are built once and point at fields edited in place, so they never need a new
    // notification and can be constant in QML.
    const QList<CandleColorRow>& CandleRows() const { return _candleRows; }
    const QList<CandleColorRow>& VolumeRows() const { return _volumeRows; }
    // Returns the switches in the order of keys, so the lists below decide the order in which a
    // page shows them.
    QList<ToggleFieldViewModel*> Pick(const QStringList& keys) const;
    QList<ToggleFieldViewModel*> StatusToggles() const { return Pick({"showOhlcBar"}); }
    QList<ToggleFieldViewModel*> ScaleToggles() const {
        return Pick({"showLastPriceLine", "showAskLine", "showBidAskLines"});
    }
    // The session map is listed first here although it is the second of the two in the switch
    // table.
    QList<ToggleFieldViewModel*> SessionToggles() const { return Pick({"showSessionMap", "showSessionHighLow"}); }
    QList<ToggleFieldViewModel*> TradingToggles() const { return Pick({"slTpTagPnlAlways"}); }
    QList<ToggleFieldViewModel*> AlertToggles() const { return Pick({"soundAlertTriggered"}); }
    QList<ToggleFieldViewModel*> EventToggles() const { return Pick({"showTradeHistory"}); }
    // Kept apart from EventToggles so that a page can show the sounds as a group of their own,
    // under the name "eventSounds".
    QList<ToggleFieldViewModel*> EventSoundToggles() const {
        return Pick({"soundOrderFilled", "soundPositionClosed", "soundSlHit", "soundTpHit", "soundPendingTriggered"});
    }

    // The canvas fields.
    ChoiceFieldViewModel* BgMode = nullptr;
    // Holds a resolved colour: when the setting is empty, the field shows the theme's colour
    // instead.
    ColorFieldViewModel* BgColor = nullptr;
    ToggleFieldViewModel* BgFollow = nullptr;
    ColorFieldViewModel* BgColor2 = nullptr;
    // The switch and the colour of the vertical lines; QML sees them as two properties, gridV and
    // gridVColor.
    ToggleColorRow GridVRow;
    ToggleColorRow GridHRow;
    ColorFieldViewModel* PaneSepColor = nullptr;
    ChoiceFieldViewModel* CrossStyle = nullptr;
    ColorFieldViewModel* CrossColor = nullptr;
    ToggleColorRow WatermarkRow;
    ChoiceFieldViewModel* WatermarkText = nullptr;
    ChoiceFieldViewModel* NavButtons = nullptr;
    ChoiceFieldViewModel* PaneButtons = nullptr;
    // A choice and not a number field, so no range check is needed for it in InvalidNumbers.
    ChoiceFieldViewModel* ScaleTextSize = nullptr;
    ColorFieldViewModel* ScaleTextColor = nullptr;
    ToggleColorRow ScaleLinesRow;
    // A percentage from 0 to 40, typed with a point or a comma.
    NumberFieldViewModel* MarginTop = nullptr;
    NumberFieldViewModel* MarginBottom = nullptr;
    // A number of bars from 0 to 500. Empty text or "auto" means automatic and is stored as 0.
    NumberFieldViewModel* RightBars = nullptr;
    // Compares the stored value "gradient", not the shown text "Gradient". BgMode is set by the
    // constructor, so there is no null test.
    bool BgIsGradient() const { return BgMode->Selected() == QLatin1String("gradient"); }

    // The getters behind the QML properties. Those are declared CONSTANT, so QML does not expect
    // them to change: the members must not be pointed at other fields after construction, only the
    // fields' contents may change.
    ChoiceFieldViewModel* Qml_bgMode() const { return BgMode; }
    ColorFieldViewModel* Qml_bgColor() const { return BgColor; }
    ToggleFieldViewModel* Qml_bgFollow() const { return BgFollow; }
    ColorFieldViewModel* Qml_bgColor2() const { return BgColor2; }
    ToggleFieldViewModel* Qml_gridV() const { return GridVRow.Toggle; }
    ColorFieldViewModel* Qml_gridVColor() const { return GridVRow.Color; }
    ToggleFieldViewModel* Qml_gridH() const { return GridHRow.Toggle; }
    ColorFieldViewModel* Qml_gridHColor() const { return GridHRow.Color; }
    ColorFieldViewModel* Qml_paneSepColor() const { return PaneSepColor; }
    ChoiceFieldViewModel* Qml_crossStyle() const { return CrossStyle; }
    ColorFieldViewModel* Qml_crossColor() const { return CrossColor; }
    ToggleFieldViewModel* Qml_watermark() const { return WatermarkRow.Toggle; }
    ColorFieldViewModel* Qml_watermarkColor() const { return WatermarkRow.Color; }
    ChoiceFieldViewModel* Qml_watermarkText() const { return WatermarkText; }
    ChoiceFieldViewModel* Qml_navButtons() const { return NavButtons; }
    ChoiceFieldViewModel* Qml_paneButtons() const { return PaneButtons; }
    ChoiceFieldViewModel* Qml_scaleTextSize() const { return ScaleTextSize; }
    ColorFieldViewModel* Qml_scaleTextColor() const { return ScaleTextColor; }
    ToggleFieldViewModel* Qml_scaleLines() const { return ScaleLinesRow.Toggle; }
    ColorFieldViewModel* Qml_scaleLineColor() const { return ScaleLinesRow.Color; }
    NumberFieldViewModel* Qml_marginTop() const { return MarginTop; }
    NumberFieldViewModel* Qml_marginBottom() const { return MarginBottom; }
    NumberFieldViewModel* Qml_rightBars() const { return RightBars; }
    // Builds a new list of maps on each read, holding the same field objects each time.
    QVariantList CandleRowsQml() const { return RowsQml(_candleRows); }
    QVariantList VolumeRowsQml() const { return RowsQml(_volumeRows); }
    // The switches a section page shows: "status", "scales", "sessions", "trading", "alerts", "events",
    // "eventSounds".
    Q_INVOKABLE QList<ondel::chartsettings::ToggleFieldViewModel*> toggles(const QString& list) const;

    // The base settings with the fields applied; the base is not changed.
    charting::ChartVisualSettings ToSettings(const charting::ChartVisualSettings& base) const;
    // Overwrites the fields with the defaults, unsaved edits included. It does not touch any
    // settings object.
    void ApplyDefaults();
    // The entry QML calls, since ApplyDefaults itself is not invokable.
    Q_INVOKABLE void applyDefaults() { ApplyDefaults(); }
    // An empty result means that every colour can be read; otherwise it is one text naming all the
    // bad fields.
    std::optional<QString> InvalidColors() const;
    // An empty result means that all three margins are in range; otherwise it names the first bad
    // one.
    std::optional<QString> InvalidNumbers() const;
    // The check to make before ToSettings, which would quietly replace a bad entry instead of
    // reporting it.
    std::optional<QString> InvalidFields() const;

    // The colour field of a key; an unknown key is a programming error.
    ColorFieldViewModel* C(const QString& key) const;
    // The switch of a key, or null when there is none.
    ToggleFieldViewModel* T(const QString& key) const;

    // The colour an empty volume colour stands for.
    static QString VolumeDefault(bool up, const charting::ChartVisualSettings& settings) {
        return up ? settings.CandleUpColor : settings.CandleDownColor;
    }
    // The theme's colour for a canvas key, as text in the form that Hex writes.
    static QString ThemeDefault(const QString& themeKey);
    // Writes #RRGGBB for an opaque colour and #AARRGGBB for any other.
    static QString Hex(quint32 argb);
    // Used when fields are filled, so that the user sees a colour and not a blank where the
    // setting follows the theme.
    static QString OrTheme(const QString& text, const QString& themeKey) {
        return text.isEmpty() ? ThemeDefault(themeKey) : text;
    }
    // Compares text and ignores letter case only: #ff0000 equals #FF0000, but #FFFF0000 does not,
    // although it is the same opaque red. Both sides should therefore be written in the same form.
    static bool SameColor(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
    static QString Num(double value);
    // A margin typed with a comma or a point; nothing when it is no number.
    static std::optional<double> ParseNumber(const QString& text);

signals:
    // After every edit of any field.
    void Changed();
    void StatusChanged();
    // Notifies both sectionIndex and sectionKey, which are two views of one value.
    void SelectedSectionChanged();
    void PositionLinesChanged();
    // Raised when the background choice changes; bgIsGradient has no setter of its own.
    void BgIsGradientChanged();

private:
    static QVariantList RowsQml(const QList<CandleColorRow>& rows);
    // Expects normalised options. Called once, from the constructor, before the fields are linked
    // to Changed.
    void BuildCanvasFields(const charting::ChartCanvasOptions& canvas, bool showGrid);
    // The base is only a fallback for entries that cannot be read; the result is normalised.
    charting::ChartCanvasOptions CanvasFromDraft(const charting::ChartCanvasOptions& base) const;
    void ApplyCanvasDefaults();
    // Creates a field owned by this object and adds it to _colors, where C() and InvalidColors
    // find it.
    ColorFieldViewModel* AddColor(const QString& key, const QString& label, const QString& hex);
    ToggleFieldViewModel* AddToggle(const QString& key, const QString& label, bool on);
    ChoiceFieldViewModel* MakeChoice(const QString& key, const QString& label, const QString& selected,
                                     const QList<std::pair<QString, QString>>& options);
    NumberFieldViewModel* MakeNumber(const QString& key, const QString& label, const QString& suffix,
                                     const QString& hint, const QString& text);

    // These four lists only borrow their pointers; the fields are children of this object and are
    // deleted with it. A field must be in its list to have its edits reported through Changed.
    QList<ColorFieldViewModel*> _colors;
    QList<ToggleFieldViewModel*> _toggles;
    QList<ChoiceFieldViewModel*> _choices;
    QList<NumberFieldViewModel*> _numbers;
    QString _status;
    // A copy of the selected entry, not its index, so SectionIndex has to search for it.
    ChartSettingsSection _section;
    // A starting value only; the constructor replaces it with the normalised mode of the opening
    // settings.
    QString _positionLines = QStringLiteral("Each");
    // Filled after the colour fields exist, since each row takes its fields from C().
    QList<CandleColorRow> _candleRows;
    QList<CandleColorRow> _volumeRows;
};

}  // namespace ondel::chartsettings
