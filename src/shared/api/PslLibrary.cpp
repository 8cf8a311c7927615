// libpsl's declarations carry no visibility of their own; the definitions below stay hidden.
#include <libpsl.h>

#include <QString>
#include <QtGlobal>

#include <mutex>

#include <dlfcn.h>

// libpsl is opened on first use rather than linked: it brings libidn2 and libunistring, which the start does not
// need. Without it no public suffix list is known, and a gateway counts as the API's own only on the API's host.
#define ONDEL_PSL_FUNCTIONS(X) X(psl_latest) X(psl_builtin) X(psl_registrable_domain)

namespace ondel::api {

namespace {

struct PslFunctions {
#define ONDEL_PSL_POINTER(name) decltype(&::name) name = nullptr;
    ONDEL_PSL_FUNCTIONS(ONDEL_PSL_POINTER)
#undef ONDEL_PSL_POINTER
};

struct PslOpened {
    std::once_flag once;
    bool ok = false;
    QString error;
    PslFunctions f;
};

PslOpened& ThePslLibrary() {
    static auto* opened = new PslOpened;   // never closed: the list it hands out lives as long as the program
    return *opened;
}

void OpenPslLibrary(PslOpened& p) {
    void* handle = ::dlopen("libpsl.so.5", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        p.error = QStringLiteral("libpsl could not be loaded: ") + QString::fromLocal8Bit(why ? why : "not found");
        return;
    }
#define ONDEL_PSL_RESOLVE(name)                                                                                        \
    p.f.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));                                            \
    if (!p.f.name) {                                                                                                   \
        p.error = QStringLiteral("libpsl lacks " #name);                                                               \
        return;                                                                                                        \
    }
    ONDEL_PSL_FUNCTIONS(ONDEL_PSL_RESOLVE)
#undef ONDEL_PSL_RESOLVE
    p.ok = true;
}

const PslFunctions* Psl() {
    PslOpened& p = ThePslLibrary();
    std::call_once(p.once, [&p] {
        OpenPslLibrary(p);
        if (!p.ok)
            qWarning("%s", qPrintable(p.error));
    });
    return p.ok ? &p.f : nullptr;
}

}  // namespace

}  // namespace ondel::api

// Hidden: in a program that exports its symbols, libpsl's calls of its own functions would reach these instead.
#pragma GCC visibility push(hidden)
extern "C" {

psl_ctx_t* psl_latest(const char* fname) {
    const auto* f = ondel::api::Psl();
    return f ? f->psl_latest(fname) : nullptr;
}

const psl_ctx_t* psl_builtin(void) {
    const auto* f = ondel::api::Psl();
    return f ? f->psl_builtin() : nullptr;
}

const char* psl_registrable_domain(const psl_ctx_t* psl, const char* domain) {
    const auto* f = ondel::api::Psl();
    return f ? f->psl_registrable_domain(psl, domain) : nullptr;
}

}  // extern "C"
#pragma GCC visibility pop

#undef ONDEL_PSL_FUNCTIONS
