#pragma once
// The desktop GLSL 4.10 texts as GLSL ES 3.00, for WebGL2: the one step the web
// lookup runs on every text it hands the driver. Native builds never call it.
#include <string>
#include <string_view>

namespace fx {

// The same program in GLSL ES 3.00: the version line, the precisions ES wants
// declared, and no call that ES lacks. A text without a "#version 410" line is
// returned as it is.
std::string GlslForEs300(std::string_view desktopText);

}  // namespace fx
