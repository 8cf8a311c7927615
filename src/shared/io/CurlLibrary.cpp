// The definitions below are the functions themselves: the macros that check setopt's argument types would
// stand in their way (the file compiles alone, so that this comes before any other include of curl.h).
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include "shared/io/CurlLibrary.h"
#include "shared/io/LazyLibrary.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

// Each name becomes a pointer member of CurlFunctions and a lookup in Curl(), so a function
// forwarded below needs its entry here. The curl_slist functions have none because they are
// written out in full.
#define ONDEL_CURL_FUNCTIONS(X)                                                                                       \
    X(curl_global_init) X(curl_easy_init) X(curl_easy_setopt) X(curl_easy_perform) X(curl_easy_cleanup)              \
    X(curl_easy_getinfo) X(curl_easy_reset) X(curl_easy_strerror) X(curl_free) X(curl_mime_init) X(curl_mime_free)   \
    X(curl_mime_addpart) X(curl_mime_name) X(curl_mime_filename) X(curl_mime_type) X(curl_mime_data)                 \
    X(curl_multi_init) X(curl_multi_add_handle) X(curl_multi_remove_handle) X(curl_multi_cleanup)                    \
    X(curl_multi_info_read) X(curl_multi_setopt) X(curl_multi_socket_action) X(curl_multi_timeout) X(curl_url)       \
    X(curl_url_cleanup) X(curl_url_get) X(curl_url_set)

