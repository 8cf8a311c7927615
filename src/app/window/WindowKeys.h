#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QKeyEvent;

namespace ondel::app {

class ChartHost;
class MainViewModel;
class MarketDataService;

// One key combination: a key and the modifiers Ctrl, Shift, Alt and Win (Meta).
struct KeyGesture {
    int Key = 0;
    Qt::KeyboardModifiers Modifiers;
    bool operator==(const KeyGesture& other) const { return Key == other.Key && Modifiers == other.Modifiers; }
};

// The main window's keyboard: function keys F1 to F12 and the two trading hotkeys, which send a market order
// at once with the ticket's hotkey lots and legs while hotkey trading is switched on and the account is live.
// A held hotkey sends once per physical press: auto-repeat is ignored until the key goes up.
class WindowKeys : public QObject {
    Q_OBJECT
public:
    // What the function keys open or focus; the window fills in the ones it has.
    struct Routes {
        std::function<void()> FocusWatchSearch;
        std::function<void()> FocusChart;
        std::function<void()> FocusTicketVolume;
        std::function<void()> OpenAccountDetails;
        std::function<void()> OpenAlerts;
        std::function<void(const QString& symbol, const QString& type, std::optional<double> price)> OpenNewOrder;
        std::function<void()> ResetLayout;
        std::function<void(bool grid)> SetGridMode;
        std::function<void()> OpenSettings;
        // The chart's own keys (drawing tools, undo); true when it took the key. Never asked for a key typed
        // into a text box.
        std::function<bool(int key, Qt::KeyboardModifiers modifiers)> ChartKey;
    };

    static inline const QString FKeyHelp = QStringLiteral(
        "F1 help · F2 market watch search · F3 chart (single) · F4 ticket · F5 positions · F6 economic calendar · "
        "F7 account refresh · F8 alerts · F9 new order · F11 reset layout · F12 settings");
    static constexpr qint64 SplitterQuietMs = 700;

    WindowKeys(MarketDataService& service, MainViewModel& vm, ChartHost& host, QObject* parent = nullptr);

    void SetRoutes(Routes routes) { _routes = std::move(routes); }

    // A key that reached the window unhandled; true when it was taken. `fromTextBox`: the focus is in a text box.
    bool KeyPressed(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat, bool fromTextBox);
    // The window lost the keyboard: a key held now is never seen released, so none counts as held.
    void ReleaseAll() { _held.clear(); }
    void KeyReleased(int key, bool autoRepeat);
    bool KeyPressed(const QKeyEvent& event, bool fromTextBox);
    void KeyReleased(const QKeyEvent& event);

    // "F1" … "F12": the note shown, or empty for F10 and any other name.
    QString RouteFKey(const QString& key);

    static std::optional<KeyGesture> ParseGesture(const QString& text);
    static QString GestureText(const KeyGesture& gesture);
    static bool GestureHit(const KeyGesture& gesture, int key, Qt::KeyboardModifiers modifiers);
    // Why the text cannot be a hotkey beside the other one; none when it can.
    static std::optional<QString> Check(const QString& text, const std::optional<KeyGesture>& other);

    // The ticket panel's HOTKEYS block: keys captured, the switch pressed.
    void HotkeysChanged();
    void StmToggleRequested();
    // A splitter was pressed or double-clicked: a switch toggle right after it is ignored.
    void NoteSplitterGesture();
    // Reads the saved hotkeys (at start, and when another account's preferences apply).
    void LoadHotkeys();
    bool SubmitHotkey(const QString& side);

    std::optional<KeyGesture> BuyGesture() const { return _buy; }
    std::optional<KeyGesture> SellGesture() const { return _sell; }

private:
    qint64 NowMs() const;
    void Note(bool ok, const QString& text);

    MarketDataService& _service;
    MainViewModel& _vm;
    ChartHost& _host;
    Routes _routes;
    std::optional<KeyGesture> _buy, _sell;
    QSet<int> _held;  // hotkeys down since their press sent
    qint64 _splitterGestureMs = 0;
};

}  // namespace ondel::app
