/*
 * Runs ffmpeg as a child process that turns a V4L2 device into raw RGBA frames of one fixed size,
 * and hands out the newest. OpenCamera resolves the device through FindCamera and starts a
 * CameraInput, whose thread moves frames from the pipe into latest_ while Next takes them on the
 * caller's thread. One mutex guards latest_ and ended_, and the atomic stop_ asks the thread to
 * leave.
 */
#include "host/view/camera_input.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "host/media/fit_inside.h"
#include "host/media/subprocess.h"
#include "host/view/looping_video_input.h"

namespace {

class CameraInput : public FrameInput {
public:
    CameraInput(int width, int height) : width_(width), height_(height) {}
    ~CameraInput() override {
        // The reader leaves after the frame it is reading; closing the pipe
        // then ends ffmpeg, which finds no one listening.
        stop_ = true;
        // Joined before Finish because the thread reads from ffmpeg_'s stream. When Start failed
        // there is no thread, and joinable() is false.
        if (reader_.joinable()) reader_.join();
        ffmpeg_.Finish();
    }

    // Raw video carries no frame headers, so the filter's output size must be the size Read asks
    // for: 640 × 480 makes 640 × 480 × 4 = 1,228,800 bytes a frame.
    bool Start(const std::string& device, std::string* error) {
        device_ = device;
        if (!ffmpeg_.Start(
                {"ffmpeg", "-nostdin", "-loglevel", "error", "-f", "v4l2", "-i", device, "-vf",
                 LetterboxFilter(width_, height_), "-f", "rawvideo", "-pix_fmt", "rgba", "-"},
                Subprocess::Direction::kReadFromChild, false, error))
            return false;
        reader_ = std::thread([this] { Read(); });
        return true;
    }

    // Gives the same picture again until a newer one arrives, and keeps giving the last one after
    // ffmpeg ends. It fails only when the stream ended before its first frame.
    bool Next(double, int width, int height, Image& frame, std::string* error) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (latest_.rgba.empty()) {
            if (ended_) {
                if (error) *error = "ffmpeg could not read from the camera " + device_;
                return false;
            }
            // Until the camera delivers, a transparent frame: the effect runs on nothing.
            frame.Resize(width, height);
            return true;
        }
        // ffmpeg letterboxes to the size the camera opened with; a view
        // resized since gets that picture fitted again.
        frame = FitInside(latest_, width, height);
        return true;
    }

private:
    void Read() {
        while (!stop_) {
            Image next;
            // Read without the lock, so a slow camera does not hold up Next; the lock covers just
            // the move into latest_.
            if (!ReadRawFrame(ffmpeg_.stream(), width_, height_, next)) break;
            std::lock_guard<std::mutex> lock(mutex_);
            latest_ = std::move(next);
        }
        std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
    }

    int width_, height_;
    std::string device_;
    Subprocess ffmpeg_;
    std::thread reader_;
    std::mutex mutex_;
    Image latest_;
    bool ended_ = false;
    std::atomic<bool> stop_{false};
};

}  // namespace

std::vector<std::string> CameraDevices() {
    std::vector<std::string> devices;
    std::error_code failure;
    // Gaps in the numbering are passed over, and counting puts video2 before video10, which
    // sorting by name would not.
    for (int n = 0; n < 64; ++n) {
        const std::string path = "/dev/video" + std::to_string(n);
        if (std::filesystem::exists(path, failure)) devices.push_back(path);
    }
    return devices;
}

bool IsCameraSource(const std::string& source) {
    // rfind limited to position 0 is a prefix test: /dev/video7 passes whether or not it exists.
    return source == "camera" || source.rfind("/dev/video", 0) == 0;
}

bool FindCamera(const std::string& device, std::string& path, std::string* error) {
    path = device;
    if (device == "camera") {
        const std::vector<std::string> devices = CameraDevices();
        if (devices.empty()) {
            if (error) *error = "no camera found: there is no /dev/video* capture device";
            return false;
        }
        path = devices.front();
    }
    std::error_code failure;
    if (!std::filesystem::exists(path, failure)) {
        if (error) *error = "no camera at " + path + " (no such capture device)";
        return false;
    }
    if (!ProgramExists("ffmpeg")) {
        if (error)
            *error =
                "reading the camera " + path + " needs the ffmpeg program, which is not on PATH";
        return false;
    }
    return true;
}

std::unique_ptr<FrameInput> OpenCamera(const std::string& device, int width, int height,
                                       std::string* error) {
    std::string path;
    if (!FindCamera(device, path, error)) return nullptr;
    auto camera = std::make_unique<CameraInput>(width, height);
    // Success means that ffmpeg started, not that the camera delivers; a device it cannot read
    // shows up later, as a failure from Next.
    if (!camera->Start(path, error)) return nullptr;
    return camera;
}
