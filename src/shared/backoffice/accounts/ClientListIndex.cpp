#include "shared/backoffice/accounts/ClientListIndex.h"

#include "shared/backoffice/accounts/ClientList.h"

namespace ondel::backoffice {

namespace {

constexpr quint32 IdxSystem = 1, IdxInternal = 2, IdxLive = 4, IdxDemo = 8, IdxKycWaiting = 16, IdxNotActive = 32, IdxReferred = 64;

// Between the fields of one row, so that a search never matches across two of them.
constexpr char16_t FieldGap = u'\uFFFF';

// Folded one UTF-16 unit at a time, as Qt's case-insensitive search folds.
void AppendFolded(QString& out, const QString& text) {
    for (const QChar c : text)
        out.append(c.toCaseFolded());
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
    return 0;
}

}  // namespace

ClientListIndex::ClientListIndex(const QList<ManageAccount>& accounts) {
    _rows.reserve(accounts.size());
    for (const ManageAccount& a : accounts) {
        Row r;
        r.Flags = (ClientList::IsSystem(a) ? IdxSystem : 0u) | (ClientList::IsInternal(a) ? IdxInternal : 0u) |
                  (a.AccountMode == ClientList::Live ? IdxLive : 0u) | (a.AccountMode == ClientList::Demo ? IdxDemo : 0u) |
                  (a.KycStatus == u"PENDING" ? IdxKycWaiting : 0u) | (a.Status != u"ACTIVE" ? IdxNotActive : 0u) | (a.HasIbLink ? IdxReferred : 0u);
        r.GroupId = a.GroupId;
        r.Start = _text.size();
        AppendFolded(_text, a.AccountNumber);
        _text.append(QChar(FieldGap));
        AppendFolded(_text, a.FullName);
        _text.append(QChar(FieldGap));
        AppendFolded(_text, a.Email);
        r.Length = _text.size() - r.Start;
        _rows.append(r);
    }
}

QList<qsizetype> ClientListIndex::Matching(const QString& chip, bool includeSystem, const QString& search, const QString& groupId) const {
    QString needle;
    AppendFolded(needle, search.trimmed());
    const quint32 chipFlag = ChipFlag(chip);
    const QStringView text(_text);
    QList<qsizetype> out;
    for (qsizetype i = 0; i < _rows.size(); ++i) {
        const Row& r = _rows[i];
        if (!groupId.isEmpty()) {
            if (r.GroupId != groupId)
                continue;
        } else if (!includeSystem && (r.Flags & (IdxSystem | IdxInternal))) {
            continue;
        }
        if (chipFlag && !(r.Flags & chipFlag))
            continue;
        if (!needle.isEmpty() && text.mid(r.Start, r.Length).indexOf(needle) < 0)
            continue;
        out.append(i);
    }
    return out;
}

}  // namespace ondel::backoffice