namespace ondel::io {

namespace {

struct CurlFunctions {
    ONDEL_CURL_FUNCTIONS(ONDEL_LAZY_POINTER)
};

// holdLock guards held; f is written once, inside the call_once of Curl(), and does not change
// afterwards.
struct CurlOpened {
    std::once_flag once;
    std::mutex holdLock;
    std::condition_variable holdEnded;
    bool held = false;
    const CurlFunctions* f = nullptr;
    std::atomic<bool> opened{false};    // f is set: every forwarded call after the first reads it without the once flag
};

CurlOpened& TheCurl() {
    static auto* opened = new CurlOpened;   // never closed: handles may outlive static clean-up
    return *opened;
}

// Returns the function table, opening libcurl on the first call, or null when that failed. The
// result is final: opened is set after a failure too, so later calls get null without another try,
// and callers have to handle it.
const CurlFunctions* Curl() {
    CurlOpened& c = TheCurl();
    // Pairs with the release store below, so a thread that sees true also sees f and the finished
    // curl_global_init.
    if (c.opened.load(std::memory_order_acquire))
        return c.f;
    std::call_once(c.once, [&c] {
        const QCoreApplication* app = QCoreApplication::instance();
        // The application's own thread skips this wait. Another thread waits until the hold ends,
        // at most 1.5 s, and then opens libcurl in either case; without a hold the predicate is
        // true from the start.
        if (!app || QThread::currentThread() != app->thread()) {
            std::unique_lock lock(c.holdLock);
            c.holdEnded.wait_for(lock, std::chrono::milliseconds(1500), [&c] { return !c.held; });
        }
        // The soname the build's headers belong to (Debian's libcurl4, OpenSSL).
        static auto* library = new LazyLibrary<CurlFunctions>("libcurl.so.4", "libcurl");
        const CurlFunctions* f =
            library->Get([](CurlFunctions& f, const auto& look) { ONDEL_CURL_FUNCTIONS(ONDEL_LAZY_LOOK) });
        if (f && f->curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            qWarning("libcurl could not be initialised");
            f = nullptr;
        }
        c.f = f;
        c.opened.store(true, std::memory_order_release);
    });
    return c.f;
}

// The one argument of a setopt, read as the option's number range says.
template <class Call>
auto WithOptionArgument(int option, va_list args, Call call) {
    // curl numbers its options in blocks of 10000 by argument type, and the integer division drops
    // the rest: CURLOPT_WRITEFUNCTION is 20011, which gives 20000 and so a function pointer;
    // CURLOPT_URL is 10002, which gives 10000 and the default. va_arg must name the type that was
    // passed, so a long option needs a long from the caller, not an int.
    switch (option / 10000 * 10000) {
    case CURLOPTTYPE_LONG: return call(va_arg(args, long));
    case CURLOPTTYPE_FUNCTIONPOINT: return call(va_arg(args, void (*)()));
    case CURLOPTTYPE_OFF_T: return call(va_arg(args, curl_off_t));
    default: return call(va_arg(args, void*));   // object pointers and blobs
    }
}

// A multi handle is made when the transport is, which is before the first window; libcurl is opened only once a
// transfer needs it. Until then the handle keeps its options and has nothing to run.
struct CurlLazyMulti {
    // Kind is the option's block of 10000 and says which of Long, Pointer, Function and Offset
    // holds the value.
    struct Option {
        CURLMoption Name;
        int Kind;
        long Long;
        void* Pointer;
        void (*Function)();
        curl_off_t Offset;
    };
    CURLM* Real = nullptr;
    std::vector<Option> Options;
};

// For calls that have nothing to do before the first transfer: unlike MadeMulti it does not create
// the real handle, and gives null until there is one.
CURLM* RealMulti(CURLM* handle) { return handle ? static_cast<CurlLazyMulti*>(handle)->Real : nullptr; }

// Creates the real handle on first need and returns the same one from then on. When
// curl_multi_init fails the options stay, so a later call can try again. Nothing is locked here,
// so a multi handle is to be used by one thread at a time.
CURLM* MadeMulti(CURLM* handle) {
    auto* lazy = static_cast<CurlLazyMulti*>(handle);
    if (!lazy)
        return nullptr;
    if (lazy->Real)
        return lazy->Real;
    const CurlFunctions* f = Curl();
    if (!f || !(lazy->Real = f->curl_multi_init()))
        return nullptr;
    // Replayed in the order they were set, so of two values for one option the later wins, as with
    // direct calls.
    for (const auto& o : lazy->Options) {
        switch (o.Kind) {
        case CURLOPTTYPE_LONG: (f->curl_multi_setopt)(lazy->Real, o.Name, o.Long); break;
        case CURLOPTTYPE_FUNCTIONPOINT: (f->curl_multi_setopt)(lazy->Real, o.Name, o.Function); break;
        case CURLOPTTYPE_OFF_T: (f->curl_multi_setopt)(lazy->Real, o.Name, o.Offset); break;
        default: (f->curl_multi_setopt)(lazy->Real, o.Name, o.Pointer); break;
        }
    }
    lazy->Options.clear();
    return lazy->Real;
}

}  // namespace

// Has an effect only before libcurl is opened. If EndHold is not called, another thread's first
// use is held up for 1.5 s at most.
void CurlLibrary::HoldUntilFirstFrame() {
    CurlOpened& c = TheCurl();
    std::lock_guard lock(c.holdLock);
    c.held = true;
}

void CurlLibrary::EndHold() {
    CurlOpened& c = TheCurl();
    {
        std::lock_guard lock(c.holdLock);
        c.held = false;
    }
    c.holdEnded.notify_all();
}

}  // namespace ondel::io

