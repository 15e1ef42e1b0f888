#pragma once
// The results of a validation run: PASS/FAIL lines as they happen, a closing
// "N passed, N failed" line and, on request, a JUnit XML report.
#include <chrono>
#include <string>
#include <vector>

class ValidationReport {
public:
    // Records and prints one check.
    void Check(const std::string& group, const std::string& name, bool passed,
               const std::string& reason = "");
    bool AllPassed() const { return failed_ == 0; }
    void PrintSummary() const;
    bool WriteJUnit(const std::string& path, std::string* error) const;

private:
    struct Result {
        std::string group, name, reason;
        bool passed;
        double seconds;
    };
    std::vector<Result> results_;
    int passed_ = 0;
    int failed_ = 0;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

struct ValidateOptions {
    std::string library;
    int strictness = 5;
    unsigned seed = 1;
    std::string junit;
};

// Runs every check group; returns the process exit code.
int RunValidate(const ValidateOptions& options);
