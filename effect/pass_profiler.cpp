// Profiling builds only: timer queries around each pass.
#include "effect/pass_profiler.h"

#if defined(SILKRUN_PROFILE)

#include <cstdint>

#include "gl/gl_api.h"
#include "gl/gl_loader.h"

namespace {

constexpr GLenum kTimeElapsed = 0x88BF;
constexpr GLenum kQueryResult = 0x8866;

struct TimerQueries {
    void(FX_GLAPI* gen)(GLsizei, GLuint*);
    void(FX_GLAPI* remove)(GLsizei, const GLuint*);
    void(FX_GLAPI* begin)(GLenum, GLuint);
    void(FX_GLAPI* end)(GLenum);
    void(FX_GLAPI* result)(GLuint, GLenum, GLuint64*);
};

// The entry points are looked up on the first call and then kept for the whole process, whichever
// profiler asks.
const TimerQueries& Queries() {
    static const TimerQueries q{
        reinterpret_cast<decltype(q.gen)>(fx::GetGLProcAddress("glGenQueries")),
        reinterpret_cast<decltype(q.remove)>(fx::GetGLProcAddress("glDeleteQueries")),
        reinterpret_cast<decltype(q.begin)>(fx::GetGLProcAddress("glBeginQuery")),
        reinterpret_cast<decltype(q.end)>(fx::GetGLProcAddress("glEndQuery")),
        reinterpret_cast<decltype(q.result)>(fx::GetGLProcAddress("glGetQueryObjectui64v"))};
    return q;
}

PassProfiler* g_lastProfiler = nullptr;

}  // namespace

void PassProfiler::Begin(Pass pass) {
    const int i = PassIndex(pass);
    // A query is created on a pass's first Begin and reused afterwards, so 0 marks a pass that was
    // never timed.
    if (!queries_[i]) Queries().gen(1, &queries_[i]);
    // GL allows one active elapsed-time query at a time, so timed passes cannot nest: End must
    // come before the next Begin.
    Queries().begin(kTimeElapsed, queries_[i]);
    g_lastProfiler = this;
}

void PassProfiler::End(Pass pass, bool drew) {
    Queries().end(kTimeElapsed);
    if (drew) ran_[PassIndex(pass)] = true;
}

void PassProfiler::Release() {
    for (unsigned& q : queries_)
        if (q) Queries().remove(1, &q);
    // Zeroed names keep a second Release from deleting them again and make the next Begin create
    // new queries.
    for (unsigned& q : queries_) q = 0;
    // Without this, Last could hand out a profiler that has since been destroyed.
    if (g_lastProfiler == this) g_lastProfiler = nullptr;
}

void PassProfiler::Read(double milliseconds[kPassCount]) {
    for (int i = 0; i < kPassCount; ++i) {
        GLuint64 ns = 0;
        if (queries_[i] && ran_[i]) Queries().result(queries_[i], kQueryResult, &ns);
        // The query counts nanoseconds, so 2,500,000 becomes 2.5 milliseconds.
        milliseconds[i] = ran_[i] ? static_cast<double>(ns) / 1e6 : -1.0;
        // Cleared once read, so another Read with no draw in between reports -1.
        ran_[i] = false;
    }
}

PassProfiler* PassProfiler::Last() { return g_lastProfiler; }

#endif
