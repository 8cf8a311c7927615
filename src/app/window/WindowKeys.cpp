/*
 * Takes the keys that reach the window and offers them first to the function-key routes, then to
 * the chart, then to the buy and sell hotkeys. Hotkey text is parsed into the gestures _buy and
 * _sell, and LoadHotkeys and HotkeysChanged keep these in step with the settings and the view
 * model; until one of them has run, no hotkey matches. A matching press passes the _held set,
 * which lets a key send once until it is released, and reaches SubmitHotkey. That prepares the
 * docked ticket's order and hands the send to the chart host as a coroutine.
 */
#include "app/window/WindowKeys.h"

#include "app/services/CalendarFeed.h"
#include "app/services/MarketDataService.h"
#include "app/services/MarketSide.h"
#include "app/services/OrderChanges.h"
#include "app/services/OrderSend.h"
#include "app/services/ServiceState.h"
#include "app/services/SmartRulesEngine.h"
#include "app/services/TradingJournal.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/TicketFormSupport.h"
#include "app/window/ChartHost.h"
#include "app/window/WindowActions.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QMetaEnum>
#include <QPointer>

namespace ondel::app {

namespace {

// ParseGesture can set only these four flags, so a press masked with them can be compared with a
// gesture by plain equality.
constexpr Qt::KeyboardModifiers GestureModifiers =
    Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

// Relies on the toolkit numbering F1 to F12 consecutively, as does the label arithmetic in
// KeyPressed.
bool IsFunctionKey(int key) { return key >= Qt::Key_F1 && key <= Qt::Key_F12; }

// A key named as the toolkit names it, without regard to case: "Space", "Escape", "F5", "PageUp" …
std::optional<int> KeyByName(const QString& name) {
    // The enum's own names are searched first, so "pageup" finds Key_PageUp without a table to
    // maintain here.
    const QMetaEnum keys = QMetaEnum::fromType<Qt::Key>();
    const QString wanted = QStringLiteral("Key_") + name;
    for (int i = 0; i < keys.keyCount(); ++i)
        if (wanted.compare(QLatin1String(keys.key(i)), Qt::CaseInsensitive) == 0)
            return keys.value(i);
    // Short names such as "Esc", "Del" or "Return".
    const QKeySequence sequence = QKeySequence::fromString(name, QKeySequence::PortableText);
    // A sequence can hold several chords, as "A, B" does; only a single chord without modifiers
    // names one key. Text the toolkit does not know can still come out as Key_unknown, which
    // ParseGesture turns away.
    if (sequence.count() == 1) {
        const QKeyCombination combination = sequence[0];
        if (combination.keyboardModifiers() == Qt::NoModifier)
            return int(combination.key());
    }
    return std::nullopt;
}

}  // namespace

WindowKeys::WindowKeys(MarketDataService& service, MainViewModel& vm, ChartHost& host, QObject* parent)
    : QObject(parent), _service(service), _vm(vm), _host(host) {}

qint64 WindowKeys::NowMs() const { return _service.State().Ui->Time().MonotonicMs(); }

void WindowKeys::Note(bool ok, const QString& text) { _host.Report(ok, text); }

// -- gestures ---------------------------------------------------------------------------------------------

std::optional<KeyGesture> WindowKeys::ParseGesture(const QString& text) {
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // Empty pieces are dropped, so "Ctrl++B" reads as Ctrl+B, and a text of plus signs alone has
    // no key and gives none.
    QStringList parts;
    for (const QString& part : text.split(u'+'))
        if (!part.trimmed().isEmpty())
            parts.append(part.trimmed());
    if (parts.isEmpty())
        return std::nullopt;
    KeyGesture gesture;
    // Every part but the last has to be a modifier. "Ctrl+K+S" is refused as a whole because K is
    // not one; a modifier named twice does no harm.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QString word = parts[i].toLower();
        if (word == u"ctrl" || word == u"control")
            gesture.Modifiers |= Qt::ControlModifier;
        else if (word == u"shift")
            gesture.Modifiers |= Qt::ShiftModifier;
        else if (word == u"alt")
            gesture.Modifiers |= Qt::AltModifier;
        else if (word == u"win" || word == u"meta")
            gesture.Modifiers |= Qt::MetaModifier;
        else
            return std::nullopt;
    }
    const QString key = parts.last();
    std::optional<int> code;
    // The limit of 128 matters because isDigit and isLetter also accept other scripts, for which
    // the offset from '0' or 'A' would give a wrong code. Within it, "7" becomes Key_0 + 7 and "b"
    // becomes Key_A + 1, which is Key_B. "D7" is another spelling of the 7 key.
    if (key.size() == 1 && key[0].isDigit() && key[0].unicode() < 128)
        code = Qt::Key_0 + (key[0].unicode() - '0');
    else if (key.size() == 1 && key[0].isLetter() && key[0].unicode() < 128)
        code = Qt::Key_A + (key[0].toUpper().unicode() - 'A');
    else if (key.size() == 2 && key[0].toUpper() == u'D' && key[1].isDigit())
        code = Qt::Key_0 + (key[1].unicode() - '0');
    else {
        // A longer number is taken as a raw key code and accepted only if the enum names it: "32"
        // gives Key_Space.
        bool numeric = false;
        const int value = key.toInt(&numeric);
        if (numeric)
            code = QMetaEnum::fromType<Qt::Key>().valueToKey(value) ? std::optional(value) : std::nullopt;
        else
            code = KeyByName(key);
    }
    if (!code || *code == Qt::Key_unknown || *code == 0)
        return std::nullopt;
    gesture.Key = *code;
    return gesture;
}

