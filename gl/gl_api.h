/*
 * Supplies the GL types, constants and function names that the other code calls, without a system
 * GL header. One list macro, FX_GL_ENTRIES, is expanded here to declare a pointer type and a
 * pointer for each entry and to bring the pointers into the global scope; gl/gl_loader.cpp expands
 * the same list to define them and to build its name table. A call such as glUseProgram(0)
 * therefore reads like a plain function call but goes through a pointer, which is null until the
 * loader has filled it. The functions under extern "C" need no such step.
 */
#pragma once
// The OpenGL 4.1 core subset the plug-in calls, under the standard GL names.
// The fifteen OpenGL 1.1 functions are linked from the system GL library; the
// other 68 entry points live in a process-wide table that fx::LoadGLFunctions fills.
#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
// The system GL library uses __stdcall on Windows. In a 32-bit build a call with the wrong
// convention would upset the stack, so the declarations and the pointer types both carry this
// macro.
#define FX_GLAPI __stdcall
#else
#define FX_GLAPI
#endif

using GLenum = unsigned int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLint = int;
using GLuint = unsigned int;
using GLsizei = int;
using GLfloat = float;
using GLchar = char;
using GLubyte = unsigned char;
using GLsizeiptr = std::ptrdiff_t;
using GLintptr = std::ptrdiff_t;
using GLuint64 = std::uint64_t;
using GLsync = struct __GLsync*;

// The OpenGL 1.1 functions, exported by the system GL library itself.
extern "C" {
// Acts on the unit last chosen with glActiveTexture. Each target of a unit has its own binding, so
// a 2D and a 2D array texture can sit on one unit and must be unbound separately.
void FX_GLAPI glBindTexture(GLenum target, GLuint texture);
// Sets the colour and alpha factors together, so it also replaces what glBlendFuncSeparate set.
void FX_GLAPI glBlendFunc(GLenum sfactor, GLenum dfactor);
void FX_GLAPI glDeleteTextures(GLsizei n, const GLuint* textures);
void FX_GLAPI glDisable(GLenum cap);
// A core profile refuses to draw while no vertex array object is bound, even if the shader reads
// no attributes.
void FX_GLAPI glDrawArrays(GLenum mode, GLint first, GLsizei count);
void FX_GLAPI glEnable(GLenum cap);
void FX_GLAPI glGenTextures(GLsizei n, GLuint* textures);
// Reading an error also clears it, and several may be pending, so draining them takes a loop until
// GL_NO_ERROR.
GLenum FX_GLAPI glGetError(void);
// Writes as many integers as the queried state has: GL_VIEWPORT and GL_SCISSOR_BOX fill four, so
// data must point at an array of four, while GL_CURRENT_PROGRAM fills one.
void FX_GLAPI glGetIntegerv(GLenum pname, GLint* data);
GLboolean FX_GLAPI glIsEnabled(GLenum cap);
// Rows are padded to 4 bytes by default: a GL_RED, GL_UNSIGNED_BYTE image 5 texels wide is read at
// 8 bytes a row, so tightly packed data needs GL_UNPACK_ALIGNMENT set to 1.
void FX_GLAPI glPixelStorei(GLenum pname, GLint param);
void FX_GLAPI glScissor(GLint x, GLint y, GLsizei width, GLsizei height);
void FX_GLAPI glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width,
                           GLsizei height, GLint border, GLenum format, GLenum type,
                           const void* pixels);
// The default minifying filter expects mipmaps, so a texture with only level 0 is incomplete until
// GL_TEXTURE_MIN_FILTER becomes GL_NEAREST or GL_LINEAR.
void FX_GLAPI glTexParameteri(GLenum target, GLenum pname, GLint param);
// The viewport does not follow the framebuffer binding, so a pass into a target of another size
// has to set it again.
void FX_GLAPI glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
}

