/*
 * Holds the window's texts and flags and tells QML when they change. Writers call setters, which
 * drop equal values, store the new one and then announce it together with the properties derived
 * from it. Derived values are not cached, so a getter is right only if its inputs are current and
 * a binding refreshes only if the matching signal is sent. The live flag is kept by the chart, not
 * here, and its change arrives through a separate call. The ticket, dock, account and list objects
 * are members, so the pointers given to QML stay the same for the model's whole life.
 */
#pragma once

#include "app/viewmodels/AccountViewModel.h"
#include "app/viewmodels/ChartPanelSurface.h"
#include "app/viewmodels/ChartPanelViewModel.h"
#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/EcoRow.h"
#include "app/viewmodels/FKeyItem.h"
#include "app/viewmodels/KeyRow.h"
#include "app/viewmodels/MarketWatchViewModel.h"
#include "app/viewmodels/ObjectListModel.h"
#include "app/viewmodels/OrderTicketViewModel.h"
#include "app/viewmodels/TapeItemViewModel.h"
#include "app/viewmodels/ValueListModel.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ondel::app {

// The main window's model: the window chrome around the panels (top bar, status bar, calendar and tape
// lists, session rows, hotkey fields) and the dock and account panel it owns. The terminal service and
// the main window write its texts; it derives the badge, status-bar split, initials, hints and headers.
class MainViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("one per main window")
    Q_PROPERTY(ondel::app::OrderTicketViewModel* ticket READ Ticket CONSTANT FINAL)
    Q_PROPERTY(ondel::app::ChartPanelViewModel* chartPanel READ ChartPanel CONSTANT FINAL)
    Q_PROPERTY(ondel::app::DockViewModel* dock READ Dock CONSTANT FINAL)
    Q_PROPERTY(ondel::app::AccountViewModel* accountPanel READ AccountPanel CONSTANT FINAL)
    Q_PROPERTY(ondel::app::MarketWatchViewModel* marketWatch READ MarketWatch CONSTANT FINAL)
    Q_PROPERTY(bool isLive READ IsLive NOTIFY IsLiveChanged FINAL)
    Q_PROPERTY(QString lastKnown READ LastKnown WRITE SetLastKnown NOTIFY LastKnownChanged FINAL)
    Q_PROPERTY(bool isLastKnown READ IsLastKnown NOTIFY LastKnownChanged FINAL)
    Q_PROPERTY(ondel::app::ObjectListModel* liveEcoRows READ LiveEcoRowsModel CONSTANT FINAL)
    Q_PROPERTY(ondel::app::ObjectListModel* liveTape READ LiveTapeModel CONSTANT FINAL)
    Q_PROPERTY(ondel::app::ValueListModel* sessionRows READ SessionRowsModel CONSTANT FINAL)
    Q_PROPERTY(ondel::app::ValueListModel* liveFKeys READ LiveFKeysModel CONSTANT FINAL)
    Q_PROPERTY(QString commandPrefix READ CommandPrefix CONSTANT FINAL)
    Q_PROPERTY(bool isSigningIn READ IsSigningIn WRITE SetIsSigningIn NOTIFY IsSigningInChanged FINAL)
    Q_PROPERTY(QString ticketSellPrice READ TicketSellPrice WRITE SetTicketSellPrice NOTIFY TicketSellPriceChanged FINAL)
    Q_PROPERTY(QString ticketBuyPrice READ TicketBuyPrice WRITE SetTicketBuyPrice NOTIFY TicketBuyPriceChanged FINAL)
    Q_PROPERTY(QString ecoHeaderRight READ EcoHeaderRight WRITE SetEcoHeaderRight NOTIFY EcoHeaderRightChanged FINAL)
    Q_PROPERTY(QString ecoStatus READ EcoStatus WRITE SetEcoStatus NOTIFY EcoStatusChanged FINAL)
    Q_PROPERTY(bool ecoFailed READ EcoFailed WRITE SetEcoFailed NOTIFY EcoFailedChanged FINAL)
    Q_PROPERTY(QString ecoNext READ EcoNext WRITE SetEcoNext NOTIFY EcoNextChanged FINAL)
    Q_PROPERTY(QString brandName READ BrandName WRITE SetBrandName NOTIFY BrandNameChanged FINAL)
    Q_PROPERTY(QString accountMode READ AccountMode WRITE SetAccountMode NOTIFY AccountModeChanged FINAL)
    Q_PROPERTY(QString equityText READ EquityText WRITE SetEquityText NOTIFY EquityTextChanged FINAL)
    Q_PROPERTY(QString equityLabel READ EquityLabel WRITE SetEquityLabel NOTIFY EquityLabelChanged FINAL)
    Q_PROPERTY(QString marginLevelText READ MarginLevelText WRITE SetMarginLevelText NOTIFY MarginLevelTextChanged FINAL)
    Q_PROPERTY(QString userName READ UserName WRITE SetUserName NOTIFY UserNameChanged FINAL)
    Q_PROPERTY(QImage userAvatar READ UserAvatar WRITE SetUserAvatar NOTIFY UserAvatarChanged FINAL)
    Q_PROPERTY(QString utcClock READ UtcClock WRITE SetUtcClock NOTIFY UtcClockChanged FINAL)
    Q_PROPERTY(QString pingText READ PingText WRITE SetPingText NOTIFY PingTextChanged FINAL)
    Q_PROPERTY(QString topDate READ TopDate WRITE SetTopDate NOTIFY TopDateChanged FINAL)
    Q_PROPERTY(QString topTime READ TopTime WRITE SetTopTime NOTIFY TopTimeChanged FINAL)
    Q_PROPERTY(QString updateText READ UpdateText WRITE SetUpdateText NOTIFY UpdateTextChanged FINAL)
    Q_PROPERTY(bool updateReady READ UpdateReady WRITE SetUpdateReady NOTIFY UpdateReadyChanged FINAL)
    Q_PROPERTY(QString sessionsText READ SessionsText WRITE SetSessionsText NOTIFY SessionsTextChanged FINAL)
    Q_PROPERTY(QString clockTip READ ClockTip WRITE SetClockTip NOTIFY ClockTipChanged FINAL)
    Q_PROPERTY(QString sessionsHeader READ SessionsHeader WRITE SetSessionsHeader NOTIFY SessionsHeaderChanged FINAL)
    Q_PROPERTY(QString accountNumber READ AccountNumber WRITE SetAccountNumber NOTIFY AccountNumberChanged FINAL)
    Q_PROPERTY(QString connectionState READ ConnectionState WRITE SetConnectionState NOTIFY ConnectionStateChanged FINAL)
    Q_PROPERTY(bool feedStale READ FeedStale WRITE SetFeedStale NOTIFY FeedStaleChanged FINAL)
    Q_PROPERTY(QString feedStaleText READ FeedStaleText WRITE SetFeedStaleText NOTIFY FeedStaleTextChanged FINAL)
    Q_PROPERTY(bool isStreamConnected READ IsStreamConnected WRITE SetIsStreamConnected NOTIFY IsStreamConnectedChanged FINAL)
    Q_PROPERTY(QString chartSymbol READ ChartSymbol WRITE SetChartSymbol NOTIFY ChartSymbolChanged FINAL)
    Q_PROPERTY(int chartDigits READ ChartDigits WRITE SetChartDigits NOTIFY ChartDigitsChanged FINAL)
    Q_PROPERTY(QString chartStatus READ ChartStatus WRITE SetChartStatus NOTIFY ChartStatusChanged FINAL)
    Q_PROPERTY(QString chartSymbolDescription READ ChartSymbolDescription WRITE SetChartSymbolDescription NOTIFY ChartSymbolDescriptionChanged FINAL)
    Q_PROPERTY(bool stmEnabled READ StmEnabled WRITE SetStmEnabled NOTIFY StmEnabledChanged FINAL)
    Q_PROPERTY(QString buyHotkey READ BuyHotkey WRITE SetBuyHotkey NOTIFY BuyHotkeyChanged FINAL)
    Q_PROPERTY(QString sellHotkey READ SellHotkey WRITE SetSellHotkey NOTIFY SellHotkeyChanged FINAL)
    Q_PROPERTY(int stmScopeIndex READ StmScopeIndex WRITE SetStmScopeIndex NOTIFY StmScopeIndexChanged FINAL)
    Q_PROPERTY(int stmDirectionIndex READ StmDirectionIndex WRITE SetStmDirectionIndex NOTIFY StmDirectionIndexChanged FINAL)
    Q_PROPERTY(QString stmPartialPct READ StmPartialPct WRITE SetStmPartialPct NOTIFY StmPartialPctChanged FINAL)
    Q_PROPERTY(QString stmPartialError READ StmPartialError WRITE SetStmPartialError NOTIFY StmPartialErrorChanged FINAL)
    Q_PROPERTY(QString ecoHeaderShown READ EcoHeaderShown NOTIFY EcoHeaderShownChanged FINAL)
    Q_PROPERTY(QString accountBadge READ AccountBadge NOTIFY AccountBadgeChanged FINAL)
    Q_PROPERTY(bool accountBadgeLive READ AccountBadgeLive NOTIFY AccountBadgeLiveChanged FINAL)
    Q_PROPERTY(bool accountBadgeDemo READ AccountBadgeDemo NOTIFY AccountBadgeDemoChanged FINAL)
    Q_PROPERTY(bool hasUserAvatar READ HasUserAvatar NOTIFY HasUserAvatarChanged FINAL)
    Q_PROPERTY(QString statusBroker READ StatusBroker NOTIFY StatusBrokerChanged FINAL)
    Q_PROPERTY(QString statusTail READ StatusTail NOTIFY StatusTailChanged FINAL)
    Q_PROPERTY(bool statusBrokerIsBrand READ StatusBrokerIsBrand NOTIFY StatusBrokerIsBrandChanged FINAL)
    Q_PROPERTY(bool statusBrokerIsText READ StatusBrokerIsText NOTIFY StatusBrokerIsTextChanged FINAL)
    Q_PROPERTY(QString hotkeyHint READ HotkeyHint NOTIFY HotkeyHintChanged FINAL)
    Q_PROPERTY(bool stmThisSymbolOnly READ StmThisSymbolOnly NOTIFY StmScopeIndexChanged FINAL)
    Q_PROPERTY(QString smartScope READ SmartScope NOTIFY StmDirectionIndexChanged FINAL)
    Q_PROPERTY(double headerRowHeight READ HeaderRowHeight NOTIFY HeaderRowHeightChanged FINAL)
    Q_PROPERTY(QString marketWatchTitle READ MarketWatchTitle NOTIFY MarketWatchTitleChanged FINAL)
    Q_PROPERTY(QString chartHeaderText READ ChartHeaderText NOTIFY ChartHeaderTextChanged FINAL)
    Q_PROPERTY(QString userInitials READ UserInitials NOTIFY UserInitialsChanged FINAL)
