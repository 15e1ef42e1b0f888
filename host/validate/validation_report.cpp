/*
 * Collects check results, prints each as it arrives and can write them all as JUnit XML. Check
 * appends to the result list and moves the pass and fail counters, which the summary and the XML
 * header both read. WriteJUnit walks the list in recording order and opens a new suite whenever
 * the group name changes, so a group's checks should be recorded next to one another.
 */
#include <cstdio>

#include "host/media/atomic_file.h"
#include "host/validate/validator.h"

namespace {

// Needed because names and reasons go inside double-quoted attributes, and a parameter name in a
// check's title brings its own quotes. Working one character at a time keeps the ampersands it
// inserts from being escaped again.
std::string XmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

void ValidationReport::Check(const std::string& group, const std::string& name, bool passed,
                             const std::string& reason) {
    const auto now = std::chrono::steady_clock::now();
    // The time is what has passed since the previous check, or since the report was built for the
    // first one. It covers the work leading up to this call; a second check made straight after
    // gets almost nothing.
    const double seconds = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    results_.push_back({group, name, reason, passed, seconds});
    (passed ? passed_ : failed_)++;
    // Callers may pass a reason regardless of the outcome; it is printed only for a failure.
    const bool explain = !passed && !reason.empty();
    std::printf("%s [%s] %s%s%s\n", passed ? "PASS" : "FAIL", group.c_str(), name.c_str(),
                explain ? ": " : "", explain ? reason.c_str() : "");
    // Flushed per line, so the results so far are visible even if a later plug-in call brings the
    // process down.
    std::fflush(stdout);
}

void ValidationReport::PrintSummary() const { std::printf("%d passed, %d failed\n", passed_, failed_); }

bool ValidationReport::WriteJUnit(const std::string& path, std::string* error) const {
    AtomicFile file(path);
    if (!file.Open(error)) return false;
    std::FILE* f = file.stream();
    std::fprintf(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    std::fprintf(f, "<testsuites tests=\"%d\" failures=\"%d\">\n", passed_ + failed_, failed_);
    std::string group;
    for (std::size_t i = 0; i < results_.size(); ++i) {
        const Result& r = results_[i];
        if (r.group != group) {
            if (!group.empty()) std::fprintf(f, "  </testsuite>\n");
            group = r.group;
            int tests = 0, failures = 0;
            // Totals are attributes of the opening tag, so they are counted before any of the
            // group's cases is written.
            for (const Result& o : results_)
                if (o.group == group) {
                    ++tests;
                    failures += o.passed ? 0 : 1;
                }
            std::fprintf(f, "  <testsuite name=\"%s\" tests=\"%d\" failures=\"%d\">\n",
                         XmlEscape(group).c_str(), tests, failures);
        }
        std::fprintf(f, "    <testcase classname=\"%s\" name=\"%s\" time=\"%.3f\"",
                     XmlEscape(r.group).c_str(), XmlEscape(r.name).c_str(), r.seconds);
        if (r.passed) {
            std::fprintf(f, "/>\n");
        } else {
            std::fprintf(f, ">\n      <failure message=\"%s\"/>\n    </testcase>\n",
                         XmlEscape(r.reason).c_str());
        }
    }
    // The loop closes a suite only when the next begins, which leaves the last one to be closed
    // here.
    if (!group.empty()) std::fprintf(f, "  </testsuite>\n");
    std::fprintf(f, "</testsuites>\n");
    return file.Commit(error);
}
