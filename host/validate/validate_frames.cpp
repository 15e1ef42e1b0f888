// Frames: after every frame the host's GL state is as it gave it; padded
// inputs, viewport resizes, small, odd, portrait and large sizes render; bad
// frame structures are refused without moving anything on.
#include <algorithm>
#include <cmath>

#include "host/core/gl_state.h"
#include "host/validate/validation_context.h"

namespace {

constexpr const char* kGroup = "frames";

float LargestDifference(const FloatPicture& a, const FloatPicture& b) {
    if (a.width != b.width || a.height != b.height) return 1e30f;
    float largest = 0.0f;
    for (std::size_t i = 0; i < a.rgba.size(); ++i)
        largest = std::max(largest, std::abs(a.rgba[i] - b.rgba[i]));
    return largest;
}

// Renders frames of one size and checks state, validity and errors each time.
bool RenderAndCheck(ValidationContext& v, int width, int height, int frames, std::string* reason) {
    FFInstanceID instance = v.library.Instantiate(width, height);
    if (!instance) {
        *reason = "no instance";
        return false;
    }
    const unsigned input = v.MakeInput(width, height);
    HostTarget target = v.MakeTarget(width, height);
    bool ok = true;
    for (int i = 0; i < frames && ok; ++i) {
        ok = v.CheckedFrame(instance, input, width, height, target,
                            "frame " + std::to_string(i) + " failed", reason);
    }
    v.library.Deinstantiate(instance);
    v.Release(target);
    v.DeleteTexture(input);
    return ok;
}

}  // namespace

