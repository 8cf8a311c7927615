/*
 * Makes hex tokens from the system's random source and compares secret texts without an early
 * exit.
 */
#include "Secrets.h"

#include <QByteArray>
#include <QRandomGenerator>

QString RandomToken(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    // Whole 32-bit words are filled, so bytes must be a multiple of 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), bytes / 4);
    return QString::fromLatin1(raw.toHex());
}

bool SameSecret(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    unsigned diff = unsigned(x.size() ^ y.size());
    for (qsizetype i = 0; i < x.size(); ++i)
        diff |= unsigned(uchar(x[i]) ^ uchar(i < y.size() ? y[i] : 0));
    return diff == 0;
}
