#include "shared/api/records/TextPack.h"

namespace ondel::api::fields {

void TextPack::Text(const io::JsonValue& value, QString& target) {
    if (const auto plain = value.PlainString(); plain && !plain->empty()) {
        unsigned char high = 0;
        for (const char c : *plain)
            high |= static_cast<unsigned char>(c);
        if (high < 0x80) {
            _pieces.append({*plain, &target, -1});
            _units += qsizetype(plain->size()) + 1;
            return;
        }
    }
    _own.append(value.String());
    _pieces.append({{}, &target, int(_own.size() - 1)});
}

QString TextPack::WriteTexts(qsizetype extra) {
    QString block;
    char16_t* at = nullptr;
    if (_units + extra > 0) {
        block = QString(_units + extra, Qt::Uninitialized);
        at = reinterpret_cast<char16_t*>(block.data());
    }
    for (const Piece& piece : _pieces) {
        if (piece.own >= 0) {
            *piece.target = std::move(_own[piece.own]);
            continue;
        }
        // A slice of the block: the same header, one more reference, its own start and length.
        QString::DataPointer slice = block.data_ptr();
        slice.ptr = at;
        slice.size = qsizetype(piece.bytes.size());
        for (const char c : piece.bytes)
            *at++ = char16_t(static_cast<unsigned char>(c));
        *at++ = u'\0';
        *piece.target = QString(std::move(slice));
    }
    _pieces.clear();
    _own.clear();
    _written = _units;
    _units = 0;
    return block;
}

}  // namespace ondel::api::fields
