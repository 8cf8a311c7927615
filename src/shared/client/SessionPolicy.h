#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace ondel::client {

// The three ways of leaving an account: the confirmation, whether the server session is revoked, and what the
// sign-in card keeps afterwards.
class SessionPolicy {
public:
    enum class Leave { SignOut = 0, SignOutAndForget = 1, Switch = 2 };
    struct Plan {
        Leave Kind = Leave::SignOut;
        bool RevokeServerSession = true;
        bool KeepAccountNumber = true;
        bool KeepRememberChoice = true;
        QString ConfirmTitle;
        QString ConfirmText;
        QString ConfirmButton;
        bool operator==(const Plan&) const = default;
    };

    static Plan For(Leave kind);
    static bool DeleteSavedSession(const Plan& plan, const std::optional<QString>& savedUser, const QString& leaving);
    static std::pair<QString, bool> AfterLeave(const Plan& plan, const QString& lastAccount, bool remember);
    static bool SaveSessionAfterSignIn(bool rememberTicked, const QString& cookie) {
        return rememberTicked && !cookie.isEmpty();
    }
    static bool RememberField(bool rememberTicked) { return rememberTicked; }
    static bool LogoutOnClose(bool remember, bool live) { return live && !remember; }
};

// Which failed server call means the server ended the session, and the reason's words.
class SessionLoss {
public:
    static inline const QString Expired = QStringLiteral("Your session has expired. Sign in again.");
    static bool IsLoss(int status, const QString& path);
    static QString ReasonOf(const QString& body);
    static QString Message(const QString& body);
};

// A refused two-factor code, sorted into the cases the sign-in card words differently.
class TwoFactorAnswer {
public:
    enum class Kind { Expired = 0, WrongCode = 1, TooManyAttempts = 2, Other = 3 };
    static inline const QString ExpiredText = QStringLiteral("The code expired. Sign in again.");
    static inline const QString WrongCodeText =
        QStringLiteral("Code not accepted. Enter the current code from your authenticator app.");
    static inline const QString TooManyText = QStringLiteral("Too many attempts. Wait a minute, then sign in again.");
    static Kind Classify(int status, const QString& error);
};

}  // namespace ondel::client
