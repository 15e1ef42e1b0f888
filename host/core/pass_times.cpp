/*
 * Calls the plug-in's profiling export once for the number of passes and again to fill arrays of
 * that size, then pairs names with times.
 */
#include "host/core/pass_times.h"

PassTimes::PassTimes(const PluginLibrary& library)
    : read_(reinterpret_cast<ReadFn>(library.Symbol("SilkrunProfilePassTimes"))) {}

void PassTimes::Read(std::vector<PassTime>& times) const {
    times.clear();
    if (!read_) return;
    const int count = read_(nullptr, nullptr, 0);
    if (count <= 0) return;
    // Both arrays are members, so later frames reuse their storage.
    ms_.resize(static_cast<std::size_t>(count));
    names_.resize(static_cast<std::size_t>(count));
    const int n = read_(ms_.data(), names_.data(), count);
    for (int i = 0; i < n; ++i) times.push_back({names_[static_cast<std::size_t>(i)], ms_[static_cast<std::size_t>(i)]});
}
