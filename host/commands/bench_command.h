#pragma once
// `fxhost bench`: where an effect's frame time goes.
#include <string>
#include <vector>

struct BenchOptions {
    std::string library;
    int width = 1920;
    int height = 1080;
    std::vector<std::string> settings;  // NAME=VALUE
    int frames = 30;
    int warmup = 5;
    std::string json;
    bool hitch = false;       // the stall table instead of the steady figures
    bool hitchProbe = false;  // one column of it, for the table's own runs
};

int RunBench(const BenchOptions& options);