// The entry-point table, in lookup order: FX_GL_ENTRY(result, name, parameters).
#define FX_GL_ENTRIES(FX_GL_ENTRY)                                                              \
    FX_GL_ENTRY(void, glActiveTexture, (GLenum texture))                                       \
    FX_GL_ENTRY(void, glBlendEquation, (GLenum mode))                                          \
    FX_GL_ENTRY(void, glBlendEquationSeparate, (GLenum modeRGB, GLenum modeAlpha))             \
    FX_GL_ENTRY(void, glBlendFuncSeparate,                                                     \
                (GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha))              \
    FX_GL_ENTRY(void, glBlendColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a))              \
    FX_GL_ENTRY(void, glTexImage3D,                                                            \
                (GLenum target, GLint level, GLint internalformat, GLsizei width,              \
                 GLsizei height, GLsizei depth, GLint border, GLenum format, GLenum type,      \
                 const void* pixels))                                                          \
    FX_GL_ENTRY(void, glTexSubImage3D,                                                         \
                (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset,      \
                 GLsizei width, GLsizei height, GLsizei depth, GLenum format, GLenum type,     \
                 const void* pixels))                                                          \
    FX_GL_ENTRY(void, glGenBuffers, (GLsizei n, GLuint * buffers))                             \
    FX_GL_ENTRY(void, glDeleteBuffers, (GLsizei n, const GLuint* buffers))                     \
    FX_GL_ENTRY(void, glBindBuffer, (GLenum target, GLuint buffer))                            \
    FX_GL_ENTRY(void, glBufferData,                                                            \
                (GLenum target, GLsizeiptr size, const void* data, GLenum usage))              \
    FX_GL_ENTRY(void, glBufferSubData,                                                         \
                (GLenum target, GLintptr offset, GLsizeiptr size, const void* data))           \
    FX_GL_ENTRY(void*, glMapBufferRange,                                                       \
                (GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access))        \
    FX_GL_ENTRY(GLboolean, glUnmapBuffer, (GLenum target))                                     \
    FX_GL_ENTRY(GLuint, glCreateShader, (GLenum type))                                         \
    FX_GL_ENTRY(void, glShaderSource,                                                          \
                (GLuint shader, GLsizei count, const GLchar* const* string,                    \
                 const GLint* length))                                                         \
    FX_GL_ENTRY(void, glCompileShader, (GLuint shader))                                        \
    FX_GL_ENTRY(void, glGetShaderiv, (GLuint shader, GLenum pname, GLint * params))            \
    FX_GL_ENTRY(void, glGetShaderInfoLog,                                                      \
                (GLuint shader, GLsizei bufSize, GLsizei * length, GLchar * infoLog))          \
    FX_GL_ENTRY(void, glDeleteShader, (GLuint shader))                                         \
    FX_GL_ENTRY(GLuint, glCreateProgram, (void))                                               \
    FX_GL_ENTRY(void, glAttachShader, (GLuint program, GLuint shader))                         \
    FX_GL_ENTRY(void, glDetachShader, (GLuint program, GLuint shader))                         \
    FX_GL_ENTRY(void, glLinkProgram, (GLuint program))                                         \
    FX_GL_ENTRY(void, glGetProgramiv, (GLuint program, GLenum pname, GLint * params))          \
    FX_GL_ENTRY(void, glGetProgramInfoLog,                                                     \
                (GLuint program, GLsizei bufSize, GLsizei * length, GLchar * infoLog))         \
    FX_GL_ENTRY(void, glDeleteProgram, (GLuint program))                                       \
    FX_GL_ENTRY(void, glUseProgram, (GLuint program))                                          \
    FX_GL_ENTRY(GLint, glGetUniformLocation, (GLuint program, const GLchar* name))             \
    FX_GL_ENTRY(GLint, glGetAttribLocation, (GLuint program, const GLchar* name))              \
    FX_GL_ENTRY(void, glBindAttribLocation,                                                    \
                (GLuint program, GLuint index, const GLchar* name))                            \
    FX_GL_ENTRY(void, glBindFragDataLocation,                                                  \
                (GLuint program, GLuint color, const GLchar* name))                            \
    FX_GL_ENTRY(void, glUniform1f, (GLint location, GLfloat v0))                               \
    FX_GL_ENTRY(void, glUniform2f, (GLint location, GLfloat v0, GLfloat v1))                   \
    FX_GL_ENTRY(void, glUniform3f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2))       \
    FX_GL_ENTRY(void, glUniform4f,                                                             \
                (GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3))              \
    FX_GL_ENTRY(void, glUniform1i, (GLint location, GLint v0))                                 \
    FX_GL_ENTRY(void, glUniform2i, (GLint location, GLint v0, GLint v1))                       \
    FX_GL_ENTRY(void, glUniform1fv, (GLint location, GLsizei count, const GLfloat* value))     \
    FX_GL_ENTRY(void, glUniform2fv, (GLint location, GLsizei count, const GLfloat* value))     \
    FX_GL_ENTRY(void, glUniform3fv, (GLint location, GLsizei count, const GLfloat* value))     \
    FX_GL_ENTRY(void, glUniform4fv, (GLint location, GLsizei count, const GLfloat* value))     \
    FX_GL_ENTRY(void, glUniform1iv, (GLint location, GLsizei count, const GLint* value))       \
    FX_GL_ENTRY(void, glUniformMatrix3fv,                                                      \
                (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))    \
    FX_GL_ENTRY(void, glUniformMatrix4fv,                                                      \
                (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))    \
    FX_GL_ENTRY(void, glGenVertexArrays, (GLsizei n, GLuint * arrays))                         \
    FX_GL_ENTRY(void, glDeleteVertexArrays, (GLsizei n, const GLuint* arrays))                 \
    FX_GL_ENTRY(void, glBindVertexArray, (GLuint array))                                       \
    FX_GL_ENTRY(void, glEnableVertexAttribArray, (GLuint index))                               \
    FX_GL_ENTRY(void, glDisableVertexAttribArray, (GLuint index))                              \
    FX_GL_ENTRY(void, glVertexAttribPointer,                                                   \
                (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,  \
                 const void* pointer))                                                         \
    FX_GL_ENTRY(void, glVertexAttribDivisor, (GLuint index, GLuint divisor))                   \
    FX_GL_ENTRY(void, glDrawArraysInstanced,                                                   \
                (GLenum mode, GLint first, GLsizei count, GLsizei instancecount))              \
    FX_GL_ENTRY(void, glDrawElementsInstanced,                                                 \
                (GLenum mode, GLsizei count, GLenum type, const void* indices,                 \
                 GLsizei instancecount))                                                       \
    FX_GL_ENTRY(void, glGenFramebuffers, (GLsizei n, GLuint * framebuffers))                   \
    FX_GL_ENTRY(void, glDeleteFramebuffers, (GLsizei n, const GLuint* framebuffers))           \
    FX_GL_ENTRY(void, glBindFramebuffer, (GLenum target, GLuint framebuffer))                  \
    FX_GL_ENTRY(void, glFramebufferTexture2D,                                                  \
                (GLenum target, GLenum attachment, GLenum textarget, GLuint texture,           \
                 GLint level))                                                                 \
    FX_GL_ENTRY(void, glFramebufferTextureLayer,                                               \
                (GLenum target, GLenum attachment, GLuint texture, GLint level, GLint layer))  \
    FX_GL_ENTRY(GLenum, glCheckFramebufferStatus, (GLenum target))                             \
    FX_GL_ENTRY(void, glBlitFramebuffer,                                                       \
                (GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, \
                 GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter))                    \
    FX_GL_ENTRY(void, glDrawBuffers, (GLsizei n, const GLenum* bufs))                          \
    FX_GL_ENTRY(void, glGenerateMipmap, (GLenum target))                                       \
    FX_GL_ENTRY(void, glClearBufferfv, (GLenum buffer, GLint drawbuffer, const GLfloat* value)) \
    FX_GL_ENTRY(GLsync, glFenceSync, (GLenum condition, GLbitfield flags))                     \
    FX_GL_ENTRY(GLenum, glClientWaitSync, (GLsync sync, GLbitfield flags, GLuint64 timeout))   \
    FX_GL_ENTRY(void, glDeleteSync, (GLsync sync))                                             \
    FX_GL_ENTRY(const GLubyte*, glGetStringi, (GLenum name, GLuint index))

