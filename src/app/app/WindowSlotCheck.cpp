/*
 * Drives a check of the window from a repeating timer, one small step per tick, so the event loop
 * keeps running between steps. The stage number holds the progress: 0 fills in and submits the
 * sign-in card, 1 waits for the signed-in window, and from 2 on each card takes two stages, one to
 * open it and one to read its slots and close it. Names of unset slots gather in one list until
 * the end or a timeout prints them and sets the exit code.
 */
#include "app/app/WindowSlotCheck.h"

#include "app/app/App.h"
#include "app/services/MarketDataService.h"
#include "app/services/ServiceState.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/OrderTicketViewModel.h"
#include "app/viewmodels/SignInViewModel.h"
#include "app/window/MainWindow.h"
#include "app/window/SignInController.h"
#include "app/window/WindowCards.h"
#include "app/window/WindowSlots.h"
#include "shared_ui/overlays/DialogCard.h"

#include <QCoroTask>

#include <cstdio>
#include <iostream>
#include <string>

namespace ondel::app {

namespace {

// Also the unit in which waiting is counted: time is added up per tick, not read from a clock, so
// slow ticks stretch the limits.
constexpr int StepMs = 100;
constexpr int WaitLimitMs = 30000;

// At the end of the input this gives an empty string, not an error. Trimming also drops a carriage
// return left by the caller.
QString ReadLine() {
    std::string line;
    std::getline(std::cin, line);
    return QString::fromStdString(line).trimmed();
}

}  // namespace

// The application owns the check as its parent; the first step comes one interval after its event
// loop runs.
WindowSlotCheck::WindowSlotCheck(App& app, SignIn signIn) : QObject(&app), _app(app), _signIn(std::move(signIn)) {
    _timer.setInterval(StepMs);
    connect(&_timer, &QTimer::timeout, this, &WindowSlotCheck::Step);
    _timer.start();
}

WindowSlotCheck::~WindowSlotCheck() {
    // The password goes with the check.
    _signIn.Password.fill(QLatin1Char('\0'));
}

WindowSlotCheck::SignIn WindowSlotCheck::ReadSignIn() {
    SignIn s;
    s.Host = ReadLine();
    s.Account = ReadLine();
    s.Password = ReadLine();
    return s;
}

// Moves to the next stage and restarts the count once the condition holds. Otherwise it adds a
// tick, and the 301st failed one in a row (30100 ms) ends the check. The result is false after a
// timeout too, so callers just return.
bool WindowSlotCheck::Waited(bool done, const char* what) {
    if (done) {
        _waitedMs = 0;
        ++_stage;
        return true;
    }
    _waitedMs += StepMs;
    if (_waitedMs > WaitLimitMs)
        Finish(QStringLiteral("timed out waiting for ") + QString::fromLatin1(what));
    return false;
}

void WindowSlotCheck::Step() {
    // Looked up anew on each tick, so no pointer to a window is kept between steps.
    MainWindow* window = MainWindow::Latest();
    if (!window)
        return void(Waited(false, "the window"));
    MarketDataService& market = window->Market();
    const ServiceState& s = market.State();
    WindowCards& cards = window->Cards();
    if (_stage == 0) {
        auto* signIn = qobject_cast<SignInController*>(window->SignIn());
        if (!Waited(signIn && signIn->Vm(), "the sign-in card"))
            return;
        // The host is typed in the card's own editor, as a trader does for a server of their own.
        signIn->Vm()->SetShowHostEditor(true);
        signIn->Vm()->SetHost(_signIn.Host);
        signIn->Vm()->SetAccount(_signIn.Account);
        signIn->Vm()->SetPassword(_signIn.Password);
        // Called by name, so a renamed slot still compiles and only shows up here as a sign-in
        // that never happens.
        QMetaObject::invokeMethod(signIn, "OnSubmit");
        return;
    }
    if (_stage == 1) {
        // The card starts on a server of the last kind used; an account of the other kind is refused once, the
        // card picks its server and clears the password, which is typed again.
        auto* signIn = qobject_cast<SignInController*>(window->SignIn());
        // Recognised by the start of the error text, so a new wording there makes this stage run
        // into its timeout. The flag allows one retry only.
        if (!_retyped && signIn && signIn->Vm() && !signIn->Vm()->Busy() && signIn->Vm()->Password().isEmpty() &&
            signIn->Vm()->Error().startsWith(QStringLiteral("This account belongs to the"))) {
            _retyped = true;
            signIn->Vm()->SetPassword(_signIn.Password);
            QMetaObject::invokeMethod(signIn, "OnSubmit");
            return;
        }
        // Positions and orders must both be there, because the cards below take their ids from the
        // first of each.
        if (Waited(window->PanelsReady() && market.IsLive() && s.Account && !s.Positions.isEmpty() &&
                       !s.Orders.isEmpty() &&
                       window->Vm().Ticket()->HasPrice(),
                   "the signed-in window"))
            _signIn.Password.fill(QLatin1Char('\0'));
        return;
    }
    // Every card of the window, one after the other: it must open, and its own slots must be filled.
    struct Card {
        QString Name;
        std::function<QCoro::Task<>()> Open;
        std::function<ui::DialogCard*()> Dialog;
    };
    const QString position = s.Positions.isEmpty() ? QString() : s.Positions.first().Id;
    const QString symbol = s.Positions.isEmpty() ? QString() : s.Positions.first().Symbol;
    const QString order = s.Orders.isEmpty() ? QString() : s.Orders.first().Id;
    // Built again on every step; the lambdas refer to locals of this call and must not be kept
    // beyond it.
    const QList<Card> all = {
        {QStringLiteral("new-order"), [&] { return cards.OpenNewOrderAsync(QStringLiteral("EURUSD"), {}, {}, std::nullopt); },
         [&] { return cards.NewOrderDialog(); }},
        {QStringLiteral("modify-position"), [&] { return cards.OpenModifyPositionAsync(position); },
         [&] { return cards.ModifyDialog(); }},
        {QStringLiteral("modify-order"), [&] { return cards.OpenModifyOrderAsync(order); },
         [&] { return cards.ModifyOrderDialog(); }},
        {QStringLiteral("modify-all"), [&] { return cards.OpenModifyAllAsync(symbol); }, [&] { return cards.ModifyAllDialog(); }},
        {QStringLiteral("smart-rules"), [&] { return cards.OpenSmartRulesAsync(position); }, [&] { return cards.RulesDialog(); }},
        {QStringLiteral("symbol-spec"), [&] { return cards.OpenSymbolSpecAsync(symbol); }, [&] { return cards.SpecDialog(); }},
        {QStringLiteral("settings"), [&] { return cards.OpenSettingsAsync(); }, [&] { return cards.PrefsDialog(); }},
        {QStringLiteral("alerts"), [&] { return cards.OpenAlertsAsync(symbol, std::nullopt); }, [&] { return cards.AlertsDialog(); }},
    };
    // Stages 2 and 3 give index 0, stages 4 and 5 index 1; with eight cards, stage 18 gives index
    // 8 and ends the check.
    const int index = (_stage - 2) / 2;
    if (index >= all.size())
        return Finish({});
    const Card& card = all[index];
    if ((_stage - 2) % 2 == 0) {
        // Nothing waits for the task here; the next stage polls the dialog instead.
        QCoro::connect(card.Open(), this, [] {});
        ++_stage;
        return;
    }
    ui::DialogCard* dialog = card.Dialog();
    const bool opened = dialog && dialog->IsOpen();
    // The count starts at 0 for each card, so a dialog gets 49 more ticks and is given up at 4900
    // ms.
    if (!opened && _waitedMs + StepMs < 5000) {
        _waitedMs += StepMs;
        return;
    }
    _waitedMs = 0;
    ++_stage;
    if (!opened) {
        // Put among the unset names, so the run goes on with the next card but still ends with
        // code 3.
        _unset << card.Name + QStringLiteral("(did-not-open)");
        return;
    }
    // Read while the dialog is still open, before it is told to close.
    _unset << window->Slots().UnsetOf(card.Name);
    dialog->Close();
}

void WindowSlotCheck::Finish(const QString& problem) {
    _timer.stop();
    // After a timeout there may be no window; then only the names gathered so far are printed.
    if (MainWindow* window = MainWindow::Latest())
        _unset << window->Slots().Unset();
    std::printf("unset window slots: %s\n", _unset.isEmpty() ? "none" : qPrintable(_unset.join(QLatin1Char(' '))));
    if (!problem.isEmpty())
        std::printf("window slot check: %s\n", qPrintable(problem));
    std::fflush(stdout);
    _app.exit(_unset.isEmpty() && problem.isEmpty() ? 0 : 3);
}

}  // namespace ondel::app
