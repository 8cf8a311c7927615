#pragma once

#include "shared/io/Json.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace ondel::backoffice {

// An order the server filled automatically when the dealing desk was switched.
struct FlushedOrder {
    QString OrderId;
    QString AccountNumber;
    QString Status;
    QString Reason;

    bool operator==(const FlushedOrder&) const = default;
};

class DeskToggle {
public:
    // The "flushed" array of a desk-toggle answer; empty for anything else.
    static QList<FlushedOrder> ParseFlushed(const io::JsonElement& body);
    // "auto-fill on · 2 queued orders filled", with the skipped ones named; ok when none was skipped.
    static std::pair<QString, bool> AutoFillMessage(const QList<FlushedOrder>& flushed);
    // The word in place of the desk's mode when it could not be read; none when the mode is known.
    static std::optional<QString> UnreadState(std::optional<bool> dealerOn, int failStatus);
};

}  // namespace ondel::backoffice
