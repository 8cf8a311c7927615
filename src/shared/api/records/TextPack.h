#pragma once

#include "shared/io/Json.h"

#include <QString>
#include <QVarLengthArray>

#include <string_view>

namespace ondel::api::fields {

// A record's texts written into one string and handed out as slices of it, so that a row with a handful of
// ids, prices and times costs one allocation instead of one each, and one free when it goes. Each slice is an
// ordinary implicitly shared QString (ended by a zero unit, copied before any change); a slice that outlives
// its record keeps the whole string alive. Only non-empty plain ASCII texts join the pack; any other value is
// read on its own, exactly as Text reads it. Targets are set at Finish, in the order they were added, so a
// repeated member's last value wins; a target must stay in place until then.
class TextPack {
public:
    // target = the value's text (a JSON string's, else empty), set at Finish.
    void Text(const io::JsonValue& value, QString& target);
    // Writes the texts and sets every target.
    void Finish();

private:
    struct Piece {
        std::string_view bytes;
        QString* target;
        int own;   // the index of a text read on its own, or -1
    };
    QVarLengthArray<Piece, 16> _pieces;
    QVarLengthArray<QString, 4> _own;
    qsizetype _units = 0;
};

}  // namespace ondel::api::fields
