#pragma once

// The trade fixture with the signed-in account as the service's live account, as the services that act for
// one account need. Tests add their own setting-up in SetUpLive, which runs only after a sound sign-in.
#include "TradeFixture.h"

namespace ondel::test {

class LiveAccountFixture : public TradeFixture {
protected:
    void SetUp() override {
        TradeFixture::SetUp();
        if (HasFatalFailure())
            return;
        State().LiveAccount = account.Number;
        SetUpLive();
    }

    virtual void SetUpLive() {}
};

}  // namespace ondel::test
