#pragma once

#include "Broker.h"
#include "StaffGate.h"

#include "shared/io/Json.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the broker-configuration routes (groups, symbols, risk, coverage, liquidity) keep beside the market and
// the accounts. One per process, like the broker; seeded from the market and the accounts on first use.
struct BrokerConfig {
    // A group's own price terms for one symbol: decimal texts, empty when the group takes the symbol's.
    struct Pricing {
        QString SpreadMarkup;
        QString TargetTotalSpreadPips;
        QString CommissionPerLot;
        QString SwapLong;
        QString SwapShort;
    };
    struct AllowedSymbols {
        bool Restrict = false;
        QStringList Ids;
    };

    // The symbol catalogue as the back office lists it, in display order; seeded from the market.
    QList<QByteArray> Symbols;
    QHash<QString, QByteArray> Sessions;                    // broker symbol id -> session array, once changed
    QHash<QString, QHash<QString, Pricing>> GroupPricing;   // group id -> symbol id -> terms
    QHash<QString, AllowedSymbols> GroupSymbols;            // group id
    int MaxLeverage = 1000;                                 // the broker's cap on any leverage
    // staff session id + "|" + group id -> account number -> the leverage that session's last apply preview of the
    // group showed for it: each preview is its own, and its apply is checked against what it showed
    QHash<QString, QHash<QString, int>> LeverageSeen;
    // The broker-wide risk settings as the back office reads them (without the coverage account and the cap,
    // which live beside them); seeded on first use.
    QByteArray Risk;
    QString CoverageAccount;                                // the broker's coverage (hedge) account number
    struct Mark {
        bool Flagged = false;
        bool Whitelisted = false;
        QString Note;
    };
    QHash<QString, Mark> Marks;                             // risk-radar marks by account number
    // Hedge orders sent for the coverage account, newest first (the hedge log).
    QList<QByteArray> Hedges;
    // Liquidity: providers, their connections (log-on passwords apart, never answered), routing and mirror
    // rules as the back office reads them, the per-account engine switch, and what a /dev/ control marked down.
    QList<QByteArray> Providers;
    QList<QByteArray> Connections;
    QHash<QString, QString> ConnectionPasswords;            // connection id -> log-on password
    QList<QByteArray> Routing;
    QList<QByteArray> MirrorRules;
    QHash<QString, bool> EngineLive;                        // account number
    QSet<QString> Down;                                     // provider ids, "feed:SYMBOL", "service:gateway|alerts"
    int NextId = 1;

    QString NewId(const char* prefix) { return QString::fromLatin1(prefix) + QString::number(NextId++); }
    static BrokerConfig& Of(Broker& broker);
};

// What a member's value must be: a decimal sent as text, the same or null, true or false, a text, a text or
// null, a whole number or null, a day of the week (0 = Sunday) or null, a list (its items checked by the route).
enum class ConfigKind { Decimal, DecimalOrNull, Flag, Text, TextOrNull, WholeOrNull, DayOrNull, List };
struct ConfigField {
    const char* Name;
    ConfigKind Kind;
};
// 400 with fieldErrors for a member the list does not name or a value of the wrong kind; none when all fit.
std::optional<Reply> ConfigCheck(const ondel::io::JsonElement& body, const QList<ConfigField>& fields);

// The object members a caller may send: 400 with fieldErrors naming the first other one; none when all are known.
std::optional<Reply> ConfigUnknownField(const ondel::io::JsonElement& body, const QStringList& allowed);
// A decimal sent as text ("1.5", "-0.25"); numbers are refused so that no amount is rounded on the way.
bool ConfigDecimalText(const ondel::io::JsonElement& v);
// An object member rewritten: the object's JSON with the given members replaced or added, in place.
QByteArray ConfigMerge(const QByteArray& object, const QList<std::pair<QString, ondel::io::JsonElement>>& members);
// The group object of an id in the back office's list, and its index; -1 when there is none.
int ConfigGroupIndex(Broker& broker, const QString& id);
// What moving an account into a group does: the leverage it takes (the group's when lower, else its own, or the
// one asked for), its margin used and level after, and the group's margin-call and stop-out levels.
struct GroupMove {
    int Leverage = 0;
    double MarginAfter = 0;
    std::optional<double> LevelAfter;    // none without margin used
    double MarginCallLevel = 100;
    double StopOutLevel = 50;
    bool BelowStopOut() const { return LevelAfter && *LevelAfter < StopOutLevel; }
};
// The move of an account into a group; none for a group that does not exist.
std::optional<GroupMove> GroupMoveOf(Broker& broker, const Account& a, const QString& groupId, std::optional<int> leverage = {});
// The refusal of a move below stop-out: 409 LEVERAGE_MOVE_BELOW_STOPOUT with its reason.
Reply GroupMoveRefusal(const GroupMove& move);
// The desk's automatic hedging switched by a broker admin (the desk toggle's other switch).
Reply CoverageAutoHedge(Broker& broker, StaffCall& staff);
// The broker-wide risk settings as they stand (seeded on first use): the desk reads its slippage cap and offer
// expiry there.
ondel::io::JsonElement RiskSettingsOf(Broker& broker);
void ConfigAudit(Broker& broker, const StaffCall& staff, const QString& action, const QString& label, const QString& entityType,
                 const QString& entityId, const QString& reason);

