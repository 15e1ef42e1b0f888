// Lifecycle: instances made and deleted in a loop, the library unloaded and
// loaded again, several instances rendering interleaved; nothing GL is left
// behind and no GL error is raised.
#include <map>
#include <set>

#include "host/validate/validation_context.h"

namespace {

constexpr const char* kGroup = "lifecycle";
// The upper end of the scan in LiveObjects; names above it are not looked at.
constexpr unsigned kHighestName = 4096;

// Every GL name of every object kind a plug-in could make that is alive now.
std::map<std::string, std::set<unsigned>> LiveObjects(const hostgl::Api& gl) {
    // GL offers no list of live objects, so each name is tried against each kind. The scan starts
    // at 1 because 0 never names an object. A kind with nothing alive gets no map entry, which
    // Leaks has to allow for.
    std::map<std::string, std::set<unsigned>> live;
    for (unsigned name = 1; name <= kHighestName; ++name) {
        if (gl.IsTexture(name)) live["texture"].insert(name);
        if (gl.IsFramebuffer(name)) live["framebuffer"].insert(name);
        if (gl.IsProgram(name)) live["program"].insert(name);
        if (gl.IsShader(name)) live["shader"].insert(name);
        if (gl.IsVertexArray(name)) live["vertex array"].insert(name);
        if (gl.IsBuffer(name)) live["buffer"].insert(name);
        if (gl.IsSampler(name)) live["sampler"].insert(name);
    }
    return live;
}

// Lists objects present after but not before, such as "buffer 3, texture 5"; kinds come in
// alphabetical order from the map. Objects that vanished in between are not reported, and an empty
// string means no leak.
std::string Leaks(const std::map<std::string, std::set<unsigned>>& before,
                  const std::map<std::string, std::set<unsigned>>& after) {
    std::string leaks;
    for (const auto& [kind, names] : after) {
        const auto it = before.find(kind);
        for (unsigned name : names)
            if (it == before.end() || !it->second.count(name))
                leaks += (leaks.empty() ? "" : ", ") + kind + " " + std::to_string(name);
    }
    return leaks;
}

}  // namespace

// Runs three stages against one baseline of live objects: a create/delete loop, repeated library
// reloads, and instances rendering in turn. Leaks and GL errors are checked after the first stage
// and again at the very end.
void CheckLifecycle(ValidationContext& v) {
    ValidationReport& r = v.report;
    // Taken before the host makes its own input and target, so those must be released before the
    // final comparison.
    const auto baseline = LiveObjects(v.gl);

    const int cycles = v.Scaled(1000);
    int made = 0;
    for (int i = 0; i < cycles; ++i) {
        // Sizes vary from 32 to 38 by 18 to 22, giving 35 combinations before they repeat, as 7
        // and 5 share no factor; i = 8 gives 33x21.
        FFInstanceID instance = v.library.Instantiate(32 + i % 7, 18 + i % 5);
        if (!instance) break;
        ++made;
        if (v.library.Deinstantiate(instance) != FF_SUCCESS) break;
    }
    r.Check(kGroup, std::to_string(cycles) + " instances made and deleted", made == cycles,
            "instance " + std::to_string(made) + " failed");
    std::string leaks = Leaks(baseline, LiveObjects(v.gl));
    r.Check(kGroup, "no GL object left after the create/delete loop", leaks.empty(), leaks);
    std::string error = v.PendingGLError();
    r.Check(kGroup, "no GL error after the create/delete loop", error.empty(), error);

    const int reloads = v.Scaled(20);
    bool reloaded = true;
    std::string why;
    // These belong to the host, not to the plug-in, so one pair serves every reload.
    const unsigned input = v.MakeInput(40, 24);
    HostTarget target = v.MakeTarget(40, 24);
    for (int i = 0; i < reloads && reloaded; ++i) {
        v.library.Unload();
        // A failed load leaves its own message in why; the text further down is for a library that
        // loaded but did not get through its frame.
        if (!v.library.Load(v.options.library, &why)) {
            reloaded = false;
            break;
        }
        FFInstanceID instance = v.library.Instantiate(40, 24);
        reloaded = instance && v.Frame(instance, input, 40, 24, target) == FF_SUCCESS &&
                   v.library.Deinstantiate(instance) == FF_SUCCESS;
        if (!reloaded) why = "load " + std::to_string(i + 1) + " could not render";
    }
    r.Check(kGroup, "library unloaded and loaded " + std::to_string(reloads) + " times", reloaded,
            why);

    // Several instances of different sizes, rendering in turn.
    struct Live {
        FFInstanceID instance;
        int width, height;
        unsigned input;
        HostTarget target;
    };
    std::vector<Live> live;
    // One landscape, one square and one portrait size, so no two instances agree in width or
    // height.
    for (auto [w, h] : {std::pair{64, 36}, {48, 48}, {30, 54}}) {
        Live l{v.library.Instantiate(w, h), w, h, v.MakeInput(w, h), v.MakeTarget(w, h)};
        live.push_back(l);
    }
    bool interleaved = true;
    std::string reason;
    // Every instance gets one frame per round before the first gets its next, so the plug-in has
    // to switch between instances at each call.
    for (int round = 0; round < v.Scaled(30) && interleaved; ++round)
        for (Live& l : live) {
            if (!l.instance || v.Frame(l.instance, l.input, l.width, l.height, l.target) != FF_SUCCESS) {
                interleaved = false;
                reason = "a frame failed";
                // This leaves only the inner loop; the cleared flag is what stops the outer one.
                break;
            }
            // A frame can report success and still hold a bad picture, so the pixels are read back
            // as well.
            if (!ValidationContext::ValidPicture(v.Read(l.target), &reason)) {
                interleaved = false;
                break;
            }
        }
    r.Check(kGroup, "three instances render interleaved", interleaved, reason);
    for (Live& l : live) {
        if (l.instance) v.library.Deinstantiate(l.instance);
        v.Release(l.target);
        v.DeleteTexture(l.input);
    }
    // The reload stage's target and input are not in the baseline, so they would show up as leaks
    // if they were still alive at the next scan.
    v.Release(target);
    v.DeleteTexture(input);
    leaks = Leaks(baseline, LiveObjects(v.gl));
    r.Check(kGroup, "no GL object left after every instance is deleted", leaks.empty(), leaks);
    error = v.PendingGLError();
    r.Check(kGroup, "no GL error after the lifecycle checks", error.empty(), error);
}
