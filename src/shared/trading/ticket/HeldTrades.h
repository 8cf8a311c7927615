#pragma once

#include "shared/api/records/PositionInfo.h"
#include "shared/io/SafeJsonFile.h"
#include "shared/trading/ticket/PreparedOrder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace ondel::trading {

// An order told "No response" that no read has settled yet.
struct HeldOrder {
    PreparedOrder Order;
    QString Key;          // the idempotency key it was sent with: what a read of the orders settles it by
    QString VolumeText;
    double Price = 0;
    QString Since;        // not kept in the file: how it came back into the window ("after a restart"), else empty
};

// A close told "No response" whose position could not be read.
struct HeldClose {
    api::PositionInfo Before;   // the position as it stood when the close went
    QString VolumeText;         // empty for the whole position
    double Lots = 0;
    QString Since;
};

// A cancel told "No response" that no read of the orders has settled yet.
struct HeldCancel {
    QString OrderId;
    QString What;    // the order as the cancel's journal line named it
    QString Since;
};

// The held trades of one account (server and login), kept in the data folder so that a restart finds them
// and another account's session never sees them. One JSON object {"orders": [...], "closes": [...], "cancels": [...]}
// ("cancels" absent in a file written before cancels were held); a file that
// is there and cannot be read in full is unreadable as a whole, never read in part. Every save writes it whole
// twice, the file and its copy, so that one damaged file never loses the newest hold.
struct HeldTrades {
    QList<HeldOrder> Orders;
    QList<HeldClose> Closes;
    QList<HeldCancel> Cancels;

    static inline const QString FolderName = QStringLiteral("held-trades");
    static inline const QString CopySuffix = QStringLiteral(".copy");

    bool IsEmpty() const { return Orders.isEmpty() && Closes.isEmpty() && Cancels.isEmpty(); }

    static QString PathFor(const QString& dataFolder, const QString& server, const QString& account);
    static QByteArray ToJson(const HeldTrades& held);
    static std::optional<HeldTrades> Parse(QByteArrayView text);
    // The holds of the file and of its copy together (normally the same). From is Primary when the file was read in
    // full, Backup when it was damaged or missing and what is held comes from its copy or its older backup: some
    // hold may be missing then, so the server is read before the next press. Nothing there holds nothing; Problem
    // names what could not be read, and Value is none when nothing could.
    static io::SafeJsonFile::LoadResult<HeldTrades> Load(const QString& path);
    // Every hold of either, once; where both hold one, first's.
    static HeldTrades Union(const HeldTrades& first, const HeldTrades& second);
    static io::SafeJsonFile::SaveResult Save(const QString& path, const HeldTrades& held);
};

}  // namespace ondel::trading