namespace fx::gl {
// For glUseProgram this yields the type glUseProgram_fn, a pointer to a function taking a GLuint
// and returning void, and an extern variable glUseProgram of that type. Being only a declaration,
// it may appear in many source files; the single definition is in gl/gl_loader.cpp.
#define FX_GL_DECLARE(result, name, params) \
    using name##_fn = result(FX_GLAPI*) params;   \
    extern name##_fn name;
// The namespace gives the variables mangled names, so they cannot collide at link time with
// functions that a GL library exports under the same plain names.
FX_GL_ENTRIES(FX_GL_DECLARE)
#undef FX_GL_DECLARE
}  // namespace fx::gl

// Make the table callable by the plain GL names.
#define FX_GL_USING(result, name, params) using fx::gl::name;
// A using-declaration names the pointer itself and makes no copy, so calls in other source files
// see the address the loader stores later. A GL header that declares these functions in the same
// source file would conflict with it.
FX_GL_ENTRIES(FX_GL_USING)
#undef FX_GL_USING

// Enumerants used by the plug-in and its tests.
enum : GLenum {
    // The driver sees only the number, so a mistyped value still compiles and shows up at run
    // time. Names may share a value, as GL_NO_ERROR and GL_ZERO do, so a number in a log is not
    // enough to tell which was meant.
    GL_NO_ERROR = 0,
    GL_ZERO = 0,
    GL_ONE = 1,
    GL_TRIANGLES = 0x0004,
    GL_TRIANGLE_STRIP = 0x0005,
    GL_SRC_ALPHA = 0x0302,
    // As the destination factor this keeps 1 - alpha of what lies beneath: with source alpha 0.25,
    // a destination of 0.8 contributes 0.6.
    GL_ONE_MINUS_SRC_ALPHA = 0x0303,
    GL_BLEND = 0x0BE2,
    GL_VIEWPORT = 0x0BA2,
    GL_SCISSOR_BOX = 0x0C10,
    GL_SCISSOR_TEST = 0x0C11,
    GL_UNPACK_ALIGNMENT = 0x0CF5,
    GL_PACK_ALIGNMENT = 0x0D05,
    GL_TEXTURE_2D = 0x0DE1,
    GL_UNSIGNED_BYTE = 0x1401,
    GL_FLOAT = 0x1406,
    // Goes to glClearBufferfv as the buffer argument, with drawbuffer as an index. It is not
    // interchangeable with GL_COLOR_BUFFER_BIT, which is a mask bit, as for glBlitFramebuffer.
    GL_COLOR = 0x1800,
    GL_COLOR_BUFFER_BIT = 0x00004000,
    GL_RED = 0x1903,
    GL_RGBA = 0x1908,
    GL_NEAREST = 0x2600,
    GL_LINEAR = 0x2601,
    // Valid for minifying only, and needs the whole mipmap chain, for example from
    // glGenerateMipmap, run again after level 0 changes.
    GL_LINEAR_MIPMAP_LINEAR = 0x2703,
    GL_TEXTURE_MAG_FILTER = 0x2800,
    GL_TEXTURE_MIN_FILTER = 0x2801,
    GL_TEXTURE_WRAP_S = 0x2802,
    GL_TEXTURE_WRAP_T = 0x2803,
    // Drops the whole part of a coordinate, so 1.25 samples at 0.25. It is the default for both
    // axes; a texture whose opposite edges must not bleed into each other needs GL_CLAMP_TO_EDGE
    // on S and T.
    GL_REPEAT = 0x2901,
    // Sized formats describe the storage inside the texture and go into internalformat; the pixel
    // data is described by the matching GL_RED, GL_RG or GL_RGBA. GL_RG16F, for instance, pairs
    // with GL_RG.
    GL_RGBA8 = 0x8058,
    GL_TEXTURE_BINDING_2D = 0x8069,
    GL_FUNC_ADD = 0x8006,
    GL_BLEND_EQUATION_RGB = 0x8009,
    GL_CLAMP_TO_EDGE = 0x812F,
    GL_RG = 0x8227,
    GL_R8 = 0x8229,
    GL_RG8 = 0x822B,
    // The float formats keep values below 0 and above 1, which the 8-bit formats clamp on writing.
    GL_R16F = 0x822D,
    GL_R32F = 0x822E,
    GL_RG16F = 0x822F,
    GL_RG32F = 0x8230,
    // Units count up from here, so unit 3 is 0x84C3. A sampler uniform takes the bare number 3
    // through glUniform1i, not this enumerant.
    GL_TEXTURE0 = 0x84C0,
    GL_ACTIVE_TEXTURE = 0x84E0,
    // Costs twice as much as GL_RGBA16F: at 16 bytes a texel, 1920 by 1080 takes 33177600 bytes
    // against 16588800.
    GL_RGBA32F = 0x8814,
    GL_RGBA16F = 0x881A,
    // This binding is not part of the vertex array object, so unbinding the vertex array leaves it
    // in place and it has to be reset by itself.
    GL_ARRAY_BUFFER = 0x8892,
    GL_ARRAY_BUFFER_BINDING = 0x8894,
    GL_FRAGMENT_SHADER = 0x8B30,
    GL_VERTEX_SHADER = 0x8B31,
    GL_COMPILE_STATUS = 0x8B81,
    GL_LINK_STATUS = 0x8B82,
    // The length includes the terminating zero, so a buffer of this size holds the whole log; 0
    // means there is no log.
    GL_INFO_LOG_LENGTH = 0x8B84,
    GL_CURRENT_PROGRAM = 0x8B8D,
    GL_TEXTURE_2D_ARRAY = 0x8C1A,
    GL_TEXTURE_BINDING_2D_ARRAY = 0x8C1D,
    GL_FRAMEBUFFER_BINDING = 0x8CA6,
    // Same value as GL_FRAMEBUFFER_BINDING, so either query reports the draw side only; the read
    // side needs GL_READ_FRAMEBUFFER_BINDING.
    GL_DRAW_FRAMEBUFFER_BINDING = 0x8CA6,
    GL_READ_FRAMEBUFFER = 0x8CA8,
    GL_DRAW_FRAMEBUFFER = 0x8CA9,
    GL_READ_FRAMEBUFFER_BINDING = 0x8CAA,
    // Compare the status with this value instead of testing for nonzero, because incomplete
    // framebuffers also report nonzero codes.
    GL_FRAMEBUFFER_COMPLETE = 0x8CD5,
    GL_NUM_EXTENSIONS = 0x821D,
    GL_EXTENSIONS = 0x1F03,
    // Comes from an extension, so ask HasExtension before querying it. It lets a program be polled
    // while the driver is still linking, where reading GL_LINK_STATUS would wait.
    GL_COMPLETION_STATUS_KHR = 0x91B1,
    GL_COLOR_ATTACHMENT0 = 0x8CE0,
    // Binding to this target replaces both the draw and the read framebuffer.
    GL_FRAMEBUFFER = 0x8D40,
    GL_VERTEX_ARRAY_BINDING = 0x85B5,
};
