#pragma once

#include "shared/io/Json.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ondel::api {

// Texts the terminal shows about an account, read from the raw account answer (possibly the empty element).
class AccountDetails {
public:
    struct Row {
        QString Label;
        QString Value;
        bool operator==(const Row&) const = default;
    };

    // The rows of the account details card; rows with an empty value are left out.
    static QList<Row> Rows(const io::JsonElement& account, const QString& accountNumber, const QString& server);
    // The "name" of an "accountPlan" object, else the "accountPlan" text; trimmed.
    static QString AccountPlan(const io::JsonElement& account);
    // The non-empty trimmed values joined by " · ".
    static QString PickerLabel(const QString& first, const QString& second, const QString& third);
    static QStringList HeaderLines(const QString& first, const QString& second, const QString& third);
    // Each value trimmed, the empty ones dropped, order kept.
    static QStringList Parts(const QStringList& values);
    // The member's text trimmed when it is JSON text; empty otherwise.
    static QString Str(const io::JsonElement& element, QStringView key);
    // A margin level: the member's number or numeric text when finite and above 0, else 0.
    static double MarginLevel(const io::JsonElement& account, QStringView key);
    // "62.5%" for a level above 0 (at most two decimals), empty otherwise.
    static QString MarginLevelText(double level);
};

}  // namespace ondel::api
