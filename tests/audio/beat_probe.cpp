// What the beat trackers make of audio files, as one line of JSON per file,
// for scripts/score_beats.py: the whole-track map's tempo, confidence and
// beats, and what the live tracker says as the file plays in 10 ms blocks.
//   beat_probe FILE...
//   beat_probe --generate STYLE BPM SECONDS OUT.wav   (prints the true beats)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/audio/audio_decode.h"
#include "host/audio/beat_map.h"
#include "host/audio/live_beat_tracker.h"
#include "host/audio/onset_strength.h"
#include "host/audio/tempo_estimate.h"
#include "support/generated_audio.h"

namespace {

void PrintTimes(const char* name, const std::vector<double>& times) {
    std::printf("\"%s\":[", name);
    for (std::size_t i = 0; i < times.size(); ++i) std::printf("%s%.4f", i ? "," : "", times[i]);
    std::printf("]");
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

int Probe(const std::string& path) {
    std::vector<float> samples;
    std::string error;
    if (!DecodeAudioFile(path, kAnalysisRate, samples, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    BeatMap map;
    if (!BeatMap::Analyse(samples, kAnalysisRate, map, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    std::printf("{\"file\":%s,\"tempo\":%.3f,\"confidence\":%.3f,\"heard_tempo\":%.3f,"
                "\"heard_confidence\":%.3f,",
                Quoted(path).c_str(), map.Tempo(), map.Confidence(), map.HeardTempo(),
                map.HeardConfidence());
    PrintTimes("beats", map.beats());
    std::printf(",");
    PrintTimes("all_beats", map.allBeats());

    // The tempo of 8-second stretches, every 2 s, as the live tracker hears
    // them: what the confidence is calibrated on.
    OnsetStrength onsets;
    std::vector<float> strength, bands;
    if (onsets.Start(kAnalysisRate, &error)) onsets.Feed(samples.data(), samples.size(), strength, &bands);
    const std::vector<float> snare = SnareOf(bands);
    const std::size_t window = static_cast<std::size_t>(8.0 * onsets.FrameRate());
    const std::size_t step = static_cast<std::size_t>(2.0 * onsets.FrameRate());
    std::printf(",\"windows\":[");
    for (std::size_t from = 0; from + window <= strength.size(); from += step) {
        const TempoEstimate e = EstimateTempo(strength.data() + from, snare.data() + from, window, onsets.FrameRate());
        std::printf("%s[%.2f,%.3f,%.3f,%.3f,%.3f,%.3f]", from ? "," : "", onsets.FrameTime(from + window),
                    e.bpm, e.periodicity, e.margin, e.confidence, e.pulseConfidence);
    }
    std::printf("]");

    // The live tracker: its tempo every block, and the moments the bar phase
    // crossed a quarter (the beats the effect is given).
    LiveBeatTracker live;
    if (!live.Start(kAnalysisRate, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    const std::size_t block = kAnalysisRate / 100;
    std::vector<double> fired;
    int lastQuarter = -1;
    std::printf(",\"live\":[");
    bool first = true;
    for (std::size_t at = 0; at + block <= samples.size(); at += block) {
        live.Feed(samples.data() + at, block);
        const BeatInfo info = live.At(live.Time());
        if (info.hasTempo) {
            const int quarter = static_cast<int>(std::floor(info.barPhase * 4.0f));
            if (lastQuarter >= 0 && quarter != lastQuarter) fired.push_back(live.Time());
            lastQuarter = quarter;
        }
        std::printf("%s[%.2f,%.2f,%.3f]", first ? "" : ",", live.Time(), info.hasTempo ? info.bpm : 0.0f,
                    info.confidence);
        first = false;
    }
    std::printf("],");
    PrintTimes("live_beats", fired);
    std::printf("}\n");
    return 0;
}

int Generate(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: beat_probe --generate STYLE BPM SECONDS OUT.wav\n");
        return 2;
    }
    TrackSpec spec;
    if (!StyleByName(argv[2], spec)) {
        std::fprintf(stderr, "unknown style %s\n", argv[2]);
        return 2;
    }
    spec.bpm = std::atof(argv[3]);
    spec.seconds = std::atof(argv[4]);
    const GeneratedTrack track = GenerateTrack(spec);
    if (!WriteWav(argv[5], track)) {
        std::fprintf(stderr, "cannot write %s\n", argv[5]);
        return 2;
    }
    std::printf("{");
    PrintTimes("beats", track.beats);
    std::printf("}\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--generate") return Generate(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: beat_probe FILE... | --generate STYLE BPM SECONDS OUT.wav\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) status = std::max(status, Probe(argv[i]));
    return status;
}
