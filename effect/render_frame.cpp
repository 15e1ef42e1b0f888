// One host frame: the sim, strand, flow, comb, light and composite passes.
#include <algorithm>
#include <cmath>

#include "effect/silkrun.h"

FrameValues Silkrun::BeginFrameValues(const fx::FrameContext& f) {
    FrameValues v{};
    const int width = static_cast<int>(f.width);
    const int height = static_cast<int>(f.height);
    v.aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    v.style = ResolveStyle(Value(p_.style), Value(p_.morphSpeed), f.dt, clocks_.morph);
    v.kick = clocks_.AdvanceFrame(f.dt, Value(p_.flowSpeed), f.newBeat, Value(p_.beatKick));

    v.strandCount = static_cast<int>(std::round(1024.0f * v.style.density * Value(p_.strands)));
    v.combAmount = v.style.comb * Value(p_.combPicture);
    v.turbulence = v.style.turb * Value(p_.turbulence);
    v.noiseScale = v.style.scale * 1.25f;
    v.clumpSize = 14.0f * Value(p_.clumping) + 2.0f;
    v.clumpVar = (1.0f - 0.85f * Value(p_.clumping)) * 6.0f;

    // Direction 0: gravity points down the picture and the wind blows right.
    const float theta = 3.1415927f * Value(p_.direction) / 180.0f;
    v.down[0] = std::sin(theta);
    v.down[1] = -std::cos(theta);
    v.windDir[0] = std::cos(theta);
    v.windDir[1] = std::sin(theta);

    v.quality = QualityIndex(Value(p_.quality));
    v.strandSize = StrandSize(width, height, v.quality);
    v.flowHeight = FlowHeight(v.aspect);
    v.combSize = CombSize(width, height, v.quality);
    return v;
}

void Silkrun::RenderFrame(const fx::FrameContext& f) {
    FrameValues v = BeginFrameValues(f);
    const float mix = Value(p_.mix);
    const GLsizei instances = std::clamp(v.strandCount, 0, kMaxStrands);
    const GLsizei simRows = std::clamp(v.strandCount, 1, kMaxStrands);

    // A target that could not be built has framebuffer 0, which would be the
    // host's default framebuffer: such a pass is skipped rather than drawn there.
    simTarget_.Ensure(kStrandPoints, kMaxStrands, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE);
    if (simTarget_.fbo) {
        profiler_.Begin(Pass::kSim);
        glBindFramebuffer(GL_FRAMEBUFFER, simTarget_.fbo);
        glViewport(0, 0, kStrandPoints, simRows);
        drawContext_.BlendOff();
        sim_.Use();
        drawContext_.BindTexture(0, f.inputTexture);
        SetSimUniforms(f, v);
        drawContext_.DrawFullscreen();
        profiler_.End(Pass::kSim);
    }

    strandTarget_.Ensure(v.strandSize.width, v.strandSize.height, GL_RGBA8, GL_LINEAR,
                         GL_CLAMP_TO_EDGE);
    if (Value(p_.strandOpacity) > kStageOff && mix > kStageOff && instances > 0 && strandTarget_.fbo &&
        simTarget_.fbo) {
        profiler_.Begin(Pass::kStrand);
        glBindFramebuffer(GL_FRAMEBUFFER, strandTarget_.fbo);
        glViewport(0, 0, strandTarget_.color.width, strandTarget_.color.height);
        const GLfloat transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        glClearBufferfv(GL_COLOR, 0, transparent);
        drawContext_.BlendPremultiplied();
        strand_.Use();
        drawContext_.BindTexture(0, f.inputTexture);
        drawContext_.BindTexture(1, simTarget_.color.id);
        SetStrandUniforms(f, v);
        glBindVertexArray(drawContext_.vao);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 2 * kStrandPoints, instances);
        drawContext_.BlendOff();
        glActiveTexture(GL_TEXTURE0 + 1);
        glBindTexture(GL_TEXTURE_2D, 0);
        // The composite reads coarse levels of the strands for its glow.
        glActiveTexture(GL_TEXTURE0 + 2);
        glBindTexture(GL_TEXTURE_2D, strandTarget_.color.id);
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        profiler_.End(Pass::kStrand);
        v.strandsDrawn = true;
    }

    const bool combing = v.combAmount > kStageOff && mix > kStageOff;
    if (combing) {
        flowTarget_.Ensure(kFlowWidth, v.flowHeight, GL_RGBA16F, GL_LINEAR, GL_CLAMP_TO_EDGE);
        combTarget_.Ensure(v.combSize.width, v.combSize.height, GL_RGBA8, GL_LINEAR,
                           GL_CLAMP_TO_EDGE);
        if (flowTarget_.fbo && combTarget_.fbo) {
            profiler_.Begin(Pass::kFlow);
            drawContext_.BindTarget(flowTarget_);
            flow_.Use();
            SetFlowUniforms(v);
            drawContext_.DrawFullscreen();
            profiler_.End(Pass::kFlow);

            profiler_.Begin(Pass::kComb);

            drawContext_.BindTarget(combTarget_);
            comb_.Use();
            drawContext_.BindTexture(0, f.inputTexture);
            drawContext_.BindTexture(1, flowTarget_.color.id);
            drawContext_.BindTexture(2, noise_.id);
            SetCombUniforms(f, v);
            drawContext_.DrawFullscreen();
            glActiveTexture(GL_TEXTURE0 + 2);
            glBindTexture(GL_TEXTURE_2D, 0);
            profiler_.End(Pass::kComb);
        }
    }

    clocks_.AdvanceCaustic(f.dt, Value(p_.causticSpeed));
    const Size2 light = LightSize(static_cast<int>(f.width), static_cast<int>(f.height), v.quality);
    lightTarget_.Ensure(light.width, light.height, GL_RGBA16F, GL_LINEAR, GL_CLAMP_TO_EDGE);
    if (lightTarget_.fbo) {
        profiler_.Begin(Pass::kLight);
        drawContext_.BindTarget(lightTarget_);
        light_.Select(LightStages(Value(p_.caustics), Value(p_.wrapShine), mix)).Use();
        SetLightUniforms(v);
        drawContext_.DrawFullscreen();
        profiler_.End(Pass::kLight);
    }

    profiler_.Begin(Pass::kComposite);
    drawContext_.BindOutput(static_cast<GLint>(f.width), static_cast<GLint>(f.height));
    drawContext_.BlendOff();
    composite_.Select(CompositeStages(mix, Value(p_.drips), v.strandsDrawn, Value(p_.glow))).Use();
    drawContext_.BindTexture(0, f.inputTexture);
    drawContext_.BindTexture(1, strandTarget_.color.id);
    drawContext_.BindTexture(3, lightTarget_.color.id);
    drawContext_.BindTexture(2, combTarget_.color.id);
    SetCompositeUniforms(f, v);
    drawContext_.DrawFullscreen();
    glActiveTexture(GL_TEXTURE0 + 3);
    glBindTexture(GL_TEXTURE_2D, 0);
    profiler_.End(Pass::kComposite);
}
