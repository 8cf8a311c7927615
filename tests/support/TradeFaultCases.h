#pragma once

// The faults of one trade request that the fault tests of the client and of the window's sends run through:
// each names what the dev server's gateway route and REST route do with their next request (the members after
// "path", none: no fault there) and whether the next read of the positions fails.
#include <iterator>

namespace ondel::test {

// One injected fault: what the gateway and the REST route do with the next request (none: no fault there),
// and a failure of the next read of the positions (a close's look-up).
struct FaultCase {
    const char* name;
    const char* gateway;
    const char* rest;
    const char* read = nullptr;
};

#define ONDEL_PAGE R"("<html><body>Checking your browser</body></html>")"
#define ONDEL_WRONG_KINDS R"({"order":{"id":7,"status":[]},"position":"x"})"
#define ONDEL_UNAVAILABLE R"(,"status":503,"error":"EXECUTION_UNAVAILABLE")"
#define ONDEL_SERVER_ERROR R"({"error":"INTERNAL_ERROR","message":"Internal error"})"
#define ONDEL_ROWS_WITHOUT_IDS R"(,"body":{"positions":[{"id":[]}],"orders":[{"id":[]}]})"
#include "OtherChangeAnswers.inc"

inline constexpr FaultCase TradeFaults[] = {
    {"gateway answer lost", R"(,"drop":"after")", nullptr},
    {"gateway dropped before", R"(,"drop":"before")", nullptr},
    {"gateway late", R"(,"delayMs":300)", nullptr},
    {"gateway 429", R"(,"status":429,"retryAfter":"0")", nullptr},
    {"gateway 503", R"(,"status":503,"error":"EXECUTION_UNAVAILABLE")", nullptr},
    {"gateway 502", R"(,"status":502)", nullptr},
    {"REST answer lost", R"(,"status":503,"error":"EXECUTION_UNAVAILABLE")", R"(,"drop":"after")"},
    {"both answers lost", R"(,"drop":"after")", R"(,"drop":"after")"},
    {"both 500", R"(,"status":500)", R"(,"status":500)"},
    // Lost twice: the transport's own re-send on a fresh connection loses its answer too.
    {"REST answer lost twice", R"(,"status":503,"error":"EXECUTION_UNAVAILABLE")", R"(,"drop":"after","count":2)"},
    // The gateway acted, its answer lost or late; the REST route then refuses without handling the key.
    {"gateway lost, REST 429", R"(,"drop":"after")", R"(,"status":429,"retryAfter":"0")"},
    {"gateway lost, REST 500", R"(,"drop":"after")", R"(,"status":500)"},
    {"gateway lost, REST 503", R"(,"drop":"after")", R"(,"status":503)"},
    {"gateway late, REST 429", R"(,"delayMs":300)", R"(,"status":429,"retryAfter":"0")"},
    {"gateway late, REST 500", R"(,"delayMs":300)", R"(,"status":500)"},
    {"gateway late, REST 503", R"(,"delayMs":300)", R"(,"status":503)"},
    // Done, its 200 answer cut short: unreadable, so never a success read as a refusal.
    {"gateway 503, REST answer cut short", R"(,"status":503,"error":"EXECUTION_UNAVAILABLE")", R"(,"truncate":12)"},
    // 2xx answers that say nothing, before or after the request was carried out, and two faults in a row.
    {"gateway cut short, REST 500", R"(,"truncate":20)", R"(,"status":500)"},
    {"gateway page after acting", R"(,"body":)" ONDEL_PAGE R"(,"act":"after")", nullptr},
    {"gateway page before acting", R"(,"body":)" ONDEL_PAGE, nullptr},
    {"gateway empty 200 after acting", R"(,"body":"","act":"after")", nullptr},
    {"gateway wrong kinds 201 after acting", R"(,"status":201,"body":)" ONDEL_WRONG_KINDS R"(,"act":"after")", nullptr},
    {"gateway bare 502 page after acting", R"(,"status":502,"body":"<html>502 Bad Gateway</html>","act":"after")", nullptr},
    {"gateway bare 504 page, REST 500", R"(,"status":504,"body":"<html>504</html>","act":"after")", R"(,"status":500)"},
    {"gateway page after acting, look-up read fails", R"(,"body":)" ONDEL_PAGE R"(,"act":"after")", nullptr,
     R"(,"status":503)"},
    {"gateway page before acting, REST page after acting", R"(,"body":)" ONDEL_PAGE, R"(,"body":)" ONDEL_PAGE R"(,"act":"after")"},
    {"REST empty 200 after acting", ONDEL_UNAVAILABLE, R"(,"body":"","act":"after")"},
    {"REST empty 200 before acting", ONDEL_UNAVAILABLE, R"(,"body":"")"},
    {"REST cut short", ONDEL_UNAVAILABLE, R"(,"truncate":30)"},
    {"REST page after acting", ONDEL_UNAVAILABLE, R"(,"body":)" ONDEL_PAGE R"(,"act":"after")"},
    {"REST wrong kinds 201 after acting", ONDEL_UNAVAILABLE, R"(,"status":201,"body":)" ONDEL_WRONG_KINDS R"(,"act":"after")"},
    {"REST wrong kinds 201 before acting", ONDEL_UNAVAILABLE, R"(,"status":201,"body":)" ONDEL_WRONG_KINDS},
    {"REST bare 502 page after acting", ONDEL_UNAVAILABLE, R"(,"status":502,"body":"<html>Bad Gateway</html>","act":"after")"},
    {"REST bare 504 page before acting", ONDEL_UNAVAILABLE, R"(,"status":504,"body":"<html>Gateway Time-out</html>")"},
    // Objects that say nothing, a server error with its own body after acting, and a look-up of the wrong kinds.
    {"REST {} after acting", ONDEL_UNAVAILABLE, R"(,"body":{},"act":"after")"},
    {"REST {} before acting", ONDEL_UNAVAILABLE, R"(,"body":{})"},
    {"REST ok alone after acting", ONDEL_UNAVAILABLE, R"(,"body":{"ok":true},"act":"after")"},
    {"REST ok alone before acting", ONDEL_UNAVAILABLE, R"(,"body":{"ok":true})"},
    {"REST status list before acting", ONDEL_UNAVAILABLE, R"(,"body":{"status":[]})"},
    {"REST 500 with its JSON body after acting", ONDEL_UNAVAILABLE, R"(,"status":500,"body":)" ONDEL_SERVER_ERROR R"(,"act":"after")"},
    {"REST 500 with its JSON body before acting", ONDEL_UNAVAILABLE, R"(,"status":500,"body":)" ONDEL_SERVER_ERROR},
    {"gateway {} after acting", R"(,"body":{},"act":"after")", nullptr},
    {"gateway 500 with its JSON body after acting", R"(,"status":500,"body":)" ONDEL_SERVER_ERROR R"(,"act":"after")", nullptr},
    {"REST empty 200 before acting, look-up of the wrong kinds", ONDEL_UNAVAILABLE, R"(,"body":"")", R"(,"body":{"positions":"x"})"},
    {"REST empty 200 after acting, look-up of the wrong kinds", ONDEL_UNAVAILABLE, R"(,"body":"","act":"after")",
     R"(,"body":{"positions":"x"})"},
    // A request time-out names no refusal, an order object that carries nothing, and look-up rows whose ids are
    // not texts.
    {"REST 408 after acting", ONDEL_UNAVAILABLE, R"(,"status":408,"body":"","act":"after")"},
    {"REST 408 before acting", ONDEL_UNAVAILABLE, R"(,"status":408)"},
    {"gateway 408 after acting", R"(,"status":408,"body":"","act":"after")", nullptr},
    {"REST empty order after acting", ONDEL_UNAVAILABLE, R"(,"body":{"order":{}},"act":"after")"},
    {"REST empty order before acting", ONDEL_UNAVAILABLE, R"(,"body":{"order":{}})"},
    {"REST empty 200 before acting, look-up ids not texts", ONDEL_UNAVAILABLE, R"(,"body":"")", ONDEL_ROWS_WITHOUT_IDS},
    {"REST {} after acting, look-up ids not texts", ONDEL_UNAVAILABLE, R"(,"body":{},"act":"after")", ONDEL_ROWS_WITHOUT_IDS},
    // Done answers that name another change, nothing done, and a bare conflict or rate limit after acting. (The
    // gateway's order answer names nothing of its press, so a copy of its last answer cannot be told from it.)
    {"REST another order's answer", ONDEL_UNAVAILABLE, R"(,"body":)" ONDEL_OTHER_ORDER},
    {"REST another position's close", ONDEL_UNAVAILABLE, R"(,"body":)" ONDEL_OTHER_CLOSE},
    {"REST the route's last answer again", ONDEL_UNAVAILABLE, R"(,"previous":true)"},
    {"gateway another position's close", R"(,"body":)" ONDEL_OTHER_CLOSE, nullptr},
    {"REST bare 409 after acting", ONDEL_UNAVAILABLE, R"(,"status":409,"act":"after")"},
    {"REST bare 429 after acting", ONDEL_UNAVAILABLE, R"(,"status":429,"act":"after")"},
    {"gateway bare 409 after acting", R"(,"status":409,"act":"after")", nullptr},
};
#undef ONDEL_PAGE
#undef ONDEL_WRONG_KINDS
#undef ONDEL_UNAVAILABLE
#undef ONDEL_SERVER_ERROR
#undef ONDEL_ROWS_WITHOUT_IDS
#undef ONDEL_OTHER_ORDER
#undef ONDEL_OTHER_CLOSE
inline constexpr int TradeFaultCount = int(std::size(TradeFaults));

// 200 answers of a look-up's read of the orders or positions that are not the route's list: the route answers an
// object with its list under its key, so these show nothing absent and settle nothing.
struct EmptyLookup {
    const char* name;
    const char* body;   // the fault's "body" member
};
inline constexpr EmptyLookup EmptyLookups[] = {
    {"{}", "{}"},
    {"[]", "[]"},
    {"empty body", R"("")"},
    {"HTML page", R"("<html><body>Checking your browser</body></html>")"},
};
// From here: the gateway acted and the REST route refused without handling the key.
inline constexpr int FirstActedThenRefused = 10;
// From here: 2xx answers that say nothing and bare 502/504 pages.
inline constexpr int FirstUnreadable = 17;

}  // namespace ondel::test
