/*
 * Draws a text bar on standard error by rewriting a single line after a carriage return: Update
 * redraws it from the frames done, and Finish ends the line.
 */
#include "host/commands/progress_bar.h"

#if defined(_WIN32)
#include <io.h>
#define isatty _isatty
#define STDERR_FILENO 2
#else
#include <unistd.h>
#endif

#include <cstdio>

bool ProgressWanted(bool quiet, bool asked) { return !quiet && (asked || isatty(STDERR_FILENO)); }

ProgressBar::ProgressBar(int total, bool enabled)
    : total_(total), enabled_(enabled), start_(std::chrono::steady_clock::now()) {}

void ProgressBar::Update(int done) {
    if (!enabled_ || total_ <= 0) return;
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // At 30 of 90 frames after 2 s this gives 15 fps and 60 / 15 = 4 s left. Before any time has
    // passed or any frame is done both stay 0, which avoids a division by zero.
    const double fps = elapsed > 0.0 ? done / elapsed : 0.0;
    const double left = fps > 0.0 ? (total_ - done) / fps : 0.0;
    constexpr int kWidth = 30;
    const int filled = done * kWidth / total_;
    char bar[kWidth + 1];
    for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '-';
    bar[kWidth] = '\0';
    std::fprintf(stderr, "\r[%s] %d/%d frames  %.1f fps  %.0f s left ", bar, done, total_, fps,
                 left);
    std::fflush(stderr);
}

void ProgressBar::Finish() {
    if (enabled_) std::fprintf(stderr, "\n");
}
