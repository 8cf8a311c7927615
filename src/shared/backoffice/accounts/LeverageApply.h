#pragma once

#include "shared/io/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// One account whose leverage differs from its group's, with its margin level now and after the change.
struct LeverageApplyRow {
    QString AccountId;
    QString AccountNumber;
    QString FullName;
    int Leverage = 0;
    int NewLeverage = 0;
    std::optional<double> MarginLevel;
    std::optional<double> MarginLevelAfter;
    double MarginCallLevel = 0;
    double StopOutLevel = 0;
    bool BelowMarginCall = false;
    bool BelowStopOut = false;

    bool operator==(const LeverageApplyRow&) const = default;
    // Never refuses: a missing or mistyped member keeps its default.
    static LeverageApplyRow FromJson(const io::JsonElement& row);
    // A JSON number, or a string holding one; absent otherwise.
    static std::optional<double> Num(const io::JsonElement& row, QStringView name);
};

// What applying a group's leverage to its accounts would change.
struct LeverageApplyPreview {
    QString GroupId;
    QString GroupName;
    int GroupLeverage = 0;
    QList<LeverageApplyRow> Rows;

    int BelowStopOutCount() const;
    // How many accounts the apply would change, with or without those that would fall under stop-out.
    int WillChange(bool includeBelowStopOut) const;
    // "no margin used", or "1,234%".
    static QString Level(const std::optional<double>& level);
    // The preview as text: a heading, the rows most at risk first (at most max of them), and the stop-out note.
    QString Detail(int max) const;

    bool operator==(const LeverageApplyPreview&) const = default;
    static LeverageApplyPreview FromJson(const io::JsonElement& answer);
};

// The accounts an apply changed, left out below stop-out, and found changed by someone else meanwhile.
struct LeverageApplyResult {
    int GroupLeverage = 0;
    QList<QString> Applied;
    QList<QString> SkippedBelowStopOut;
    QList<QString> ChangedMeanwhile;

    // "Pro · 1:200 applied to 3 accounts · 1 left out (would fall under stop-out): 5003 · …".
    QString Message(const QString& groupName) const;

    bool operator==(const LeverageApplyResult&) const = default;
    static LeverageApplyResult FromJson(const io::JsonElement& answer);
    // The string items of an array member, in order; other items are skipped.
    static QList<QString> Strings(const io::JsonElement& answer, QStringView name);
};

}  // namespace ondel::backoffice
