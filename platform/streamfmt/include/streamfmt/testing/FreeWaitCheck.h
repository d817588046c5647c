// For tests of the layers' callback rule: runs a free (or stop, or detach)
// on a thread of its own while a callback of the object is held on a latch.
#pragma once

#include "streamfmt/testing/CallbackLatch.h"
#include "streamfmt/testing/LongWaitLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace streamfmt {
namespace testing {

// Success when the free's wait was reported naming call and object while it
// had not returned, and it returned only after the held callback had. Opens
// the latch itself.
inline ::testing::AssertionResult FreeWaitsForTheHeldCallback(LongWaitLog &log, CallbackLatch &latch,
                                                              const std::function<void()> &free,
                                                              const std::string &call, const std::string &object)
{
    std::atomic<bool> done{false};
    bool callbackReturnedFirst = false;
    std::thread freer([&] {
        free();
        callbackReturnedFirst = latch.Returned();
        done = true;
    });
    const bool reported = log.WaitFor(call, object);
    const bool returnedEarly = done;
    latch.Open();
    freer.join();
    if (!reported)
        return ::testing::AssertionFailure() << "no long wait of " << call << " reported for " << object;
    if (returnedEarly || !callbackReturnedFirst)
        return ::testing::AssertionFailure() << call << " returned while the callback still ran";
    return ::testing::AssertionSuccess();
}

} // namespace testing
} // namespace streamfmt