void CheckFrames(ValidationContext& v) {
    ValidationReport& r = v.report;

    // The host's state, snapshot before and after frames with an unusual viewport.
    {
        FFInstanceID instance = v.library.Instantiate(64, 36);
        const unsigned input = v.MakeInput(64, 36);
        HostTarget target = v.MakeTarget(80, 50);
        std::vector<std::string> changed;
        // Every state at its default as a host hands it over, but the
        // viewport and framebuffer the host set for this frame.
        HostFrame frame = ValidationContext::FrameInto(input, 64, 36, target);
        frame.viewportX = 3;
        frame.viewportY = 5;
        frame.width = 64;
        frame.height = 36;
        GLState expected = v.defaults;
        expected.drawFramebuffer = expected.readFramebuffer = static_cast<int>(target.framebuffer);
        const int viewport[4] = {3, 5, 64, 36};
        for (int i = 0; i < 4; ++i) expected.viewport[i] = viewport[i];
        for (int i = 0; i < v.Scaled(20) + 2 && instance && changed.empty(); ++i) {
            v.Drive(instance, frame);
            changed = expected.Differences(GLState::Capture(v.gl));
        }
        std::string reason;
        for (const std::string& c : changed) reason += (reason.empty() ? "" : "; ") + c;
        r.Check(kGroup, "the host's GL state is as it was after every frame",
                instance && changed.empty(), instance ? reason : "no instance");
        if (instance) v.library.Deinstantiate(instance);
        v.Release(target);
        v.DeleteTexture(input);
    }

    // A padded input renders like the same picture in a texture of its own size,
    // up to its edges: nothing of the padding may bleed in.
    {
        FFInstanceID a = v.library.Instantiate(50, 30);
        FFInstanceID b = v.library.Instantiate(50, 30);
        const unsigned exact = v.MakeInput(50, 30);
        const unsigned padded = v.MakeInput(50, 30, 64, 64);
        HostTarget ta = v.MakeTarget(50, 30), tb = v.MakeTarget(50, 30);
        for (int i = 0; i < 3 && a && b; ++i) {
            v.Frame(a, exact, 50, 30, ta);
            v.Frame(b, padded, 50, 30, tb, 64, 64);
        }
        const FloatPicture pa = v.Read(ta), pb = v.Read(tb);
        const float d = LargestDifference(pa, pb);
        r.Check(kGroup, "a padded input (picture smaller than its texture) renders the picture",
                a && b && d <= 0.02f, "largest difference " + std::to_string(d));
        for (FFInstanceID i : {a, b})
            if (i) v.library.Deinstantiate(i);
        v.Release(ta);
        v.Release(tb);
        v.DeleteTexture(exact);
        v.DeleteTexture(padded);
    }

    // A new viewport every frame (code 23), the output following it.
    {
        FFInstanceID instance = v.library.Instantiate(40, 30);
        const unsigned input = v.MakeInput(40, 30);
        bool ok = instance != nullptr;
        std::string reason;
        for (int i = 0; i < v.Scaled(24) + 2 && ok; ++i) {
            const int w = 16 + static_cast<int>(v.random() % 80), h = 9 + static_cast<int>(v.random() % 60);
            FFGLViewportStruct viewport{0, 0, static_cast<FFUInt32>(w), static_cast<FFUInt32>(h)};
            v.library.CallPtr(FF_RESIZE, &viewport, instance);
            HostTarget target = v.MakeTarget(w, h);
            ok = v.Frame(instance, input, 40, 30, target) == FF_SUCCESS &&
                 ValidationContext::ValidPicture(v.Read(target), &reason);
            v.Release(target);
        }
        r.Check(kGroup, "viewport resized every frame", ok, reason);
        if (instance) v.library.Deinstantiate(instance);
        v.DeleteTexture(input);
    }

    std::vector<std::pair<int, int>> sizes = {{1, 1}, {37, 23}, {54, 96}, {2, 200}};
    if (v.options.strictness >= 7) sizes.push_back({3840, 2160});
    for (auto [w, h] : sizes) {
        std::string reason;
        const bool ok = RenderAndCheck(v, w, h, w * h > 1000000 ? 2 : 4, &reason);
        r.Check(kGroup, "renders at " + std::to_string(w) + "x" + std::to_string(h), ok, reason);
    }

    // Malformed frames: refused, and nothing moves on (the next good frame
    // matches an instance that never saw them).
    {
        FFInstanceID a = v.library.Instantiate(32, 20);
        FFInstanceID b = v.library.Instantiate(32, 20);
        const unsigned input = v.MakeInput(32, 20);
        HostTarget ta = v.MakeTarget(32, 20), tb = v.MakeTarget(32, 20);
        FFGLTextureStruct good{32, 20, 32, 20, input};
        FFGLTextureStruct noHandle{32, 20, 32, 20, 0};
        FFGLTextureStruct noWidth{0, 20, 32, 20, input};
        FFGLTextureStruct noHeight{32, 0, 32, 20, input};
        FFGLTextureStruct* goodList[1] = {&good};
        FFGLTextureStruct* nullEntry[1] = {nullptr};
        FFGLTextureStruct* noHandleList[1] = {&noHandle};
        FFGLTextureStruct* noWidthList[1] = {&noWidth};
        FFGLTextureStruct* noHeightList[1] = {&noHeight};
        ProcessOpenGLStruct bad[] = {{0, goodList, ta.framebuffer}, {1, nullptr, ta.framebuffer},
                                     {1, nullEntry, ta.framebuffer}, {1, noHandleList, ta.framebuffer},
                                     {1, noWidthList, ta.framebuffer}, {1, noHeightList, ta.framebuffer}};
        bool refused = a && b;
        for (int round = 0; round < 3 && refused; ++round) {
            v.Frame(a, input, 32, 20, ta);
            v.Frame(b, input, 32, 20, tb);
            for (ProcessOpenGLStruct& frame : bad)
                refused = refused && v.library.CallPtr(FF_PROCESSOPENGL, &frame, a).UIntValue == FF_FAIL;
            refused = refused && v.library.CallPtr(FF_PROCESSOPENGL, nullptr, a).UIntValue == FF_FAIL;
        }
        v.Frame(a, input, 32, 20, ta);
        v.Frame(b, input, 32, 20, tb);
        const float d = LargestDifference(v.Read(ta), v.Read(tb));
        r.Check(kGroup, "malformed frame structures are refused", refused);
        r.Check(kGroup, "refused frames do not advance the effect", refused && d == 0.0f,
                "largest difference " + std::to_string(d));
        for (FFInstanceID i : {a, b})
            if (i) v.library.Deinstantiate(i);
        v.Release(ta);
        v.Release(tb);
        v.DeleteTexture(input);
    }
}
