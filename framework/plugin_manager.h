#pragma once
// Process-wide side of the kit: the registered plug-in information, the
// instance factory and the prototype that answers plug-in-wide queries.
#include "framework/ffgl_plugin.h"

// Makes one instance; FF_SUCCESS with *instance set, or FF_FAIL.
using FFGLInstanceFactory = FFUInt32 (*)(CFFGLPlugin** instance);

struct FFGLPluginRegistration {
    FFGLInstanceFactory factory;
    const char* uniqueId;  // 4 characters
    const char* name;      // at most 16 characters are kept
    FFUInt32 apiMajor;
    FFUInt32 apiMinor;
    FFUInt32 pluginMajor;
    FFUInt32 pluginMinor;
    FFUInt32 type;
    const char* description;
    const char* about;
};

class CFFGLPluginManager {
public:
    static CFFGLPluginManager& Get();

    // Called once by a static initialiser when the library loads.
    void Register(const FFGLPluginRegistration& registration);
    bool Registered() const { return factory_ != nullptr; }

    const PluginInfoStruct* Info() const { return &info_; }
    const PluginExtendedInfoStruct* ExtendedInfo() const { return &extendedInfo_; }

    // Creates the prototype if there is none; FF_FAIL when the factory fails.
    FFUInt32 Initialise();
    // Deletes the prototype.
    FFUInt32 Deinitialise();
    // The prototype, made on demand; null when it cannot be made.
    CFFGLPlugin* Prototype();
    // A new instance from the factory, or null.
    CFFGLPlugin* CreateInstance();

private:
    PluginInfoStruct info_{};
    PluginExtendedInfoStruct extendedInfo_{};
    FFGLInstanceFactory factory_ = nullptr;
    CFFGLPlugin* prototype_ = nullptr;
};

// The host's log function; stored, never called.
extern PFNLog g_hostLogCallback;

