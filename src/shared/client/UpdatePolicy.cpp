/*
 * Decides from four flags whether a downloaded update is offered, and prints that rule as a text
 * table whose rows come from running Decide itself.
 */
#include "shared/client/UpdatePolicy.h"

namespace ondel::client {

// The sign-in flags are unnamed because they don't affect the result: downloaded=true with
// alreadyOffered=false gives OfferUpdate, the other three pairs None.
UpdatePolicy::Action UpdatePolicy::Decide(bool downloaded, bool, bool, bool alreadyOffered) {
    return downloaded && !alreadyOffered ? Action::OfferUpdate : Action::None;
}

QString UpdatePolicy::Name(Action action) {
    return action == Action::OfferUpdate ? QStringLiteral("OfferUpdate") : QStringLiteral("None");
}

QStringList UpdatePolicy::Table() {
    auto flag = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    QStringList lines;
    // The last flag changes fastest, so row 9 of 16 is the first with downloaded=True.
    for (bool downloaded : {false, true})
        for (bool signedIn : {false, true})
            for (bool signingIn : {false, true})
                for (bool offered : {false, true})
                    lines << QStringLiteral("downloaded=%1 signedIn=%2 signingIn=%3 alreadyOffered=%4 -> %5")
                                 .arg(flag(downloaded), flag(signedIn), flag(signingIn), flag(offered),
                                      Name(Decide(downloaded, signedIn, signingIn, offered)));
    return lines;
}

}  // namespace ondel::client