public:
    // The brand facts the window shows, read once by whoever makes the window.
    struct BrandFacts {
        // Upper-cased at construction to give the first brand text; a later brand text replaces
        // that copy and leaves this one as it was.
        QString Name;
        // Exposed to QML as a constant, so it has to be right when the model is made.
        QString CommandPrefix;
        // Goes into the status line together with the connection state, and is then compared with
        // the resulting broker part, ignoring case.
        QString DisplayName;     // the brand's display name in the status bar
        // Decides the header row height: 52 when set, 28 otherwise.
        bool ShowsLockup = false;  // a lockup image exists and the brand does not show its mark instead
    };

    // The window's model: it owns the chart panel's model, whose one-click strip works on the window's ticket.
    MainViewModel(const BrandFacts& brand, const QDateTime& nowUtc, QObject* parent = nullptr);
    // Over a stand-in for the chart panel (views shown without one); ChartPanel() is then null.
    MainViewModel(ChartPanelSurface& chart, const BrandFacts& brand, const QDateTime& nowUtc, QObject* parent = nullptr);

    // Called by the chart panel after its live flag changed.
    void OnIsLiveChangedCore(bool isLive);

    // Points at a member, as the next two getters do: callers must not delete it or keep it longer
    // than this model.
    DockViewModel* Dock() { return &_dock; }
    AccountViewModel* AccountPanel() { return &_account; }
    MarketWatchViewModel* MarketWatch() { return &_marketWatch; }
    // No copy of the flag is kept here, so its notification depends on the chart panel calling
    // OnIsLiveChangedCore after each change.
    bool IsLive() const { return _chart->IsLive(); }
    // Passed straight to the chart; nothing is stored or announced by this class.
    void SetDrawingsCount(const QString& text) { _chart->SetDrawingsCount(text); }
    // Returns the owned panel and not _chart, which is known here only as a surface, so QML
    // reading chartPanel must cope with null.
    ChartPanelViewModel* ChartPanel() const { return _ownChart.get(); }
    // The note shown while prices saved from the last session stand in for live ones.
    QString LastKnown() const { return _lastKnown; }
    // One signal serves both the text and the flag derived from it. Writing an empty text is how
    // the note is taken away.
    void SetLastKnown(const QString& v) { Set(_lastKnown, v, &MainViewModel::LastKnownChanged); }
    bool IsLastKnown() const { return !_lastKnown.isEmpty(); }
    // The typed list is for C++ code that fills it; the Model getter below hands QML the same
    // object through its base type. The property is constant, so replacing rows sends no signal
    // from this class.
    ObjectList<EcoRow>& LiveEcoRows() { return _ecoRows; }
    ObjectList<TapeItemViewModel>& LiveTape() { return _tape; }
    // Filled once during construction from the time passed in. This class does not renew the rows
    // as time goes by; SessionRowsAt gives a fresh set for another moment.
    ValueList<KeyRow>& SessionRows() { return _sessionRows; }
    // Filled once during construction, in the order of the keys; F10 has no entry.
    ValueList<FKeyItem>& LiveFKeys() { return _fkeys; }
    ObjectListModel* LiveEcoRowsModel() { return &_ecoRows; }
    ObjectListModel* LiveTapeModel() { return &_tape; }
    ValueListModel* SessionRowsModel() { return &_sessionRows; }
    ValueListModel* LiveFKeysModel() { return &_fkeys; }
    QString CommandPrefix() const { return _brand.CommandPrefix; }
    // The session rows as of now: open sessions "ok", the others "dim" with their next opening.
    static QList<KeyRow> SessionRowsAt(const QDateTime& nowUtc);

    QString TicketSellPrice() const { return _ticketSellPrice; }
    bool IsSigningIn() const { return _isSigningIn; }
    void SetIsSigningIn(bool v) { Set(_isSigningIn, v, &MainViewModel::IsSigningInChanged); }
    // The price arrives as finished text: it is neither parsed nor rounded here, and equal text
    // sends no signal.
    void SetTicketSellPrice(const QString& v) { Set(_ticketSellPrice, v, &MainViewModel::TicketSellPriceChanged); }
    QString TicketBuyPrice() const { return _ticketBuyPrice; }
    void SetTicketBuyPrice(const QString& v) { Set(_ticketBuyPrice, v, &MainViewModel::TicketBuyPriceChanged); }
    QString EcoHeaderRight() const { return _ecoHeaderRight; }
    // The shown header returns this same field under another property, so both signals are needed
    // to refresh both bindings.
    void SetEcoHeaderRight(const QString& v) { Set(_ecoHeaderRight, v, &MainViewModel::EcoHeaderRightChanged, {&MainViewModel::EcoHeaderShownChanged}); }
    QString EcoStatus() const { return _ecoStatus; }
    void SetEcoStatus(const QString& v) { Set(_ecoStatus, v, &MainViewModel::EcoStatusChanged); }
    bool EcoFailed() const { return _ecoFailed; }
    // Independent of the status text: setting one does not change the other, so the writer keeps
    // the two in step.
    void SetEcoFailed(bool v) { Set(_ecoFailed, v, &MainViewModel::EcoFailedChanged); }
    QString EcoNext() const { return _ecoNext; }
    void SetEcoNext(const QString& v) { Set(_ecoNext, v, &MainViewModel::EcoNextChanged); }
    QString BrandName() const { return _brandName; }
    // Stores the text as given. Only the constructor upper-cases, so a caller that wants capitals
    // has to pass them.
    void SetBrandName(const QString& v) { Set(_brandName, v, &MainViewModel::BrandNameChanged); }
    QString AccountMode() const { return _accountMode; }
    // The badge text and its two flags are computed from the mode. The signals go out even while
    // the chart is not live, when the badge stays empty whatever the mode is.
    void SetAccountMode(const QString& v) {
        Set(_accountMode, v, &MainViewModel::AccountModeChanged,
            {&MainViewModel::AccountBadgeChanged, &MainViewModel::AccountBadgeLiveChanged, &MainViewModel::AccountBadgeDemoChanged});
    }
    QString EquityText() const { return _equityText; }
    void SetEquityText(const QString& v) { Set(_equityText, v, &MainViewModel::EquityTextChanged); }
    QString EquityLabel() const { return _equityLabel; }
    // The label is separate from the amount; a writer that changes the currency has to update both
    // texts.
    void SetEquityLabel(const QString& v) { Set(_equityLabel, v, &MainViewModel::EquityLabelChanged); }
    QString MarginLevelText() const { return _marginLevelText; }
    void SetMarginLevelText(const QString& v) { Set(_marginLevelText, v, &MainViewModel::MarginLevelTextChanged); }
    QString UserName() const { return _userName; }
    // Initials are worked out from the name on each read, so their binding refreshes only because
    // the extra signal is listed here.
    void SetUserName(const QString& v) { Set(_userName, v, &MainViewModel::UserNameChanged, {&MainViewModel::UserInitialsChanged}); }
    QImage UserAvatar() const { return _userAvatar; }
    // QImage compares by content, so setting an equal picture again sends nothing, even if it was
    // decoded anew. A null image removes the avatar and turns the flag off.
    void SetUserAvatar(const QImage& v) { Set(_userAvatar, v, &MainViewModel::UserAvatarChanged, {&MainViewModel::HasUserAvatarChanged}); }
    QString UtcClock() const { return _utcClock; }
    void SetUtcClock(const QString& v) { Set(_utcClock, v, &MainViewModel::UtcClockChanged); }
    QString PingText() const { return _pingText; }
    void SetPingText(const QString& v) { Set(_pingText, v, &MainViewModel::PingTextChanged); }
    QString TopDate() const { return _topDate; }
    void SetTopDate(const QString& v) { Set(_topDate, v, &MainViewModel::TopDateChanged); }
    QString TopTime() const { return _topTime; }
    void SetTopTime(const QString& v) { Set(_topTime, v, &MainViewModel::TopTimeChanged); }
    QString UpdateText() const { return _updateText; }
    void SetUpdateText(const QString& v) { Set(_updateText, v, &MainViewModel::UpdateTextChanged); }
    bool UpdateReady() const { return _updateReady; }
    // Does not touch the update text, which has its own setter.
    void SetUpdateReady(bool v) { Set(_updateReady, v, &MainViewModel::UpdateReadyChanged); }
    QString SessionsText() const { return _sessionsText; }
    void SetSessionsText(const QString& v) { Set(_sessionsText, v, &MainViewModel::SessionsTextChanged); }
    QString ClockTip() const { return _clockTip; }
    void SetClockTip(const QString& v) { Set(_clockTip, v, &MainViewModel::ClockTipChanged); }
    QString SessionsHeader() const { return _sessionsHeader; }
    void SetSessionsHeader(const QString& v) { Set(_sessionsHeader, v, &MainViewModel::SessionsHeaderChanged); }
    QString AccountNumber() const { return _accountNumber; }
    void SetAccountNumber(const QString& v) { Set(_accountNumber, v, &MainViewModel::AccountNumberChanged); }
    QString ConnectionState() const { return _connectionState; }
    // The four status properties are all recomputed from this state. A further property that reads
    // it has to be added to this list, or its binding keeps the old value.
    void SetConnectionState(const QString& v) {
        Set(_connectionState, v, &MainViewModel::ConnectionStateChanged,
            {&MainViewModel::StatusBrokerChanged, &MainViewModel::StatusTailChanged, &MainViewModel::StatusBrokerIsBrandChanged,
             &MainViewModel::StatusBrokerIsTextChanged});
    }
    bool FeedStale() const { return _feedStale; }
    // The flag and its text are set separately; clearing the flag leaves the last text in place.
    void SetFeedStale(bool v) { Set(_feedStale, v, &MainViewModel::FeedStaleChanged); }
    QString FeedStaleText() const { return _feedStaleText; }
    void SetFeedStaleText(const QString& v) { Set(_feedStaleText, v, &MainViewModel::FeedStaleTextChanged); }
    bool IsStreamConnected() const { return _isStreamConnected; }
    void SetIsStreamConnected(bool v) { Set(_isStreamConnected, v, &MainViewModel::IsStreamConnectedChanged); }
    QString ChartSymbol() const { return _chartSymbol; }
    // Does not use the Set helper, because the chart's subtitle has to be updated between storing
    // the symbol and announcing it.
    void SetChartSymbol(const QString& v);
    int ChartDigits() const { return _chartDigits; }
    // Not linked to the symbol: changing the symbol leaves the old digits until the writer sets
    // new ones.
    void SetChartDigits(int v) { Set(_chartDigits, v, &MainViewModel::ChartDigitsChanged); }
    QString ChartStatus() const { return _chartStatus; }
    void SetChartStatus(const QString& v) { Set(_chartStatus, v, &MainViewModel::ChartStatusChanged); }
    QString ChartSymbolDescription() const { return _chartSymbolDescription; }
    // A change of symbol does not clear the description, so the writer replaces both. Each call
    // updates the header and, when live, the subtitle, so a mixed pair can show briefly between
    // them.
    void SetChartSymbolDescription(const QString& v);
    bool StmEnabled() const { return _stmEnabled; }
    // The hint names this switch only when at least one hotkey is set; with none it asks for a
    // hotkey whether the switch is on or off.
    void SetStmEnabled(bool v) { Set(_stmEnabled, v, &MainViewModel::StmEnabledChanged, {&MainViewModel::HotkeyHintChanged}); }
    QString BuyHotkey() const { return _buyHotkey; }
    // Kept as text and not checked here. Empty means no hotkey, which is all that the hint looks
    // at.
    void SetBuyHotkey(const QString& v) { Set(_buyHotkey, v, &MainViewModel::BuyHotkeyChanged, {&MainViewModel::HotkeyHintChanged}); }
    QString SellHotkey() const { return _sellHotkey; }
    void SetSellHotkey(const QString& v) { Set(_sellHotkey, v, &MainViewModel::SellHotkeyChanged, {&MainViewModel::HotkeyHintChanged}); }
    int StmScopeIndex() const { return _stmScopeIndex; }
    // Stored without a range check. Value 1 means this symbol only and any other value does not;
    // that flag shares the index's signal, so no extra one is listed.
    void SetStmScopeIndex(int v) { Set(_stmScopeIndex, v, &MainViewModel::StmScopeIndexChanged); }
    int StmDirectionIndex() const { return _stmDirectionIndex; }
    // SmartScope is announced by this same signal, so a change of index refreshes the scope text
    // as well.
    void SetStmDirectionIndex(int v) { Set(_stmDirectionIndex, v, &MainViewModel::StmDirectionIndexChanged); }
    QString StmPartialPct() const { return _stmPartialPct; }
    // Holds the percentage as text, so an unfinished or invalid entry can be stored; nothing is
    // converted or checked here.
    void SetStmPartialPct(const QString& v) { Set(_stmPartialPct, v, &MainViewModel::StmPartialPctChanged); }
    QString StmPartialError() const { return _stmPartialError; }
    // Written apart from the percentage: a new percentage does not clear an old error by itself.
    void SetStmPartialError(const QString& v) { Set(_stmPartialError, v, &MainViewModel::StmPartialErrorChanged); }

    QString EcoHeaderShown() const { return _ecoHeaderRight; }
    QString AccountBadge() const;
    // Compares the badge and not the raw mode, so both this flag and the demo flag are false while
    // the chart is not live. The match is case-sensitive.
    bool AccountBadgeLive() const { return AccountBadge() == QLatin1String("LIVE"); }
    bool AccountBadgeDemo() const { return AccountBadge() == QLatin1String("DEMO"); }
    // Rests on the image being null, so a default-constructed QImage counts as no avatar.
    bool HasUserAvatar() const { return !_userAvatar.isNull(); }
    QString StatusBroker() const;
    QString StatusTail() const;
    bool StatusBrokerIsBrand() const;
    // Completes the brand test: with a broker part exactly one of the two flags is true, and with
    // none both are false. A view can thus choose between brand, plain text and nothing.
    bool StatusBrokerIsText() const { return !StatusBroker().isEmpty() && !StatusBrokerIsBrand(); }
    QString HotkeyHint() const;
    // Scope 0, the starting value, gives false.
    bool StmThisSymbolOnly() const { return _stmScopeIndex == 1; }
    QString SmartScope() const;
    // The brand facts are not changed after construction, so the height stays the same for this
    // model's life.
    double HeaderRowHeight() const { return _brand.ShowsLockup ? 52 : 28; }
    QString MarketWatchTitle() const { return QStringLiteral("MARKET WATCH"); }
    QString ChartHeaderText() const;
    QString UserInitials() const;


    // The docked panel's ticket; the chart's one-click strip and the hotkeys work on it too.
    OrderTicketViewModel* Ticket() { return &_ticket; }

