#pragma once

namespace ondel::api {

// The account's trading state; only Open may open positions.
enum class TradingState { Open = 0, CloseOnly = 1, Halted = 2, ReadOnly = 3 };

// The sides on which an account or a symbol may open positions.
enum class SideMode { Both = 0, BuyOnly = 1, SellOnly = 2 };

}  // namespace ondel::api
