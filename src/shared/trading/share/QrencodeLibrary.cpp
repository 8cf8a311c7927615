#include <qrencode.h>

#include "shared/io/LazyLibrary.h"

#include <QString>
#include <QtGlobal>

// libqrencode is opened on first use rather than linked: the start draws no code. Without it no code is made,
// and a card goes without one as it does for an empty link.
#define ONDEL_QRENCODE_FUNCTIONS(X) X(QRcode_encodeString8bit) X(QRcode_free)

namespace ondel::trading {

namespace {

struct QrencodeFunctions {
    ONDEL_QRENCODE_FUNCTIONS(ONDEL_LAZY_POINTER)
};

const QrencodeFunctions* Qrencode() {
    // Never closed: codes may outlive static clean-up
    static auto* library = new io::LazyLibrary<QrencodeFunctions>("libqrencode.so.4", "libqrencode");
    return library->Get([](QrencodeFunctions& f, const auto& look) { ONDEL_QRENCODE_FUNCTIONS(ONDEL_LAZY_LOOK) });
}

}  // namespace

}  // namespace ondel::trading

// Hidden: in a program that exports its symbols, libqrencode's calls of its own functions would reach these instead.
#pragma GCC visibility push(hidden)
extern "C" {

QRcode* QRcode_encodeString8bit(const char* string, int version, QRecLevel level) {
    const auto* f = ondel::trading::Qrencode();
    return f ? f->QRcode_encodeString8bit(string, version, level) : nullptr;
}

void QRcode_free(QRcode* qrcode) {
    if (const auto* f = ondel::trading::Qrencode(); f && qrcode)
        f->QRcode_free(qrcode);
}

}  // extern "C"
#pragma GCC visibility pop

#undef ONDEL_QRENCODE_FUNCTIONS
