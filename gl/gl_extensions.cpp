/*
 * Scans the current context's extensions by index through glGetStringi, which must be loaded
 * first, and compares whole names, so a mere prefix does not match.
 */
#include "gl/gl_extensions.h"

#include <cstring>

#include "gl/gl_api.h"

namespace fx {

bool HasExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const GLubyte* extension = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
        if (extension && std::strcmp(reinterpret_cast<const char*>(extension), name) == 0)
            return true;
    }
    return false;
}

}  // namespace fx
