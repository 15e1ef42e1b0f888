#pragma once
// A loaded FFGL 2.x plug-in library, driven only through its plugMain.
#include <string>
#include <vector>

#include "framework/ffgl_abi.h"

struct HostParam {
    FFUInt32 index = 0;
    std::string name;
    FFUInt32 type = 0;
    std::string group;
    float defaultValue = 0.0f;
    float min = 0.0f;
    float max = 1.0f;
    std::vector<std::string> options;  // option parameters only
};

struct HostPluginInfo {
    std::string uniqueId;
    std::string name;
    FFUInt32 apiMajor = 0, apiMinor = 0, type = 0;
    FFUInt32 versionMajor = 0, versionMinor = 0;
    std::string description;
    std::string about;
};

class PluginLibrary {
public:
    using PlugMain = FFMixed (*)(FFUInt32, FFMixed, FFInstanceID);

    PluginLibrary() = default;
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;
    ~PluginLibrary() { Unload(); }

    // Loads the library and checks it is an FFGL 2 effect; false with a reason.
    bool Load(const std::string& path, std::string* error);
    // Code 2 (when initialised), then unloads.
    void Unload();

    FFMixed Call(FFUInt32 code, FFUInt32 number, FFInstanceID instance = nullptr) const;
    FFMixed CallPtr(FFUInt32 code, const void* pointer, FFInstanceID instance = nullptr) const;

    // Code 18 with a viewport of width x height; null when it failed.
    FFInstanceID Instantiate(int width, int height) const;
    // Code 19.
    FFUInt32 Deinstantiate(FFInstanceID instance) const;
    // Code 7: the plug-in's own text for a parameter's value ("" when none).
    std::string ParamDisplay(FFInstanceID instance, FFUInt32 index) const;
    // Code 8 with a float value.
    FFUInt32 SetParam(FFInstanceID instance, FFUInt32 index, float value) const;
    // Code 17 with one input texture into framebuffer; a hardware size of 0
    // means the texture is the picture's size.
    FFUInt32 ProcessFrame(FFInstanceID instance, unsigned texture, int width, int height,
                          unsigned framebuffer, int hardwareWidth = 0,
                          int hardwareHeight = 0) const;

    const HostPluginInfo& info() const { return info_; }
    // Another exported symbol of the library, or null.
    void* Symbol(const char* name) const;
    // Plug-in-wide parameter queries (codes 4, 5, 6, 15, 31, 35, 41, 50).
    std::vector<HostParam> QueryParams() const;

private:
    void* module_ = nullptr;
    PlugMain plugMain_ = nullptr;
    bool initialised_ = false;
    HostPluginInfo info_;
};

// Float bits in a number, and back.
FFUInt32 FloatToBits(float value);
float BitsToFloat(FFUInt32 bits);

// The type's name as hosts show it ("standard", "option", ...).
const char* ParamTypeName(FFUInt32 type);
// A parameter type of the FFGL 2 protocol.
bool KnownParamType(FFUInt32 type);
