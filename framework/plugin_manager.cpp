/*
 * Keeps one registration for the whole process and makes plug-in instances from its factory. The
 * prototype is one such instance, owned here and built when first needed; other instances from
 * CreateInstance belong to the caller.
 */
#include "framework/plugin_manager.h"

#include <cstring>
#include <new>

PFNLog g_hostLogCallback = nullptr;

CFFGLPluginManager& CFFGLPluginManager::Get() {
    // Built on the first call, so static initialisers can register in whatever order they run.
    static CFFGLPluginManager manager;
    return manager;
}

void CFFGLPluginManager::Register(const FFGLPluginRegistration& r) {
    factory_ = r.factory;
    info_ = PluginInfoStruct{};
    info_.APIMajorVersion = r.apiMajor;
    info_.APIMinorVersion = r.apiMinor;
    // Takes at most 4 characters; a shorter id keeps the zeros set above, and no terminator is
    // added.
    if (r.uniqueId) std::memcpy(info_.PluginUniqueID, r.uniqueId, strnlen(r.uniqueId, 4));
    if (r.name) std::memcpy(info_.PluginName, r.name, strnlen(r.name, 16));
    info_.PluginType = r.type;
    extendedInfo_.PluginMajorVersion = r.pluginMajor;
    extendedInfo_.PluginMinorVersion = r.pluginMinor;
    extendedInfo_.Description = r.description;
    extendedInfo_.About = r.about;
    extendedInfo_.FreeFrameExtendedDataSize = 0;
    extendedInfo_.FreeFrameExtendedDataBlock = nullptr;
}

CFFGLPlugin* CFFGLPluginManager::CreateInstance() {
    if (!factory_) return nullptr;
    CFFGLPlugin* instance = nullptr;
    if (factory_(&instance) != FF_SUCCESS) return nullptr;
    return instance;
}

FFUInt32 CFFGLPluginManager::Initialise() {
    if (!prototype_) prototype_ = CreateInstance();
    return prototype_ ? FF_SUCCESS : FF_FAIL;
}

FFUInt32 CFFGLPluginManager::Deinitialise() {
    delete prototype_;
    prototype_ = nullptr;
    return FF_SUCCESS;
}

CFFGLPlugin* CFFGLPluginManager::Prototype() {
    Initialise();
    return prototype_;
}
