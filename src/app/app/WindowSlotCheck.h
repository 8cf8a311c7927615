#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace ondel::app {

class App;
class MainWindow;

// A check of the first window's wiring, run by the program itself (ONDEL_WINDOW_SLOT_CHECK=1): it signs in
// through its own sign-in card with a server, an account and a password read from standard input, opens every
// card over the signed-in window and says which per-window slots were left unset, then leaves (code 3 when
// any was). The account needs one open position and one pending order for the cards over them.
class WindowSlotCheck : public QObject {
    Q_OBJECT
public:
    struct SignIn {
        QString Host, Account, Password;
    };

    WindowSlotCheck(App& app, SignIn signIn);
    ~WindowSlotCheck() override;

    // Reads the three lines from standard input.
    static SignIn ReadSignIn();

private:
    void Step();
    void Finish(const QString& problem);
    bool Waited(bool done, const char* what);

    App& _app;
    SignIn _signIn;
    QTimer _timer;
    int _stage = 0;
    int _waitedMs = 0;
    bool _retyped = false;
    QStringList _unset;
};

}  // namespace ondel::app
