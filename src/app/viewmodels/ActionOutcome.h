#pragma once

#include <QString>

namespace ondel::app {

// The answer of one action a card or panel asked of the terminal service: whether it went through, and the
// text to show.
struct ActionOutcome {
    bool Ok = false;
    QString Text;
    bool operator==(const ActionOutcome&) const = default;
};

}  // namespace ondel::app
