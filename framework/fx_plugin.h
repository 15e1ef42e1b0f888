/*
 * Stands between the host's plug-in calls and a concrete effect: the overrides take the host's
 * calls, and the subclass supplies three hooks for making, releasing and drawing with GL
 * resources. The subclass constructor declares the parameters, and the returned indices later
 * address ParamValues(). Registry, clock, beat tracker and draw context are held by value, so each
 * instance has its own.
 */
#pragma once
// Base class of every effect: lifecycle, parameters, frame clock and beat, and
// the per-frame GL bracket around the effect's render hook.
#include <initializer_list>

#include "framework/beat_tracker.h"
#include "framework/ffgl_plugin.h"
#include "framework/frame_clock.h"
#include "framework/frame_context.h"
#include "framework/param_registry.h"
#include "gl/draw_context.h"

namespace fx {

class FxPlugin : public CFFGLPlugin {
public:
    FxPlugin();

    FFUInt32 InitGL(const FFGLViewportStruct* viewport) override;
    FFUInt32 DeInitGL() override;
    const char* GetParameterDisplay(FFUInt32 index) override;
    FFUInt32 SetFloatParameter(FFUInt32 index, float value) override;
    FFUInt32 SetTextParameter(FFUInt32 index, const char* value) override;
    float GetFloatParameter(FFUInt32 index) override;
    const char* GetTextParameter(FFUInt32 index) override;
    FFUInt32 ProcessOpenGL(ProcessOpenGLStruct* frame) override;
    FFUInt32 SetTime(double seconds) override;
    void SetBeatInfo(float bpm, float barPhase) override;

    // The effect's three hooks.
    virtual bool CreateGLResources() = 0;
    // Must not be reached from this class's destructor: the subclass part is gone by then, and its
    // override with it.
    virtual void ReleaseGLResources() = 0;
    virtual void RenderFrame(const FrameContext& frame) = 0;

    bool glReady() const { return glReady_; }
    bool resourcesReady() const { return resourcesReady_; }
    const DrawContext& drawContext() const { return drawContext_; }

protected:
    // Registration, from the effect's constructor; each returns the new index.
    int AddFloatParam(const char* name, float defaultValue, float min, float max,
                      const char* group);
    // A braced list of literals picks this overload; the vector one would need a user-defined
    // conversion and suits names built at run time.
    int AddOptionParam(const char* name, std::initializer_list<const char*> options,
                       int defaultPosition, const char* group);
    int AddOptionParam(const char* name, std::vector<std::string> options, int defaultPosition,
                       const char* group);
    int AddToggleParam(const char* name, bool defaultValue, const char* group);
    int AddColorParam(const char* name, float red, float green, float blue, const char* group);
    void FinishParams();

    // Current values in real units, by index.
    const float* ParamValues() const { return params_.Values(); }

    DrawContext drawContext_;

private:
    int Declare(ParamRecord record, float defaultValue, const char* group);

    // ParamValues() points into this registry's vector, so a pointer taken before another Add can
    // dangle.
    ParamRegistry params_;
    bool glReady_ = false;
    bool resourcesReady_ = false;
    FrameClock clock_;
    BeatTracker beat_;
    std::uint32_t frameCounter_ = 0;
};

}  // namespace fx
