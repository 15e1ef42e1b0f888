#pragma once
// The kit's instance base: the parameter information a plug-in declares, the
// per-instance host state, and the virtual slots the dispatcher forwards to.
#include <string>
#include <vector>

#include "framework/ffgl_abi.h"

// What the host sees of one parameter.
struct FFGLParamInfo {
    std::string name;
    FFUInt32 type = FF_TYPE_STANDARD;
    float defaultValue = 0.0f;
    float min = 0.0f;
    float max = 1.0f;
    std::vector<std::string> elementNames;
    std::vector<float> elementValues;
    std::string group;
    std::string displayName;
};

class CFFGLPlugin {
public:
    CFFGLPlugin() = default;
    CFFGLPlugin(const CFFGLPlugin&) = delete;
    CFFGLPlugin& operator=(const CFFGLPlugin&) = delete;
    virtual ~CFFGLPlugin() = default;

    // Slots 2 to 11; the effect framework answers them.
    virtual FFUInt32 InitGL(const FFGLViewportStruct* viewport);
    virtual FFUInt32 DeInitGL();
    virtual const char* GetParameterDisplay(FFUInt32 index);
    virtual FFUInt32 SetFloatParameter(FFUInt32 index, float value);
    virtual FFUInt32 SetTextParameter(FFUInt32 index, const char* value);
    virtual float GetFloatParameter(FFUInt32 index);
    virtual const char* GetTextParameter(FFUInt32 index);
    virtual FFUInt32 ProcessOpenGL(ProcessOpenGLStruct* frame);
    virtual FFUInt32 SetTime(double seconds);
    virtual void SetBeatInfo(float bpm, float barPhase);
    // Slots 12 to 18; the kit's own answers.
    virtual void SetHostInfo(const char* name, const char* version);
    virtual void SetSampleRate(FFUInt32 rate);
    virtual FFUInt32 GetInputStatus(FFUInt32 index);
    virtual FFUInt32 KitExtension();
    virtual FFUInt32 Connect();
    virtual FFUInt32 Disconnect();
    virtual FFUInt32 Resize(const FFGLViewportStruct* viewport);

    // Parameter information, as declared.
    FFUInt32 ParamCount() const { return static_cast<FFUInt32>(params_.size()); }
    const FFGLParamInfo* ParamInfo(FFUInt32 index) const;
    // The host's element values (code 37); kept, never read by the plug-in.
    FFUInt32 SetElementValue(FFUInt32 index, FFUInt32 element, float value);

    FFUInt32 MinInputs() const { return minInputs_; }
    FFUInt32 MaxInputs() const { return maxInputs_; }
    bool TimeSupported() const { return timeSupported_; }

    bool connected = false;

protected:
    // Declarations made by the plug-in in its constructor.
    void SetMinInputs(FFUInt32 n) { minInputs_ = n; }
    void SetMaxInputs(FFUInt32 n) { maxInputs_ = n; }
    void SetTimeSupported(bool supported) { timeSupported_ = supported; }
    void SetParamInfo(FFUInt32 index, const char* name, FFUInt32 type, float defaultValue);
    void SetParamDefault(FFUInt32 index, float defaultValue);
    void SetParamRange(FFUInt32 index, float min, float max);
    void SetParamElements(FFUInt32 index, const std::vector<std::string>& names);
    void SetParamGroup(FFUInt32 index, const char* group);

    FFGLViewportStruct viewport_{0, 0, 0, 0};

private:
    FFGLParamInfo& Info(FFUInt32 index);

    std::vector<FFGLParamInfo> params_;
    FFUInt32 minInputs_ = 0;
    FFUInt32 maxInputs_ = 0;
    bool timeSupported_ = false;
    std::string hostName_;
    std::string hostVersion_;
    FFUInt32 sampleRate_ = 0;
};
