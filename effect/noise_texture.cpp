/*
 * Fills the noise square from a fixed seed, so each call returns the same bytes; the seed must not
 * be 0, where xorshift would stay.
 */
#include "effect/noise_texture.h"

#include <cstdint>

std::vector<unsigned char> MakeNoiseBytes() {
    std::vector<unsigned char> bytes(kNoiseSize * kNoiseSize);
    std::uint32_t state = 0x2545F491u;
    for (unsigned char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<unsigned char>(state >> 24);
    }
    return bytes;
}
