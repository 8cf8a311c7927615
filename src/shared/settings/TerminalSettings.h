/*
 * Defines the settings values with their defaults, and the two Visit lists that map them to file
 * keys. One list serves both directions: a visitor that writes or reads is called with each key
 * and a reference to its member. Values that follow an account exist twice, as live members of
 * TerminalSettings and as a section in Accounts; Capture and Apply copy between the two. Load
 * first, then UseAccount once the account is known, and call Save after changing members. A failed
 * write is announced through SettingsEvents.
 */
#pragma once

#include "shared/io/Json.h"
#include "shared/io/SafeJsonFile.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace ondel::settings {

using TextMap = QMap<QString, QString>;

// One trading account's section of the settings: what follows the signed-in account.
struct AccountTradingPrefs {
    bool ConfirmSlTpDrag = true;
    bool ConfirmChartOrders = true;
    bool ConfirmAlerts = true;
    bool ConfirmTicketOrders = true;
    // Starts as present but empty text; Apply treats an absent hotkey in the same way as an empty
    // one.
    std::optional<QString> BuyHotkey = QString();
    std::optional<QString> SellHotkey = QString();
    std::optional<TextMap> TradeComments = TextMap();
    std::optional<TextMap> TradeOrigins = TextMap();
    // From here on members start absent, which lets a section say nothing about a value. Apply
    // then keeps the current switch or size, but resets HistorySort to empty and SoundVolume to
    // 100.
    std::optional<bool> ShowEma;
    std::optional<bool> ShowOneClickPanel;
    std::optional<bool> CrosshairSync;
    std::optional<double> LayoutLeftWidth;
    std::optional<double> LayoutRightWidth;
    std::optional<double> LayoutBottomHeight;
    std::optional<double> LayoutLeftBottomHeight;
    std::optional<double> LayoutRightBottomHeight;
    std::optional<double> LayoutStmHeight;
    // Belongs to the section's own heights and is independent of the top-level number;
    // MigrateLayouts reads an absent value as 0.
    std::optional<int> LayoutVersion;
    std::optional<QString> HistorySort;
    std::optional<int> SoundVolume;

    // Absent and zero differ here: a section with no LayoutLeftWidth is not equal to one holding
    // 0.
    bool operator==(const AccountTradingPrefs&) const = default;

    // The strings are the keys in the file and the order of calls is the order in which they are
    // written. A member left out is neither saved nor loaded, and a changed key loses the value
    // stored under the old one.
    template <class V>
    void Visit(V& v) {
        v("ConfirmSlTpDrag", ConfirmSlTpDrag); v("ConfirmChartOrders", ConfirmChartOrders);
        v("ConfirmAlerts", ConfirmAlerts); v("ConfirmTicketOrders", ConfirmTicketOrders);
        v("BuyHotkey", BuyHotkey); v("SellHotkey", SellHotkey);
        v("TradeComments", TradeComments); v("TradeOrigins", TradeOrigins);
        v("ShowEma", ShowEma); v("ShowOneClickPanel", ShowOneClickPanel); v("CrosshairSync", CrosshairSync);
        v("LayoutLeftWidth", LayoutLeftWidth); v("LayoutRightWidth", LayoutRightWidth);
        v("LayoutBottomHeight", LayoutBottomHeight); v("LayoutLeftBottomHeight", LayoutLeftBottomHeight);
        v("LayoutRightBottomHeight", LayoutRightBottomHeight); v("LayoutStmHeight", LayoutStmHeight);
        v("LayoutVersion", LayoutVersion); v("HistorySort", HistorySort); v("SoundVolume", SoundVolume);
    }
};

// A stored account section, each member in its own kind (io/TypedJson.h); throws io::JsonWrongKind otherwise.
void ReadTyped(const io::JsonElement& e, AccountTradingPrefs& out);

// The process-wide event of a failed settings write (raised on the writer's thread).
class SettingsEvents : public QObject {
    Q_OBJECT
public:
    static SettingsEvents& Instance();
signals:
    // Save also raises this on its caller's thread when it fails before queuing. Receivers that
    // touch the user interface need a queued or automatic connection, not a direct one.
    void SaveFailed(const QString& error);
};

