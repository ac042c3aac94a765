// BlendFunc.h - source and destination blend factors, with the graphics library's own values so a
// renderer can pass them straight through.
#pragma once

namespace engine {

// Pairs the factors that scale the incoming colour and the colour already in the target before the
// two are added. The presets differ in whether the incoming colour already carries its alpha.
constexpr unsigned BLEND_ZERO = 0;
constexpr unsigned BLEND_ONE = 1;
constexpr unsigned BLEND_SRC_COLOR = 0x0300;
constexpr unsigned BLEND_ONE_MINUS_SRC_COLOR = 0x0301;
constexpr unsigned BLEND_SRC_ALPHA = 0x0302;
constexpr unsigned BLEND_ONE_MINUS_SRC_ALPHA = 0x0303;
constexpr unsigned BLEND_DST_ALPHA = 0x0304;
constexpr unsigned BLEND_ONE_MINUS_DST_ALPHA = 0x0305;
constexpr unsigned BLEND_DST_COLOR = 0x0306;
constexpr unsigned BLEND_ONE_MINUS_DST_COLOR = 0x0307;

struct BlendFunc {
  // The default pair equals ALPHA_PREMULTIPLIED.
  unsigned src = BLEND_ONE;
  unsigned dst = BLEND_ONE_MINUS_SRC_ALPHA;

  constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
  constexpr bool operator!=(const BlendFunc& o) const { return !(*this == o); }

  // Only declared here, because the struct is still incomplete at this point.
  static const BlendFunc ALPHA_PREMULTIPLIED;
  static const BlendFunc ALPHA_NON_PREMULTIPLIED;
  static const BlendFunc ADDITIVE;
};
inline const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{BLEND_ONE, BLEND_ONE_MINUS_SRC_ALPHA};
inline const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA};
// The target keeps its full value, so overlapping draws only brighten.
inline const BlendFunc BlendFunc::ADDITIVE{BLEND_SRC_ALPHA, BLEND_ONE};

}  // namespace engine
