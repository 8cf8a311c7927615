/*
 * Reads the server's answer about the coverage account, decides whether another account may take
 * its place, and words refusals for the user. The state is filled once from JSON, and the switch
 * check then uses only those stored values, so it is as fresh as the last read. For a refused
 * call, the server's own sentence is taken from the body first and passed on with the status,
 * which picks the final text.
 */
#include "shared/backoffice/hedging/CoverageAccountState.h"

#include "shared/backoffice/framework/ServerRefusal.h"
#include "shared/backoffice/hedging/CoverageBook.h"
#include "shared/backoffice/records/BoFields.h"

namespace ondel::backoffice {

using io::JsonElement;

CoverageAccountState CoverageAccountState::FromJson(const JsonElement& root) {
    CoverageAccountState s;
    // A root that is not an object is swapped for an empty element, so the candidate list comes
    // out empty. The braces below fill CoverageCandidate by position and must follow its field
    // order.
    s.Candidates = bo::ItemsOf<CoverageCandidate>(root.IsObject() ? root.Get(u"candidates") : JsonElement(), [](const JsonElement& c) {
        return CoverageCandidate{BookJson::GetStringOrLocal(c, u"id"), BookJson::GetStringOrLocal(c, u"accountNumber"),
                                 BookJson::GetStringOrLocal(c, u"fullName"), BookJson::GetDoubleOrLocal(c, u"balance"),
                                 BookJson::GetIntOrLocal(c, u"openPositions")};
    });
    s.CoverageAccountId = BookJson::GetStringOrLocal(root, u"coverageAccountId");
    s.CoverageAccountNumber = BookJson::GetStringOrLocal(root, u"coverageAccountNumber");
    s.OpenLegs = BookJson::GetIntOrLocal(root, u"openLegs");
    return s;
}

std::optional<QString> CoverageAccountState::SwitchBlockedReason(const QString& targetAccountId) const {
    // Nothing can be orphaned when no account is set yet, when the target is already the coverage
    // account, or when no legs are open.
    if (CoverageAccountId.isEmpty() || targetAccountId == CoverageAccountId || OpenLegs <= 0)
        return std::nullopt;
    // One leg reads "1 open hedge leg", three read "3 open hedge legs".
    return QStringLiteral("The current coverage account %1 still has %2 open hedge leg%3. Close them first, or they would be orphaned.")
        .arg(CoverageAccountNumber)
        .arg(OpenLegs)
        .arg(OpenLegs == 1 ? QString() : QStringLiteral("s"));
}

QString CoverageAccountState::MessageOf(const QString& body) {
    const JsonElement root = io::ParseJson(body.toUtf8());
    return root.IsObject() && root.Get(u"message").IsString() ? root.Get(u"message").String() : QString();
}

// The order of the tests matters: the 404 and 403 wordings win over the server's message, while
// the 409 wording is used only when there is no message.
QString CoverageAccountState::ExplainError(int status, const QString& message, const QString& body) {
    if (status == 404 && !message.contains(QStringLiteral("account"), Qt::CaseInsensitive))
        return QStringLiteral("This server cannot set the coverage account yet: it creates one on the first BOOK NOW.");
    if (status == 403)
        return QStringLiteral("Only an admin can set the hedge account.");
    if (status == 409 && body.contains(QStringLiteral("COVERAGE_HAS_OPEN_LEGS")) && message.isEmpty())
        return QStringLiteral("The current coverage account still has open hedge legs: close them first.");
    if (!message.trimmed().isEmpty())
        return message;
    // A refusal never shows an empty line: word it from the status and body instead.
    return ServerRefusal::From(status, std::nullopt, body).Message;
}

}  // namespace ondel::backoffice
