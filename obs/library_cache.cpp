#include "obs/library_cache.h"

#include <map>
#include <mutex>

std::shared_ptr<PluginLibrary> AcquireLibrary(const std::string& path, std::string* error) {
    // The properties (UI thread) and the filters' updates may ask at once.
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<PluginLibrary>> loaded;
    std::lock_guard<std::mutex> lock(mutex);
    if (std::shared_ptr<PluginLibrary> library = loaded[path].lock()) return library;
    auto library = std::make_shared<PluginLibrary>();
    if (!library->Load(path, error)) {
        loaded.erase(path);
        return nullptr;
    }
    loaded[path] = library;
    return library;
}
