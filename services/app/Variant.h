// Variant.h - the value type of the stand-ins: null, integer, real, bool, text, list or map.
// Reading a value as the wrong kind gives the neutral value (0, false, "", empty) instead of failing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace services {

// Holds one value of seven kinds in a std::variant, with lists and maps nesting further Variants
// by value, so copying one copies its whole tree. Constructors choose the kind from the C++ type,
// and type() reads it back from the variant's index.
class Variant {
 public:
  // Must stay in the order of value_'s alternatives, because type() casts the index: a std::string
  // is at index 4, which is kTypeString.
  enum Type { kTypeNull, kTypeInt64, kTypeDouble, kTypeBool, kTypeString, kTypeVector, kTypeMap };
  using Vector = std::vector<Variant>;
  using Map = std::map<std::string, Variant>;

  Variant() = default;
  // Takes every integer type except bool; without it an int would be ambiguous between the double,
  // float and bool constructors. Unsigned values above the int64 range come out negative.
  template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  Variant(T value) : value_(static_cast<int64_t>(value)) {}
  Variant(double value) : value_(value) {}
  Variant(float value) : value_(static_cast<double>(value)) {}
  Variant(bool value) : value_(value) {}
  // A null pointer gives empty text, not a null Variant. Without this overload a string literal
  // would convert to bool.
  Variant(const char* value) : value_(std::string(value ? value : "")) {}
  Variant(std::string value) : value_(std::move(value)) {}
  Variant(Vector value) : value_(std::move(value)) {}
  Variant(Map value) : value_(std::move(value)) {}

  static Variant Null() { return Variant(); }
  static Variant EmptyMap() { return Variant(Map{}); }
  static Variant EmptyVector() { return Variant(Vector{}); }
  static Variant FromInt64(int64_t value) { return Variant(value); }
  static Variant FromDouble(double value) { return Variant(value); }
  static Variant FromBool(bool value) { return Variant(value); }

  Type type() const { return static_cast<Type>(value_.index()); }
  bool is_null() const { return type() == kTypeNull; }
  bool is_int64() const { return type() == kTypeInt64; }
  bool is_double() const { return type() == kTypeDouble; }
  bool is_bool() const { return type() == kTypeBool; }
  bool is_string() const { return type() == kTypeString; }
  bool is_vector() const { return type() == kTypeVector; }
  bool is_map() const { return type() == kTypeMap; }
  bool is_numeric() const { return is_int64() || is_double(); }
  bool is_container_type() const { return is_vector() || is_map(); }
  bool is_fundamental_type() const { return !is_container_type(); }

  int64_t int64_value() const;
  double double_value() const;  // an integer reads as its real value
  bool bool_value() const;
  const char* string_value() const;
  const std::string& mutable_string() const;
  // Overload choice depends on constness: on a non-const Variant this one is picked even for a
  // plain read, and it overwrites a value that is not text. The same holds for vector() and map().
  std::string& mutable_string();
  const Vector& vector() const;
  Vector& vector();
  const Map& map() const;
  Map& map();

  // Kinds must match as well as values, so the integer 1 and the real 1.0 differ.
  friend bool operator==(const Variant& a, const Variant& b) { return a.value_ == b.value_; }
  friend bool operator!=(const Variant& a, const Variant& b) { return !(a == b); }

  // Short human-readable form for logs and test messages.
  std::string DebugString() const;

 private:
  std::variant<std::monostate, int64_t, double, bool, std::string, Vector, Map> value_;
};

}  // namespace services
