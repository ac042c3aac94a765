// RewardedVideo.cpp - the rewarded-video stand-in; everything happens on the ads thread.
#include "services/admob/RewardedVideo.h"

#include "services/admob/AdMobInternal.h"

namespace services::admob::rewarded_video {

namespace {

// A single state for the whole process, because rewarded video is a set of free functions and not
// an object.
struct State {
  std::recursive_mutex mutex;  // held while a listener runs
  Listener* listener = nullptr;
  bool initialized = false;
  bool loaded = false;
  PresentationState presentation = kPresentationStateHidden;
  Future<void> lastInitialize, lastLoad, lastShow;
};

// Made on first use and deliberately not deleted, so tasks that still run while static objects are
// destroyed at process exit find it valid.
State& state() {
  static State* s = new State();
  return *s;
}

// The caller must hold the mutex. The value is stored before the call, so the listener reads the
// new one from presentation_state().
void notify(PresentationState presentation) {
  State& s = state();
  s.presentation = presentation;
  if (s.listener != nullptr) {
    s.listener->OnPresentationStateChanged(presentation);
  }
}

// Registers a new future as the last result of its kind and runs `work` on the ads thread.
template <typename Work>
Future<void> run(Future<void> State::*last, Work work) {
  // Here `work` takes the mutex and completes the promise itself. It needs no captured state,
  // since state() stays valid for the life of the process.
  detail::Promise<void> promise;
  {
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    state().*last = promise.future();
  }
  internal::adsThread().post([promise, work]() mutable { work(promise); });
  return promise.future();
}

}  // namespace

// Adds at the back under the listener's own mutex, so rewards can arrive on the ads thread while
// another thread polls.
void PollableRewardListener::OnRewarded(RewardItem reward) {
  std::lock_guard<std::mutex> lock(mutex_);
  rewards_.push_back(std::move(reward));
}

// Presentation changes are ignored; this listener only collects rewards.
void PollableRewardListener::OnPresentationStateChanged(PresentationState) {}

// Hands out the oldest reward first and removes it. After two rewards, two polls return true and
// the third false. A null target also returns false and leaves the queue as it was.
bool PollableRewardListener::PollReward(RewardItem* reward) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (rewards_.empty() || reward == nullptr) {
    return false;
  }
  *reward = rewards_.front();
  rewards_.pop_front();
  return true;
}

Future<void> Initialize() {
  return run(&State::lastInitialize, [](detail::Promise<void>& promise) {
    // Each branch unlocks before it completes the promise, so code woken by the future does not
    // find the mutex still held by this task.
    std::unique_lock<std::recursive_mutex> lock(state().mutex);
    if (!IsInitialized()) {
      lock.unlock();
      promise.fail(kAdMobErrorUninitialized, "the ad service is not initialised");
    } else if (state().initialized) {
      lock.unlock();
      promise.fail(kAdMobErrorAlreadyInitialized, "rewarded video is initialised already");
    } else if (!standInBehaviour().initializeSucceeds) {
      lock.unlock();
      promise.fail(kAdMobErrorInternalError, "initialisation failed (stand-in choice)");
    } else {
      state().initialized = true;
      lock.unlock();
      promise.succeed();
    }
  });
}

// The ad unit comes with each load and not with Initialize(), so successive loads may name
// different units. Unit and device ids are copied before the call returns; a null unit becomes
// empty.
Future<void> LoadAd(const char* adUnitId, const AdRequest& request) {
  return run(&State::lastLoad, [unit = std::string(adUnitId ? adUnitId : ""),
                                devices = internal::testDevicesOf(request)](detail::Promise<void>& promise) {
    std::unique_lock<std::recursive_mutex> lock(state().mutex);
    if (!IsInitialized() || !state().initialized) {
      lock.unlock();
      promise.fail(kAdMobErrorUninitialized, "rewarded video is not initialised");
      return;
    }
    // Comes before the fill choice, so the records include loads that get no fill.
    internal::recordRequest("rewarded", unit, devices);
    if (!standInBehaviour().rewardedFills) {
      lock.unlock();
      promise.fail(kAdMobErrorNoFill, "no fill (stand-in choice)");
      return;
    }
    state().loaded = true;
    lock.unlock();
    promise.succeed();
  });
}

Future<void> Show(AdParent /*parent*/) {
  return run(&State::lastShow, [](detail::Promise<void>& promise) {
    std::unique_lock<std::recursive_mutex> lock(state().mutex);
    if (!IsInitialized() || !state().initialized) {
      lock.unlock();
      promise.fail(kAdMobErrorUninitialized, "rewarded video is not initialised");
      return;
    }
    // One copy serves the whole show, so a test that changes the behaviour while listeners run
    // cannot mix old and new choices.
    const StandInBehaviour behaviour = standInBehaviour();
    if (!state().loaded || !behaviour.showSucceeds) {
      lock.unlock();
      promise.fail(kAdMobErrorInternalError, "no rewarded video is loaded");
      return;
    }
    // Uses up the load, so the next Show() needs another one that fills.
    state().loaded = false;
    notify(kPresentationStateCoveringUI);
    lock.unlock();
    promise.succeed();
    lock.lock();
    notify(kPresentationStateVideoHasStarted);
    // With rewards on, a listener that stays set gets CoveringUI, VideoHasStarted, OnRewarded,
    // VideoHasCompleted and Hidden. With rewards off, it gets CoveringUI, VideoHasStarted and
    // Hidden.
    if (behaviour.rewards) {
      // Read afresh, because the listener may have been cleared while the lock was free or by its
      // own last callback.
      if (state().listener != nullptr) {
        state().listener->OnRewarded(RewardItem{behaviour.rewardAmount, behaviour.rewardType});
      }
      notify(kPresentationStateVideoHasCompleted);
    }
    notify(kPresentationStateHidden);
  });
}

Future<void> InitializeLastResult() {
  std::lock_guard<std::recursive_mutex> lock(state().mutex);
  return state().lastInitialize;
}
Future<void> LoadAdLastResult() {
  std::lock_guard<std::recursive_mutex> lock(state().mutex);
  return state().lastLoad;
}
Future<void> ShowLastResult() {
  std::lock_guard<std::recursive_mutex> lock(state().mutex);
  return state().lastShow;
}

PresentationState presentation_state() {
  std::lock_guard<std::recursive_mutex> lock(state().mutex);
  return state().presentation;
}

// Called from another thread, this waits until a running callback returns; called from within a
// callback, it passes and applies to the notifications that follow.
void SetListener(Listener* listener) {
  std::lock_guard<std::recursive_mutex> lock(state().mutex);
  state().listener = listener;
}

void Destroy() {
  // Drains before taking the mutex: the queued tasks need that mutex, so waiting for them while
  // holding it would deadlock. They finish with the old listener still in place.
  internal::adsThread().drain();
  std::lock_guard<std::recursive_mutex> lock(state().mutex);
  state().listener = nullptr;
  // Lets a later Initialize() succeed instead of reporting that it is initialised already. The
  // last futures are kept.
  state().initialized = false;
  state().loaded = false;
  state().presentation = kPresentationStateHidden;
}

}  // namespace services::admob::rewarded_video
