#include "host/core/track_playback.h"

#include <algorithm>
#include <cmath>

#include "host/core/show_core.h"

namespace {
// Handed over in blocks of about 10 ms, each stamped with when it ends.
constexpr std::size_t kBlock = 441;
}  // namespace

void TrackPlayback::PlayTo(double t, ShowCore& core) {
    if (rate_ <= 0) return;
    // Rounding keeps a fixed frame step on whole samples, so frame i has
    // heard exactly i / fps seconds.
    const double wanted = std::max(0.0, std::round(t * rate_));
    static const std::vector<float> silence(kBlock, 0.0f);
    while (static_cast<double>(played_) < wanted) {
        const std::size_t n = static_cast<std::size_t>(std::min(static_cast<double>(kBlock), wanted - static_cast<double>(played_)));
        const double end = static_cast<double>(played_ + n) / rate_;
        if (played_ + n <= samples_.size()) {
            core.Hear(samples_.data() + played_, n, end);
        } else if (played_ >= samples_.size()) {
            core.Hear(silence.data(), n, end);
        } else {
            const std::size_t inTrack = samples_.size() - played_;
            core.Hear(samples_.data() + played_, inTrack, static_cast<double>(samples_.size()) / rate_);
            core.Hear(silence.data(), n - inTrack, end);
        }
        played_ += n;
    }
}