// Modifiers come out in a fixed order, so one gesture has one text however it was typed:
// "shift+control+b" becomes "Ctrl+Shift+B". This is the form HotkeysChanged stores.
QString WindowKeys::GestureText(const KeyGesture& g) {
    QStringList parts;
    if (g.Modifiers & Qt::ControlModifier)
        parts << QStringLiteral("Ctrl");
    if (g.Modifiers & Qt::ShiftModifier)
        parts << QStringLiteral("Shift");
    if (g.Modifiers & Qt::AltModifier)
        parts << QStringLiteral("Alt");
    if (g.Modifiers & Qt::MetaModifier)
        parts << QStringLiteral("Win");
    // Portable text is not translated, so a stored hotkey does not depend on the interface
    // language.
    parts << QKeySequence(g.Key).toString(QKeySequence::PortableText);
    return parts.join(u'+');
}

// The modifiers must match exactly: Ctrl+Shift+B does not trigger a gesture of Ctrl+B.
bool WindowKeys::GestureHit(const KeyGesture& g, int key, Qt::KeyboardModifiers modifiers) {
    // The keypad's digits come as the top-row codes with the keypad flag, which is not a modifier here.
    if ((modifiers & GestureModifiers) != g.Modifiers)
        return false;
    return key == g.Key;
}

std::optional<QString> WindowKeys::Check(const QString& text, const std::optional<KeyGesture>& other) {
    // Empty text is no problem to report: it leaves the hotkey unset.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const auto g = ParseGesture(text);
    if (!g)
        return u'\'' + text + QStringLiteral("' is not a key");
    const QString shown = GestureText(*g);
    if (g->Modifiers == Qt::NoModifier && IsFunctionKey(g->Key))
        return shown + QStringLiteral(" already opens a panel");
    // Modifiers are not looked at here, so Ctrl+Space is refused just like Space.
    switch (g->Key) {
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Space:
    case Qt::Key_Delete:
        return shown + QStringLiteral(" is reserved");
    default:
        break;
    }
    // Parsed gestures are compared, not texts, so "ctrl+b" and "Control+B" count as the same
    // hotkey.
    if (other && *other == *g)
        return shown + QStringLiteral(" is already the other hotkey");
    return std::nullopt;
}

// -- keys -------------------------------------------------------------------------------------------------

// A hotkey names the key, not the layout's symbol: Shift+7 is the 7 key, whatever it prints.
bool WindowKeys::KeyPressed(const QKeyEvent& event, bool fromTextBox) {
    return KeyPressed(TicketFormSupport::KeyOf(event.key(), event.nativeScanCode()), event.modifiers(), event.isAutoRepeat(),
                      fromTextBox);
}

void WindowKeys::KeyReleased(const QKeyEvent& event) {
    // The release needs the same KeyOf mapping as the press; with a different code the key would
    // stay in _held and its next press would be dropped.
    KeyReleased(TicketFormSupport::KeyOf(event.key(), event.nativeScanCode()), event.isAutoRepeat());
}

