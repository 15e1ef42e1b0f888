#pragma once
// The shortest decimal text that reads back as exactly a given float, written
// as std::to_chars(first, last, value) writes it. For standard libraries whose
// to_chars takes no float (the web build's); elsewhere to_chars itself is used.
#include <string>

namespace fx {

std::string ShortestFloatText(float value);

}  // namespace fx
