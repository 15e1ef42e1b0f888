/*
 * Renders into throwaway float targets and brings the pixels back to the CPU for checking. The
 * calls nest: EvalGLSL builds a program and uses RenderFullscreen, which goes through RenderInto,
 * then ReadTarget and ReadTexture. They need a current GL context and a loaded call table, which
 * the GL test environment provides.
 */
#include "support/gpu_image.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gl/draw_context.h"
#include "support/gl_test_environment.h"

namespace testgl {

FloatImage ReadTexture(GLuint texture, int width, int height) {
    FloatImage image;
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0.0f);
    auto& g = gl();
    g.BindTexture(hostgl::TEXTURE_2D, texture);
    g.PixelStorei(hostgl::PACK_ALIGNMENT, 1);
    g.GetTexImage(hostgl::TEXTURE_2D, 0, hostgl::RGBA, hostgl::FLOAT, image.rgba.data());
    // Back to GL's default of 4, so later readbacks are not affected by this one.
    g.PixelStorei(hostgl::PACK_ALIGNMENT, 4);
    g.BindTexture(hostgl::TEXTURE_2D, 0);
    return image;
}

FloatImage ReadTarget(const fx::RenderTarget& target) {
    return ReadTexture(target.color.id, target.color.width, target.color.height);
}

FloatImage RenderInto(int width, int height, const std::function<void(fx::DrawContext&)>& draw) {
    fx::RenderTarget target;
    EXPECT_TRUE(target.Create(width, height, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE));
    fx::DrawContext context;
    context.CreateVertexArray();
    context.BeginFrame(0);
    context.BindTarget(target);
    draw(context);
    context.EndFrame();
    // The pixels must be fetched before Release, while the target's texture still exists.
    FloatImage image = ReadTarget(target);
    target.Release();
    context.ReleaseVertexArray();
    return image;
}

FloatImage RenderFullscreen(fx::ShaderProgram& program, int width, int height,
                            const std::function<void()>& setup) {
    return RenderInto(width, height, [&](fx::DrawContext& draw) {
        program.Use();
        if (setup) setup();
        draw.DrawFullscreen();
    });
}

GLuint MakeFloatTexture(int width, int height, const std::vector<float>& rgba, GLenum filter) {
    fx::Texture texture;
    texture.Create(width, height, GL_RGBA32F, filter, GL_CLAMP_TO_EDGE, rgba.data(), GL_RGBA,
                   GL_FLOAT);
    return texture.id;
}

std::vector<Vec4> EvalGLSL(const std::string& expression, const std::vector<Vec4>& points,
                           const std::string& declarations) {
    // Each point is one texel of a one-row texture and one pixel of the target. The third pixel
    // has gl_FragCoord.x 2.5, which ivec2 cuts to 2, the index of its point. The expression lands
    // inside vec4(...), so a scalar is spread over all four components.
    const std::string fragment = "#version 410 core\n//#include common\n//#include snoise\n"
                                 "uniform sampler2D uPoints;\nout vec4 fragColor;\n" +
                                 declarations +
                                 "\nvoid main() {\n"
                                 "    vec4 P = texelFetch(uPoints, ivec2(gl_FragCoord.xy), 0);\n"
                                 "    fragColor = vec4(" +
                                 expression + ");\n}\n";
    fx::ShaderProgram program;
    if (!program.Build(fragment.c_str(), "eval")) {
        // A failed build marks the test as failed but returns normally with an empty list, so a
        // caller must check the size before indexing.
        ADD_FAILURE() << "expression did not build: " << expression << "\n" << program.log();
        return {};
    }
    const int width = static_cast<int>(points.size());
    std::vector<float> data;
    for (const Vec4& p : points) data.insert(data.end(), p.begin(), p.end());
    const GLuint texture = MakeFloatTexture(width, 1, data);
    const FloatImage image = RenderFullscreen(program, width, 1, [&] {
        // The texture goes on unit 0 because the sampler uniform is set to 0 below; the two must
        // agree.
        gl().ActiveTexture(hostgl::TEXTURE0);
        gl().BindTexture(hostgl::TEXTURE_2D, texture);
        program.SetInt("uPoints", 0);
    });
    gl().DeleteTextures(1, &texture);
    program.Release();
    std::vector<Vec4> results;
    for (int x = 0; x < width; ++x) results.push_back(image.at(x, 0));
    return results;
}

// An image with no pixels counts as finite.
bool AllFinite(const FloatImage& image) {
    for (float v : image.rgba)
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace testgl
