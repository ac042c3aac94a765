// InterstitialAd.cpp - the interstitial stand-in; loads, shows and listener calls on the ads thread.
#include "services/admob/InterstitialAd.h"

#include <mutex>

#include "services/admob/AdMobInternal.h"

namespace services::admob {

struct InterstitialAd::State {
  // Recursive: a listener may call back into its ad (SetListener, Show) from its callback.
  mutable std::recursive_mutex mutex;
  InterstitialAd* owner = nullptr;  // null once destroyed
  Listener* listener = nullptr;
  // Belongs to this ad alone; the tasks check it in addition to the service's IsInitialized().
  bool initialized = false;
  bool loaded = false;
  PresentationState presentation = kPresentationStateHidden;
  std::string adUnit;
  Future<void> lastInitialize, lastLoad, lastShow;
};

namespace {

using State = InterstitialAd::State;

// The caller must hold the mutex. It stays held during the callback, which is what makes
// SetListener and the destructor wait. The new value is stored first, so a listener that asks
// presentation_state() gets the state it is being told about.
void notify(State& state, InterstitialAd::PresentationState presentation) {
  state.presentation = presentation;
  if (state.owner != nullptr && state.listener != nullptr) {
    state.listener->OnPresentationStateChanged(state.owner, presentation);
  }
}

}  // namespace

InterstitialAd::InterstitialAd() : state_(std::make_shared<State>()) { state_->owner = this; }

// Tasks still in the queue share the state and run after this. They find both pointers null, so
// notify() only updates the stored presentation.
InterstitialAd::~InterstitialAd() {
  std::lock_guard<std::recursive_mutex> lock(state_->mutex);
  state_->owner = nullptr;
  state_->listener = nullptr;
}

Future<void> InterstitialAd::Initialize(AdParent /*parent*/, const char* adUnitId) {
  detail::Promise<void> promise;
  {
    std::lock_guard<std::recursive_mutex> lock(state_->mutex);
    // Stored before posting, so InitializeLastResult() already returns this request's future while
    // the task waits in the queue.
    state_->lastInitialize = promise.future();
  }
  internal::adsThread().post(
      [state = state_, promise, unit = std::string(adUnitId ? adUnitId : "")]() mutable {
        int error = kAdMobErrorNone;
        const char* message = "";
        {
          std::lock_guard<std::recursive_mutex> lock(state->mutex);
          if (!IsInitialized()) {
            error = kAdMobErrorUninitialized;
            message = "the ad service is not initialised";
          } else if (state->initialized) {
            error = kAdMobErrorAlreadyInitialized;
            message = "the interstitial is initialised already";
          } else if (!standInBehaviour().initializeSucceeds) {
            error = kAdMobErrorInternalError;
            message = "initialisation failed (stand-in choice)";
          } else {
            state->initialized = true;
            state->adUnit = unit;
          }
        }
        // Completed after the block above has released the mutex, so whoever waits on the future
        // can query the ad at once.
        internal::finish(promise, error, message);
      });
  return promise.future();
}

Future<void> InterstitialAd::LoadAd(const AdRequest& request) {
  detail::Promise<void> promise;
  {
    std::lock_guard<std::recursive_mutex> lock(state_->mutex);
    state_->lastLoad = promise.future();
  }
  internal::adsThread().post([state = state_, promise, devices = internal::testDevicesOf(request)]() mutable {
    int error = kAdMobErrorNone;
    const char* message = "";
    {
      std::lock_guard<std::recursive_mutex> lock(state->mutex);
      if (!IsInitialized() || !state->initialized) {
        error = kAdMobErrorUninitialized;
        message = "the interstitial is not initialised";
      } else {
        // Recorded before the fill choice, so loads without fill are listed as well.
        internal::recordRequest("interstitial", state->adUnit, devices);
        if (!standInBehaviour().interstitialFills) {
          error = kAdMobErrorNoFill;
          message = "no fill (stand-in choice)";
        } else {
          // A later load without fill does not reset this, so an ad loaded earlier can still be
          // shown.
          state->loaded = true;
        }
      }
    }
    internal::finish(promise, error, message);
  });
  return promise.future();
}

Future<void> InterstitialAd::Show() {
  detail::Promise<void> promise;
  {
    std::lock_guard<std::recursive_mutex> lock(state_->mutex);
    state_->lastShow = promise.future();
  }
  internal::adsThread().post([state = state_, promise]() mutable {
    // A unique_lock, because the lock is given up around each completion of the promise and taken
    // again for the closing notification.
    std::unique_lock<std::recursive_mutex> lock(state->mutex);
    if (!IsInitialized() || !state->initialized) {
      lock.unlock();
      promise.fail(kAdMobErrorUninitialized, "the interstitial is not initialised");
      return;
    }
    // A refused show leaves the loaded flag as it is, so an ad that was loaded remains available
    // to the next Show().
    if (!state->loaded || !standInBehaviour().showSucceeds) {
      lock.unlock();
      promise.fail(kAdMobErrorInternalError, "no interstitial is loaded");
      return;
    }
    // One load covers one show: a second Show() without a new LoadAd() that fills fails with
    // kAdMobErrorInternalError.
    state->loaded = false;
    notify(*state, kPresentationStateCoveringUI);
    // The order is covering, then the future's success, then hidden. While the lock is free
    // another thread may replace the listener or destroy the ad; notify() reads both pointers
    // again, and the captured shared_ptr keeps the state alive.
    lock.unlock();
    promise.succeed();
    lock.lock();
    notify(*state, kPresentationStateHidden);  // the player closes it at once
  });
  return promise.future();
}

Future<void> InterstitialAd::InitializeLastResult() const {
  std::lock_guard<std::recursive_mutex> lock(state_->mutex);
  return state_->lastInitialize;
}
Future<void> InterstitialAd::LoadAdLastResult() const {
  std::lock_guard<std::recursive_mutex> lock(state_->mutex);
  return state_->lastLoad;
}
Future<void> InterstitialAd::ShowLastResult() const {
  std::lock_guard<std::recursive_mutex> lock(state_->mutex);
  return state_->lastShow;
}

// Another thread waits here while a listener runs; the listener itself passes, since the mutex is
// recursive.
InterstitialAd::PresentationState InterstitialAd::presentation_state() const {
  std::lock_guard<std::recursive_mutex> lock(state_->mutex);
  return state_->presentation;
}

// A new listener hears only of later changes and is not told the current presentation. Null clears
// it.
void InterstitialAd::SetListener(Listener* listener) {
  std::lock_guard<std::recursive_mutex> lock(state_->mutex);
  state_->listener = listener;
}

}  // namespace services::admob
