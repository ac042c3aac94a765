// SystemFonts.h - the installed font file a system font name stands for: the common faces a
// phone has ("Arial", "Helvetica", "Times New Roman", "Courier New") are drawn with their
// metric-compatible Liberation faces, so a text is as wide as on the phone; no name at all is the
// phone's default sans face.
#pragma once

#include <string>

namespace engine {

// The full path of the face for `name` (any case), bold or regular; "" when the name is none of
// those faces or its file is not installed (the label keeps the fixed metrics then).
std::string systemFontFile(const std::string& name, bool bold);

}  // namespace engine
