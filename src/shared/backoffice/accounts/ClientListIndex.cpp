/*
 * Filters a long account list through one buffer of case-folded text instead of the records. The
 * constructor lays each account's number, name and e-mail end to end in row order and keeps, per
 * row, its start, group and a set of flags. Matching folds the search the same way, scans the
 * buffer once, and maps each hit back to its row before testing the chip, system and group
 * filters. Its results are row numbers in ascending order.
 */
#include "shared/backoffice/accounts/ClientListIndex.h"

#include "shared/backoffice/accounts/ClientList.h"

#include <cstring>

namespace ondel::backoffice {

namespace {

// One bit per fact, so that a chip is tested with a single mask. A further flag needs a power of
// two not yet used.
constexpr quint32 IdxSystem = 1, IdxInternal = 2, IdxLive = 4, IdxDemo = 8, IdxKycWaiting = 16, IdxNotActive = 32, IdxReferred = 64;

// After every field, so that a search never matches across two of them (nor across two rows).
constexpr char16_t FieldGap = u'\uFFFF';

// Folded one UTF-16 unit at a time, as Qt's case-insensitive search folds; plain ASCII without the table.
char16_t* AppendFolded(char16_t* out, const QString& text) {
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    // Writes exactly one unit for each unit read. The constructor and Matching size their buffers
    // by that, so a folding that lengthens text would overrun them.
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const char16_t c = in[i];
        if (c < 0x80)
            *out++ = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        else
            *out++ = QChar(c).toCaseFolded().unicode();
    }
    return out;
}

quint32 ChipFlag(const QString& chip) {
    if (chip == ClientList::Live)
        return IdxLive;
    if (chip == ClientList::Demo)
        return IdxDemo;
    if (chip == ClientList::IdWaiting)
        return IdxKycWaiting;
    if (chip == ClientList::NotActive)
        return IdxNotActive;
    if (chip == ClientList::Referred)
        return IdxReferred;
    // Zero turns the chip test off, so ALL and any chip not named above let every row through, as
    // ClientList::PassesChip does.
    return 0;
}

}  // namespace

ClientListIndex::ClientListIndex(const QList<ManageAccount>& accounts) {
    qsizetype length = 0;
    // The 3 is one gap after each field. Fields of 4, 7 and 3 units take 17, so the next row
    // starts at 17, and even a row of empty fields has a start of its own.
    for (const ManageAccount& a : accounts)
        length += a.AccountNumber.size() + a.FullName.size() + a.Email.size() + 3;
    _text.resize(length);
    char16_t* const start = reinterpret_cast<char16_t*>(_text.data());
    char16_t* out = start;
    _rows.reserve(size_t(accounts.size()));
    for (const ManageAccount& a : accounts) {
        Row r;
        // These tests must agree with ClientList::PassesChip, which filters the short lists, or
        // the same chip would give other rows once a list is long enough for the index.
        r.Flags = (ClientList::IsSystem(a) ? IdxSystem : 0u) | (ClientList::IsInternal(a) ? IdxInternal : 0u) |
                  (a.AccountMode == ClientList::Live ? IdxLive : 0u) | (a.AccountMode == ClientList::Demo ? IdxDemo : 0u) |
                  (a.KycStatus == u"PENDING" ? IdxKycWaiting : 0u) | (a.Status != u"ACTIVE" ? IdxNotActive : 0u) | (a.HasIbLink ? IdxReferred : 0u);
        r.GroupId = a.GroupId;
        r.Start = out - start;
        out = AppendFolded(out, a.AccountNumber);
        *out++ = FieldGap;
        out = AppendFolded(out, a.FullName);
        *out++ = FieldGap;
        out = AppendFolded(out, a.Email);
        *out++ = FieldGap;
        _rows.push_back(std::move(r));
    }
}

bool ClientListIndex::PassesChip(qsizetype row, quint32 chipFlag, bool includeSystem, const QString& groupId) const {
    const Row& r = _rows[size_t(row)];
    if (!groupId.isEmpty()) {
        if (r.GroupId != groupId)
            return false;
    } else if (!includeSystem && (r.Flags & (IdxSystem | IdxInternal))) {
        return false;
    }
    return !chipFlag || (r.Flags & chipFlag);
}

QList<qsizetype> ClientListIndex::Matching(const QString& chip, bool includeSystem, const QString& search, const QString& groupId) const {
    const QString trimmed = search.trimmed();
    QString needle(trimmed.size(), Qt::Uninitialized);
    AppendFolded(reinterpret_cast<char16_t*>(needle.data()), trimmed);
    const quint32 chipFlag = ChipFlag(chip);
    const qsizetype rows = Size();
    QList<qsizetype> out;
    if (needle.isEmpty()) {
        out.reserve(rows);
        for (qsizetype i = 0; i < rows; ++i)
            if (PassesChip(i, chipFlag, includeSystem, groupId))
                out.append(i);
        return out;
    }
    // No field holds the gap, so a needle with one matches nothing.
    if (needle.contains(QChar(FieldGap)))
        return out;
    // One pass over the whole buffer: each hit names its row, and the rest of that row is skipped.
    const char16_t* const text = reinterpret_cast<const char16_t*>(_text.constData());
    const char16_t* const wanted = reinterpret_cast<const char16_t*>(needle.constData());
    const qsizetype total = _text.size();
    const qsizetype m = needle.size();
    const QChar first(wanted[0]);
    // The first unit is found by indexOf, so only the rest is compared. For a needle of one unit
    // that is zero bytes, and every unit found is a hit.
    const size_t restBytes = size_t(m - 1) * sizeof(char16_t);
    qsizetype row = 0;
    qsizetype p = 0;
    while (p + m <= total) {
        const qsizetype at = QStringView(text + p, total - p).indexOf(first);
        if (at < 0 || p + at + m > total)
            break;
        const qsizetype hit = p + at;
        if (std::memcmp(text + hit + 1, wanted + 1, restBytes) != 0) {
            // Moves on by one unit only, since a match may begin inside the failed try: "aab" in
            // "aaab" fails at 0 and hits at 1.
            p = hit + 1;
            continue;
        }
        // Hits only move forward, so row never has to go back. With starts 0, 17 and 40, a hit at
        // 20 belongs to row 1.
        while (row + 1 < rows && _rows[size_t(row + 1)].Start <= hit)
            ++row;
        if (PassesChip(row, chipFlag, includeSystem, groupId))
            out.append(row);
        if (row + 1 >= rows)
            break;
        // The jump is made whether or not the row passed, as another hit in it would give the same
        // answer. It also keeps a row with several hits from being listed twice.
        p = _rows[size_t(row + 1)].Start;
    }
    return out;
}

}  // namespace ondel::backoffice
