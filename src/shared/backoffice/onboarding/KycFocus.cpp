/*
 * Packs an account and a second part into a key and takes it apart again, and chooses the caption
 * and kind of a document preview from how its loading went.
 */
#include "shared/backoffice/onboarding/KycFocus.h"

#include "shared/api/PlainError.h"

namespace ondel::backoffice {

QString KycFocus::Key(const QString& account, const QString& second) { return Prefix + account + u'|' + second; }

bool KycFocus::TryParse(const QString& key, QString& account, QString& second) {
    // Cleared first, so that a refused key leaves no values of an earlier call behind.
    account.clear();
    second.clear();
    if (key.size() < 5 || !key.startsWith(Prefix))
        return false;
    const QString rest = key.mid(Prefix.size());
    // Splits at the first bar, so the second part may contain bars but the account may not.
    // "acct:1001|77" gives "1001" and "77", "acct:1001" leaves the second part empty, and
    // "acct:|77" returns false although the second part is filled.
    const qsizetype bar = rest.indexOf(u'|');
    if (bar < 0) {
        account = rest;
    } else {
        account = rest.left(bar);
        second = rest.mid(bar + 1);
    }
    return !account.isEmpty();
}

QString KycFocus::NoneFor(const QString& account) { return QStringLiteral("No KYC for ") + account + QStringLiteral(" yet"); }

bool KycDocuments::IsPdf(const QString& contentType, const std::optional<QByteArray>& bytes) {
    if (contentType.contains(QLatin1String("pdf"), Qt::CaseInsensitive))
        return true;
    // Recognises a PDF by its leading bytes when the content type does not say so.
    return bytes && bytes->size() > 4 && bytes->startsWith("%PDF-");
}

std::pair<QString, KycDocKind> KycDocuments::Classify(bool loaded, int status, const QString& error, const QString& contentType,
                                                      const std::optional<QByteArray>& bytes) {
    if (loaded)
        return IsPdf(contentType, bytes) ? std::pair{QStringLiteral("PDF DOCUMENT"), KycDocKind::Pdf} : std::pair{QString(), KycDocKind::Image};
    // The status alone is not enough: a 404 with other text counts as a failure, not as a missing
    // side.
    if (status == 404 && error.contains(QLatin1String("no document on this side"), Qt::CaseInsensitive))
        return {QStringLiteral("NO DOCUMENT ON THIS SIDE"), KycDocKind::Missing};
    if (status == 403)
        return {QStringLiteral("NO ACCESS"), KycDocKind::Failed};
    // The server's text is shown only if PlainError accepts it; otherwise the general caption
    // below is used.
    if (!error.isEmpty() && api::PlainError::IsPlain(error, false))
        return {QStringLiteral("COULD NOT LOAD: ") + error.toUpper(), KycDocKind::Failed};
    return {QStringLiteral("COULD NOT LOAD THE DOCUMENT"), KycDocKind::Failed};
}

}  // namespace ondel::backoffice
