#include "gl/float_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fx {
namespace {

// The fewest significant digits that read back as value, and the decimal
// exponent of the first: "%.*e" rounds correctly, so the first precision that
// reads back exactly gives the shortest digits.
void ShortestDigits(float value, std::string& digits, int& exponent) {
    char text[32] = {};
    for (int precision = 0; precision <= 8; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) break;
    }
    digits.clear();
    const char* p = text;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

std::string Scientific(const std::string& digits, int exponent) {
    std::string text(1, digits[0]);
    if (digits.size() > 1) text += "." + digits.substr(1);
    const int magnitude = std::abs(exponent);
    text += exponent < 0 ? "e-" : "e+";
    if (magnitude < 10) text += '0';
    return text + std::to_string(magnitude);
}

// An integer in fixed form is written exactly, as to_chars does, though only
// its first digits are needed to read it back; the length is the same.
std::string Fixed(float value, const std::string& digits, int exponent) {
    const int count = static_cast<int>(digits.size());
    if (exponent < 0) return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    if (count <= exponent + 1) {
        char text[64] = {};
        std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
        return text;
    }
    const auto point = static_cast<std::size_t>(exponent + 1);
    return digits.substr(0, point) + "." + digits.substr(point);
}

}  // namespace

std::string ShortestFloatText(float value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    const std::string sign = std::signbit(value) ? "-" : "";
    if (value == 0.0f) return sign + "0";
    std::string digits;
    int exponent = 0;
    ShortestDigits(std::fabs(value), digits, exponent);
    // Like to_chars: the shorter of the two forms, fixed when they tie.
    const std::string fixed = Fixed(std::fabs(value), digits, exponent);
    const std::string scientific = Scientific(digits, exponent);
    return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

}  // namespace fx
