#pragma once

// The trade fixture for the services that act for the live account. Tests add their own setting-up in
// SetUpLive, which runs only after a sound sign-in.
#include "TradeFixture.h"

namespace ondel::test {

class LiveAccountFixture : public TradeFixture {
protected:
    void SetUp() override {
        TradeFixture::SetUp();
        if (HasFatalFailure())
            return;
        SetUpLive();
    }

    virtual void SetUpLive() {}
};

}  // namespace ondel::test
