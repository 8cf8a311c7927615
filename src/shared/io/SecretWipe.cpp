#include "shared/io/SecretWipe.h"

#include <string.h>

namespace ondel::io {

namespace {

template <typename Text>
void WipeText(Text& secret, size_t charSize) {
    if (secret.isEmpty()) {
        secret = Text();
        return;
    }
    if (!secret.isDetached()) {
        secret = Text();
        return;
    }
    // explicit_bzero is never left out by the optimiser, unlike a plain memset before a release.
    explicit_bzero(secret.data(), size_t(secret.size()) * charSize);
    secret.truncate(0);
}

}  // namespace

void Wipe(QString& secret) { WipeText(secret, sizeof(QChar)); }
void Wipe(QByteArray& secret) { WipeText(secret, 1); }

}  // namespace ondel::io
