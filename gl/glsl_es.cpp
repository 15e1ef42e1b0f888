#include "gl/glsl_es.h"

namespace fx {
namespace {

constexpr std::string_view kDesktopVersion = "#version 410 core";

// High precision everywhere: the simulation keeps positions in 32-bit floats
// and the desktop driver computes in them too, so mediump would change the look.
constexpr std::string_view kEsHeader =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n"
    "precision highp sampler2DArray;\n";

}  // namespace

std::string GlslForEs300(std::string_view desktopText) {
    const std::size_t version = desktopText.find(kDesktopVersion);
    if (version == std::string_view::npos) return std::string(desktopText);
    std::string text;
    text.reserve(desktopText.size() + kEsHeader.size());
    text.append(desktopText.substr(0, version));
    // The precisions go where the version line was: before any switch a
    // variant puts after it, which only the preprocessor reads.
    text.append(kEsHeader);
    std::size_t rest = version + kDesktopVersion.size();
    if (rest < desktopText.size() && desktopText[rest] == '\n') ++rest;
    text.append(desktopText.substr(rest));
    return text;
}

}  // namespace fx
