// Value.cpp - the loosely typed value.
#include "engine/base/Value.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace engine {

// Holds one loosely typed value as a type tag plus storage: a union for scalars, a string, and
// three owned container pointers. The tag says which storage counts, and a container tag implies
// that its pointer is set; constructors, copies and moves keep that true. Numeric conversions go
// through asDouble unless a type needs its own path, and equality compares the tags before the
// matching storage.
const Value Value::Null;

Value::Value(unsigned char v) : type_(Type::BYTE) { scalar_.byteVal = v; }
Value::Value(int v) : type_(Type::INTEGER) { scalar_.intVal = v; }
Value::Value(unsigned v) : type_(Type::UNSIGNED) { scalar_.unsignedVal = v; }
Value::Value(float v) : type_(Type::FLOAT) { scalar_.floatVal = v; }
Value::Value(double v) : type_(Type::DOUBLE) { scalar_.doubleVal = v; }
Value::Value(bool v) : type_(Type::BOOLEAN) { scalar_.boolVal = v; }
// A null pointer becomes an empty STRING, not NONE; std::string must not be built from null.
Value::Value(const char* v) : type_(Type::STRING), string_(v ? v : "") {}
Value::Value(std::string v) : type_(Type::STRING), string_(std::move(v)) {}
// Even an empty vector gets its own allocation, because operator== and the mutable accessor
// dereference the pointer on the strength of the tag alone.
Value::Value(ValueVector v) : type_(Type::VECTOR), vector_(std::make_unique<ValueVector>(std::move(v))) {}
Value::Value(ValueMap v) : type_(Type::MAP), map_(std::make_unique<ValueMap>(std::move(v))) {}
Value::Value(ValueMapIntKey v)
    : type_(Type::INT_KEY_MAP), intMap_(std::make_unique<ValueMapIntKey>(std::move(v))) {}

Value::Value(const Value& other) { copyFrom(other); }

Value::Value(Value&& other) noexcept
    : type_(other.type_),
      scalar_(other.scalar_),
      string_(std::move(other.string_)),
      vector_(std::move(other.vector_)),
      map_(std::move(other.map_)),
      intMap_(std::move(other.intMap_)) {
  // The containers have moved out, so a leftover VECTOR or MAP tag would promise a pointer that is
  // now null.
  other.type_ = Type::NONE;
}

Value& Value::operator=(const Value& other) {
  if (this != &other) {
    // Copying first leaves this value untouched if an allocation throws, and lets a value be
    // assigned from an element of its own container, which the move below destroys.
    Value copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this == &other) return *this;
  type_ = other.type_;
  scalar_ = other.scalar_;
  string_ = std::move(other.string_);
  vector_ = std::move(other.vector_);
  map_ = std::move(other.map_);
  intMap_ = std::move(other.intMap_);
  other.type_ = Type::NONE;
  return *this;
}

Value::~Value() = default;

void Value::reset() {
  type_ = Type::NONE;
  scalar_ = {};
  string_.clear();
  vector_.reset();
  map_.reset();
  intMap_.reset();
}

// Deep copy: nested containers are duplicated, not shared. It expects a freshly constructed
// target, since a container the source lacks is not cleared here.
void Value::copyFrom(const Value& other) {
  type_ = other.type_;
  scalar_ = other.scalar_;
  string_ = other.string_;
  if (other.vector_) vector_ = std::make_unique<ValueVector>(*other.vector_);
  if (other.map_) map_ = std::make_unique<ValueMap>(*other.map_);
  if (other.intMap_) intMap_ = std::make_unique<ValueMapIntKey>(*other.intMap_);
}

bool Value::isNumber() const {
  switch (type_) {
    case Type::BYTE:
    case Type::INTEGER:
    case Type::UNSIGNED:
    case Type::FLOAT:
    case Type::DOUBLE:
      return true;
    default:
      return false;
  }
}

double Value::asDouble() const {
  switch (type_) {
    case Type::BYTE:
      return scalar_.byteVal;
    case Type::INTEGER:
      return scalar_.intVal;
    case Type::UNSIGNED:
      return scalar_.unsignedVal;
    case Type::FLOAT:
      return scalar_.floatVal;
    case Type::DOUBLE:
      return scalar_.doubleVal;
    case Type::BOOLEAN:
      return scalar_.boolVal ? 1.0 : 0.0;
    case Type::STRING:
      // strtod reads the longest numeric prefix: "12abc" gives 12, while "abc" and "true" give 0.
      return std::strtod(string_.c_str(), nullptr);
    default:
      return 0.0;
  }
}

float Value::asFloat() const {
  // A stored float is returned directly; the other types are narrowed from double and may lose
  // precision.
  return type_ == Type::FLOAT ? scalar_.floatVal : static_cast<float>(asDouble());
}

