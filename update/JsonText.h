#pragma once
// Lenient reading of the update service's JSON: comments allowed, members read as text or whole numbers.
#include <cstdint>
#include <string>

namespace Json { class Value; }

namespace JsonText {
// Parses text (comments allowed) that must hold an object; false for anything else.
bool parseObject(const std::string& text, Json::Value& root);
// A member as text: missing or null -> "", numbers in decimal, booleans "true"/"false".
// False for arrays and objects, which have no text form.
bool memberText(const Json::Value& object, const char* name, std::string& out);
// A member as a whole number within [min, max]: missing or null -> 0. False for texts, arrays, objects,
// fractions and numbers out of range.
bool memberInteger(const Json::Value& object, const char* name, int64_t& out, int64_t min, int64_t max);
}
