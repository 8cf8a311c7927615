#pragma once

// What a staff money press was told, in the change matrix's terms, and whether a person presses it again.
#include "shared/backoffice/money/MoneyDecisions.h"
#include "support/ChangeMatrix.h"

namespace ondel::test {

inline Told MoneyTold(const backoffice::MoneyRun& run) {
    using Kind = backoffice::MoneyRun::Kind;
    switch (run.Outcome) {
    case Kind::Done: return Told::Done;
    case Kind::Unknown: return Told::Unknown;
    case Kind::Busy:
    case Kind::Refused:
    case Kind::Overtaken: return Told::Refused;
    }
    return Told::Unknown;
}

// Again while the outcome is unknown, or after a press that read and sent nothing because it could not tell (the read
// before the send failed, the holds left before could not be read); never once told done or refused, that a booking
// like it names no desk (or, on the press after, that the account still shows it), or that the item left the waiting
// list without saying how.
inline bool PressMoneyAgain(const backoffice::MoneyRun& run) {
    using backoffice::MoneyDecisions;
    return (run.Outcome == backoffice::MoneyRun::Kind::Unknown && run.Error != MoneyDecisions::NotTellable &&
            run.Error != MoneyDecisions::ShownOnAccount && run.Error != MoneyDecisions::DecidedUnseen) ||
           (run.Outcome == backoffice::MoneyRun::Kind::Refused && (run.Error == MoneyDecisions::NotRead || run.Error == MoneyDecisions::HoldsUnread));
}

// Again after every doubtful text, a booking like it that names no desk included; not once told that the account
// shows the change and that a further press books another, as a person who wanted one change stops there.
inline bool PressMoneyAgainAfterEveryDoubt(const backoffice::MoneyRun& run) {
    return PressMoneyAgain(run) || run.Error == backoffice::MoneyDecisions::NotTellable;
}

}  // namespace ondel::test
