#include <qrencode.h>

#include <QString>
#include <QtGlobal>

#include <mutex>

#include <dlfcn.h>

// libqrencode is opened on first use rather than linked: the start draws no code. Without it no code is made,
// and a card goes without one as it does for an empty link.
#define ONDEL_QRENCODE_FUNCTIONS(X) X(QRcode_encodeString8bit) X(QRcode_free)

namespace ondel::trading {

namespace {

struct QrencodeFunctions {
#define ONDEL_QRENCODE_POINTER(name) decltype(&::name) name = nullptr;
    ONDEL_QRENCODE_FUNCTIONS(ONDEL_QRENCODE_POINTER)
#undef ONDEL_QRENCODE_POINTER
};

struct QrencodeOpened {
    std::once_flag once;
    bool ok = false;
    QString error;
    QrencodeFunctions f;
};

QrencodeOpened& TheQrencodeLibrary() {
    static auto* opened = new QrencodeOpened;   // never closed: codes may outlive static clean-up
    return *opened;
}

void OpenQrencodeLibrary(QrencodeOpened& q) {
    void* handle = ::dlopen("libqrencode.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        q.error = QStringLiteral("libqrencode could not be loaded: ") + QString::fromLocal8Bit(why ? why : "not found");
        return;
    }
#define ONDEL_QRENCODE_RESOLVE(name)                                                                                   \
    q.f.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));                                            \
    if (!q.f.name) {                                                                                                   \
        q.error = QStringLiteral("libqrencode lacks " #name);                                                          \
        return;                                                                                                        \
    }
    ONDEL_QRENCODE_FUNCTIONS(ONDEL_QRENCODE_RESOLVE)
#undef ONDEL_QRENCODE_RESOLVE
    q.ok = true;
}

const QrencodeFunctions* Qrencode() {
    QrencodeOpened& q = TheQrencodeLibrary();
    std::call_once(q.once, [&q] {
        OpenQrencodeLibrary(q);
        if (!q.ok)
            qWarning("%s", qPrintable(q.error));
    });
    return q.ok ? &q.f : nullptr;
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
