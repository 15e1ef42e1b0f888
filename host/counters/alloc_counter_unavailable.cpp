// Windows: a plug-in DLL carries its own C++ runtime, whose heap no hook in the
// host can see, so nothing is counted.
#include "host/counters/alloc_counter.h"

namespace alloccount {
void Begin() {}
void End() {}
void Note() {}
long long Count() { return 0; }
}  // namespace alloccount
