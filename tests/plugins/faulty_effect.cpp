// An FFGL effect with the faults a validator exists to catch: it leaks a GL
// texture per instance, leaves the scissor test on after its frames, makes a
// GL call while a parameter is set, and allocates on the heap every frame.
// fxhost validate must fail it, naming each fault.
#include <memory>
#include <vector>

#include "framework/fx_plugin.h"
#include "framework/plugin_manager.h"

namespace {

constexpr GLenum kScissorTest = 0x0C11;

class FaultyEffect : public fx::FxPlugin {
public:
    FaultyEffect() {
        AddFloatParam("Amount", 0.5f, 0.0f, 1.0f, "Faults");
        FinishParams();
    }

    FFUInt32 SetFloatParameter(FFUInt32 index, float value) override {
        glGetError();  // GL outside the frame and instance codes
        return fx::FxPlugin::SetFloatParameter(index, value);
    }

    bool CreateGLResources() override {
        return leaked_.Create(4, 4, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE);
    }
    void ReleaseGLResources() override {}  // the texture is never deleted

    void RenderFrame(const fx::FrameContext& frame) override {
        history_.push_back(std::make_unique<float>(frame.dt));  // heap in every frame
        drawContext_.BindOutput(static_cast<GLint>(frame.width), static_cast<GLint>(frame.height));
        glEnable(kScissorTest);  // and never disabled
    }

private:
    fx::Texture leaked_;
    std::vector<std::unique_ptr<float>> history_;
};

FFUInt32 MakeFaultyEffect(CFFGLPlugin** instance) {
    *instance = new FaultyEffect();
    return FF_SUCCESS;
}

struct RegisterFaultyEffect {
    RegisterFaultyEffect() {
        CFFGLPluginManager::Get().Register(FFGLPluginRegistration{
            MakeFaultyEffect, "QFLT", "Faulty Effect", 2, 1, 1, 0, FF_EFFECT,
            "A plug-in with deliberate faults, for testing the validator.", "Qimlab test plug-in"});
    }
};

const RegisterFaultyEffect g_register;

}  // namespace
