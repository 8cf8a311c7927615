#pragma once

#include "shared/io/Json.h"

#include <QString>
#include <QVarLengthArray>

#include <string_view>

namespace ondel::api::fields {

// A record's texts written into one string and handed out as slices of it, so that a row with a handful of
// ids, prices and times costs no allocation of its own: the records a thread reads take turns of one shared
// block. Each slice is an ordinary implicitly shared QString (ended by a zero unit, copied before any change);
// a slice that outlives its record keeps the whole block (a few KiB) alive. Only non-empty plain ASCII texts join the pack; any other value is
// read on its own, exactly as Text reads it. Targets are set at Finish, in the order they were added, so a
// repeated member's last value wins; a target must stay in place until then.
class TextPack {
public:
    // target = the value's text (a JSON string's, else empty), set at Finish.
    void Text(const io::JsonValue& value, QString& target);
    // target = the given non-empty bytes read as Latin-1 (so plain ASCII too), set at Finish; the bytes must stay
    // in place until then. For a text the reader puts together itself.
    void Latin1(std::string_view bytes, QString& target) {
        _pieces.append({bytes, &target, -1});
        _units += qsizetype(bytes.size()) + 1;
    }
    // Writes the texts and sets every target.
    void Finish() { Finish(0, [](char16_t*, const QString&, qsizetype) {}); }
    // The same with room for `extra` more units after the texts, which fill(at, string, offset) writes and
    // hands out (an execution map's entries, for one).
    template <class Fill>
    void Finish(qsizetype extra, Fill&& fill) {
        QString block = WriteTexts(extra);
        if (extra > 0)
            fill(reinterpret_cast<char16_t*>(block.data_ptr().data()) + _written, block, _written);
        _written = 0;
    }

private:
    // Writes the texts into a string with `extra` units of room after them; _written is where the room starts.
    QString WriteTexts(qsizetype extra);

    struct Piece {
        std::string_view bytes;
        QString* target;
        int own;   // the index of a text read on its own, or -1
    };
    QVarLengthArray<Piece, 16> _pieces;
    QVarLengthArray<QString, 4> _own;
    qsizetype _units = 0;
    qsizetype _written = 0;
};

}  // namespace ondel::api::fields
