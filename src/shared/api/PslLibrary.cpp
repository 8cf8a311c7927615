// libpsl's declarations carry no visibility of their own; the definitions below stay hidden.
#include <libpsl.h>

#include "shared/io/LazyLibrary.h"

#include <QString>
#include <QtGlobal>

// libpsl is opened on first use rather than linked: it brings libidn2 and libunistring, which the start does not
// need. Without it no public suffix list is known, and a gateway counts as the API's own only on the API's host.
#define ONDEL_PSL_FUNCTIONS(X) X(psl_latest) X(psl_builtin) X(psl_registrable_domain)

namespace ondel::api {

namespace {

struct PslFunctions {
    ONDEL_PSL_FUNCTIONS(ONDEL_LAZY_POINTER)
};

const PslFunctions* Psl() {
    // Never closed: the list it hands out lives as long as the program
    static auto* library = new io::LazyLibrary<PslFunctions>("libpsl.so.5", "libpsl");
    return library->Get([](PslFunctions& f, const auto& look) { ONDEL_PSL_FUNCTIONS(ONDEL_LAZY_LOOK) });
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
