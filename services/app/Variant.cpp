// Variant.cpp - neutral reads and the debug form.
#include "services/app/Variant.h"

#include "services/app/Json.h"

namespace services {

namespace {
// Reads of the wrong kind return these shared empty values, so the const accessors can hand out
// references without creating anything. The non-const accessors instead replace a value of another
// kind with an empty one of the kind asked for, and then return it for editing.
const std::string kEmptyString;
const Variant::Vector kEmptyVector;
const Variant::Map kEmptyMap;
}  // namespace

int64_t Variant::int64_value() const {
  // Reals are not truncated: a Variant holding 2.5 reads as 0 here, though double_value() does
  // accept integers.
  if (const auto* v = std::get_if<int64_t>(&value_)) {
    return *v;
  }
  return 0;
}

double Variant::double_value() const {
  if (const auto* v = std::get_if<double>(&value_)) {
    return *v;
  }
  if (const auto* v = std::get_if<int64_t>(&value_)) {
    return static_cast<double>(*v);
  }
  return 0.0;
}

bool Variant::bool_value() const {
  // Only a stored bool counts; the integer 1 reads as false.
  const auto* v = std::get_if<bool>(&value_);
  return v != nullptr && *v;
}

const char* Variant::string_value() const { return mutable_string().c_str(); }

const std::string& Variant::mutable_string() const {
  const auto* v = std::get_if<std::string>(&value_);
  return v != nullptr ? *v : kEmptyString;
}

std::string& Variant::mutable_string() {
  if (!is_string()) {
    value_ = std::string();
  }
  return std::get<std::string>(value_);
}

const Variant::Vector& Variant::vector() const {
  const auto* v = std::get_if<Vector>(&value_);
  return v != nullptr ? *v : kEmptyVector;
}

Variant::Vector& Variant::vector() {
  if (!is_vector()) {
    value_ = Vector();
  }
  return std::get<Vector>(value_);
}

const Variant::Map& Variant::map() const {
  const auto* v = std::get_if<Map>(&value_);
  return v != nullptr ? *v : kEmptyMap;
}

Variant::Map& Variant::map() {
  // Lets a null Variant be filled as a map straight away, but an integer or list held before is
  // lost.
  if (!is_map()) {
    value_ = Map();
  }
  return std::get<Map>(value_);
}

std::string Variant::DebugString() const { return toJson(*this); }

}  // namespace services
