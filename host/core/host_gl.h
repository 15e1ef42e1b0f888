/*
 * Declares a table of GL function pointers and the constants passed through it, without including
 * a GL header. One macro list holds each function's result, name and parameters. Api expands the
 * list into members that start null, and Load expands it again to look each one up under its
 * member name with gl in front. Code then takes the table by reference and calls through it, which
 * works only once Load has filled it.
 */
#pragma once
// The OpenGL calls a host (and the tests) make around a plug-in, looked up
// from the current context. Kept apart from the plug-in's own table: a host
// knows nothing of the plug-in it loads.
#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
// 32-bit Windows GL functions use this calling convention, and a call through a pointer typed with
// another one would upset the stack.
#define HOSTGL_APIENTRY __stdcall
#else
#define HOSTGL_APIENTRY
#endif

namespace hostgl {

using Enum = unsigned int;
using Int = int;
using Uint = unsigned int;
using Sizei = int;
using Float = float;
using Boolean = unsigned char;
using Bitfield = unsigned int;

// X gets the result type, the name without its gl prefix and the parameter list. The parentheses
// round that list keep its commas from splitting it into more macro arguments. A line added here
// gains both a member and a lookup, and also becomes a requirement: Load returns false on a
// context that lacks it.
#define HOSTGL_ENTRIES(X)                                                                        \
    X(void, GenTextures, (Sizei n, Uint * textures))                                            \
    X(void, DeleteTextures, (Sizei n, const Uint* textures))                                    \
    X(void, BindTexture, (Enum target, Uint texture))                                           \
    X(void, TexImage2D,                                                                         \
      (Enum target, Int level, Int internalformat, Sizei width, Sizei height, Int border,        \
       Enum format, Enum type, const void* pixels))                                             \
    X(void, TexSubImage2D,                                                                      \
      (Enum target, Int level, Int xoffset, Int yoffset, Sizei width, Sizei height, Enum format, \
       Enum type, const void* pixels))                                                          \
    X(void, TexParameteri, (Enum target, Enum pname, Int param))                                \
    X(void, GetTexImage, (Enum target, Int level, Enum format, Enum type, void* pixels))        \
    X(void, GetTexLevelParameteriv, (Enum target, Int level, Enum pname, Int * params))         \
    X(void, GetTexParameteriv, (Enum target, Enum pname, Int * params))                         \
    X(void, GenFramebuffers, (Sizei n, Uint * framebuffers))                                    \
    X(void, DeleteFramebuffers, (Sizei n, const Uint* framebuffers))                            \
    X(void, BindFramebuffer, (Enum target, Uint framebuffer))                                   \
    X(void, FramebufferTexture2D,                                                               \
      (Enum target, Enum attachment, Enum textarget, Uint texture, Int level))                   \
    X(Enum, CheckFramebufferStatus, (Enum target))                                              \
    X(void, Viewport, (Int x, Int y, Sizei width, Sizei height))                                \
    X(void, Scissor, (Int x, Int y, Sizei width, Sizei height))                                 \
    X(void, ReadPixels,                                                                         \
      (Int x, Int y, Sizei width, Sizei height, Enum format, Enum type, void* pixels))           \
    X(void, PixelStorei, (Enum pname, Int param))                                               \
    X(void, GetIntegerv, (Enum pname, Int * data))                                              \
    X(void, GetIntegeri_v, (Enum target, Uint index, Int * data))                               \
    X(void, GetFloatv, (Enum pname, Float * data))                                              \
    X(void, GetBooleanv, (Enum pname, Boolean * data))                                          \
    X(Boolean, IsEnabled, (Enum cap))                                                           \
    X(void, Enable, (Enum cap))                                                                 \
    X(void, Disable, (Enum cap))                                                                \
    X(Enum, GetError, (void))                                                                   \
    X(void, Finish, (void))                                                                     \
    X(void, BlitFramebuffer,                                                                    \
      (Int srcX0, Int srcY0, Int srcX1, Int srcY1, Int dstX0, Int dstY0, Int dstX1, Int dstY1,   \
       Bitfield mask, Enum filter))                                                             \
    X(void, ClearColor, (Float r, Float g, Float b, Float a))                                   \
    X(void, Clear, (Bitfield mask))                                                             \
    X(void, ColorMask, (Boolean r, Boolean g, Boolean b, Boolean a))                            \
    X(void, GetUniformfv, (Uint program, Int location, Float * params))                         \
    X(void, GetUniformiv, (Uint program, Int location, Int * params))                           \
    X(Int, GetUniformLocation, (Uint program, const char* name))                                \
    X(void, GetProgramiv, (Uint program, Enum pname, Int * params))                             \
    X(Boolean, IsTexture, (Uint texture))                                                       \
    X(Boolean, IsFramebuffer, (Uint framebuffer))                                               \
    X(Boolean, IsProgram, (Uint program))                                                       \
    X(Boolean, IsShader, (Uint shader))                                                         \
    X(Boolean, IsVertexArray, (Uint array))                                                     \
    X(Boolean, IsBuffer, (Uint buffer))                                                         \
    X(Boolean, IsSampler, (Uint sampler))                                                       \
    X(void, ActiveTexture, (Enum texture))                                                      \
    X(void, UseProgram, (Uint program))                                                         \
    X(void, BindVertexArray, (Uint array))                                                      \
    X(void, BindBuffer, (Enum target, Uint buffer))                                             \
    X(void, BlendFunc, (Enum sfactor, Enum dfactor))                                            \
    X(void, BlendEquation, (Enum mode))                                                         \
    X(void, BlendFuncSeparate, (Enum srcRgb, Enum dstRgb, Enum srcAlpha, Enum dstAlpha))        \
    X(void, BlendEquationSeparate, (Enum modeRgb, Enum modeAlpha))                              \
    X(void, BindSampler, (Uint unit, Uint sampler))                                             \
    X(void, GenSamplers, (Sizei n, Uint * samplers))                                            \
    X(void, DeleteSamplers, (Sizei n, const Uint* samplers))                                    \
    X(const unsigned char*, GetString, (Enum name))

// Holds plain pointers, so a copy works as well as the original and there is nothing to release.
// Calling an entry that is still null is undefined behaviour, so check the result of Load first.
struct Api {
// GenTextures, for example, becomes void(HOSTGL_APIENTRY* GenTextures)(Sizei n, Uint* textures) =
// nullptr; params brings its own parentheses.
#define HOSTGL_MEMBER(result, name, params) result(HOSTGL_APIENTRY* name) params = nullptr;
    HOSTGL_ENTRIES(HOSTGL_MEMBER)
#undef HOSTGL_MEMBER
};

// Looks every entry up through lookup(name); false when any is missing.
bool Load(Api& api, void* (*lookup)(const char* name));

// GL enumerants the hosts use.
enum : Enum {
    // These numbers go to the driver as they are, so each must equal the value GL itself gives the
    // name.
    TEXTURE_2D = 0x0DE1,
    RGBA = 0x1908,
    RED = 0x1903,
    RGBA8 = 0x8058,
    // The float formats keep out-of-range and non-finite colours that RGBA8 would clamp. A pixel
    // takes 16 bytes in RGBA32F and 8 in RGBA16F.
    RGBA32F = 0x8814,
    RGBA16F = 0x881A,
    UNSIGNED_BYTE = 0x1401,
    FLOAT = 0x1406,
    NEAREST = 0x2600,
    LINEAR = 0x2601,
    TEXTURE_MAG_FILTER = 0x2800,
    TEXTURE_MIN_FILTER = 0x2801,
    TEXTURE_WRAP_S = 0x2802,
    TEXTURE_WRAP_T = 0x2803,
    CLAMP_TO_EDGE = 0x812F,
    // Binding to FRAMEBUFFER sets the draw and the read binding together. The two targets below
    // set one each, so a readback can leave the draw target alone.
    FRAMEBUFFER = 0x8D40,
    READ_FRAMEBUFFER = 0x8CA8,
    DRAW_FRAMEBUFFER = 0x8CA9,
    // Reports the draw binding only, so saving both bindings takes the read query below as well.
    FRAMEBUFFER_BINDING = 0x8CA6,
    READ_FRAMEBUFFER_BINDING = 0x8CAA,
    FRAMEBUFFER_COMPLETE = 0x8CD5,
    COLOR_ATTACHMENT0 = 0x8CE0,
    // A mask bit for Clear and BlitFramebuffer, not a value to pass as an Enum.
    COLOR_BUFFER_BIT = 0x4000,
    VIEWPORT = 0x0BA2,
    SCISSOR_BOX = 0x0C10,
    SCISSOR_TEST = 0x0C11,
    BLEND = 0x0BE2,
    // Colour and alpha factors can differ, so a caller that restores blending has to query all
    // four.
    BLEND_SRC_RGB = 0x80C9,
    BLEND_DST_RGB = 0x80C8,
    BLEND_SRC_ALPHA = 0x80CB,
    BLEND_DST_ALPHA = 0x80CA,
    BLEND_EQUATION_RGB = 0x8009,
    BLEND_EQUATION_ALPHA = 0x883D,
    DEPTH_TEST = 0x0B71,
    STENCIL_TEST = 0x0B90,
    CULL_FACE = 0x0B44,
    // Yields four values, red to alpha, so GetBooleanv needs room for four Booleans.
    COLOR_WRITEMASK = 0x0C23,
    // Rows in client memory start at multiples of this many bytes: at 4, a row of three one-byte
    // RED pixels takes 4 bytes, at 1 it takes 3. Pack governs reads from GL, unpack governs
    // uploads.
    PACK_ALIGNMENT = 0x0D05,
    UNPACK_ALIGNMENT = 0x0CF5,
    // While enabled, GL encodes colours as it writes them to an sRGB attachment, so a changed
    // setting alters the picture.
    FRAMEBUFFER_SRGB = 0x8DB9,
    CURRENT_PROGRAM = 0x8B8D,
    VERTEX_ARRAY_BINDING = 0x85B5,
    ARRAY_BUFFER = 0x8892,
    // This binding belongs to the context and not to the vertex array object, so rebinding a
    // vertex array does not bring it back.
    ARRAY_BUFFER_BINDING = 0x8894,
    // With a buffer bound here, ReadPixels and GetTexImage take their pixels argument as an offset
    // into that buffer instead of a memory address. A buffer bound to PIXEL_UNPACK_BUFFER does the
    // same to texture uploads.
    PIXEL_PACK_BUFFER = 0x88EB,
    PIXEL_UNPACK_BUFFER = 0x88EC,
    PIXEL_PACK_BUFFER_BINDING = 0x88ED,
    PIXEL_UNPACK_BUFFER_BINDING = 0x88EF,
    ACTIVE_TEXTURE = 0x84E0,
    // Units are numbered on from here, so unit 3 is TEXTURE0 + 3 = 0x84C3. BindSampler takes the
    // bare 3 instead.
    TEXTURE0 = 0x84C0,
    // Each unit has a separate binding per texture target, and the query answers for the active
    // unit, so call ActiveTexture first.
    TEXTURE_BINDING_2D = 0x8069,
    TEXTURE_BINDING_2D_ARRAY = 0x8C1D,
    TEXTURE_2D_ARRAY = 0x8C1A,
    // Also answers for the active unit. A bound sampler overrides the filter and wrap settings of
    // the texture on its unit.
    SAMPLER_BINDING = 0x8919,
    TEXTURE_WIDTH = 0x1000,
    TEXTURE_HEIGHT = 0x1001,
    TEXTURE_INTERNAL_FORMAT = 0x1003,
    TEXTURE_MAX_LEVEL = 0x813D,
    RENDERER = 0x1F01,
    MAX_TEXTURE_SIZE = 0x0D33,
    // GetError clears the flag it returns, so repeated calls reach this value once no errors are
    // left.
    NO_ERROR = 0,
    ONE = 1,
    // As blend factors under FUNC_ADD, source ONE and destination ZERO give source × 1 +
    // destination × 0, which simply replaces what was there.
    ZERO = 0,
    FUNC_ADD = 0x8006,
};

// A width × height texture of internalFormat (pixel type `type`, no contents)
// with nearest filtering, attached as colour 0 of a new framebuffer, which is
// left bound. Returns the framebuffer's completeness status.
Enum MakeColorTarget(const Api& gl, int width, int height, Enum internalFormat, Enum type,
                     Uint* texture, Uint* framebuffer);

}  // namespace hostgl
