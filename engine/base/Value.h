// Value.h - a variant for loosely typed data (property lists, particle descriptions): none, byte,
// int, unsigned, float, double, bool, string, vector, string-key map, int-key map.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

class Value {
 public:
  enum class Type { NONE, BYTE, INTEGER, UNSIGNED, FLOAT, DOUBLE, BOOLEAN, STRING, VECTOR, MAP, INT_KEY_MAP };

  Value() = default;
  explicit Value(unsigned char v);
  explicit Value(int v);
  explicit Value(unsigned v);
  explicit Value(float v);
  explicit Value(double v);
  explicit Value(bool v);
  explicit Value(const char* v);
  explicit Value(std::string v);
  explicit Value(ValueVector v);
  explicit Value(ValueMap v);
  explicit Value(ValueMapIntKey v);
  Value(const Value& other);
  Value(Value&& other) noexcept;
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value();

  Type getType() const { return type_; }
  bool isNull() const { return type_ == Type::NONE; }
  bool isNumber() const;

  // Conversions as a property list reader expects them: numbers convert to each other, a string
  // is parsed ("12", "1.5", "true"), bool is 0 or 1; anything else gives 0, false or "".
  unsigned char asByte() const;
  int asInt() const;
  unsigned asUnsignedInt() const;
  float asFloat() const;
  double asDouble() const;
  bool asBool() const;
  std::string asString() const;

  // The container when the value holds one; an empty one otherwise (the const forms share a
  // static empty, the mutable forms turn the value into the empty container first).
  const ValueVector& asValueVector() const;
  const ValueMap& asValueMap() const;
  const ValueMapIntKey& asIntKeyMap() const;
  ValueVector& asValueVector();
  ValueMap& asValueMap();
  ValueMapIntKey& asIntKeyMap();

  bool operator==(const Value& other) const;
  bool operator!=(const Value& other) const { return !(*this == other); }

  static const Value Null;

 private:
  void reset();
  void copyFrom(const Value& other);

  Type type_ = Type::NONE;
  union Scalar {
    unsigned char byteVal;
    int intVal;
    unsigned unsignedVal;
    float floatVal;
    double doubleVal;
    bool boolVal;
  } scalar_{};
  std::string string_;
  std::unique_ptr<ValueVector> vector_;
  std::unique_ptr<ValueMap> map_;
  std::unique_ptr<ValueMapIntKey> intMap_;
};

}  // namespace engine
