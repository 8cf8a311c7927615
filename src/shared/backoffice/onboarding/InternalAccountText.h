/*
 * Gathers the fixed labels and the worded answers for test accounts as static members without
 * state. A screen asks with Confirm, reports with Done, and passes a failed call to Refusal.
 */
#pragma once

#include "shared/backoffice/records/ManageAccount.h"

#include <QString>

namespace ondel::backoffice {

// Marking an account as an internal test account, left out of totals and reports.
class InternalAccountText {
public:
    static inline const QString Mark = QStringLiteral("Mark as internal account");
    static inline const QString Unmark = QStringLiteral("Unmark internal account");
    static inline const QString Chip = QStringLiteral("TEST");
    static inline const QString Title = QStringLiteral("TEST ACCOUNT");
    static inline const QString MarkButton = QStringLiteral("MARK AS TEST");
    static inline const QString UnmarkButton = QStringLiteral("UNMARK");
    static inline const QString TestAccountLabel = QStringLiteral("Test account (excluded from totals and reports)");
    static inline const QString BrokerAdminReason = QStringLiteral("admin only");
    static inline const QString ServerUpdateReason = QStringLiteral("server update needed");

    // A true mark puts the account among the test accounts and false takes it out; Done reads the
    // flag the same way, so pass both the same value.
    static QString Confirm(const QString& account, bool mark);
    static QString Done(const QString& account, bool mark);
    static bool ShowCheckbox(const ManageAccount& account, bool allowed);
    // The fallback is returned unchanged when neither status nor code has its own wording.
    static QString Refusal(int status, const QString& code, const QString& fallback);
};

}  // namespace ondel::backoffice