bool WindowKeys::KeyPressed(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat, bool fromTextBox) {
    // Function keys come before every other test, so they also work from a text box and while the
    // account is not live. The number is an offset: Key_F5 - Key_F1 + 1 is 5, giving "F5".
    if (IsFunctionKey(key)) {
        RouteFKey(QStringLiteral("F") + QString::number(key - Qt::Key_F1 + 1));
        return true;
    }
    // The chart's keys never act on what is typed into a box (Ctrl+Z in the lot box is the box's own).
    if (!fromTextBox && _routes.ChartKey && _routes.ChartKey(key, modifiers))
        return true;
    if (!_vm.IsLive() || fromTextBox)
        return false;
    // Buy is tested first and wins if both gestures are equal.
    QString side;
    if (_buy && GestureHit(*_buy, key, modifiers))
        side = QStringLiteral("BUY");
    else if (_sell && GestureHit(*_sell, key, modifiers))
        side = QStringLiteral("SELL");
    if (side.isEmpty())
        return false;
    // One send per physical press: repeats of a held key are taken and dropped.
    if (autoRepeat || _held.contains(key))
        return true;
    // The key is marked before the submit and stays marked even if that refuses, so a refusal is
    // noted once per press. The set holds key codes without modifiers: with Ctrl+B and Shift+B as
    // the two hotkeys, B must go up before the other can send.
    _held.insert(key);
    SubmitHotkey(side);
    return true;
}

void WindowKeys::KeyReleased(int key, bool autoRepeat) {
    // Releases flagged as auto-repeat can arrive while the key is still physically down, so they
    // do not end the hold.
    if (!autoRepeat)
        _held.remove(key);
}

QString WindowKeys::RouteFKey(const QString& key) {
    // A route the window left empty is skipped instead of being called, since calling an empty
    // std::function throws.
    const auto call = [](const std::function<void()>& f) {
        if (f)
            f();
    };
    QString note;
    if (key == u"F1") {
        note = FKeyHelp;
    } else if (key == u"F2") {
        call(_routes.FocusWatchSearch);
        note = QStringLiteral("F2 · market watch search");
    } else if (key == u"F3") {
        if (_routes.SetGridMode)
            _routes.SetGridMode(false);
        call(_routes.FocusChart);
        note = QStringLiteral("F3 · chart (single)");
    } else if (key == u"F4") {
        call(_routes.FocusTicketVolume);
        note = QStringLiteral("F4 · ticket volume");
    } else if (key == u"F5") {
        _vm.Dock()->SetActiveTab(QStringLiteral("POS"));
        note = QStringLiteral("F5 · positions");
    } else if (key == u"F6") {
        QCoro::connect(_service.Market().EcoCalendar().RefreshCalendarAsync(), this, [] {});
        note = QStringLiteral("F6 · economic calendar refreshed");
    } else if (key == u"F7") {
        call(_routes.OpenAccountDetails);
        note = QStringLiteral("F7 · account details");
    } else if (key == u"F8") {
        call(_routes.OpenAlerts);
        note = QStringLiteral("F8 · alerts");
    } else if (key == u"F9") {
        // The new order takes over the docked ticket's type and price only if that ticket is on
        // the chart's symbol and is not a market order. Otherwise the type stays empty and the
        // price unset.
        const QString symbol = _vm.ChartSymbol();
        OrderTicketViewModel& ticket = *_vm.Ticket();
        QString type;
        std::optional<double> price;
        if (ticket.Symbol().compare(symbol, Qt::CaseInsensitive) == 0 && !ticket.IsMarket()) {
            type = ticket.OrderType();
            price = OrderTicketViewModel::Parse(ticket.Price());
        }
        if (_routes.OpenNewOrder)
            _routes.OpenNewOrder(symbol, type, price);
        note = QStringLiteral("F9 · new order");
    } else if (key == u"F11") {
        call(_routes.ResetLayout);
        if (_routes.SetGridMode)
            _routes.SetGridMode(false);
        note = QStringLiteral("Layout reset");
    } else if (key == u"F12") {
        call(_routes.OpenSettings);
        note = QStringLiteral("F12 · settings");
    }
    if (!note.isEmpty())
        Note(true, note);
    return note;
}

// -- hotkeys ----------------------------------------------------------------------------------------------

void WindowKeys::HotkeysChanged() {
    settings::TerminalSettings& settings = _service.State().Settings;
    const QString buyText = _vm.BuyHotkey().trimmed();
    const QString sellText = _vm.SellHotkey().trimmed();
    const auto buy = buyText.isEmpty() ? std::nullopt : ParseGesture(buyText);
    const auto sell = sellText.isEmpty() ? std::nullopt : ParseGesture(sellText);
    // Both texts are checked before anything is stored, so the pair changes together or not at
    // all. The first call already finds a clash between the two.
    auto problem = Check(buyText, sell);
    if (!problem)
        problem = Check(sellText, buy);
    if (problem) {
        Note(false, QStringLiteral("hotkey not set: ") + *problem);
        // On refusal the boxes go back to the stored texts, while _buy and _sell were not touched
        // and keep working as before.
        _vm.SetBuyHotkey(settings.BuyHotkey);
        _vm.SetSellHotkey(settings.SellHotkey);
        return;
    }
    _buy = buy;
    _sell = sell;
    // The stored text is rebuilt from the gesture and shown again, so an entry of "ctrl+b" turns
    // into "Ctrl+B" in the panel too.
    settings.BuyHotkey = buy ? GestureText(*buy) : QString();
    settings.SellHotkey = sell ? GestureText(*sell) : QString();
    _vm.SetBuyHotkey(settings.BuyHotkey);
    _vm.SetSellHotkey(settings.SellHotkey);
    settings.Save();
    const auto shown = [](const QString& t) { return t.isEmpty() ? QStringLiteral("unset") : t; };
    Note(true, QStringLiteral("hotkeys: buy ") + shown(settings.BuyHotkey) + QStringLiteral(", sell ") + shown(settings.SellHotkey));
}

