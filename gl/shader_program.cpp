/*
 * Turns GLSL text into a linked program and sets its uniforms. Start creates the stages and the
 * pending program, Ready moves that build along one poll at a time, and Finish turns it into id_
 * or deletes it; Build is Start and Finish in one call. The pending members belong to a build in
 * progress, id_ to a finished one, and Release clears both. The setters go through a cache of
 * uniform locations that lasts until Release.
 */
#include "gl/shader_program.h"

#include <cstdio>

#include "shaders/fullscreen_vertex.glsl.h"

namespace fx {
namespace {

constexpr GLsizei kInfoLogBuffer = 4096;

// get is glGetShaderInfoLog or glGetProgramInfoLog.
template <typename GetInfoLog>
void AppendInfoLog(GetInfoLog get, GLuint object, std::string& log) {
    // Zero-filled and one byte larger than the size given to GL, so it is a terminated string even
    // if the driver writes nothing; longer logs are cut.
    char buffer[kInfoLogBuffer] = {};
    get(object, kInfoLogBuffer - 1, nullptr, buffer);
    log += buffer;
}

// The one message a failed build gives: what failed, of which program, and the driver's text.
void ReportFailure(const char* what, const char* name, const std::string& log) {
    std::fprintf(stderr, "[QimFX] %s %s failed:\n%s\n", what, name ? name : "?", log.c_str());
}

}  // namespace

GLuint CompileShader(GLenum type, const char* source, std::string& log) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    AppendInfoLog(glGetShaderInfoLog, shader, log);
    glDeleteShader(shader);
    return 0;
}

bool ShaderProgram::Build(const char* fragmentText, const char* name, const char* vertexText,
                          GlslLibrary pieces) {
    // A started build finished at once: Finish links and waits for the driver.
    Start(fragmentText, name, vertexText, pieces);
    return Finish();
}

void ShaderProgram::Start(const char* fragmentText, const char* name, const char* vertexText,
                          GlslLibrary pieces) {
    // Drops the previous program and any unfinished build, so a failed rebuild leaves no old
    // program to fall back on.
    Release();
    log_.clear();
    // Only the pointer is kept, so the name must stay valid until Finish has reported.
    pendingName_ = name;
    const std::string texts[2] = {
        ExpandIncludes(vertexText ? vertexText : kFullscreenVertexGLSL, pieces),
        ExpandIncludes(fragmentText ? fragmentText : "", pieces)};
    const GLenum types[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    pendingProgram_ = glCreateProgram();
    for (int i = 0; i < 2; ++i) {
        const char* text = texts[i].c_str();
        pendingStages_[i] = glCreateShader(types[i]);
        glShaderSource(pendingStages_[i], 1, &text, nullptr);
        glCompileShader(pendingStages_[i]);
        glAttachShader(pendingProgram_, pendingStages_[i]);
    }
    // Output bindings take effect at link time, so this has to come before either place that calls
    // glLinkProgram.
    glBindFragDataLocation(pendingProgram_, 0, "fragColor");
    linking_ = false;
}

bool ShaderProgram::Ready() {
    if (!pendingProgram_) return false;
    GLint done = 0;
    if (!linking_) {
        // Drivers that compile on the calling thread do so inside the calls:
        // the link gets a frame of its own.
        for (GLuint stage : pendingStages_) {
            // GL_COMPLETION_STATUS_KHR can be asked without waiting, whereas GL_COMPILE_STATUS
            // would block until the compile is done.
            glGetShaderiv(stage, GL_COMPLETION_STATUS_KHR, &done);
            if (!done) return false;
        }
        glLinkProgram(pendingProgram_);
        linking_ = true;
        // With both stages compiled, this call starts the link and still answers false; a later
        // call is the first that can answer true.
        return false;
    }
    glGetProgramiv(pendingProgram_, GL_COMPLETION_STATUS_KHR, &done);
    return done != 0;
}

bool ShaderProgram::Finish() {
    // With nothing pending, the answer is whether a finished program exists, so calling Finish
    // again is harmless.
    if (!pendingProgram_) return id_ != 0;
    const GLuint program = pendingProgram_;
    pendingProgram_ = 0;
    // Finished before the link started (Build, or a caller that did not poll): link now.
    if (!linking_) glLinkProgram(program);
    linking_ = false;
    bool ok = true;
    for (GLuint& stage : pendingStages_) {
        GLint compiled = 0;
        glGetShaderiv(stage, GL_COMPILE_STATUS, &compiled);
        // Only the first failing stage is logged and reported, but the loop goes on so that both
        // stages are detached and deleted.
        if (ok && !compiled) {
            AppendInfoLog(glGetShaderInfoLog, stage, log_);
            ReportFailure("shader", pendingName_, log_);
            ok = false;
        }
        glDetachShader(program, stage);
        glDeleteShader(stage);
        stage = 0;
    }
    GLint linked = 0;
    // After a failed stage the link result is not asked for, so one build gives one message.
    if (ok) glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (ok && !linked) {
        AppendInfoLog(glGetProgramInfoLog, program, log_);
        ReportFailure("link", pendingName_, log_);
        ok = false;
    }
    if (!ok) {
        glDeleteProgram(program);
        return false;
    }
    id_ = program;
    return true;
}

void ShaderProgram::Release() {
    if (id_) glDeleteProgram(id_);
    id_ = 0;
    if (pendingProgram_) {
        for (GLuint& stage : pendingStages_) {
            // These stages are still attached, so GL only marks them; they go away when the
            // program below is deleted.
            glDeleteShader(stage);
            stage = 0;
        }
        glDeleteProgram(pendingProgram_);
        pendingProgram_ = 0;
    }
    uniforms_.clear();
}

void ShaderProgram::Use() const { glUseProgram(id_); }

GLint ShaderProgram::UniformLocation(std::string_view name) {
    const auto found = uniforms_.find(name);
    if (found != uniforms_.end()) return found->second;
    std::string key(name);
    // Absent uniforms are cached as -1 as well. Ask only after Finish has returned true: with id_
    // still 0 the cached -1 would stay until Release.
    const GLint location = id_ ? glGetUniformLocation(id_, key.c_str()) : -1;
    uniforms_.emplace(std::move(key), location);
    return location;
}

// Like the other setters, this writes to the program in use, so Use must come first.
void ShaderProgram::SetInt(std::string_view name, int v) {
    const GLint at = UniformLocation(name);
    if (at >= 0) glUniform1i(at, v);
}

void ShaderProgram::SetFloat(std::string_view name, float v) {
    const GLint at = UniformLocation(name);
    if (at >= 0) glUniform1f(at, v);
}

void ShaderProgram::SetVec2(std::string_view name, float x, float y) {
    const GLint at = UniformLocation(name);
    if (at >= 0) glUniform2f(at, x, y);
}

void ShaderProgram::SetVec3(std::string_view name, float x, float y, float z) {
    const GLint at = UniformLocation(name);
    if (at >= 0) glUniform3f(at, x, y, z);
}

void ShaderProgram::SetVec4(std::string_view name, float x, float y, float z, float w) {
    const GLint at = UniformLocation(name);
    if (at >= 0) glUniform4f(at, x, y, z, w);
}

}  // namespace fx
