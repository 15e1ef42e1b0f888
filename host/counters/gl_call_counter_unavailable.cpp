// Platforms where fxhost cannot stand between a plug-in and the GL driver.
#include "host/counters/gl_call_counter.h"

namespace glcount {
bool Active() { return false; }
void BeginPluginCall() {}
void EndPluginCall() {}
void SetSwallow(bool) {}
long long Calls() { return 0; }
std::vector<std::pair<std::string, long long>> CallsByName() { return {}; }
const char* AnyCalledName() { return nullptr; }
}  // namespace glcount
