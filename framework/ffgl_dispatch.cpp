// The function-code dispatcher behind plugMain: decodes, checks and forwards.
// Codes answered for the plug-in as a whole live here; those on an instance in
// ffgl_instance_codes.cpp.
#include "framework/ffgl_dispatch.h"

#include "framework/ffgl_codes.h"
#include "framework/ffgl_results.h"
#include "framework/plugin_manager.h"
#include "gl/gl_loader.h"

namespace ffgl {
namespace {

// Builds an instance in stages: create it, seed its parameters, load the GL functions, then run
// InitGL. A failure at a stage after creation deletes the instance, so the host receives either a
// pointer it owns until FF_DEINSTANTIATEGL or a fail result, with no half-built object left
// behind.
FFMixed Instantiate(const FFGLViewportStruct* viewport) {
    CFFGLPluginManager& manager = CFFGLPluginManager::Get();
    if (!viewport) return Fail();
    CFFGLPlugin* prototype = manager.Prototype();
    if (!prototype) return Fail();
    CFFGLPlugin* instance = manager.CreateInstance();
    if (!instance) return Fail();

    // The prototype's declarations serve as the template, and the defaults go through the virtual
    // setters so that the new instance's own store is filled before InitGL runs. ParamInfo cannot
    // return null here because i stays below ParamCount.
    for (FFUInt32 i = 0; i < prototype->ParamCount(); ++i) {
        const FFGLParamInfo* info = prototype->ParamInfo(i);
        const FFUInt32 result = IsTextType(info->type)
                                    ? instance->SetTextParameter(i, "")
                                    : instance->SetFloatParameter(i, info->defaultValue);
        // One refused default abandons the whole instance. InitGL has not run yet, so there is
        // nothing for DeInitGL to undo and deleting is enough.
        if (result != FF_SUCCESS) {
            delete instance;
            return Fail();
        }
    }
    // This has to come before InitGL, which creates GL objects through the loaded functions.
    if (!fx::EnsureGLFunctions()) {
        delete instance;
        return Fail();
    }
    if (instance->InitGL(viewport) != FF_SUCCESS) {
        // DeInitGL runs even though InitGL failed, so an override must cope with an instance that
        // was only partly set up. FxPlugin does so by testing resourcesReady_, which is still
        // false at this point.
        instance->DeInitGL();
        delete instance;
        return Fail();
    }
    // The pointer must be a CFFGLPlugin* when it turns into void*, because DispatchFFGL casts the
    // host's instance ID back to exactly that type.
    return Pointer(instance);
}

// A null prototype is allowed: the answer is then 0, the same as for an unsupported capability.
FFMixed Capability(FFUInt32 capability, const CFFGLPlugin* prototype) {
    switch (capability) {
        case FF_CAP_SET_TIME: return Number(prototype && prototype->TimeSupported() ? 1 : 0);
        case FF_CAP_MINIMUM_INPUT_FRAMES: return Number(prototype ? prototype->MinInputs() : 0);
        case FF_CAP_MAXIMUM_INPUT_FRAMES: return Number(prototype ? prototype->MaxInputs() : 0);
        default: return Number(0);  // top-left orientation and everything else: no
    }
}

}  // namespace

// Codes answered from the prototype, with no instance.
FFMixed PluginWide(FFUInt32 code, FFMixed input) {
    CFFGLPluginManager& manager = CFFGLPluginManager::Get();
    // These codes are answered before the prototype check below, so they also work when there is
    // no prototype. A code that dereferences the prototype belongs in the second switch.
    switch (code) {
        case FF_GETINFO: return Pointer(manager.Info());
        case FF_GETEXTENDEDINFO: return Pointer(manager.ExtendedInfo());
        case FF_INITIALISE_V2: return Number(manager.Initialise());
        case FF_DEINITIALISE: return Number(manager.Deinitialise());
        case FF_INSTANTIATEGL:
            return Instantiate(static_cast<const FFGLViewportStruct*>(input.PointerValue));
        case FF_GETPLUGINCAPS: return Capability(input.UIntValue, manager.Prototype());
        case FF_ENABLE_PLUGIN_CAP: return Fail();
        case FF_KIT_EXTENSION: return Number(0);
        case FF_GET_THUMBNAIL: {
            // The size is set to 0 by 0 before failing, so a host that reads the struct despite
            // the result finds no image in it.
            if (auto* thumbnail = static_cast<GetThumbnailStruct*>(input.PointerValue)) {
                thumbnail->width = 0;
                thumbnail->height = 0;
            }
            return Fail();
        }
        default: break;
    }

    // Every code from here on may dereference the prototype, so a missing one fails them all at
    // once.
    CFFGLPlugin* prototype = manager.Prototype();
    if (!prototype) return Fail();
    switch (code) {
        case FF_GETNUMPARAMETERS: return Number(prototype->ParamCount());
        case FF_GETPARAMETERNAME: {
            const FFGLParamInfo* info = prototype->ParamInfo(input.UIntValue);
            // The host gets a pointer into the prototype's own string, not a copy, so it holds
            // only while the prototype lives and the name is unchanged. An unknown index yields a
            // null pointer rather than FF_FAIL, since the host would take that number for an
            // address.
            return info ? Pointer(info->name.c_str()) : Pointer(nullptr);
        }
        case FF_GETPARAMETERDEFAULT: {
            const FFGLParamInfo* info = prototype->ParamInfo(input.UIntValue);
            return info ? FloatBits(info->defaultValue) : Fail();
        }
        case FF_GETPARAMETERTYPE: {
            const FFGLParamInfo* info = prototype->ParamInfo(input.UIntValue);
            return info ? Number(info->type) : Fail();
        }
        case FF_GET_NUM_PARAMETER_ELEMENTS: {
            const FFGLParamInfo* info = prototype->ParamInfo(input.UIntValue);
            return info ? Number(static_cast<FFUInt32>(info->elementNames.size())) : Fail();
        }
        case FF_GET_PARAMETER_USAGE:
            return prototype->ParamInfo(input.UIntValue) ? Number(FF_USAGE_STANDARD) : Fail();
        case FF_GET_PARAM_VISIBILITY:
            return prototype->ParamInfo(input.UIntValue) ? Number(1) : Fail();
        case FF_GET_PARAMETER_ELEMENT_NAME: {
            auto* query = static_cast<const GetParameterElementNameStruct*>(input.PointerValue);
            if (!query) return Pointer(nullptr);
            const FFGLParamInfo* info = prototype->ParamInfo(query->ParameterNumber);
            // Both indexes come from the host. With three names, elements 0 to 2 are valid and 3
            // gives null.
            if (!info || query->ElementNumber >= info->elementNames.size())
                return Pointer(nullptr);
            return Pointer(info->elementNames[query->ElementNumber].c_str());
        }
        case FF_GET_PARAMETER_ELEMENT_VALUE: {
            auto* query = static_cast<const GetParameterElementValueStruct*>(input.PointerValue);
            if (!query) return Fail();
            const FFGLParamInfo* info = prototype->ParamInfo(query->ParameterNumber);
            // The bound is taken from elementValues, the vector read below, and not from
            // elementNames, which is a separate vector.
            if (!info || query->ElementNumber >= info->elementValues.size()) return Fail();
            return FloatBits(info->elementValues[query->ElementNumber]);
        }
        case FF_GET_RANGE: {
            auto* query = static_cast<GetRangeStruct*>(input.PointerValue);
            if (!query) return Fail();
            const FFGLParamInfo* info = prototype->ParamInfo(query->parameterNumber);
            // The output is filled in even for an unknown index, as 0 to 1, and only the result
            // tells the host that the query failed.
            query->range.min = info ? info->min : 0.0f;
            query->range.max = info ? info->max : 1.0f;
            return info ? Success() : Fail();
        }
        case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS: return Number(0);
        case FF_GET_FILE_PARAMETER_EXTENSION: return Pointer(nullptr);
        case FF_GET_NUM_ELEMENT_SEPARATORS: return Number(0);
        case FF_GET_SEPARATORELEMENT_INDEX: return Fail();
        case FF_GET_PARAMETER_GROUP: {
            auto* query = static_cast<const GetStringStruct*>(input.PointerValue);
            if (!query) return Fail();
            const FFGLParamInfo* info = prototype->ParamInfo(query->parameterNumber);
            return info ? CopyToHost(info->group, query->stringBuffer) : Fail();
        }
        default: return Fail();
    }
}

}  // namespace ffgl

// The instance table alone decides the route. A code found there fails on a null instance before
// its row is called; for other codes the instance argument is ignored.
FFMixed DispatchFFGL(FFUInt32 code, FFMixed input, FFInstanceID instance) {
    if (ffgl::NeedsInstance(code)) {
        if (!instance) return ffgl::Fail();
        return ffgl::PerInstance(code, input, static_cast<CFFGLPlugin*>(instance));
    }
    return ffgl::PluginWide(code, input);
}
