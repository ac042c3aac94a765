// BannerView.cpp - the banner stand-in; every change happens on the ads thread.
#include "services/admob/BannerView.h"

#include <mutex>

#include "services/admob/AdMobInternal.h"

namespace services::admob {

// Held by shared_ptr from the view and from each queued task, so a task that runs after the view
// is destroyed still has valid state to work on.
struct BannerView::State {
  mutable std::mutex mutex;
  bool initialized = false;
  // Set by a load that fills and never cleared, so hiding the banner or a later load without fill
  // leaves it true.
  bool loaded = false;
  bool visible = false;
  std::string adUnit;
  AdSize size;
  Position position = kPositionTop;
  // The value -1 in both means that no coordinates are in force, either because the banner was not
  // moved yet or because it was last moved to a named position.
  int x = -1;
  int y = -1;
  // Written on the caller's thread by run(), not by the task. Both MoveTo overloads share
  // lastMove.
  Future<void> lastInitialize, lastLoad, lastShow, lastHide, lastMove;
};

namespace {

using State = BannerView::State;

// Runs `change` on the ads thread; it returns the error code and message for the future.
template <typename Change>
Future<void> run(const std::shared_ptr<State>& state, Future<void> State::*last, Change change) {
  detail::Promise<void> promise;
  Future<void> future = promise.future();
  {
    // Stored before the task is posted, so the matching LastResult call returns this pending
    // future as soon as the request has been made.
    std::lock_guard<std::mutex> lock(state->mutex);
    (*state).*last = future;
  }
  internal::adsThread().post([state, promise, change]() mutable {
    const char* message = "";
    int error = kAdMobErrorNone;
    // Checked when the task runs, not when the caller asked, so what counts is the service's state
    // at that later moment.
    if (!IsInitialized()) {
      error = kAdMobErrorUninitialized;
      message = "the ad service is not initialised";
    } else {
      // The lock covers only the change and is released before finish() below. The mutex is not
      // recursive, and code woken by the future can then use the getters without waiting for this
      // task.
      std::lock_guard<std::mutex> lock(state->mutex);
      error = change(*state, message);
    }
    internal::finish(promise, error, message);
  });
  return future;
}

// Tests this banner's own flag; run() has already tested the service as a whole. It only sets the
// message, and the caller returns the error code.
bool needsInit(const State& state, const char*& message) {
  if (!state.initialized) {
    message = "the banner is not initialised";
    return true;
  }
  return false;
}

}  // namespace

BannerView::BannerView() : state_(std::make_shared<State>()) {}

// Gives up only the view's share of the state; tasks already queued still run and complete their
// futures.
BannerView::~BannerView() = default;

Future<void> BannerView::Initialize(AdParent /*parent*/, const char* adUnitId, AdSize size) {
  // Copied now because the task runs later, when the caller's pointer may be gone. Null becomes an
  // empty unit.
  const std::string unit = adUnitId ? adUnitId : "";
  return run(state_, &State::lastInitialize, [unit, size](State& state, const char*& message) {
    if (state.initialized) {
      message = "the banner is initialised already";
      return static_cast<int>(kAdMobErrorAlreadyInitialized);
    }
    if (!standInBehaviour().initializeSucceeds) {
      message = "initialisation failed (stand-in choice)";
      return static_cast<int>(kAdMobErrorInternalError);
    }
    state.initialized = true;
    state.adUnit = unit;
    state.size = size;
    return static_cast<int>(kAdMobErrorNone);
  });
}

Future<void> BannerView::LoadAd(const AdRequest& request) {
  return run(state_, &State::lastLoad,
             [devices = internal::testDevicesOf(request)](State& state, const char*& message) {
               if (needsInit(state, message)) {
                 return static_cast<int>(kAdMobErrorUninitialized);
               }
               // Recorded before the fill is decided, so a load that ends in no fill is listed
               // too, while one on an uninitialised banner is not. This takes the records' mutex
               // while the banner's is held; keep that order.
               internal::recordRequest("banner", state.adUnit, devices);
               if (!standInBehaviour().bannerFills) {
                 message = "no fill (stand-in choice)";
                 return static_cast<int>(kAdMobErrorNoFill);
               }
               state.loaded = true;
               return static_cast<int>(kAdMobErrorNone);
             });
}

Future<void> BannerView::Show() {
  return run(state_, &State::lastShow, [](State& state, const char*& message) {
    if (needsInit(state, message)) {
      return static_cast<int>(kAdMobErrorUninitialized);
    }
    if (!standInBehaviour().showSucceeds) {
      message = "show failed (stand-in choice)";
      return static_cast<int>(kAdMobErrorInternalError);
    }
    // No loaded ad is needed here: the banner becomes visible without one, and a later load that
    // fills changes what presentation_state() reports.
    state.visible = true;
    return static_cast<int>(kAdMobErrorNone);
  });
}

Future<void> BannerView::Hide() {
  return run(state_, &State::lastHide, [](State& state, const char*& message) {
    if (needsInit(state, message)) {
      return static_cast<int>(kAdMobErrorUninitialized);
    }
    state.visible = false;
    return static_cast<int>(kAdMobErrorNone);
  });
}

Future<void> BannerView::MoveTo(Position position) {
  return run(state_, &State::lastMove, [position](State& state, const char*& message) {
    if (needsInit(state, message)) {
      return static_cast<int>(kAdMobErrorUninitialized);
    }
    state.position = position;
    // Drops earlier coordinates. After MoveTo(10, 20) and then MoveTo(kPositionBottom),
    // bounding_box() reports x and y as -1 again.
    state.x = -1;
    state.y = -1;
    return static_cast<int>(kAdMobErrorNone);
  });
}

Future<void> BannerView::MoveTo(int x, int y) {
  return run(state_, &State::lastMove, [x, y](State& state, const char*& message) {
    if (needsInit(state, message)) {
      return static_cast<int>(kAdMobErrorUninitialized);
    }
    state.x = x;
    state.y = y;
    return static_cast<int>(kAdMobErrorNone);
  });
}

Future<void> BannerView::InitializeLastResult() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->lastInitialize;
}
Future<void> BannerView::LoadAdLastResult() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->lastLoad;
}
Future<void> BannerView::ShowLastResult() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->lastShow;
}
Future<void> BannerView::HideLastResult() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->lastHide;
}
Future<void> BannerView::MoveToLastResult() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->lastMove;
}

// Visibility is tested first, so a loaded banner that is not shown reports hidden. Show() before
// any load gives VisibleWithoutAd, and once a load fills, VisibleWithAd.
BannerView::PresentationState BannerView::presentation_state() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (!state_->visible) {
    return kPresentationStateHidden;
  }
  return state_->loaded ? kPresentationStateVisibleWithAd : kPresentationStateVisibleWithoutAd;
}

// The size is the one given to Initialize, so it is 0 by 0 until that task has succeeded.
BannerView::BoundingBox BannerView::bounding_box() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  BoundingBox box;
  box.x = state_->x;
  box.y = state_->y;
  box.width = state_->size.width;
  box.height = state_->size.height;
  return box;
}

BannerView::Position BannerView::position() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->position;
}

}  // namespace services::admob
