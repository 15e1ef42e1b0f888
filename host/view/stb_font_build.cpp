// The one translation unit that holds the stb font and rectangle-packing code
// Dear ImGui draws its text with: compiled into fxhost, so no stb shared
// library is needed (most distributions ship stb as headers only).
#define STB_RECT_PACK_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>
