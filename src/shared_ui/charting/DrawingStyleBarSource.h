#pragma once

#include "shared/charting/DrawingStyleBarModel.h"

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace ondel::chartui {

class ChartControlItem;

// The style bar's model as QML reads it: what the bar shows for the chart's selected drawing, where the
// drawing is (in the coordinates of the chart's parent, where the bar sits) and the restyles its buttons
// make, each one undo step. Its requests (settings, ticket, order, object list) go to the bar's owner.
class DrawingStyleBarSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ondel::chartui::ChartControlItem* chart READ Chart WRITE SetChart NOTIFY ChartChanged FINAL)
    Q_PROPERTY(bool shown READ Shown NOTIFY Changed FINAL)
    Q_PROPERTY(QPointF anchor READ Anchor NOTIFY Changed FINAL)
    Q_PROPERTY(double roomAbove READ RoomAbove NOTIFY Changed FINAL)   // from the chart's top to the anchor
    Q_PROPERTY(QString kindName READ KindName NOTIFY Changed FINAL)
    Q_PROPERTY(QColor color READ Color NOTIFY Changed FINAL)   // invalid: the theme's colour
    // The colour the drawing is painted in, at full opacity: its own, or the chart's ink for the theme's colour.
    Q_PROPERTY(QColor swatchColor READ SwatchColor NOTIFY Changed FINAL)
    Q_PROPERTY(double argb READ Argb NOTIFY Changed FINAL)     // 0: the theme's colour
    Q_PROPERTY(int opacityPercent READ OpacityPercent NOTIFY Changed FINAL)
    Q_PROPERTY(double widthOn READ WidthOn NOTIFY Changed FINAL)
    Q_PROPERTY(int lineStyle READ LineStyle NOTIFY Changed FINAL)
    Q_PROPERTY(bool extLeftShown READ ExtLeftShown NOTIFY Changed FINAL)
    Q_PROPERTY(bool extRightShown READ ExtRightShown NOTIFY Changed FINAL)
    Q_PROPERTY(bool extLeftOn READ ExtLeftOn NOTIFY Changed FINAL)
    Q_PROPERTY(bool extRightOn READ ExtRightOn NOTIFY Changed FINAL)
    Q_PROPERTY(bool textBoxShown READ TextBoxShown NOTIFY Changed FINAL)
    Q_PROPERTY(QString text READ Text NOTIFY Changed FINAL)
    Q_PROPERTY(bool lotsShown READ LotsShown NOTIFY Changed FINAL)
    Q_PROPERTY(QString lotsText READ LotsText NOTIFY Changed FINAL)
    Q_PROPERTY(bool textSepShown READ TextSepShown NOTIFY Changed FINAL)
    Q_PROPERTY(bool sendShown READ SendShown NOTIFY Changed FINAL)
    Q_PROPERTY(bool lockOn READ LockOn NOTIFY Changed FINAL)
    Q_PROPERTY(QString lockIcon READ LockIcon NOTIFY Changed FINAL)
    Q_PROPERTY(QString lockTip READ LockTip NOTIFY Changed FINAL)
    Q_PROPERTY(bool hasDefault READ HasDefault NOTIFY Changed FINAL)
    // The widest the bar may be over its chart.
    Q_PROPERTY(double maxWidth READ MaxWidth NOTIFY MaxWidthChanged FINAL)
public:
    explicit DrawingStyleBarSource(QObject* parent = nullptr);

    ChartControlItem* Chart() const { return _chart; }
    void SetChart(ChartControlItem* chart);

    bool Shown() const { return _shown; }
    QPointF Anchor() const;
    double RoomAbove() const { return _anchor.y(); }
    QString KindName() const { return _kindName; }
    QColor Color() const;
    QColor SwatchColor() const;
    double Argb() const { return _view.Color; }
    int OpacityPercent() const { return _view.OpacityPercent; }
    double WidthOn() const { return _view.WidthOn; }
    int LineStyle() const { return int(_view.Style); }
    bool ExtLeftShown() const { return _view.ExtLeftShown; }
    bool ExtRightShown() const { return _view.ExtRightShown; }
    bool ExtLeftOn() const { return _view.ExtLeftOn; }
    bool ExtRightOn() const { return _view.ExtRightOn; }
    bool TextBoxShown() const { return _view.TextBoxShown; }
    QString Text() const { return _view.Text; }
    bool LotsShown() const { return _view.LotsShown; }
    QString LotsText() const { return _view.LotsText; }
    bool TextSepShown() const { return _view.TextSepShown; }
    bool SendShown() const { return _view.SendShown; }
    bool LockOn() const { return _view.LockOn; }
    QString LockIcon() const { return _view.LockIcon; }
    QString LockTip() const { return _view.LockTip; }
    // The chart holds a saved style for the selected drawing's tool.
    bool HasDefault() const { return _hasDefault; }
    double MaxWidth() const;

    // A picker's choice: 0 is the theme's colour.
    Q_INVOKABLE void setArgb(double argb);
    // The Escape key, taken by the bar's palette: the drawing's selection ends.
    Q_INVOKABLE void escape();
    Q_INVOKABLE void setOpacity(double percent);
    Q_INVOKABLE void setWidth(double width);
    Q_INVOKABLE void setLineStyle(int style);
    Q_INVOKABLE void toggleExtend(bool left);
    // Each typed change; the whole run of typing is one undo step.
    Q_INVOKABLE void setText(const QString& text);
    // The lots box's text on Enter or when it loses the focus; bad or out-of-range lots change nothing.
    Q_INVOKABLE void applyLots(const QString& text);
    Q_INVOKABLE void toggleLock();
    Q_INVOKABLE void clone();
    Q_INVOKABLE void remove();
    Q_INVOKABLE void saveDefault();
    Q_INVOKABLE void applyDefault();
    Q_INVOKABLE void hide();
    Q_INVOKABLE void requestSettings();
    Q_INVOKABLE void sendToTicket();
    Q_INVOKABLE void placeOrder();
    Q_INVOKABLE void requestObjectList() { emit ObjectListRequested(); }

signals:
    void ChartChanged();
    void Changed();
    void MaxWidthChanged();
    // The chart asks for the text of a new text drawing: the bar puts the focus into its text box.
    void focusTextRequested();   // lower case: QML handles it as onFocusTextRequested
    // For the owner: the drawing settings dialog of the selected drawing.
    void SettingsRequested();
    // For the owner: fill the order ticket from the position tool, or place the order it describes.
    void SendToTicketRequested(const ondel::charting::ChartDrawing& drawing);
    void PlaceOrderRequested(const ondel::charting::ChartDrawing& drawing);
    void ObjectListRequested();

private:
    void Refresh();
    charting::ChartControl* Control() const;

    QPointer<ChartControlItem> _chart;
    QList<QMetaObject::Connection> _links;
    charting::DrawingStyleBarModel::View _view;
    bool _shown = false;
    quint32 _ink = 0xFF000000u;   // the chart's ink for the theme's colour, as its last frame painted it
    bool _hasDefault = false;
    QPointF _anchor;
    QString _kindName;
};

}  // namespace ondel::chartui
