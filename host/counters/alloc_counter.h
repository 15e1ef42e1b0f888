#pragma once
// Counts C++ heap allocations made while a plug-in call runs: fxhost replaces
// the global operator new, which a plug-in's C++ runtime resolves to.

namespace alloccount {

void Begin();
void End();
// Called by the replaced operator new.
void Note();
// Allocations in the last span.
long long Count();

}  // namespace alloccount