signals:
    // Sent from OnIsLiveChangedCore and not from a setter, since the flag belongs to the chart.
    void IsLiveChanged();
    // Notifies both lastKnown and isLastKnown.
    void LastKnownChanged();
    void IsSigningInChanged();
    void TicketSellPriceChanged();
    void TicketBuyPriceChanged();
    void EcoHeaderRightChanged();
    void EcoStatusChanged();
    void EcoFailedChanged();
    void EcoNextChanged();
    void BrandNameChanged();
    void AccountModeChanged();
    void EquityTextChanged();
    void EquityLabelChanged();
    void MarginLevelTextChanged();
    void UserNameChanged();
    void UserAvatarChanged();
    void UtcClockChanged();
    void PingTextChanged();
    void TopDateChanged();
    void TopTimeChanged();
    void UpdateTextChanged();
    void UpdateReadyChanged();
    void SessionsTextChanged();
    void ClockTipChanged();
    void SessionsHeaderChanged();
    void AccountNumberChanged();
    void ConnectionStateChanged();
    void FeedStaleChanged();
    void FeedStaleTextChanged();
    void IsStreamConnectedChanged();
    void ChartSymbolChanged();
    void ChartDigitsChanged();
    void ChartStatusChanged();
    void ChartSymbolDescriptionChanged();
    void StmEnabledChanged();
    void BuyHotkeyChanged();
    void SellHotkeyChanged();
    // Notifies the index and stmThisSymbolOnly; the next signal does the same for the direction
    // index and smartScope.
    void StmScopeIndexChanged();
    void StmDirectionIndexChanged();
    void StmPartialPctChanged();
    void StmPartialErrorChanged();
    // From here on the signals belong to derived properties, which have no setter. Each must be
    // sent wherever one of its inputs changes.
    void EcoHeaderShownChanged();
    void AccountBadgeChanged();
    void AccountBadgeLiveChanged();
    void AccountBadgeDemoChanged();
    void HasUserAvatarChanged();
    void StatusBrokerChanged();
    void StatusTailChanged();
    void StatusBrokerIsBrandChanged();
    void StatusBrokerIsTextChanged();
    // Has three sources: the switch and either hotkey.
    void HotkeyHintChanged();
    void HeaderRowHeightChanged();
    void MarketWatchTitleChanged();
    // Sent by the symbol and the description setters, before their own signals.
    void ChartHeaderTextChanged();
    void UserInitialsChanged();

