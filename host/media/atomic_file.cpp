/*
 * Writes under a temporary name beside the target and renames it into place on Commit, so an
 * unfinished file never carries the final name. Open comes first, then the writing, then Commit;
 * without a successful Commit the destructor deletes the temporary file.
 */
#include "host/media/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#if defined(_WIN32)
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

AtomicFile::AtomicFile(std::string path)
    : path_(std::move(path)), temporary_(path_ + ".part" + std::to_string(getpid())) {}

AtomicFile::~AtomicFile() {
    if (stream_) std::fclose(stream_);
    if (!committed_) std::remove(temporary_.c_str());
}

bool AtomicFile::Open(std::string* error) {
    stream_ = std::fopen(temporary_.c_str(), "wb");
    if (!stream_ && error) *error = "cannot write " + path_ + ": " + std::strerror(errno);
    return stream_ != nullptr;
}

bool AtomicFile::Commit(std::string* error) {
    if (stream_) {
        const bool flushed = std::fflush(stream_) == 0;
        // Closing happens even after a failed flush, and clearing the pointer next keeps the
        // destructor from closing the stream twice.
        const bool closed = std::fclose(stream_) == 0;
        stream_ = nullptr;
        if (!flushed || !closed) {
            if (error) *error = "cannot write " + path_ + ": " + std::strerror(errno);
            return false;
        }
    }
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        if (error) *error = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    committed_ = true;
    return true;
}
