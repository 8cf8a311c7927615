#pragma once

#include "shared/io/Json.h"

#include <QList>
#include <QString>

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
};

}  // namespace ondel::backoffice