void WindowKeys::NoteSplitterGesture() { _splitterGestureMs = NowMs(); }

void WindowKeys::StmToggleRequested() {
    // Zero means no splitter gesture so far. With one noted at 10000 ms, a toggle at 10500 is
    // ignored, and one at 10700 goes through because 700 is not below the limit.
    if (_splitterGestureMs > 0 && NowMs() - _splitterGestureMs < SplitterQuietMs)
        return;
    const bool on = !_vm.StmEnabled();
    // The view model's flag gates SubmitHotkey and the engine's covers the smart rules, so both
    // must be set together.
    _vm.SetStmEnabled(on);
    _service.Rules().SetStmEnabled(on);
    Note(true, on ? QStringLiteral("Hotkeys ON · they send the SL / TP shown · smart rules active")
                  : QStringLiteral("Hotkeys OFF · smart rules paused too"));
}

void WindowKeys::LoadHotkeys() {
    settings::TerminalSettings& settings = _service.State().Settings;
    // Saved text that no longer parses, or that names Cancel or Backspace, is cleared in the
    // settings object. Save is not called here.
    const auto keep = [](QString& text) {
        if (text.isEmpty())
            return;
        const auto g = ParseGesture(text);
        if (!g || g->Key == Qt::Key_Cancel || g->Key == Qt::Key_Backspace)
            text.clear();
    };
    keep(settings.BuyHotkey);
    keep(settings.SellHotkey);
    _vm.SetBuyHotkey(settings.BuyHotkey);
    _vm.SetSellHotkey(settings.SellHotkey);
    // Cleared or empty text parses to none, so this also drops a gesture left from previously
    // loaded settings.
    _buy = ParseGesture(settings.BuyHotkey);
    _sell = ParseGesture(settings.SellHotkey);
}

// True means the send was started, not that the order went through; false means it was stopped
// here, with the reason noted.
bool WindowKeys::SubmitHotkey(const QString& side) {
    if (!_vm.StmEnabled()) {
        Note(false, trading::SmartTradeManagerGate::HotkeyOffNotice(side));
        return false;
    }
    OrderTicketViewModel& ticket = *_vm.Ticket();
    auto prepared = ticket.PrepareOrder(side, true, true);
    if (!prepared) {
        Note(false, QStringLiteral("hotkey ") + side + QStringLiteral(": ") + ticket.Error());
        return false;
    }
    prepared->Source = QStringLiteral("hotkey");
    // Written before the send, so the attempt is in the journal whatever its outcome.
    _service.Journal().Journal(QStringLiteral("Hotkey ") + side + QStringLiteral(" · ") + prepared->Summary, QStringLiteral("local"));
    // Label and order are fixed now, so editing the hotkey or the ticket during the send does not
    // change them.
    const QString label = side == u"BUY" ? _vm.BuyHotkey() : _vm.SellHotkey();
    const PreparedOrder order = WindowActions::TicketSend(*prepared);
    // The window may close while the order is under way: the origin is noted only while the service lives.
    QPointer<MarketDataService> service = &_service;
    auto task = _host.RunAction([service, order, label]() -> QCoro::Task<ActionOutcome> {
        // The inner lambda captures nothing and takes its data as parameters, which the coroutine
        // frame copies. With captures, the coroutine would read them from a lambda object that may
        // be gone after the first suspension.
        return [](QPointer<MarketDataService> service, PreparedOrder order, QString label) -> QCoro::Task<ActionOutcome> {
            auto task = service->Send().PlaceTicketOrderAsync(order);
            const auto r = co_await std::move(task);
            if (r.second && service)
                service->Changes().SetOrigin(service->State().LastFilledPositionId, label + QStringLiteral(" hotkey"));
            co_return ActionOutcome{r.second, r.first};
        }(service, order, label);
    });
    QCoro::connect(std::move(task), this, [](auto&&) {});
    return true;
}

}  // namespace ondel::app
