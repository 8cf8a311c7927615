#pragma once

#include "shared/io/Json.h"

#include <QString>

namespace ondel::api {

// Ticket numbers of server rows, and their "#1234" labels.
class Tickets {
public:
    // "ticket" when it is a JSON number written as a whole number within 64 bits; 0 otherwise.
    static qint64 Read(const io::JsonElement& row);
    // "#" and the number; empty for 0 or less.
    static QString Label(qint64 ticket);
};

}  // namespace ondel::api
