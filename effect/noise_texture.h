#pragma once
// The comb pass's noise: 256 × 256 bytes from a 32-bit xorshift generator.
#include <vector>

constexpr int kNoiseSize = 256;

std::vector<unsigned char> MakeNoiseBytes();
