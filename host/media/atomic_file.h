#pragma once
// A file written under a temporary name beside its destination and renamed
// into place on Commit; dropped without Commit, it leaves nothing behind.
#include <cstdio>
#include <string>

class AtomicFile {
public:
    explicit AtomicFile(std::string path);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    bool Open(std::string* error);
    std::FILE* stream() const { return stream_; }
    // The temporary name, for writers that need a path (e.g. another program).
    const std::string& temporaryPath() const { return temporary_; }
    // Closes the stream (if open) and renames the file into place.
    bool Commit(std::string* error);

private:
    std::string path_;
    std::string temporary_;
    std::FILE* stream_ = nullptr;
    bool committed_ = false;
};
