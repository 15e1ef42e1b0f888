/*
 * Delivers premultiplied frames as picture files, an MP4 or a contact sheet. OpenFrameOutput picks
 * a FrameOutput from the ending of the path; the caller then calls Write per frame and Finish
 * once, and for a single picture or a video the result appears under its final name in Finish.
 * Picture files pass through WriteStraight and keep their alpha, while video frames and sheet
 * cells pass through Flatten and become opaque. ParseBackground prepares what Flatten lays them
 * over.
 */
#include "host/media/frame_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "host/media/atomic_file.h"
#include "host/media/frame_input.h"
#include "host/media/pam_io.h"
#include "host/media/png_io.h"
#include "host/media/subprocess.h"

namespace {

// A background image is used when it matches the frame's size exactly; with any other size the
// plain colour takes its place. Callers therefore have to flatten before they scale a frame.
Image Flatten(const Image& frame, const Background& background) {
    const bool useImage = !background.image.rgba.empty();
    if (useImage && (background.image.width != frame.width || background.image.height != frame.height))
        return OverBackground(frame, nullptr, background.rgb);
    return OverBackground(frame, useImage ? &background.image : nullptr, background.rgb);
}

// Writes one picture file, keeping alpha.
using PictureWriter = bool (*)(const std::string& path, const Image& image, std::string* error);

// Fixes WritePng's alpha flag so that it has the same signature as WritePam and either can be held
// as a PictureWriter.
bool WritePngWithAlpha(const std::string& path, const Image& image, std::string* error) {
    return WritePng(path, image, true, error);
}

// Frames arrive premultiplied, but PNG and PAM files hold straight alpha: written
// as they come, every soft edge would come out darker in any other program.
bool WriteStraight(PictureWriter writer, const std::string& path, const Image& frame,
                   std::string* error) {
    // Works on a copy, because the caller's frame must stay premultiplied for other uses such as
    // the contact sheet.
    Image straight = frame;
    Unpremultiply(straight);
    return writer(path, straight, error);
}

}  // namespace

std::string StageGreyText() {
    char text[8];
    // Seven characters and the terminator fill text exactly; 24, 24, 28 becomes "#18181c".
    std::snprintf(text, sizeof text, "#%02x%02x%02x", kStageGrey[0], kStageGrey[1], kStageGrey[2]);
    return text;
}

bool WriteFramePng(const std::string& path, const Image& premultiplied, std::string* error) {
    return WriteStraight(WritePngWithAlpha, path, premultiplied, error);
}