private:
    using Signal = void (MainViewModel::*)();
    // Common body of the plain setters. T is deduced from both the field and the value, so the two
    // must have the same type. The extra signals are those of properties derived from the field.
    template <typename T>
    void Set(T& field, const T& value, Signal own, std::initializer_list<Signal> extra = {}) {
        // Stops an equal value from waking bindings, and ends the loop when a two-way binding
        // writes back what it has just read.
        if (field == value)
            return;
        // Must come before the signals, because directly connected handlers call the getters at
        // once and would otherwise read the old value.
        field = value;
        for (Signal s : extra)
            emit(this->*s)();
        // Sent last, so a handler of the field's own signal runs after the derived properties have
        // been announced.
        emit(this->*own)();
    }
    // Joins symbol and description with a middle dot, unlike the header text, which uses two
    // spaces.
    QString LiveChartSub() const;
    // Call it after the field is stored, since it builds the subtitle from the fields and not from
    // an argument.
    void AfterChartSymbolChanged();

    // Shared end of both constructors; _chart has to be set by the time the account panel's zone
    // signal can arrive.
    void Init(const QDateTime& nowUtc);

    // Not an owning pointer. It aims at the owned panel or at the caller's surface, and is null
    // only until the constructor has set it. Most getters and setters use it without a check.
    ChartPanelSurface* _chart = nullptr;
    BrandFacts _brand;
    DockViewModel _dock;
    // Its zone signal is wired to the chart's margin zone during setup.
    AccountViewModel _account;
    MarketWatchViewModel _marketWatch;
    QString _lastKnown;
    ObjectList<EcoRow> _ecoRows;
    ObjectList<TapeItemViewModel> _tape;
    ValueList<KeyRow> _sessionRows;
    ValueList<FKeyItem> _fkeys;

    bool _isSigningIn = false;
    QString _ticketSellPrice, _ticketBuyPrice, _ecoHeaderRight, _ecoStatus;
    bool _ecoFailed = false;
    QString _ecoNext, _brandName;
    // Mode in force until the account's real one is written; it yields no badge before the chart
    // is live.
    QString _accountMode = QStringLiteral("DEMO");
    QString _equityText;
    // Starting label until a writer supplies one; it is not derived from the account.
    QString _equityLabel = QStringLiteral("EQUITY USD");
    QString _marginLevelText, _userName;
    QImage _userAvatar;
    QString _utcClock, _pingText, _topDate, _topTime, _updateText;
    bool _updateReady = false;
    QString _sessionsText;
    QString _clockTip = QStringLiteral("Times in UTC. Settings \u203A Workspace \u203A Time zone.");
    // Placeholder with dashes for the time until the clock text is first written.
    QString _sessionsHeader = QStringLiteral("SESSIONS \u00B7 --:-- UTC");
    QString _accountNumber, _connectionState;
    bool _feedStale = false;
    QString _feedStaleText;
    bool _isStreamConnected = false;
    // The chart can go live before a symbol is written; the subtitle is then "XAUUSD" alone, as
    // the description starts empty.
    QString _chartSymbol = QStringLiteral("XAUUSD");
    // Matches the starting symbol above and is to be set along with any new symbol.
    int _chartDigits = 2;
    QString _chartStatus, _chartSymbolDescription;
    bool _stmEnabled = false;
    QString _buyHotkey, _sellHotkey;
    // Zero in both indexes is the widest choice: not limited to this symbol, and direction ALL.
    int _stmScopeIndex = 0;
    int _stmDirectionIndex = 0;
    QString _stmPartialPct = QStringLiteral("50");
    QString _stmPartialError;
    // Must stay declared before _ownChart. Members are built in declaration order, and the chart
    // panel's constructor takes this ticket; the reverse order on destruction also keeps the
    // ticket alive until the panel is gone.
    OrderTicketViewModel _ticket;
    // Empty when the model was built over a caller's surface. Being the last member, it is
    // destroyed first, while the other members still exist.
    std::unique_ptr<ChartPanelViewModel> _ownChart;
};

}  // namespace ondel::app
