// fxhost: a headless reference host for FFGL 2.x effects.
#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

#include "host/info_command.h"
#include "host/plugin_library.h"

#ifndef FXHOST_DEFAULT_PLUGIN
#define FXHOST_DEFAULT_PLUGIN "Qimlab_Silkrun.so"
#endif

int main(int argc, char** argv) {
    CLI::App app{"fxhost: a headless reference host for FFGL 2.x effect plug-ins"};
    app.require_subcommand(1);

    std::string library = FXHOST_DEFAULT_PLUGIN;
    bool markdown = false;
    CLI::App* info = app.add_subcommand("info", "Print the plug-in's information and parameters");
    info->add_option("library", library, "FFGL effect library")->capture_default_str();
    info->add_flag("--markdown", markdown, "Print the parameter table as Markdown");

    CLI11_PARSE(app, argc, argv);

    PluginLibrary plugin;
    std::string error;
    if (!plugin.Load(library, &error)) {
        std::cerr << "fxhost: " << error << "\n";
        return 2;
    }
    if (*info) PrintPluginInfo(plugin, markdown, std::cout);
    return 0;
}