namespace {

// Writes each frame to its own file straight away, numbered with the index passed in, so Finish
// has nothing left to do.
class SequenceOutput : public FrameOutput {
public:
    SequenceOutput(std::string pattern, PictureWriter writer)
        : pattern_(std::move(pattern)), writer_(writer) {}
    bool Write(const Image& frame, int index, std::string* error) override {
        return WriteStraight(writer_, SequenceName(pattern_, index), frame, error);
    }
    bool Finish(std::string*) override { return true; }

private:
    std::string pattern_;
    PictureWriter writer_;
};

// Each Write replaces the held frame and the file is written in Finish, so earlier frames cost a
// copy but no encoding.
class LastFrameOutput : public FrameOutput {
public:
    LastFrameOutput(std::string path, PictureWriter writer)
        : path_(std::move(path)), writer_(writer) {}
    bool Write(const Image& frame, int, std::string*) override {
        last_ = frame;
        return true;
    }
    bool Finish(std::string* error) override {
        if (last_.rgba.empty()) {
            if (error) *error = "no frame was rendered";
            return false;
        }
        return WriteStraight(writer_, path_, last_, error);
    }

private:
    std::string path_;
    PictureWriter writer_;
    Image last_;
};

// Pipes raw frames to an ffmpeg child that encodes into file_'s temporary name. file_ is never
// opened here, since ffmpeg creates the file itself; it supplies the name and the final rename.
// Start must succeed before Write or Finish is called.
class Mp4Output : public FrameOutput {
public:
    Mp4Output(const std::string& path, const Background& background)
        : file_(path), background_(background) {}
    bool Start(int width, int height, double fps, const Soundtrack& sound, std::string* error) {
        char rate[32];
        // %g drops trailing zeros: 30.0 becomes "30" and 29.97 stays "29.97".
        std::snprintf(rate, sizeof rate, "%g", fps);
        // Size, pixel format and rate stand before "-i -" because they describe the headerless
        // input; after it they would apply to the output.
        std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "rawvideo",
                                         "-pix_fmt", "rgba", "-s",
                                         std::to_string(width) + "x" + std::to_string(height), "-r", rate,
                                         "-i", "-"};
        if (!sound.path.empty()) {
            // Both start at zero, so each sound stays on its frame; the sound
            // is cut where the frames end.
            char seconds[32];
            // Placed before the sound's own -i, -t limits how much of that file is read; 2.5
            // seconds becomes "2.500000".
            std::snprintf(seconds, sizeof seconds, "%.6f", sound.seconds);
            for (const std::string& a : {std::string("-t"), std::string(seconds), std::string("-i"),
                                         "file:" + sound.path})
                argv.push_back(a);
            // The explicit maps take the picture from input 0, the pipe, and the first audio track
            // from input 1, so a video stream in the sound file is not picked up.
            for (const char* a : {"-map", "0:v:0", "-map", "1:a:0", "-c:a", "aac", "-b:a", "192k"})
                argv.push_back(a);
        }
        // ffmpeg writes the temporary name; the container is named explicitly
        // because that name has no .mp4 extension.
        for (const char* a : {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-crf", "18", "-movflags",
                              "+faststart", "-f", "mp4"})
            argv.push_back(a);
        argv.push_back("file:" + file_.temporaryPath());
        return ffmpeg_.Start(argv, Subprocess::Direction::kWriteToChild, true, error);
    }
    bool Write(const Image& frame, int, std::string* error) override {
        // yuv420p has no alpha channel, so transparency has to be resolved before the pixels are
        // sent.
        const Image flat = Flatten(frame, background_);
        if (std::fwrite(flat.rgba.data(), 1, flat.rgba.size(), ffmpeg_.stream()) !=
            flat.rgba.size()) {
            if (error) *error = "ffmpeg stopped taking frames";
            return false;
        }
        return true;
    }
    bool Finish(std::string* error) override {
        // The encoder must have exited with status 0 before the rename; otherwise an incomplete
        // file could replace the destination.
        if (ffmpeg_.Finish() != 0) {
            if (error) *error = "ffmpeg failed to encode the video";
            return false;
        }
        return file_.Commit(error);
    }

private:
    AtomicFile file_;
    Background background_;
    Subprocess ffmpeg_;
};

}  // namespace

std::unique_ptr<FrameOutput> OpenFrameOutput(const std::string& path, int width, int height,
                                             double fps, const Background& background,
                                             std::string* error, const Soundtrack& sound) {
    const bool png = EndsWithNoCase(path, ".png");
    if (png || EndsWithNoCase(path, ".pam")) {
        const PictureWriter writer = png ? WritePngWithAlpha : WritePam;
        // A number field selects one file per frame; without it just the last frame is kept.
        if (IsSequencePattern(path)) return std::make_unique<SequenceOutput>(path, writer);
        return std::make_unique<LastFrameOutput>(path, writer);
    }
    if (EndsWithNoCase(path, ".mp4")) {
        // 4:2:0 video halves the colour planes, so the encoder refuses odd sizes.
        if (width % 2 != 0 || height % 2 != 0) {
            if (error)
                *error = "writing " + path + " needs an even width and height, not " +
                         std::to_string(width) + "x" + std::to_string(height);
            return nullptr;
        }
        if (!ProgramExists("ffmpeg")) {
            if (error) *error = "writing " + path + " needs the ffmpeg program, which is not on PATH";
            return nullptr;
        }
        auto video = std::make_unique<Mp4Output>(path, background);
        if (!video->Start(width, height, fps, sound, error)) return nullptr;
        return video;
    }
    if (error) *error = "cannot tell the output format of " + path + " (use .png, .pam or .mp4)";
    return nullptr;
}

// Lays out at most 12 cells in at most 4 columns, rounding the rows up: 30 frames give 4 x 3, and
// 5 frames give 4 columns and (5 + 4 - 1) / 4 = 2 rows. Raising totalFrames to at least 1 keeps
// the column count above zero for that division.
ContactSheet::ContactSheet(std::string path, int frameWidth, int frameHeight, int totalFrames,
                           const Background& background)
    : path_(std::move(path)), totalFrames_(std::max(totalFrames, 1)), background_(background) {
    cells_ = std::min(totalFrames_, 12);
    columns_ = std::min(cells_, 4);
    rows_ = (cells_ + columns_ - 1) / columns_;
    // Cells are at most 480 pixels wide and are not enlarged: a 1920x1080 frame has scale 0.25 and
    // a 480x270 cell.
    const double scale = std::min(1.0, 480.0 / std::max(frameWidth, 1));
    cellWidth_ = std::max(1, static_cast<int>(std::lround(frameWidth * scale)));
    cellHeight_ = std::max(1, static_cast<int>(std::lround(frameHeight * scale)));
    sheet_.Resize(columns_ * cellWidth_, rows_ * cellHeight_);
    // Fills the whole sheet with the opaque background colour, so grid places without a frame,
    // three of them for 5 frames, do not stay transparent.
    for (std::size_t i = 0; i < sheet_.rgba.size(); i += 4) {
        sheet_.rgba[i] = background_.rgb[0];
        sheet_.rgba[i + 1] = background_.rgb[1];
        sheet_.rgba[i + 2] = background_.rgb[2];
        sheet_.rgba[i + 3] = 255;
    }
}

