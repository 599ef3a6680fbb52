#pragma once

#include "shared/store/box_value.h"

#include <nlohmann/json.hpp>

namespace vn {

// The JSON form of box keys and values, as boxdump prints them.
//
// Null, integers, reals (always with a fraction or exponent; NaN and infinities as the texts
// "NaN", "Infinity", "-Infinity"), booleans and texts are JSON's own; lists are arrays; a map is
// an object when its keys are distinct texts, otherwise {"map": [[key, value], …]}. Byte arrays
// are {"bytes": hex}, references {"box": name, "keys": […]}, dates {"dateTime": ISO 8601, with
// "Z" when in UTC} or {"localDateTime": …}, big integers {"bigInt": digits}, other records
// {"record": type name}.
nlohmann::ordered_json boxKeyToJson(const BoxKey &key);
nlohmann::ordered_json boxValueToJson(const BoxValue &value);

// Lower-case hexadecimal digits, two per byte.
std::string toHex(QByteArrayView bytes);

} // namespace vn
