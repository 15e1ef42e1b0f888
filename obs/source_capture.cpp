/*
 * Renders a filter's target into a premultiplied texture, copies those bytes into the texture the
 * effect reads, and later blends the effect's output into the current OBS target. Capture gets its
 * textures from Ensure before it draws; DrawOutput needs an earlier Capture that succeeded, as it
 * uses output_ and the size Ensure stored. The three textures have one size and are made and freed
 * together. The calls need the graphics context.
 */
#include "obs/source_capture.h"

#include <graphics/vec4.h>

namespace {

// Used once into input_ and once out of output_, so the two flips cancel and the picture ends
// upright.
constexpr uint32_t kTurnOver = GS_FLIP_V;

// Draws texture at cx x cy with OBS's default effect, its bytes unconverted.
void DrawBytes(gs_texture_t* texture, uint32_t flip, uint32_t cx, uint32_t cy) {
    gs_effect_t* effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
    const bool srgb = gs_framebuffer_srgb_enabled();
    // With this on, OBS would sRGB-encode the colours as they are written to an sRGB target. The
    // caller's setting is put back after the draw.
    gs_enable_framebuffer_srgb(false);
    gs_effect_set_texture(gs_effect_get_param_by_name(effect, "image"), texture);
    while (gs_effect_loop(effect, "Draw")) gs_draw_sprite(texture, flip, cx, cy);
    gs_enable_framebuffer_srgb(srgb);
}

}  // namespace

unsigned GLName(gs_texture_t* texture) {
    // On OpenGL gs_texture_get_obj gives a pointer to the GL name, not the name itself, hence the
    // dereference below. A missing texture gives 0, which GL uses for no texture.
    const void* name = texture ? gs_texture_get_obj(texture) : nullptr;
    return name ? *static_cast<const unsigned*>(name) : 0;
}

bool SourceCapture::Ensure(uint32_t cx, uint32_t cy) {
    if (render_ && input_ && output_ && cx == cx_ && cy == cy_) return true;
    // Frees a set of the wrong size, or what is left of an incomplete one, before the pointers are
    // overwritten.
    Release();
    render_ = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
    input_ = gs_texrender_create(GS_RGBA_UNORM, GS_ZS_NONE);
    output_ = gs_texture_create(cx, cy, GS_RGBA_UNORM, 1, nullptr, GS_RENDER_TARGET);
    cx_ = cx;
    cy_ = cy;
    if (render_ && input_ && output_) return true;
    // If one creation fails the others go too, and the size returns to 0, so the next call starts
    // again from nothing.
    Release();
    return false;
}

bool SourceCapture::Capture(obs_source_t* filter, uint32_t cx, uint32_t cy) {
    obs_source_t* target = obs_filter_get_target(filter);
    obs_source_t* parent = obs_filter_get_parent(filter);
    if (!target || !parent || !Ensure(cx, cy)) return false;

    // Without the reset, gs_texrender_begin refuses a target that was already rendered, and the
    // picture would stay at the first frame.
    gs_texrender_reset(render_);
    if (!gs_texrender_begin(render_, cx, cy)) return false;
    // Straight-alpha sources become premultiplied on a cleared target;
    // premultiplied ones (images) set their own blend.
    gs_blend_state_push();
    // Half-transparent red (1, 0, 0, 0.5) lands on the cleared target as (0.5, 0, 0, 0.5). The
    // separate alpha factor of one keeps 0.5; source alpha there would store 0.25.
    gs_blend_function_separate(GS_BLEND_SRCALPHA, GS_BLEND_INVSRCALPHA, GS_BLEND_ONE,
                               GS_BLEND_INVSRCALPHA);
    vec4 clear;
    vec4_zero(&clear);
    gs_clear(GS_CLEAR_COLOR, &clear, 0.0f, 0);
    gs_ortho(0.0f, static_cast<float>(cx), 0.0f, static_cast<float>(cy), -100.0f, 100.0f);
    // A parent that is itself the target, with neither custom drawing nor async frames, relies on
    // its caller to set up the default effect, which obs_source_default_render does. Other
    // targets, such as the next filter in the chain, go through obs_source_video_render.
    const uint32_t flags = obs_source_get_output_flags(parent);
    if (target == parent && !(flags & OBS_SOURCE_CUSTOM_DRAW) && !(flags & OBS_SOURCE_ASYNC))
        obs_source_default_render(target);
    else
        obs_source_video_render(target);
    gs_blend_state_pop();
    gs_texrender_end(render_);


    gs_texrender_reset(input_);
    if (!gs_texrender_begin(input_, cx, cy)) return false;
    gs_blend_state_push();
    // Replaces whatever input_ held, alpha included, so this target needs no clear.
    gs_blend_function(GS_BLEND_ONE, GS_BLEND_ZERO);
    gs_ortho(0.0f, static_cast<float>(cx), 0.0f, static_cast<float>(cy), -100.0f, 100.0f);
    // OBS keeps textures top row first; the effect reads GL's rows, bottom
    // first, so the picture is turned over on the way.
    DrawBytes(gs_texrender_get_texture(render_), kTurnOver, cx, cy);
    gs_blend_state_pop();
    gs_texrender_end(input_);
    return true;
}

void SourceCapture::DrawOutput() const {
    // The output holds the bytes the effect wrote, premultiplied.
    gs_blend_state_push();
    // The colour is already multiplied by alpha; a source-alpha factor here would apply it twice
    // and darken soft edges.
    gs_blend_function(GS_BLEND_ONE, GS_BLEND_INVSRCALPHA);
    DrawBytes(output_, kTurnOver, cx_, cy_);
    gs_blend_state_pop();
}

// Setting the pointers to null lets Release run twice without freeing anything twice.
void SourceCapture::Release() {
    if (render_) gs_texrender_destroy(render_);
    if (input_) gs_texrender_destroy(input_);
    if (output_) gs_texture_destroy(output_);
    render_ = nullptr;
    input_ = nullptr;
    output_ = nullptr;
    cx_ = cy_ = 0;
}
