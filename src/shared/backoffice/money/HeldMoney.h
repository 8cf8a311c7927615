#pragma once

#include "shared/backoffice/money/MoneyDecisions.h"
#include "shared/io/SafeJsonFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// The staff money presses of one staff member on one server whose outcome no read has settled yet, kept in the data
// folder so that a back-office client made again (a restart, a sign-out and in, a second window) reads them before
// it sends anything. One JSON object {"changes": [...], "decisions": [...], "readFirst": bool}. A file that is there
// and cannot be read in full is unreadable as a whole, never read in part; one read from its backup copy holds what
// the backup held, but the backup is a save behind, so it counts as not read in full (readFirst).
struct HeldMoney {
    QHash<QString, MoneyLost> Changes;   // by the guard's key
    QHash<QString, QString> Decisions;   // decisions and reviews, by the item's guard key: the action asked
    bool ReadFirst = false;              // not read in full: the next change pressed reads the server and sends nothing

    static inline const QString FolderName = QStringLiteral("held-money");

    bool operator==(const HeldMoney&) const = default;

    // The staff member's file: named by the e-mail's safe form and a digest of it, so that two addresses that read
    // alike in a file name never share one.
    static QString PathFor(const QString& dataFolder, const QString& server, const QString& staffEmail);
    static QByteArray ToJson(const HeldMoney& held);
    static std::optional<HeldMoney> Parse(QByteArrayView text);
    // A missing file holds nothing; Problem names a file that was there and could not be read, and Value is then
    // none. One read from the backup comes back with ReadFirst set.
    static io::SafeJsonFile::LoadResult<HeldMoney> Load(const QString& path);
    static io::SafeJsonFile::SaveResult Save(const QString& path, const HeldMoney& held);
};

}  // namespace ondel::backoffice