// Inverts the spacing formula by trying each cell. With 30 frames and 12 cells, cell c shows frame
// c * 29 / 11 rounded down: 0, 2, 5, 7 and so on up to 29. A single cell is handled apart because
// cells_ - 1 would be a zero divisor.
int ContactSheet::CellFor(int index) const {
    // Cells spread evenly from the first frame to the last; with no more cells
    // than frames, no two cells share a frame.
    for (int c = 0; c < cells_; ++c)
        if ((cells_ == 1 ? totalFrames_ - 1 : c * (totalFrames_ - 1) / (cells_ - 1)) == index)
            return c;
    return -1;
}

bool ContactSheet::Wants(int index) const { return CellFor(index) >= 0; }

void ContactSheet::Add(const Image& frame, int index) {
    const int cell = CellFor(index);
    // Frames without a cell are ignored, so calling Add without asking Wants first does no harm.
    if (cell < 0) return;
    // Flattened at full size first, because a background image matches the frame and not the
    // smaller cell.
    const Image flat = ResizeNearest(Flatten(frame, background_), cellWidth_, cellHeight_);
    // Cells run left to right, then down: with 4 columns, cell 5 lands in column 1 of row 1.
    const int ox = (cell % columns_) * cellWidth_;
    const int oy = (cell / columns_) * cellHeight_;
    for (int y = 0; y < cellHeight_; ++y)
        for (int x = 0; x < cellWidth_; ++x) {
            const std::uint8_t* s = flat.Pixel(x, y);
            std::uint8_t* d = sheet_.Pixel(ox + x, oy + y);
            for (int k = 0; k < 4; ++k) d[k] = s[k];
        }
}

// The sheet is opaque throughout, so it goes straight to WritePng without Unpremultiply.
bool ContactSheet::Finish(std::string* error) { return WritePng(path_, sheet_, false, error); }

bool CheckOutputFolder(const std::string& path, std::string* error) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code failure;
    // A bare file name has an empty parent and means the current folder, so it passes. A lookup
    // that fails counts as a missing folder instead of throwing.
    if (folder.empty() || std::filesystem::is_directory(folder, failure)) return true;
    if (error) *error = "cannot write " + path + ": the folder " + folder.string() + " does not exist";
    return false;
}

bool ParseBackground(const std::string& text, int width, int height, Background& background,
                     std::string* error) {
    unsigned r = 0, g = 0, b = 0;
    // Catches trailing text: in "1,2,3x" the %c matches too, sscanf returns 4 instead of 3, and
    // the text is tried as a PNG path instead.
    char extra = 0;
    if (text.size() == 7 && text[0] == '#' &&
        std::sscanf(text.c_str() + 1, "%2x%2x%2x%c", &r, &g, &b, &extra) == 3) {
    } else if (std::sscanf(text.c_str(), "%u,%u,%u%c", &r, &g, &b, &extra) == 3 && r < 256 &&
               g < 256 && b < 256) {
    } else {
        Image image;
        if (!ReadPng(text, image, error)) {
            // Replaces ReadPng's message, since the text may have been meant as a colour.
            if (error) *error = "background \"" + text + "\" is neither a colour (#rrggbb) nor a readable PNG";
            return false;
        }
        // Brought to the output size because Flatten accepts no other. rgb keeps its value and
        // still fills the sheet's empty cells.
        background.image = ResizeNearest(image, width, height);
        return true;
    }
    // Reached for colours alone. Two hex digits cannot exceed 255 and the decimal form was checked
    // above, so the casts lose nothing.
    background.rgb[0] = static_cast<std::uint8_t>(r);
    background.rgb[1] = static_cast<std::uint8_t>(g);
    background.rgb[2] = static_cast<std::uint8_t>(b);
    return true;
}
