/*
 * Builds the process's id on first use from two random 64-bit words, each zero-padded to 16 hex
 * digits.
 */
#include "shared/api/ClientInstance.h"

#include <QRandomGenerator>

namespace ondel::api {

const QString& ClientInstance::Id() {
    static const QString id = [] {
        quint64 words[2];
        QRandomGenerator::system()->fillRange(words);
        return QStringLiteral("%1%2").arg(words[0], 16, 16, QLatin1Char('0')).arg(words[1], 16, 16, QLatin1Char('0'));
    }();
    return id;
}

}  // namespace ondel::api
