/*
 * Keeps a reference-counted list of program sets, looked up by GL context. Each successful
 * AcquirePrograms must be paired with one ReleasePrograms. The lock is held even while a set
 * builds, so two threads on one context cannot both build one.
 */
#include "effect/program_table.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "gl/current_context.h"

namespace {

struct Entry {
    const void* context;  // null: private to one instance
    std::unique_ptr<EffectPrograms> programs;
    int users;
};

std::mutex& TableLock() {
    static std::mutex lock;
    return lock;
}

std::vector<Entry>& Table() {
    static std::vector<Entry> table;
    return table;
}

}  // namespace

EffectPrograms* AcquirePrograms() {
    const void* context = fx::CurrentContext();
    const std::lock_guard<std::mutex> hold(TableLock());
    std::vector<Entry>& table = Table();
    if (context) {
        for (Entry& entry : table)
            if (entry.context == context) {
                ++entry.users;
                return entry.programs.get();
            }
    }
    auto programs = std::make_unique<EffectPrograms>();
    if (!programs->Build()) {
        programs->Release();
        return nullptr;
    }
    // The set itself lives on the heap, so the pointer handed out stays valid when the vector
    // grows or erases another entry.
    table.push_back(Entry{context, std::move(programs), 1});
    return table.back().programs.get();
}

void ReleasePrograms(EffectPrograms* programs) {
    if (!programs) return;
    const std::lock_guard<std::mutex> hold(TableLock());
    std::vector<Entry>& table = Table();
    const auto found = std::find_if(table.begin(), table.end(), [programs](const Entry& entry) {
        return entry.programs.get() == programs;
    });
    // The order matters: the count is lowered only once the entry is known to exist, and a pointer
    // not in the table is ignored.
    if (found == table.end() || --found->users > 0) return;
    found->programs->Release();
    table.erase(found);
}

int LiveProgramSets() {
    const std::lock_guard<std::mutex> hold(TableLock());
    return static_cast<int>(Table().size());
}