// The terminal's preferences and their file "settings.json" in the data folder. Properties are plain members;
// callers change them and call Save.
class TerminalSettings {
public:
    bool ConfirmSlTpDrag = true;
    bool ConfirmChartOrders = true;
    bool ConfirmAlerts = true;
    bool ConfirmTicketOrders = true;
    // Elements are optional so that an unset cell keeps its place in the list; it is written as
    // null.
    QList<std::optional<QString>> GridSymbols = {std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    QList<std::optional<QString>> GridTimeframes = {QStringLiteral("H1"), QStringLiteral("H1"), QStringLiteral("H1"),
                                                    QStringLiteral("H1")};
    QString LastHost;
    QString LastAccount;
    bool RememberMe = false;
    QString LastAccountMode;
    QStringList RecentHosts;
    bool CrosshairSync = true;
    bool SlTpTagPnlAlways = false;
    TextMap AccountServers;
    TextMap AccountPlans;
    TextMap AccountNames;
    QString LastServerName;
    // Optional because 0 is a valid screen coordinate and cannot stand for "no position stored".
    std::optional<double> WindowX;
    std::optional<double> WindowY;
    double WindowWidth = 0;
    double WindowHeight = 0;
    bool WindowMaximized = false;
    bool ConnectSound = false;
    bool DisconnectSound = true;
    int SoundVolume = 100;
    bool SoftwareRendering = false;
    bool Diagnostics = false;
    QString DiagnosticsSince;
    // One of "Each", "Grouped" or "Off"; MigratePositionLines turns any other text into "Each" on
    // load.
    QString PositionLines = QStringLiteral("Each");
    bool ShowBidAskLine = false;
    bool ShowTradeHistory = true;
    double SubpaneHeight = 96;
    QString VolumeUpColor;
    QString ChartStyle = QStringLiteral("candles");
    QString VolumeDownColor;
    io::JsonElement Canvas;                         // the chart canvas options, kept as their JSON object
    std::optional<QString> LegacyPositionLabels;    // key "PositionLabels"; absent from the file when unset
    QString TimeZone = QStringLiteral("UTC");
    QString PositionsView = QStringLiteral("BySymbol");
    QString HistoryView;
    QString HistorySort;
    double LayoutLeftWidth = 0;
    double LayoutRightWidth = 0;
    // A plain number has no absent state, so a height that migration drops ends up as 0.
    double LayoutBottomHeight = 0;
    bool ShowEma = false;
    bool ShowOneClickPanel = true;
    bool MwShowSpread = true;
    bool MwShowHighLow = false;
    bool MwShowChange = true;
    QStringList EcoCountries;
    QString EcoMinImpact = QStringLiteral("LOW");
    QString BuyHotkey;
    QString SellHotkey;
    TextMap TradeComments;
    QMap<QString, TextMap> TableColumns;
    TextMap TradeOrigins;
    QMap<QString, qint64> TradeNotesSeen;
    double LayoutLeftBottomHeight = 0;
    double LayoutStmHeight = 0;
    double LayoutRightBottomHeight = 0;
    // Starts at 0, below PanelLayout::LayoutVersion, so settings that never had a number go
    // through migration once.
    int LayoutVersion = 0;
    QString Theme = QStringLiteral("light");
    // Keyed by AccountKey. The active account's entry lags behind the live members until Save or
    // UseAccount captures them.
    QMap<QString, AccountTradingPrefs> Accounts;

    // Not stored.
    QString ActiveAccountKey;
    io::SafeJsonFile::Source LoadedFrom = io::SafeJsonFile::Source::None;
    // Message from the last load; LoadFrom fills it instead of throwing, so check it to learn why
    // defaults are in use.
    QString LoadProblem;
    // Outcome of the last finished write, empty after a success. Save only queues the write, so
    // right after it this can still show the earlier result.
    QString LastSaveError() const { return _state->LastSaveError; }

    // Raised at the end of an account switch.
    std::function<void()> AccountApplied;

    TerminalSettings();

    static TerminalSettings Load();
    static TerminalSettings LoadFrom(const QString& path);
    void Save();
    // Calls Dir, so asking for the path also creates the data folder.
    static QString PathFor();
    static QString Dir();

    // Ends with a save and then AccountApplied, so a callback finds the new values in place. The
    // live members must hold the outgoing account's values on entry.
    void UseAccount(const QString& host, const QString& account);
    AccountTradingPrefs Capture() const;
    void Apply(const AccountTradingPrefs& section);
    void MigrateLayouts();
    void MigratePositionLines();

    // The file's exact text for these values, and the strict reading of such a text (none: not valid).
    QByteArray ToJson() const;
    // Returns none only for the JSON text null; invalid JSON throws io::JsonWrongKind.
    static std::optional<TerminalSettings> FromJson(const QString& text);

    static QString AccountKey(const QString& host, const QString& account);

    // Where Save writes; empty: PathFor(). Tests point it elsewhere.
    QString SavePath;

    template <class V>
    void Visit(V& v);

private:
    // Kept apart from the settings so that a write callback can check whether it still exists
    // through a weak pointer.
    struct SaveState {
        QString LastSaveError;
    };
    void Report(const QString& error);
    // Copying a TerminalSettings copies this pointer, so both objects then share one last error.
    std::shared_ptr<SaveState> _state = std::make_shared<SaveState>();
};

// Same contract as the section's Visit. It stays in the header as a template, so any visitor type
// can be used with it.
template <class V>
void TerminalSettings::Visit(V& v) {
    v("ConfirmSlTpDrag", ConfirmSlTpDrag); v("ConfirmChartOrders", ConfirmChartOrders);
    v("ConfirmAlerts", ConfirmAlerts); v("ConfirmTicketOrders", ConfirmTicketOrders);
    v("GridSymbols", GridSymbols); v("GridTimeframes", GridTimeframes);
    v("LastHost", LastHost); v("LastAccount", LastAccount); v("RememberMe", RememberMe);
    v("LastAccountMode", LastAccountMode); v("RecentHosts", RecentHosts); v("CrosshairSync", CrosshairSync);
    v("SlTpTagPnlAlways", SlTpTagPnlAlways); v("AccountServers", AccountServers); v("AccountPlans", AccountPlans);
    v("AccountNames", AccountNames); v("LastServerName", LastServerName); v("WindowX", WindowX);
    v("WindowY", WindowY); v("WindowWidth", WindowWidth); v("WindowHeight", WindowHeight);
    v("WindowMaximized", WindowMaximized); v("ConnectSound", ConnectSound); v("DisconnectSound", DisconnectSound);
    v("SoundVolume", SoundVolume); v("SoftwareRendering", SoftwareRendering); v("Diagnostics", Diagnostics);
    v("DiagnosticsSince", DiagnosticsSince); v("PositionLines", PositionLines); v("ShowBidAskLine", ShowBidAskLine);
    v("ShowTradeHistory", ShowTradeHistory); v("SubpaneHeight", SubpaneHeight); v("VolumeUpColor", VolumeUpColor);
    v("ChartStyle", ChartStyle); v("VolumeDownColor", VolumeDownColor); v("Canvas", Canvas);
    // The key differs from the member's name, and Writer tests for exactly this key to leave it
    // out when unset; change both together.
    v("PositionLabels", LegacyPositionLabels); v("TimeZone", TimeZone); v("PositionsView", PositionsView);
    v("HistoryView", HistoryView); v("HistorySort", HistorySort); v("LayoutLeftWidth", LayoutLeftWidth);
    v("LayoutRightWidth", LayoutRightWidth); v("LayoutBottomHeight", LayoutBottomHeight); v("ShowEma", ShowEma);
    v("ShowOneClickPanel", ShowOneClickPanel); v("MwShowSpread", MwShowSpread); v("MwShowHighLow", MwShowHighLow);
    v("MwShowChange", MwShowChange); v("EcoCountries", EcoCountries); v("EcoMinImpact", EcoMinImpact);
    v("BuyHotkey", BuyHotkey); v("SellHotkey", SellHotkey); v("TradeComments", TradeComments);
    v("TableColumns", TableColumns); v("TradeOrigins", TradeOrigins); v("TradeNotesSeen", TradeNotesSeen);
    v("LayoutLeftBottomHeight", LayoutLeftBottomHeight); v("LayoutStmHeight", LayoutStmHeight);
    v("LayoutRightBottomHeight", LayoutRightBottomHeight); v("LayoutVersion", LayoutVersion); v("Theme", Theme);
    // Each section is written through its own Visit, so keys such as "ShowEma" occur once at the
    // top level and again inside each account.
    v("Accounts", Accounts);
}

}  // namespace ondel::settings
