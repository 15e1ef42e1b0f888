#pragma once
// A linked GLSL program built from text, with a cached uniform lookup and
// setters that skip uniforms the program does not have.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "gl/gl_api.h"
#include "gl/glsl_pieces.h"

namespace fx {

// Compiles one stage; 0 on failure, with the stage's info log appended to log.
GLuint CompileShader(GLenum type, const char* source, std::string& log);

class ShaderProgram {
public:
    // Builds and links; a null vertex text selects the shared fullscreen stage.
    // pieces: the program's own GLSL pieces, beside the toolkit's library.
    bool Build(const char* fragmentText, const char* name, const char* vertexText = nullptr,
               GlslLibrary pieces = {});
    // A build that never waits for the driver, for drivers with parallel
    // builds (GL_KHR_parallel_shader_compile): Start hands the texts to the
    // compiler; Ready polls without blocking, starts the link once both stages
    // are compiled (in a later call, so that no one frame pays for both), and
    // is true once the link is done; Finish checks the result and, on failure,
    // reports it as a failed Build does. The program is usable only after Finish
    // returns true.
    void Start(const char* fragmentText, const char* name, const char* vertexText = nullptr,
               GlslLibrary pieces = {});
    bool Ready();
    bool Finish();
    bool pending() const { return pendingProgram_ != 0; }
    // A started build whose link has been handed to the driver.
    bool linking() const { return pendingProgram_ != 0 && linking_; }

    // Deletes the program, or a started build, and forgets the cached locations; the log stays.
    void Release();
    // Binds the program, or program 0 when it is empty.
    void Use() const;
    // Location of a uniform, -1 when absent; asks GL once per name.
    GLint UniformLocation(std::string_view name);

    void SetInt(std::string_view name, int v);
    void SetFloat(std::string_view name, float v);
    void SetVec2(std::string_view name, float x, float y);
    void SetVec3(std::string_view name, float x, float y, float z);
    void SetVec4(std::string_view name, float x, float y, float z, float w);

    GLuint id() const { return id_; }
    // Every uniform name the program was asked for since it was built, with
    // its location (-1: the program has no active uniform of that name).
    const std::map<std::string, GLint, std::less<>>& uniformsAsked() const { return uniforms_; }
    const std::string& log() const { return log_; }

private:
    GLuint id_ = 0;
    // A started build: its program and stages until Finish.
    GLuint pendingProgram_ = 0;
    GLuint pendingStages_[2] = {0, 0};
    bool linking_ = false;
    const char* pendingName_ = nullptr;
    // std::less<> allows lookups by string_view without building a std::string.
    std::map<std::string, GLint, std::less<>> uniforms_;
    std::string log_;
};

}  // namespace fx
