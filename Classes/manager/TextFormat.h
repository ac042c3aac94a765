// TextFormat.h - fills a localised text's placeholders with arguments the caller has already rendered.
//
// Texts come from the language files, so they are data: a printf-style call with them as the format
// would be undefined behaviour the moment a translation's specifiers differ from the arguments. Here
// every placeholder ("%s", "%d", "%lld", "%02d", ...) takes the next argument as text, "%%" gives '%',
// and any other '%' is kept as it stands. A placeholder with no argument left is kept as written;
// arguments the text does not use are ignored.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace TextFormat {

std::string formatList(std::string_view text, const std::vector<std::string>& args);

// The number of placeholders formatList would fill in `text`.
int countPlaceholders(std::string_view text);

inline std::string render(const std::string& s) { return s; }
inline std::string render(std::string_view s) { return std::string(s); }
inline std::string render(const char* s) { return s ? std::string(s) : std::string(); }
// Integers of any width; bool and char are left out, so neither turns silently into a number.
template <typename T>
concept IntegerArgument = std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>;

template <IntegerArgument T>
std::string render(T value) {
  return std::to_string(value);
}

template <typename... Args>
std::string format(std::string_view text, const Args&... args) {
  return formatList(text, std::vector<std::string>{render(args)...});
}

}  // namespace TextFormat
