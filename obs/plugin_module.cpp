// The OBS module: registers the filter when OBS loads its plug-ins.
#include <obs-module.h>

#include "obs/ffgl_filter.h"

OBS_DECLARE_MODULE()
OBS_MODULE_USE_DEFAULT_LOCALE("obs-ffgl-host", "en-US")

MODULE_EXPORT const char* obs_module_description(void) {
    return "FFGL Effect: applies FFGL 2 video effects (Silkrun first) to any source";
}

bool obs_module_load(void) {
    obs_register_source(&FfglFilterInfo());
    return true;
}
