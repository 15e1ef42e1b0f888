/*
 * Feeds a beat tracker from live capture or from a decoded file and keeps its latest estimate.
 * Open selects the source, and the presence of stream_ then tells Advance which way to go: capture
 * takes whatever has arrived, a file is fed up to the clock's time. SinceBeat measures from the
 * estimate the last Advance left, so it belongs after it.
 */
#include "host/view/beat_follower.h"

#include <algorithm>
#include <cmath>

namespace {
// Fed in blocks of about 10 ms: the tracker hears each beat as soon as the
// frame that plays it.
constexpr std::size_t kBlock = 441;
}  // namespace

bool BeatFollower::Open(const std::string& source, std::string* error) {
    // Cleared first and set only at the end, so a failure on the way leaves the follower closed.
    open_ = false;
    if (source == kCapture) {
        auto stream = std::make_unique<AudioStream>();
        if (!stream->OpenCapture(kAnalysisRate, error)) return false;
        if (!tracker_.Start(kAnalysisRate, error)) return false;
        // The stream is kept only once the device and the tracker have both started; until then
        // the local pointer frees it on return.
        stream_ = std::move(stream);
        rate_ = kAnalysisRate;
        open_ = true;
        return true;
    }
    std::vector<float> samples;
    if (!DecodeAudioFile(source, kAnalysisRate, samples, error)) return false;
    return OpenSamples(std::move(samples), kAnalysisRate, error);
}

bool BeatFollower::OpenSamples(std::vector<float> samples, int sampleRate, std::string* error) {
    open_ = false;
    // Dropping any capture stream is what makes Advance read the samples.
    stream_.reset();
    if (!tracker_.Start(sampleRate, error)) return false;
    file_ = std::move(samples);
    fed_ = 0;
    rate_ = sampleRate;
    latest_ = BeatInfo();
    open_ = true;
    return true;
}

void BeatFollower::Close() {
    open_ = false;
    stream_.reset();
    file_.clear();
    latest_ = BeatInfo();
}

BeatInfo BeatFollower::Advance(double clockTime) {
    if (!open_) return BeatInfo();
    if (stream_) {
        arrived_.clear();
        stream_->Take(arrived_);
        // The last block may be short: 1000 samples go in as 441, 441 and 118.
        for (std::size_t at = 0; at < arrived_.size(); at += kBlock)
            tracker_.Feed(arrived_.data() + at, std::min(kBlock, arrived_.size() - at));
        latest_ = tracker_.At(tracker_.Time());
        return latest_;
    }
    // The sample that plays at the clock's time; rounding keeps a fixed frame
    // step on whole samples, so frame i has heard exactly i / fps seconds.
    const double wanted = std::max(0.0, std::round(clockTime * rate_));
    static const std::vector<float> silence(kBlock, 0.0f);
    // Feeding only moves forward, so a clock that steps back feeds nothing until it catches up. At
    // 44100 Hz and 60 frames a second, a frame needs 735 samples, fed as 441 and 294.
    while (static_cast<double>(fed_) < wanted) {
        const std::size_t n = static_cast<std::size_t>(
            std::min(static_cast<double>(kBlock), wanted - static_cast<double>(fed_)));
        if (fed_ + n <= file_.size()) {
            tracker_.Feed(file_.data() + fed_, n);
        } else if (fed_ >= file_.size()) {
            // Silence after the end keeps the tracker's time moving with the clock.
            tracker_.Feed(silence.data(), n);
        } else {
            // The block straddles the end. With 1000 samples, 882 fed and n = 441, this feeds 118
            // from the file and then 323 of silence.
            tracker_.Feed(file_.data() + fed_, file_.size() - fed_);
            tracker_.Feed(silence.data(), fed_ + n - file_.size());
        }
        fed_ += n;
    }
    latest_ = tracker_.At(tracker_.Time());
    return latest_;
}

double BeatFollower::SinceBeat() const {
    // A negative lastBeat means no beat yet, answered as -1 so it can't be mistaken for a beat
    // just now.
    return latest_.lastBeat < 0.0 ? -1.0 : tracker_.Time() - latest_.lastBeat;
}
