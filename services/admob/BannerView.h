// BannerView.h - the one banner: initialise on the ad parent, load, show, hide, move.
#pragma once

#include <memory>

#include "services/admob/AdMob.h"

namespace services::admob {

class BannerView {
 public:
  enum Position {
    kPositionTop = 0,
    kPositionBottom,
    kPositionTopLeft,
    kPositionTopRight,
    kPositionBottomLeft,
    kPositionBottomRight,
  };
  enum PresentationState {
    kPresentationStateHidden = 0,
    kPresentationStateVisibleWithoutAd,
    kPresentationStateVisibleWithAd,
    kPresentationStateOpenedPartialOverlay,
    kPresentationStateCoveringUI,
  };
  struct BoundingBox {
    int x = -1;
    int y = -1;
    int width = 0;
    int height = 0;
  };

  BannerView();
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  Future<void> Initialize(AdParent parent, const char* adUnitId, AdSize size);
  Future<void> InitializeLastResult() const;
  Future<void> LoadAd(const AdRequest& request);
  Future<void> LoadAdLastResult() const;
  Future<void> Show();
  Future<void> ShowLastResult() const;
  Future<void> Hide();
  Future<void> HideLastResult() const;
  Future<void> MoveTo(Position position);
  Future<void> MoveTo(int x, int y);
  Future<void> MoveToLastResult() const;

  PresentationState presentation_state() const;
  BoundingBox bounding_box() const;
  // Where the banner was last moved (the desktop host draws its placeholder there).
  Position position() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace services::admob
