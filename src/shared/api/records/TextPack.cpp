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

namespace {

// The texts of many records of one thread in one string: each record takes the next stretch of it, so a long
// answer costs an allocation per block and not one per record. Only stretches nobody holds yet are written; a
// slice may grow in place only once it is the block's last holder, over texts that no one holds any more.
struct SharedBlock {
    static constexpr qsizetype kUnits = 2048;
    QString text;
    qsizetype used = 0;

    QString Take(qsizetype units) {
        if (text.isNull() || used + units > kUnits) {
            text = QString(kUnits, Qt::Uninitialized);
            used = 0;
        }
        QString::DataPointer stretch = text.data_ptr();
        stretch.ptr += used;
        stretch.size = units;
        used += units;
        return QString(std::move(stretch));
    }
};

QString BlockFor(qsizetype units) {
    // A large record keeps a block of its own, so that it does not strand the rest of a shared one.
    if (units > SharedBlock::kUnits / 4)
        return QString(units, Qt::Uninitialized);
    thread_local SharedBlock shared;
    return shared.Take(units);
}

}  // namespace

QString TextPack::WriteTexts(qsizetype extra) {
    QString block;
    char16_t* at = nullptr;
    if (_units + extra > 0) {
        block = BlockFor(_units + extra);
        // The raw start: data() would copy a block that other records share.
        at = reinterpret_cast<char16_t*>(block.data_ptr().data());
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
