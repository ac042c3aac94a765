// UserNameRule.h - the one rule for display names, shared by the renaming popup and the profile store.
#pragma once

#include <string>

enum class UserNameCheck {
  Accepted,
  Empty,    // nothing but blanks
  Refused,  // reserved, too long, or characters a name must not hold
};

// Maximum length of a name, in code points.
constexpr int kUserNameMaxLength = 20;

// Trims ASCII blanks from both ends and checks what is left: valid UTF-8, no control characters or
// bidirectional formatting, at most kUserNameMaxLength code points, not "NONAME" (exact case) and not
// "ADMIN" in any case. `trimmed` receives the trimmed text, the name that is saved.
UserNameCheck checkUserName(const std::string& text, std::string* trimmed = nullptr);
