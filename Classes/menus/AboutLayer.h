// AboutLayer.h - the about popup: the packaged about text as rich text in a vertical scroll view.
#pragma once

#include "ui/BaseLayer.h"

class AboutLayer : public BaseLayer {
 public:
  static constexpr const char* kAboutFile = "config/about.voq";
  static constexpr const char* kScrollView = "scrollView02";
  static constexpr const char* kAboutText = "aboutText";
  static constexpr const char* kInnerPanel = "innerPanel";
  static constexpr uint8_t kOpacity = 127;
  static constexpr float kTextWidthShare = 0.94f;
  // Space kept above the first line and below the last inside the scrolled area: without it the
  // lines at either end sit on the inner panel's border and its rounded corners hide their letters.
  static constexpr float kTextEdgeGap = 14.0f;
  static constexpr int kMenuZOrder = 7;

  static AboutLayer* createLayer();
  static AboutLayer* create() { return createLayer(); }

  // Click sound, then the popup removes itself.
  void onExitButtonPressed(engine::Ref* sender) override;

  AboutLayer() = default;

 protected:
  virtual bool setUp();

 private:
  bool build();
  // The text in its scroll view; without a readable text the panel stays empty.
  void addText(engine::Node* innerPanel);
};
