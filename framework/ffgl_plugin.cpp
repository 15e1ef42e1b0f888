/*
 * Gives the dispatcher's virtual slots plain default answers and keeps the list of parameters a
 * plug-in declares. Declarations go through Info, which grows the list on demand, while lookups
 * from the host go through ParamInfo or SetElementValue, which check the index and never grow it.
 * The defaults refuse parameter writes and frames, so a working effect has to override those
 * slots.
 */
#include "framework/ffgl_plugin.h"

FFUInt32 CFFGLPlugin::InitGL(const FFGLViewportStruct* viewport) {
    if (viewport) viewport_ = *viewport;
    return FF_SUCCESS;
}
FFUInt32 CFFGLPlugin::DeInitGL() { return FF_SUCCESS; }
const char* CFFGLPlugin::GetParameterDisplay(FFUInt32) { return nullptr; }
FFUInt32 CFFGLPlugin::SetFloatParameter(FFUInt32, float) { return FF_FAIL; }
FFUInt32 CFFGLPlugin::SetTextParameter(FFUInt32, const char*) { return FF_FAIL; }
float CFFGLPlugin::GetFloatParameter(FFUInt32) { return 0.0f; }
const char* CFFGLPlugin::GetTextParameter(FFUInt32) { return nullptr; }
FFUInt32 CFFGLPlugin::ProcessOpenGL(ProcessOpenGLStruct*) { return FF_FAIL; }
FFUInt32 CFFGLPlugin::SetTime(double) { return FF_SUCCESS; }
void CFFGLPlugin::SetBeatInfo(float, float) {}

void CFFGLPlugin::SetHostInfo(const char* name, const char* version) {
    // Assigning a null pointer to a std::string is undefined, hence the test. The strings are
    // copied, so the host's buffers need not outlive the call.
    hostName_ = name ? name : "";
    hostVersion_ = version ? version : "";
}
void CFFGLPlugin::SetSampleRate(FFUInt32 rate) { sampleRate_ = rate; }
FFUInt32 CFFGLPlugin::GetInputStatus(FFUInt32 index) {
    // With one input declared, index 0 is in use and index 1 fails. The answer rests on the
    // declaration, not on what the host has actually bound.
    return index < maxInputs_ ? FF_INPUT_INUSE : FF_FAIL;
}
FFUInt32 CFFGLPlugin::KitExtension() { return 0; }
FFUInt32 CFFGLPlugin::Connect() { return FF_SUCCESS; }
FFUInt32 CFFGLPlugin::Disconnect() { return FF_SUCCESS; }
FFUInt32 CFFGLPlugin::Resize(const FFGLViewportStruct* viewport) {
    if (!viewport) return FF_FAIL;
    viewport_ = *viewport;
    return FF_SUCCESS;
}

const FFGLParamInfo* CFFGLPlugin::ParamInfo(FFUInt32 index) const {
    // The pointer leads into params_, so a later declaration that grows the vector can leave it
    // dangling.
    return index < params_.size() ? &params_[index] : nullptr;
}

FFUInt32 CFFGLPlugin::SetElementValue(FFUInt32 index, FFUInt32 element, float value) {
    if (index >= params_.size()) return FF_FAIL;
    FFGLParamInfo& info = params_[index];
    if (element >= info.elementValues.size()) return FF_FAIL;
    info.elementValues[element] = value;
    return FF_SUCCESS;
}

FFGLParamInfo& CFFGLPlugin::Info(FFUInt32 index) {
    // Skipped indexes are filled with default records: asking for index 3 of an empty list creates
    // four. Growth may move the records, so a reference from an earlier call must not be used
    // after it.
    if (index >= params_.size()) params_.resize(index + 1);
    return params_[index];
}

void CFFGLPlugin::SetParamInfo(FFUInt32 index, const char* name, FFUInt32 type,
                               float defaultValue) {
    FFGLParamInfo& info = Info(index);
    info.name = name ? name : "";
    info.type = type;
    info.defaultValue = defaultValue;
    // Ranged parameters show the host one unnamed element of value 0.
    if (type != FF_TYPE_BOOLEAN && type != FF_TYPE_OPTION) {
        // Assign replaces earlier elements, so declaring the parameter again does not pile them
        // up. Option parameters get their elements from SetParamElements instead.
        info.elementNames.assign(1, std::string());
        info.elementValues.assign(1, 0.0f);
    }
}

void CFFGLPlugin::SetParamDefault(FFUInt32 index, float defaultValue) {
    Info(index).defaultValue = defaultValue;
}

void CFFGLPlugin::SetParamRange(FFUInt32 index, float min, float max) {
    FFGLParamInfo& info = Info(index);
    info.min = min;
    info.max = max;
}

void CFFGLPlugin::SetParamElements(FFUInt32 index, const std::vector<std::string>& names) {
    FFGLParamInfo& info = Info(index);
    info.elementNames = names;
    // The values are rebuilt alongside the names, so both vectors keep the same length. Each value
    // is the element's position: three names give 0, 1 and 2.
    info.elementValues.clear();
    for (std::size_t i = 0; i < names.size(); ++i)
        info.elementValues.push_back(static_cast<float>(i));
}

void CFFGLPlugin::SetParamGroup(FFUInt32 index, const char* group) {
    Info(index).group = group ? group : "";
}
