#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/ManageDeal.h"
#include "shared/backoffice/records/ManagePosition.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace ondel::backoffice {

using ScreenAllows = std::function<bool(const QString& code)>;

class ExposureSymbolMenu {
public:
    static EntityMenuDef Build(const QString& symbol, int positions, bool readOnly, const ScreenAllows& allows);
};

// What a close, a close by and a bulk close will change.
class PositionImpact {
public:
    static inline const QString CloseManyNote = QStringLiteral(
        "Real hedge legs are never closed here. A position the server cannot close now (market closed, no price) stays open and is "
        "counted in the result.");
    static QString L(double v);
    static QString Px(double v, int digits);
    static ImpactRow Pnl(const QString& label, std::optional<double> v, const QString& sfx);
    static QList<ImpactRow> Close(const ManagePosition& p, std::optional<double> volume);
    static QList<ImpactRow> CloseBy(const ManagePosition& a, const ManagePosition& b);
    static QList<ImpactRow> CloseMany(const QList<ManagePosition>& rows, const QString& what);
};

class ExposureText {
public:
    static inline const QString NoPositions = QStringLiteral("No open positions");
    static inline const QString NoMatch = QStringLiteral("No open positions match these filters");
    static inline const QString NoActivity = QStringLiteral("No activity");
    static inline const QString RiskUnavailable = QStringLiteral("RISK SETTINGS UNAVAILABLE");
    static inline const QString RiskNoAccess =
        QStringLiteral("RISK SETTINGS \u00B7 NO ACCESS \u00B7 needs the Risk settings or Trading halt permission");
    static inline const QList<std::pair<QString, QString>> BookChips{
        {QStringLiteral("ALL"), QStringLiteral("All")}, {QStringLiteral("A"), QStringLiteral("A-book")}, {QStringLiteral("B"), QStringLiteral("B-book")}};

    static double NetNotional(const QList<ManagePosition>& rows);
    // (text, tone)
    static std::pair<QString, QString> Hedged(const ManagePosition& p);
    static QString FeedKind(const QString& action);
    static QString FeedTone(const QString& action);
};

// The positions list export: every cell of server text guarded, only the numbers we format go bare.
class PositionListCsv {
public:
    static const QStringList& Header();
    static QString G(const QString& v);
    static QString P(std::optional<double> v, int digits);
    static QString Build(const QList<ManagePosition>& rows);
};

// The small jump menus other screens show for a position or a closed trade.
class TradeMenus {
public:
    static QString Head(const QString& ticket, const QString& symbol, const QString& side, double volume, const QString& what);
    static EntityMenuItem Nav(const QString& id, const QString& label, const QString& code, const ScreenAllows& allows);
    static EntityMenuDef Position(const ManagePosition& p, const ScreenAllows& allows);
    static EntityMenuDef ClosedTrade(const ManageDeal& d, const ScreenAllows& allows);
};

class TradeDuration {
public:
    static inline const QString Header = QStringLiteral("DURATION");
    static std::optional<QDateTime> At(const QString& iso);
    static std::optional<std::chrono::milliseconds> Of(const QString& openedAt, const QString& closedAt, const QDateTime& nowUtc);
    static QString Text(std::chrono::milliseconds t);
};

}  // namespace ondel::backoffice
