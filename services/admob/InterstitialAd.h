// InterstitialAd.h - the one interstitial: initialise, load, show, presentation-state listener.
// The stand-in's interstitial closes as soon as it has been shown.
#pragma once

#include <memory>

#include "services/admob/AdMob.h"

namespace services::admob {

class InterstitialAd {
 public:
  enum PresentationState { kPresentationStateHidden = 0, kPresentationStateCoveringUI };

  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void OnPresentationStateChanged(InterstitialAd* ad, PresentationState state) = 0;
  };

  InterstitialAd();
  // Waits for a listener call in progress on the ads thread; none follows.
  ~InterstitialAd();
  InterstitialAd(const InterstitialAd&) = delete;
  InterstitialAd& operator=(const InterstitialAd&) = delete;

  Future<void> Initialize(AdParent parent, const char* adUnitId);
  Future<void> InitializeLastResult() const;
  Future<void> LoadAd(const AdRequest& request);
  Future<void> LoadAdLastResult() const;
  Future<void> Show();
  Future<void> ShowLastResult() const;
  PresentationState presentation_state() const;
  // The listener is not owned; replacing or clearing it waits for a call in progress.
  void SetListener(Listener* listener);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace services::admob
