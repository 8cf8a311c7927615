// libzip's declarations carry default visibility of their own; the definitions below must stay hidden.
#define ZIP_EXTERN
#include <zip.h>

#include "shared/io/LazyLibrary.h"

#include <QString>
#include <QtGlobal>

// libzip is opened on first use rather than linked: it brings OpenSSL's crypto library, zstd, lzma and bzip2,
// none of which the start needs. Without it a workbook is not written and says so.
#define ONDEL_ZIP_FUNCTIONS(X)                                                                                        \
    X(zip_error_init) X(zip_error_fini) X(zip_source_buffer_create) X(zip_source_keep) X(zip_open_from_source)       \
    X(zip_source_free) X(zip_discard) X(zip_source_buffer) X(zip_file_add) X(zip_strerror)                           \
    X(zip_set_file_compression) X(zip_close) X(zip_source_open) X(zip_source_read) X(zip_source_close) X(zip_fopen)  \
    X(zip_fread) X(zip_fclose)

namespace ondel::trading {

namespace {

struct ZipFunctions {
    ONDEL_ZIP_FUNCTIONS(ONDEL_LAZY_POINTER)
};

const ZipFunctions* Zip() {
    // Never closed: archives may outlive static clean-up
    static auto* library = new io::LazyLibrary<ZipFunctions>("libzip.so.4", "libzip");
    return library->Get([](ZipFunctions& f, const auto& look) { ONDEL_ZIP_FUNCTIONS(ONDEL_LAZY_LOOK) });
}

}  // namespace

}  // namespace ondel::trading

// Hidden: in a program that exports its symbols, libzip's calls of its own functions would reach these instead.
#pragma GCC visibility push(hidden)
extern "C" {

void zip_error_init(zip_error_t* error) {
    if (const auto* f = ondel::trading::Zip())
        f->zip_error_init(error);
    else if (error)
        *error = zip_error_t{ZIP_ER_OK, 0, nullptr};
}

void zip_error_fini(zip_error_t* error) {
    // Without the library no error holds a text of its own.
    if (const auto* f = ondel::trading::Zip())
        f->zip_error_fini(error);
}

zip_source_t* zip_source_buffer_create(const void* data, zip_uint64_t length, int freeWhenDone, zip_error_t* error) {
    const auto* f = ondel::trading::Zip();
    return f ? f->zip_source_buffer_create(data, length, freeWhenDone, error) : nullptr;
}

void zip_source_keep(zip_source_t* source) {
    if (const auto* f = ondel::trading::Zip(); f && source)
        f->zip_source_keep(source);
}

zip_t* zip_open_from_source(zip_source_t* source, int flags, zip_error_t* error) {
    const auto* f = ondel::trading::Zip();
    return f ? f->zip_open_from_source(source, flags, error) : nullptr;
}

void zip_source_free(zip_source_t* source) {
    if (const auto* f = ondel::trading::Zip(); f && source)
        f->zip_source_free(source);
}

void zip_discard(zip_t* archive) {
    if (const auto* f = ondel::trading::Zip(); f && archive)
        f->zip_discard(archive);
}

zip_source_t* zip_source_buffer(zip_t* archive, const void* data, zip_uint64_t length, int freeWhenDone) {
    const auto* f = ondel::trading::Zip();
    return f ? f->zip_source_buffer(archive, data, length, freeWhenDone) : nullptr;
}

zip_int64_t zip_file_add(zip_t* archive, const char* name, zip_source_t* source, zip_flags_t flags) {
    const auto* f = ondel::trading::Zip();
    return f ? f->zip_file_add(archive, name, source, flags) : -1;
}

const char* zip_strerror(zip_t* archive) {
    const auto* f = ondel::trading::Zip();
    return f ? f->zip_strerror(archive) : "libzip could not be loaded";
}

int zip_set_file_compression(zip_t* archive, zip_uint64_t index, zip_int32_t method, zip_uint32_t level) {
    const auto* f = ondel::trading::Zip();
    return f ? f->zip_set_file_compression(archive, index, method, level) : -1;
}

int zip_close(zip_t* archive) {
    const auto* f = ondel::trading::Zip();
    return f ? f->zip_close(archive) : -1;
}

int zip_source_open(zip_source_t* source) {
    const auto* f = ondel::trading::Zip();
    return f ? f->zip_source_open(source) : -1;
}

zip_int64_t zip_source_read(zip_source_t* source, void* data, zip_uint64_t length) {
    const auto* f = ondel::trading::Zip();
    return f ? f->zip_source_read(source, data, length) : -1;
}

int zip_source_close(zip_source_t* source) {
    const auto* f = ondel::trading::Zip();
    return f ? f->zip_source_close(source) : -1;
}

zip_file_t* zip_fopen(zip_t* archive, const char* name, zip_flags_t flags) {
    const auto* f = ondel::trading::Zip();
    return f ? f->zip_fopen(archive, name, flags) : nullptr;
}

zip_int64_t zip_fread(zip_file_t* file, void* data, zip_uint64_t length) {
    const auto* f = ondel::trading::Zip();
    return f ? f->zip_fread(file, data, length) : -1;
}

int zip_fclose(zip_file_t* file) {
    const auto* f = ondel::trading::Zip();
    return f ? f->zip_fclose(file) : ZIP_ER_INTERNAL;
}

}  // extern "C"
#pragma GCC visibility pop

#undef ONDEL_ZIP_FUNCTIONS
