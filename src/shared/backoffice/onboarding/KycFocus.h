#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>

namespace ondel::backoffice {

// The key with which another screen opens the KYC screen on one account: "acct:" account "|" second part.
class KycFocus {
public:
    static inline const QString Prefix = QStringLiteral("acct:");

    static QString Key(const QString& account, const QString& second);
    // True exactly when the account part is not empty; the outputs are filled as far as the key goes.
    static bool TryParse(const QString& key, QString& account, QString& second);
    static QString NoneFor(const QString& account);
};

// The state of one document side in the preview.
enum class KycDocKind { Image = 0, Pdf = 1, Missing = 2, Failed = 3 };

// The caption of a document preview.
class KycDocuments {
public:
    static bool IsPdf(const QString& contentType, const std::optional<QByteArray>& bytes);
    static std::pair<QString, KycDocKind> Classify(bool loaded, int status, const QString& error, const QString& contentType,
                                                   const std::optional<QByteArray>& bytes);
};

}  // namespace ondel::backoffice
