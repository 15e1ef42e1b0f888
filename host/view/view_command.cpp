/*
 * Checks what a view run was given, from options and script to plug-in, look and input, and only
 * then starts GLFW and runs the view. Mistakes in what was given end in UsageMistake, later
 * failures in CommandFailed. The order matters: the parameters come from the loaded plug-in, and
 * the look is read against them.
 */
#include "host/view/view_command.h"

#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>

#include "host/core/beat_hint.h"
#include "host/core/command_failure.h"
#include "host/platform/platform.h"
#include "host/core/fixed_step.h"
#include "host/core/look.h"
#include "host/core/look_modulations.h"
#include "host/core/modulation.h"
#include "host/core/param_descriptions.h"
#include "host/core/plugin_library.h"
#include "host/core/preset_lookup.h"
#include "host/media/frame_input.h"
#include "host/view/camera_input.h"
#include "host/view/glfw_library.h"
#include "host/view/live_view.h"
#include "host/view/panel_layout.h"
#include "host/view/preset_store.h"
#include "host/view/view_script.h"
#include "host/view/view_window.h"

int RunView(const ViewOptions& given) {
    try {
        ViewOptions o = given;  // with the key's colour filled in
        std::string error;
        if (!o.key.empty() && !ParseKeyColor(o.key, o.chromaKey, &error)) return UsageMistake(error);
        // Both sides or neither: 1280 by 0 is refused, while 0 by 0 passes as no size given.
        if ((o.width > 0) != (o.height > 0)) return UsageMistake("--size must be WxH, like 1280x720");
        // The width must exceed the panel's 400 plus kMinimumSide, while a height of exactly
        // kMinimumSide is enough.
        if (o.windowWidth <= ParamPanel::kWidth + LiveView::kMinimumSide ||
            o.windowHeight < LiveView::kMinimumSide)
            return UsageMistake("--window must leave room beside the " +
                        std::to_string(ParamPanel::kWidth) + "-pixel panel");
        if (o.fps < 0.0) return UsageMistake("--fps must be positive");

        std::vector<ViewAction> script;
        if (!o.script.empty()) {
            std::ifstream file(o.script);
            if (!file) return UsageMistake("cannot read script " + o.script);
            std::stringstream text;
            text << file.rdbuf();
            // The whole script is parsed up front, so a mistake in its last line stops the run
            // before any action is performed.
            if (!ParseScript(text.str(), script, &error)) return UsageMistake(o.script + ": " + error);
        }

        PluginLibrary plugin;
        if (!plugin.Load(o.library, &error)) return UsageMistake(error);
        std::vector<HostParam> params = plugin.QueryParams();
        // The look as render reads it.
        Look look;
        std::vector<Modulation> mappings;
        if (!ReadGivenLook(params, o.preset, o.settings, o.modulate, look, mappings, &error))
            return UsageMistake(error);
        for (const std::string& w : look.warnings) std::cerr << "fxhost: warning: " << w << "\n";
        std::vector<float> values = LookValues(params, look);
        if (!o.audio.empty() || o.link) {
            ParamDescriptions descriptions;
            // The descriptions serve only the hint below, so failing to load them warns and the
            // run goes on.
            if (!descriptions.Load(DescriptionFiles(platform::ExecutableFolder()), plugin.info().uniqueId, &error))
                std::cerr << "fxhost: warning: " << error << "\n";
            const std::string hidden = BeatHiddenHint(descriptions, params, values, true);
            if (!hidden.empty()) std::cerr << "fxhost: warning: " << hidden << "\n";
        }
        // An input that cannot be read stops the view as it stops render,
        // before a window opens.
        std::string camera;
        if (!(IsCameraSource(o.input) ? FindCamera(o.input, camera, &error)
                                      : CheckFrameInput(o.input, &error)))
            return UsageMistake(error);
        if (!LoadGlfw(&error)) return CommandFailed(error);
        const std::string noDisplay = MissingDisplayReason();
        if (!noDisplay.empty()) return CommandFailed(noDisplay);

        // A fixed step makes the view's frames the ones render gives the same settings.
        if (o.fps > 0.0) SetFixedFrameStep(1.0 / o.fps);

        // params is moved away here, so the values and the hint are worked out above. The plug-in
        // is declared earlier and so outlives the view that uses it.
        LiveView view(o, plugin, std::move(params));
        return view.Run(std::move(values), std::move(mappings), std::move(script));
    } catch (const std::exception& e) {
        return CommandFailed(std::string("unexpected failure: ") + e.what());
    }
}
