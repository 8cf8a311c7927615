#pragma once

#include "shared/api/records/JsonBody.h"
#include "shared/backoffice/records/RiskRadarRow.h"

#include <QList>
#include <QString>

#include <utility>

namespace ondel::backoffice {

// The manual marks staff put on an account in the risk radar: flag, whitelist and note.
class RdrMarks {
public:
    static inline const QString FlagLabel = QStringLiteral("Flag account");
    static inline const QString RemoveFlagLabel = QStringLiteral("Remove flag");
    static inline const QString WhitelistLabel = QStringLiteral("Whitelist account");
    static inline const QString RemoveWhitelistLabel = QStringLiteral("Remove from whitelist");
    static inline const QString NoteLabel = QStringLiteral("Edit note\u2026");
    static inline const QString FlagTitle = QStringLiteral("FLAG ACCOUNT");
    static inline const QString WhitelistTitle = QStringLiteral("WHITELIST ACCOUNT");
    static inline const QString NoteTitle = QStringLiteral("ACCOUNT NOTE");
    static inline const QString NoteField = QStringLiteral("Note (up to 500 characters, empty removes it)");
    static constexpr int MaxNote = 500;

    // (action id, label): flag or unflag, whitelist or unwhitelist, note.
    static QList<std::pair<QString, QString>> Actions(const RiskRadarRow& row);
    static QString ButtonText(const QString& id);
    static QString FlagDetail(bool on);
    static QString WhitelistDetail(bool on);
    // (label, tone) of the row's score.
    static std::pair<QString, QString> Score(const RiskRadarRow& row);
    // The mark's request body; empty for "note" and unknown ids.
    static api::JsonBody::Object Body(const QString& id);
};

// The client page's reloadable parts.
enum class Client360Parts : int { None = 0, Positions = 1, Deals = 2, Ledger = 4, Equity = 8, Security = 16, Risk = 32, All = 63 };
inline Client360Parts operator|(Client360Parts a, Client360Parts b) { return Client360Parts(int(a) | int(b)); }
inline Client360Parts operator&(Client360Parts a, Client360Parts b) { return Client360Parts(int(a) & int(b)); }

// Which parts of one open client page server events have made stale since its last refresh. Used from the
// page's own thread only.
class Client360Reload {
public:
    void Note(const QString& entity, const QString& eventAccountId, const QString& pageAccountId);
    // The parts to reload (every part when nothing was noted since the last take); resets.
    Client360Parts Take();

private:
    Client360Parts _pending = Client360Parts::None;
    bool _noted = false;
};

}  // namespace ondel::backoffice
