#pragma once

#include "shared/backoffice/records/BoFields.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// One account on the risk radar: its trading figures, the server's behaviour flags and the staff marks.
struct RiskRadarRow {
    QString AccountId;
    QString AccountNumber;
    int Trades30d = 0;
    std::optional<double> WinRatePct;
    std::optional<double> AvgHoldMinutes;
    std::optional<double> AvgLot;
    double ProfitVelocityPerDay = 0;
    bool ScalpFlag = false;
    bool MartingaleFlag = false;
    bool LatencyArbFlag = false;
    bool NewsVurizeFlag = false;
    bool Flagged = false;
    bool Whitelisted = false;
    QString Note;

    // How many of the four behaviour flags are set.
    int FlagCount() const { return int(ScalpFlag) + int(MartingaleFlag) + int(LatencyArbFlag) + int(NewsVurizeFlag); }
    // Whitelisting wins over the staff flag and the behaviour flags.
    bool IsFlagged() const { return !Whitelisted && (Flagged || FlagCount() > 0); }

    BO_RECORD(RiskRadarRow)
    static ReadResult<RiskRadarRow> FromJson(const io::JsonElement& row);
};

// One account of a same-IP cluster.
struct SameIpAccount {
    QString Id;
    QString AccountNumber;
    QString FullName;
    QString Email;

    BO_RECORD(SameIpAccount)
    // Never refuses.
    static SameIpAccount FromJson(const io::JsonElement& row);
};

// Accounts seen from one IP address; built by the back-office client.
struct SameIpCluster {
    QString IpAddress;
    QList<SameIpAccount> Accounts;

    BO_RECORD(SameIpCluster)
};

// The radar answer; built by the back-office client.
struct RiskRadar {
    QList<RiskRadarRow> Rows;
    QList<SameIpCluster> Clusters;

    BO_RECORD(RiskRadar)
};

}  // namespace ondel::backoffice
