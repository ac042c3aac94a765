// RewardedVideo.h - rewarded video: initialise, load, show on the ad parent, reward and
// presentation-state listener. A shown video plays through at once: covering the UI, started,
// the reward (when the stand-in rewards), completed, hidden.
#pragma once

#include <deque>
#include <mutex>
#include <string>

#include "services/admob/AdMob.h"

namespace services::admob::rewarded_video {

struct RewardItem {
  float amount = 0.0f;
  std::string reward_type;
};

enum PresentationState {
  kPresentationStateHidden = 0,
  kPresentationStateCoveringUI,
  kPresentationStateVideoHasStarted,
  kPresentationStateVideoHasCompleted,
};

class Listener {
 public:
  virtual ~Listener() = default;
  virtual void OnRewarded(RewardItem reward) = 0;
  virtual void OnPresentationStateChanged(PresentationState state) = 0;
};

// Keeps rewards until polled; subclasses may override both callbacks.
class PollableRewardListener : public Listener {
 public:
  void OnRewarded(RewardItem reward) override;
  void OnPresentationStateChanged(PresentationState state) override;
  bool PollReward(RewardItem* reward);

 private:
  std::mutex mutex_;
  std::deque<RewardItem> rewards_;
};

Future<void> Initialize();
Future<void> InitializeLastResult();
Future<void> LoadAd(const char* adUnitId, const AdRequest& request);
Future<void> LoadAdLastResult();
Future<void> Show(AdParent parent);
Future<void> ShowLastResult();
PresentationState presentation_state();
// The listener is not owned; replacing or clearing it waits for a call in progress.
void SetListener(Listener* listener);
// Ends rewarded video (the listener is dropped); Initialize starts it again.
void Destroy();

}  // namespace services::admob::rewarded_video
