/*
 * Declares a table of GL function pointers, filled at run time, together with the constants used
 * with them. One macro list drives both the members of Api and the lookups in Load, so the two
 * cannot drift apart. Load must have succeeded, with the window's context current, before a
 * pointer is called.
 */
#pragma once
// The GL calls the view makes beyond the host core's (hostgl::Api): its own
// small program for drawing a texture, and timer queries. Looked up from the
// window's context.
#include "host/core/host_gl.h"

namespace viewgl {

using hostgl::Enum;
using hostgl::Int;
using hostgl::Sizei;
using hostgl::Uint;
using Uint64 = unsigned long long;

// Each row gives the result type, the name without its gl prefix, and the parameters in brackets.
// To add a call, add a row: X(Uint, CreateShader, (Enum type)) makes a member CreateShader and a
// lookup of "glCreateShader". The signature must match GL's own, because Load casts the pointer to
// it unchecked.
#define VIEWGL_ENTRIES(X)                                                                         \
    X(Uint, CreateShader, (Enum type))                                                            \
    X(void, ShaderSource, (Uint shader, Sizei count, const char* const* text, const Int* length)) \
    X(void, CompileShader, (Uint shader))                                                         \
    X(void, GetShaderiv, (Uint shader, Enum pname, Int * params))                                 \
    X(void, GetShaderInfoLog, (Uint shader, Sizei size, Sizei * length, char* log))               \
    X(Uint, CreateProgram, (void))                                                                \
    X(void, AttachShader, (Uint program, Uint shader))                                            \
    X(void, LinkProgram, (Uint program))                                                          \
    X(void, GetProgramInfoLog, (Uint program, Sizei size, Sizei * length, char* log))             \
    X(void, DeleteShader, (Uint shader))                                                          \
    X(void, DeleteProgram, (Uint program))                                                        \
    X(void, Uniform1i, (Int location, Int value))                                                 \
    X(void, Uniform3f, (Int location, float x, float y, float z))                                 \
    X(void, GenVertexArrays, (Sizei n, Uint * arrays))                                            \
    X(void, DeleteVertexArrays, (Sizei n, const Uint* arrays))                                    \
    X(void, DrawArrays, (Enum mode, Int first, Sizei count))                                      \
    X(void, SamplerParameteri, (Uint sampler, Enum pname, Int param))                             \
    X(void, GenQueries, (Sizei n, Uint * ids))                                                    \
    X(void, DeleteQueries, (Sizei n, const Uint* ids))                                            \
    X(void, QueryCounter, (Uint id, Enum target))                                                 \
    X(void, GetQueryObjectiv, (Uint id, Enum pname, Int * params))                                \
    X(void, GetQueryObjectui64v, (Uint id, Enum pname, Uint64 * params))

// Every pointer starts null, so a call made before Load goes through a null pointer.
struct Api {
#define VIEWGL_MEMBER(result, name, params) result(HOSTGL_APIENTRY* name) params = nullptr;
    VIEWGL_ENTRIES(VIEWGL_MEMBER)
#undef VIEWGL_MEMBER
};

// Looks every entry up through lookup(name); false when any is missing.
bool Load(Api& api, void* (*lookup)(const char* name));

// The values are fixed by the OpenGL standard. An unscoped enum based on Enum lets them be passed
// to the calls above without a cast, while the namespace keeps the short names apart from others.
enum : Enum {
    VERTEX_SHADER = 0x8B31,
    FRAGMENT_SHADER = 0x8B30,
    COMPILE_STATUS = 0x8B81,
    LINK_STATUS = 0x8B82,
    TRIANGLES = 0x0004,
    TIMESTAMP = 0x8E28,
    QUERY_RESULT = 0x8866,
    QUERY_RESULT_AVAILABLE = 0x8867,
    BACK = 0x0405,
};

}  // namespace viewgl
