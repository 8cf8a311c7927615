#pragma once

namespace ondel::api {

// True when the transport's completion running now was called by the calling thread's own event loop (an
// answer that thread read itself), never inside anyone's call. Taken once, at the completion's start: code
// the completion runs in turn sees false.
bool TakeLoopDelivery();

}  // namespace ondel::api
