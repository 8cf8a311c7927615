#pragma once

#include <QString>
#include <QStringList>

namespace ondel::client {

// When a downloaded update is offered: once, whatever the sign-in state.
class UpdatePolicy {
public:
    enum class Action { None = 0, OfferUpdate = 1 };

    static Action Decide(bool downloaded, bool signedIn, bool signingIn, bool alreadyOffered);
    static QString Name(Action action);
    // Every combination of the four flags with its decision, one line each.
    static QStringList Table();
};

}  // namespace ondel::client
