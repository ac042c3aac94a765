// FutureTest.cpp - futures complete and call back on SDK threads, never inline on the caller.
#include <gtest/gtest.h>

#include <thread>

#include "services/app/Future.h"
#include "services/app/SdkThread.h"
#include "tests/services/Waiting.h"

using namespace services;

// A default-constructed future has no promise behind it, so the accessors must still answer: no
// result pointer, and an empty message rather than a null one.
TEST(Future, DefaultIsInvalidAndHasNoResult) {
  Future<int> future;
  EXPECT_EQ(future.status(), kFutureStatusInvalid);
  EXPECT_EQ(future.result(), nullptr);
  EXPECT_STREQ(future.error_message(), "");
  future.OnCompletion([](const Future<int>&) { FAIL() << "an invalid future never completes"; });
}

TEST(Future, CompletionRunsOnTheCompletingThreadWithResultAndError) {
  detail::SdkThread worker("worker");
  detail::Promise<int> ok;
  detail::Promise<int> bad;
  Completion<std::thread::id> okThread;
  Completion<std::string> badMessage;
  // The callbacks write to locals of this test by reference, which is why both completions are
  // waited for before it returns.
  ok.future().OnCompletion([&](const Future<int>& f) {
    EXPECT_EQ(f.status(), kFutureStatusComplete);
    ASSERT_NE(f.result(), nullptr);
    EXPECT_EQ(*f.result(), 42);
    okThread.set(std::this_thread::get_id());
  });
  bad.future().OnCompletion([&](const Future<int>& f) {
    EXPECT_EQ(f.error(), 7);
    EXPECT_EQ(f.result(), nullptr);
    badMessage.set(f.error_message());
  });
  // Nothing has been posted to the worker yet, so this check cannot race with completion.
  EXPECT_EQ(ok.future().status(), kFutureStatusPending);
  worker.post([&] {
    ok.succeed(42);
    bad.fail(7, "broken");
  });
  ASSERT_TRUE(okThread.wait());
  EXPECT_NE(okThread.value(), std::this_thread::get_id());
  ASSERT_TRUE(badMessage.wait());
  EXPECT_EQ(badMessage.value(), "broken");
}

TEST(Future, CallbackAddedAfterCompletionStillRunsOnAnSdkThread) {
  detail::Promise<void> promise;
  promise.succeed();
  Completion<std::thread::id> where;
  int userData = 5;
  // This overload takes a plain function with a data pointer, so the lambda captures nothing and
  // reaches userData through the void*.
  promise.future().OnCompletion(
      [](const Future<void>& f, void* data) {
        EXPECT_EQ(f.error(), 0);
        EXPECT_EQ(*static_cast<int*>(data), 5);
      },
      &userData);
  promise.future().OnCompletion([&](const Future<void>&) { where.set(std::this_thread::get_id()); });
  ASSERT_TRUE(where.wait());
  EXPECT_NE(where.value(), std::this_thread::get_id());
  // userData and where are locals that the callbacks use by address, so the callback thread is
  // drained before they go out of scope.
  detail::callbackThread().drain();
}

TEST(Future, CompletesOnlyOnce) {
  detail::Promise<int> promise;
  // The first outcome stands: after succeed(1), fail(3) leaves the result at 1 and the error at 0.
  promise.succeed(1);
  promise.fail(3, "late");
  ASSERT_NE(promise.future().result(), nullptr);
  EXPECT_EQ(*promise.future().result(), 1);
  EXPECT_EQ(promise.future().error(), 0);
}
