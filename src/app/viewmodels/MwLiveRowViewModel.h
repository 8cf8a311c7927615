/*
 * Holds the state of one quote row and the notifications a QML view binds to. Prices enter as
 * doubles through Tick, ShowCached and SetDay, stay stored as numbers for later comparison, and
 * are published as finished texts. Fields with no dependants change through the Set template,
 * which stores and emits in one step. Staleness, the directions and the up flag also feed computed
 * colours, the arrow or the tooltip, so they have setters of their own that announce those too.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ondel::app {

// One symbol's live quote row of the market watch: raw prices in, texts and colour keys out. Every setter
// compares first, so a tick that moves only the bid announces the bid text and its dependants alone.
class MwLiveRowViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the market watch")
    Q_PROPERTY(QString symbol READ Symbol CONSTANT FINAL)
    Q_PROPERTY(QString symbolId READ SymbolId CONSTANT FINAL)
    Q_PROPERTY(int digits READ Digits CONSTANT FINAL)
    Q_PROPERTY(QString bid READ Bid NOTIFY BidChanged FINAL)
    Q_PROPERTY(QString ask READ Ask NOTIFY AskChanged FINAL)
    Q_PROPERTY(QString spread READ Spread NOTIFY SpreadChanged FINAL)
    Q_PROPERTY(QString changePct READ ChangePct NOTIFY ChangePctChanged FINAL)
    Q_PROPERTY(QString high READ High NOTIFY HighChanged FINAL)
    Q_PROPERTY(QString low READ Low NOTIFY LowChanged FINAL)
    Q_PROPERTY(bool showSpread READ ShowSpread WRITE SetShowSpread NOTIFY ShowSpreadChanged FINAL)
    Q_PROPERTY(bool showHighLow READ ShowHighLow WRITE SetShowHighLow NOTIFY ShowHighLowChanged FINAL)
    Q_PROPERTY(bool showChange READ ShowChange WRITE SetShowChange NOTIFY ShowChangeChanged FINAL)
    Q_PROPERTY(bool isUp READ IsUp NOTIFY IsUpChanged FINAL)
    Q_PROPERTY(bool isStale READ IsStale WRITE SetIsStale NOTIFY IsStaleChanged FINAL)
    Q_PROPERTY(int bidDir READ BidDir NOTIFY BidDirChanged FINAL)
    Q_PROPERTY(int askDir READ AskDir NOTIFY AskDirChanged FINAL)
    Q_PROPERTY(bool noFeed READ NoFeed NOTIFY NoFeedChanged FINAL)
    Q_PROPERTY(bool isSelected READ IsSelected WRITE SetIsSelected NOTIFY IsSelectedChanged FINAL)
    Q_PROPERTY(bool isVisible READ IsVisible WRITE SetIsVisible NOTIFY IsVisibleChanged FINAL)
    Q_PROPERTY(QString bidColor READ BidColor NOTIFY BidColorChanged FINAL)
    Q_PROPERTY(QString askColor READ AskColor NOTIFY AskColorChanged FINAL)
    Q_PROPERTY(QString tickArrow READ TickArrow NOTIFY TickArrowChanged FINAL)
    Q_PROPERTY(QString arrowColor READ ArrowColor NOTIFY ArrowColorChanged FINAL)
    Q_PROPERTY(QString changeColor READ ChangeColor NOTIFY ChangeColorChanged FINAL)
    Q_PROPERTY(QString changeTip READ ChangeTip NOTIFY ChangeTipChanged FINAL)
public:
    // The symbol, its id and the digits are fixed for the row's lifetime, which is why their
    // properties are CONSTANT; digits sets the precision of the price texts.
    MwLiveRowViewModel(const QString& symbol, const QString& symbolId, int digits, QObject* parent = nullptr);

    void Tick(double bid, double ask, double askMarkup, double bidMarkup);
    void ShowCached(double bid, double ask, std::optional<double> changePct, double high, double low);
    void SetDay(double open, double high, double low);

    // "−0.01": the sign taken before rounding, the true minus, no plus sign.
    static QString ChangeText(double pct);
    // Only the sign of dir counts; 0 yields the neutral key.
    static QString DirKey(int dir);

    QString Symbol() const { return _symbol; }
    QString SymbolId() const { return _symbolId; }
    int Digits() const { return _digits; }
    // After a Tick this is the traded bid that ClientQuote returned; after ShowCached it is the
    // bid exactly as passed in. It is 0 until a quote is accepted.
    double BidValue() const { return _bidValue; }
    // Can differ from the Ask text: during a one-sided quote the text is empty while this keeps
    // the last real ask.
    double AskValue() const { return _askValue; }
    double DayOpen() const { return _dayOpen; }
    // Zero or less means the high is not known; the same holds for the low and the open.
    double DayHigh() const { return _dayHigh; }
    double DayLow() const { return _dayLow; }
    QString Bid() const { return _bid; }
    QString Ask() const { return _ask; }
    QString Spread() const { return _spread; }
    QString ChangePct() const { return _changePct; }
    QString High() const { return _high; }
    QString Low() const { return _low; }
    bool ShowSpread() const { return _showSpread; }
    void SetShowSpread(bool v) { Set(_showSpread, v, &MwLiveRowViewModel::ShowSpreadChanged); }
    bool ShowHighLow() const { return _showHighLow; }
    void SetShowHighLow(bool v) { Set(_showHighLow, v, &MwLiveRowViewModel::ShowHighLowChanged); }
    bool ShowChange() const { return _showChange; }
    void SetShowChange(bool v) { Set(_showChange, v, &MwLiveRowViewModel::ShowChangeChanged); }
    bool IsUp() const { return _isUp; }
    bool IsStale() const { return _isStale; }
    void SetIsStale(bool v);
    int BidDir() const { return _bidDir; }
    int AskDir() const { return _askDir; }
    bool NoFeed() const { return _noFeed; }
    bool IsSelected() const { return _isSelected; }
    void SetIsSelected(bool v) { Set(_isSelected, v, &MwLiveRowViewModel::IsSelectedChanged); }
    bool IsVisible() const { return _isVisible; }
    void SetIsVisible(bool v) { Set(_isVisible, v, &MwLiveRowViewModel::IsVisibleChanged); }

    // Staleness outranks direction. The direction itself is kept, so the former colour returns
    // once the row is fresh again.
    QString BidColor() const { return _isStale ? QStringLiteral("stale") : DirKey(_bidDir); }
    QString AskColor() const { return _isStale ? QStringLiteral("stale") : DirKey(_askDir); }
    QString TickArrow() const;
    // Shares the bid's colour, so whatever emits BidColorChanged must emit ArrowColorChanged as
    // well.
    QString ArrowColor() const { return BidColor(); }
    QString ChangeColor() const;
    QString ChangeTip() const;

signals:
    void BidChanged();
    void AskChanged();
    void SpreadChanged();
    void ChangePctChanged();
    void HighChanged();
    void LowChanged();
    void ShowSpreadChanged();
    void ShowHighLowChanged();
    void ShowChangeChanged();
    void IsUpChanged();
    void IsStaleChanged();
    void BidDirChanged();
    void AskDirChanged();
    void NoFeedChanged();
    void IsSelectedChanged();
    void IsVisibleChanged();
    void BidColorChanged();
    void AskColorChanged();
    void TickArrowChanged();
    void ArrowColorChanged();
    void ChangeColorChanged();
    void ChangeTipChanged();

private:
    using Signal = void (MwLiveRowViewModel::*)();
    // Stores before emitting, so a slot that reads the property back sees the new value. An equal
    // value emits nothing, which also ends binding loops. Returns whether the field changed. It
    // announces only the one signal given, so a field with computed dependants needs more than
    // this.
    template <typename T>
    bool Set(T& field, const T& value, Signal own) {
        if (field == value)
            return false;
        field = value;
        emit(this->*own)();
        return true;
    }
    // These three fields have computed dependants: writing them through Set directly would leave
    // the colours, the arrow or the tooltip outdated in QML.
    void SetBidDir(int v);
    void SetAskDir(int v);
    void SetIsUp(bool v);
    void SetPrices(double bid, double ask);
    void SetChange(double pct);
    QString PriceText(double value) const;

    QString _symbol, _symbolId;
    int _digits = 0;
    // Zero stands for "not known yet" in all five. Tick tests for it before comparing, so the
    // first quote sets no direction and an unknown open never becomes a divisor.
    double _bidValue = 0, _askValue = 0, _dayOpen = 0, _dayHigh = 0, _dayLow = 0;
    // An empty text means there is nothing to show, such as the ask of a one-sided quote.
    QString _bid, _ask, _spread, _changePct, _high, _low;
    bool _showSpread = true, _showHighLow = false, _showChange = true;
    // Up is the starting state, so before the first change figure ChangeColor already answers with
    // the up key.
    bool _isUp = true, _isStale = false;
    int _bidDir = 0, _askDir = 0;
    // The missing feed is the initial state; the first accepted Tick or ShowCached ends it, and
    // this class does not set it again.
    bool _noFeed = true, _isSelected = false, _isVisible = true;
};

}  // namespace ondel::app
