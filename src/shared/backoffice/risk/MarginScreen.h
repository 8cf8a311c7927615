#pragma once

#include "shared/backoffice/framework/DealerAlerts.h"
#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/ManagePosition.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace ondel::backoffice {

// The status of a margin row: (label, tone).
class MarginStatus {
public:
    struct Pair {
        QString Label;
        QString Tone;
        bool operator==(const Pair&) const = default;
    };
    static Pair Of(const MarginRow& row);
    // With the tracker's hysteresis: a raised flag stays a while after the level has risen again.
    static Pair Of(const MarginRow& row, MarginFlagTracker& tracker, const QDateTime& now);
    static bool AtCall(const MarginRow& row);
    static bool AtStopOut(const MarginRow& row);
    static bool IsSystem(const MarginRow& row, const QString& coverageAccountNumber);
};

class MarginLevelText {
public:
    static constexpr double Cap = 9999;
    // ">9,999" above the cap; else "#,##0" with up to `decimals` optional decimals.
    static QString Format(double level, bool percent, int decimals);
};

class MarginWatch {
public:
    static constexpr int Cap = 200;
    static QString Capped(int shown, int total);
};

// The accounts closest to stop-out, or the lowest margin levels when the server sent no margin-call levels.
class CloseToStopOutList {
public:
    static inline const QString Title = QStringLiteral("Close to stop-out");
    static inline const QString FallbackTitle = QStringLiteral("Lowest margin level");
    static inline const QString None = QStringLiteral("None");

    struct Pick {
        QString Title;
        QList<MarginRow> Rows;
        bool ByServerLevel = false;
        bool operator==(const Pick&) const = default;
    };
    static Pick Of(const QList<MarginRow>& rows, int take);
};

class MarginMenu {
public:
    static inline const QString HedgeReason = QStringLiteral("hedge: close from Dealing");

    struct Plan {
        QList<MarginRow> Close;
        QList<MarginRow> Skipped;
        bool operator==(const Plan&) const = default;
    };
    static EntityMenuDef Build(const MarginRow& row, bool readOnly, const std::function<bool(const QString&)>& allows, bool hedge);
    static PickerModel CopyItems(const MarginRow& row);
    static QString CopyValue(const MarginRow& row, const std::optional<QString>& id);
    static bool Selectable(const MarginRow& row, const QString& coverageAccountNumber) {
        return !MarginStatus::IsSystem(row, coverageAccountNumber);
    }
    // The coverage account's row is in neither list; rows without positions are skipped.
    static Plan ClosePlan(const QList<MarginRow>& rows, const QString& coverageAccountNumber);
};

class MarginFigures {
public:
    static QList<Figure> For(const MarginRow& row, const QString& currency);
};

class MarginListCsv {
public:
    static const QStringList Header;
    static QString Build(const QList<MarginRow>& rows, const std::function<QString(const MarginRow&)>& ccyOf = {});
    static QString G(const QString& text);
};

}  // namespace ondel::backoffice
