#pragma once
// The effect's programs, one set per GL context: the first instance on a
// context builds them, later instances on it use them, and the last one to
// let go deletes them with that context current. Instances on unrelated
// contexts never see each other's objects. A lock guards the table for hosts
// that render on several threads; the frame path never takes it.
#include "effect/effect_programs.h"

// The set for the context current on this thread, built if it has none yet;
// null when a build fails (nothing is kept then). Where the platform cannot
// name the current context the set is private to the caller.
EffectPrograms* AcquirePrograms();
// Gives up one use of a set; the last use deletes it. Its context must be current.
void ReleasePrograms(EffectPrograms* programs);
// Sets alive in this process, for tests and tools.
int LiveProgramSets();