int Value::asInt() const {
  switch (type_) {
    case Type::INTEGER:
      return scalar_.intVal;
    case Type::STRING:
      return static_cast<int>(std::strtol(string_.c_str(), nullptr, 10));
    case Type::UNSIGNED:
      // Keeps the bit pattern instead of clamping: 3000000000 becomes -1294967296.
      return static_cast<int>(scalar_.unsignedVal);
    default: {
      const double d = asDouble();
      // NaN and out-of-range doubles would be undefined to convert.
      if (std::isnan(d)) return 0;
      if (d >= 2147483647.0) return 2147483647;
      if (d <= -2147483648.0) return -2147483647 - 1;
      // In range by now; the fraction is cut toward zero, so 3.9 gives 3 and -3.9 gives -3.
      return static_cast<int>(d);
    }
  }
}

// Negative input depends on the stored type: INTEGER -1 wraps to 4294967295, while DOUBLE -1.0 is
// clamped to 0. Large doubles stop at 4294967295.
unsigned Value::asUnsignedInt() const {
  switch (type_) {
    case Type::UNSIGNED:
      return scalar_.unsignedVal;
    case Type::INTEGER:
      return static_cast<unsigned>(scalar_.intVal);
    case Type::STRING:
      return static_cast<unsigned>(std::strtoul(string_.c_str(), nullptr, 10));
    default: {
      const double d = asDouble();
      if (std::isnan(d) || d <= 0.0) return 0;
      if (d >= 4294967295.0) return 4294967295u;
      return static_cast<unsigned>(d);
    }
  }
}

unsigned char Value::asByte() const {
  if (type_ == Type::BYTE) return scalar_.byteVal;
  // Keeps the low eight bits without clamping: 300 gives 44.
  return static_cast<unsigned char>(asInt());
}

bool Value::asBool() const {
  switch (type_) {
    case Type::BOOLEAN:
      return scalar_.boolVal;
    case Type::STRING:
      // The match is exact, so "False", "no" and "0.0" all count as true.
      return !(string_.empty() || string_ == "0" || string_ == "false");
    default:
      return asDouble() != 0.0;
  }
}

std::string Value::asString() const {
  std::ostringstream out;
  switch (type_) {
    case Type::STRING:
      return string_;
    case Type::BOOLEAN:
      return scalar_.boolVal ? "true" : "false";
    case Type::BYTE:
      // Without the cast the stream would print the byte as a character: 65 as "A", not "65".
      out << static_cast<int>(scalar_.byteVal);
      break;
    case Type::INTEGER:
      out << scalar_.intVal;
      break;
    case Type::UNSIGNED:
      out << scalar_.unsignedVal;
      break;
    case Type::FLOAT:
      out << scalar_.floatVal;
      break;
    // The stream's default of six significant digits applies, so 1234567.0 comes out as
    // "1.23457e+06" and does not convert back exactly.
    case Type::DOUBLE:
      out << scalar_.doubleVal;
      break;
    default:
      return "";
  }
  return out.str();
}

const ValueVector& Value::asValueVector() const {
  // Allocated once and never freed, so the returned reference stays valid even during static
  // destruction.
  static const ValueVector* empty = new ValueVector();
  return vector_ ? *vector_ : *empty;
}
const ValueMap& Value::asValueMap() const {
  static const ValueMap* empty = new ValueMap();
  return map_ ? *map_ : *empty;
}
const ValueMapIntKey& Value::asIntKeyMap() const {
  static const ValueMapIntKey* empty = new ValueMapIntKey();
  return intMap_ ? *intMap_ : *empty;
}

ValueVector& Value::asValueVector() {
  // Asking for the wrong container discards what was stored: an INTEGER 5 becomes an empty vector.
  // Use the const form to look without changing the value.
  if (type_ != Type::VECTOR) *this = Value(ValueVector());
  return *vector_;
}
ValueMap& Value::asValueMap() {
  if (type_ != Type::MAP) *this = Value(ValueMap());
  return *map_;
}
ValueMapIntKey& Value::asIntKeyMap() {
  if (type_ != Type::INT_KEY_MAP) *this = Value(ValueMapIntKey());
  return *intMap_;
}

bool Value::operator==(const Value& other) const {
  // No conversion between types: INTEGER 1 and DOUBLE 1.0 are unequal, although both give 1 from
  // asInt.
  if (type_ != other.type_) return false;
  switch (type_) {
    case Type::NONE:
      return true;
    case Type::BYTE:
      return scalar_.byteVal == other.scalar_.byteVal;
    case Type::INTEGER:
      return scalar_.intVal == other.scalar_.intVal;
    case Type::UNSIGNED:
      return scalar_.unsignedVal == other.scalar_.unsignedVal;
    case Type::FLOAT:
      return scalar_.floatVal == other.scalar_.floatVal;
    case Type::DOUBLE:
      return scalar_.doubleVal == other.scalar_.doubleVal;
    case Type::BOOLEAN:
      return scalar_.boolVal == other.scalar_.boolVal;
    case Type::STRING:
      return string_ == other.string_;
    case Type::VECTOR:
      // Compares the contents, not the pointers, and recurses through nested values.
      return *vector_ == *other.vector_;
    case Type::MAP:
      return *map_ == *other.map_;
    case Type::INT_KEY_MAP:
      return *intMap_ == *other.intMap_;
  }
  return false;
}

}  // namespace engine
