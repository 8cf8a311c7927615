#pragma once

#include <QString>

namespace ondel::backoffice {

// A failed staff-funds call (also the verification resend's) with the server's refusal code and its wording.
struct StaffFundsError {
    int Status = 0;   // 0: no answer came
    QString Code;
    QString Message;
    // The entry went out and no answer said what became of it: it may have been recorded, only a look-up can tell.
    bool OutcomeUnknown = false;

    // An older server without the route: 404 and no refusal code.
    bool RouteMissing() const { return Status == 404 && Code.isEmpty(); }

    bool operator==(const StaffFundsError&) const = default;
    // The code is the "code" of a body that starts (after blanks) with "{"; a body that does not parse has none.
    static StaffFundsError From(int status, const QString& body, const QString& fallback);
    // The wording of a known code; else the update message for a missing route, else the fallback unchanged.
    static QString Words(int status, const QString& code, const QString& fallback);
    static QString WarningWords(const QString& code);
};

}  // namespace ondel::backoffice