// Hidden: in a program that exports its symbols, libcurl's calls of its own functions would reach these instead.
#pragma GCC visibility push(hidden)
extern "C" {

// The flags are ignored, and a failure to load shows only later, for example as a null from
// curl_easy_init.
CURLcode curl_global_init(long) {
    // libcurl is initialised when it is opened.
    return CURLE_OK;
}

CURL* curl_easy_init() {
    const auto* f = ondel::io::Curl();
    return f ? f->curl_easy_init() : nullptr;
}

// The parentheses around the name keep a function-like macro of that name in curl.h from expanding
// here.
CURLcode(curl_easy_setopt)(CURL* curl, CURLoption option, ...) {
    const auto* f = ondel::io::Curl();
    if (!f)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    // A va_list cannot be handed to a variadic function, so the argument is read with its own type
    // and passed on as that type.
    const CURLcode code = ondel::io::WithOptionArgument(int(option), args, [&](auto value) {
        return (f->curl_easy_setopt)(curl, option, value);
    });
    va_end(args);
    return code;
}

CURLcode curl_easy_perform(CURL* curl) {
    const auto* f = ondel::io::Curl();
    return f ? f->curl_easy_perform(curl) : CURLE_FAILED_INIT;
}

void curl_easy_cleanup(CURL* curl) {
    if (const auto* f = ondel::io::Curl(); f && curl)
        f->curl_easy_cleanup(curl);
}

CURLcode(curl_easy_getinfo)(CURL* curl, CURLINFO info, ...) {
    const auto* f = ondel::io::Curl();
    if (!f)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    void* out = va_arg(args, void*);   // every kind of information is written through a pointer
    va_end(args);
    return (f->curl_easy_getinfo)(curl, info, out);
}

void curl_easy_reset(CURL* curl) {
    if (const auto* f = ondel::io::Curl(); f && curl)
        f->curl_easy_reset(curl);
}

const char* curl_easy_strerror(CURLcode code) {
    const auto* f = ondel::io::Curl();
    return f ? f->curl_easy_strerror(code) : "libcurl could not be loaded";
}

void curl_free(void* p) {
    // Without libcurl nothing can have come from its allocator, so std::free takes the pointer; it
    // accepts null.
    if (const auto* f = ondel::io::Curl())
        f->curl_free(p);
    else
        std::free(p);
}

// Header lists are built on the caller's thread before a transfer needs libcurl; libcurl only reads them.
// Laid out, allocated and freed as libcurl's own.
curl_slist* curl_slist_append(curl_slist* list, const char* text) {
    // The text is copied, so the caller keeps its own. On null text or lack of memory the result
    // is null while list stays unchanged and still belongs to the caller, who must not overwrite
    // the only pointer to it with that null.
    char* copy = text ? ::strdup(text) : nullptr;
    if (!copy)
        return nullptr;
    auto* item = static_cast<curl_slist*>(std::malloc(sizeof(curl_slist)));
    if (!item) {
        std::free(copy);
        return nullptr;
    }
    item->data = copy;
    item->next = nullptr;
    if (!list)
        return item;
    // Appended at the end to keep the order of the headers; the head stays the same, so only the
    // first append yields a new one.
    curl_slist* last = list;
    while (last->next)
        last = last->next;
    last->next = item;
    return list;
}

void curl_slist_free_all(curl_slist* list) {
    while (list) {
        curl_slist* next = list->next;
        std::free(list->data);
        std::free(list);
        list = next;
    }
}

curl_mime* curl_mime_init(CURL* easy) {
    const auto* f = ondel::io::Curl();
    return f ? f->curl_mime_init(easy) : nullptr;
}

void curl_mime_free(curl_mime* mime) {
    // A null mime is ignored, so clean-up may follow a failed curl_mime_init.
    if (const auto* f = ondel::io::Curl(); f && mime)
        f->curl_mime_free(mime);
}

curl_mimepart* curl_mime_addpart(curl_mime* mime) {
    const auto* f = ondel::io::Curl();
    return f ? f->curl_mime_addpart(mime) : nullptr;
}

CURLcode curl_mime_name(curl_mimepart* part, const char* name) {
    const auto* f = ondel::io::Curl();
    return f ? f->curl_mime_name(part, name) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_filename(curl_mimepart* part, const char* filename) {
    const auto* f = ondel::io::Curl();
    return f ? f->curl_mime_filename(part, filename) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_type(curl_mimepart* part, const char* mimetype) {
    const auto* f = ondel::io::Curl();
    return f ? f->curl_mime_type(part, mimetype) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_data(curl_mimepart* part, const char* data, size_t size) {
    const auto* f = ondel::io::Curl();
    return f ? f->curl_mime_data(part, data, size) : CURLE_FAILED_INIT;
}

// The handle is really a CurlLazyMulti, so it may go only to the curl_multi functions defined
// here, which look up the real one.
CURLM* curl_multi_init() { return new ondel::io::CurlLazyMulti; }

CURLMcode(curl_multi_setopt)(CURLM* multi, CURLMoption option, ...) {
    auto* lazy = static_cast<ondel::io::CurlLazyMulti*>(multi);
    if (!lazy)
        return CURLM_BAD_HANDLE;
    va_list args;
    va_start(args, option);
    CURLMcode code = CURLM_OK;
    if (lazy->Real) {
        const auto* f = ondel::io::Curl();
        code = ondel::io::WithOptionArgument(int(option), args, [&](auto value) {
            return f ? (f->curl_multi_setopt)(lazy->Real, option, value) : CURLM_INTERNAL_ERROR;
        });
    } else {
        // CURLM_OK on this path means noted, not yet accepted by libcurl. Only the pointer is
        // kept, so what it points to has to live until the replay.
        ondel::io::CurlLazyMulti::Option kept{option, int(option) / 10000 * 10000, 0, nullptr, nullptr, 0};
        switch (kept.Kind) {
        case CURLOPTTYPE_LONG: kept.Long = va_arg(args, long); break;
        case CURLOPTTYPE_FUNCTIONPOINT: kept.Function = va_arg(args, void (*)()); break;
        case CURLOPTTYPE_OFF_T: kept.Offset = va_arg(args, curl_off_t); break;
        default: kept.Pointer = va_arg(args, void*); break;
        }
        lazy->Options.push_back(kept);
    }
    va_end(args);
    return code;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) {
    // The first added transfer makes the real handle and gives it the kept options;
    // CURLM_INTERNAL_ERROR also stands for a library or handle that could not be had.
    CURLM* real = ondel::io::MadeMulti(multi);
    const auto* f = ondel::io::Curl();
    return real && f ? f->curl_multi_add_handle(real, easy) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) {
    // Without a real handle nothing was ever added, so there is nothing to remove and that counts
    // as success.
    CURLM* real = ondel::io::RealMulti(multi);
    const auto* f = ondel::io::Curl();
    return real && f ? f->curl_multi_remove_handle(real, easy) : CURLM_OK;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
    auto* lazy = static_cast<ondel::io::CurlLazyMulti*>(multi);
    if (!lazy)
        return CURLM_BAD_HANDLE;
    CURLMcode code = CURLM_OK;
    // Options that were never replayed vanish with the wrapper, and no real handle has to be
    // closed then.
    if (lazy->Real)
        if (const auto* f = ondel::io::Curl())
            code = f->curl_multi_cleanup(lazy->Real);
    delete lazy;
    return code;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
    CURLM* real = ondel::io::RealMulti(multi);
    // Curl() is asked only when a real handle exists, so polling an idle multi does not load
    // libcurl; the two functions below do the same.
    const auto* f = real ? ondel::io::Curl() : nullptr;
    if (f)
        return f->curl_multi_info_read(real, left);
    if (left)
        *left = 0;
    return nullptr;
}

CURLMcode curl_multi_socket_action(CURLM* multi, curl_socket_t s, int mask, int* running) {
    CURLM* real = ondel::io::RealMulti(multi);
    const auto* f = real ? ondel::io::Curl() : nullptr;
    if (f)
        return f->curl_multi_socket_action(real, s, mask, running);
    if (running)
        *running = 0;
    return CURLM_OK;
}

CURLMcode curl_multi_timeout(CURLM* multi, long* ms) {
    CURLM* real = ondel::io::RealMulti(multi);
    const auto* f = real ? ondel::io::Curl() : nullptr;
    if (f)
        return f->curl_multi_timeout(real, ms);
    // In curl's terms -1 means that no timeout is set, so the caller has no timer to start.
    if (ms)
        *ms = -1;
    return CURLM_OK;
}

CURLU* curl_url() {
    const auto* f = ondel::io::Curl();
    return f ? f->curl_url() : nullptr;
}

void curl_url_cleanup(CURLU* url) {
    if (const auto* f = ondel::io::Curl(); f && url)
        f->curl_url_cleanup(url);
}

CURLUcode curl_url_get(CURLU* url, CURLUPart what, char** part, unsigned int flags) {
    const auto* f = ondel::io::Curl();
    // When libcurl could not be opened *part is not written, so the code has to be checked before
    // the text is used.
    return f ? f->curl_url_get(url, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode curl_url_set(CURLU* url, CURLUPart what, const char* part, unsigned int flags) {
    const auto* f = ondel::io::Curl();
    return f ? f->curl_url_set(url, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

}  // extern "C"
#pragma GCC visibility pop

#undef ONDEL_CURL_FUNCTIONS
