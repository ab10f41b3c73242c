#include "engine/catalog/HashingFileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

HashingFileWriter::~HashingFileWriter() {
    Close();
}

bool HashingFileWriter::Open(const std::filesystem::path& path, bool append) {
    Close();
    failed_ = false;
    buffered_ = 0;
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    file_ = ::open(path.c_str(), flags, 0644);
    if (file_ >= 0 && !buffer_) buffer_ = std::make_unique<char[]>(BUFFER_BYTES);
    return file_ >= 0;
}

bool HashingFileWriter::Write(const char* data, size_t size) {
    if (file_ < 0 || failed_) return false;
    while (size > 0) {
        const size_t room = BUFFER_BYTES - buffered_;
        const size_t taken = size < room ? size : room;
        std::memcpy(buffer_.get() + buffered_, data, taken);
        buffered_ += taken;
        data += taken;
        size -= taken;
        if (buffered_ == BUFFER_BYTES && !Flush()) return false;
    }
    return true;
}

bool HashingFileWriter::Flush() {
    // The block is hashed while it is still in the cache from the copy into the buffer.
    digest_.Update(buffer_.get(), buffered_);
    size_t written = 0;
    while (written < buffered_) {
        const ssize_t n = ::write(file_, buffer_.get() + written, buffered_ - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            return false;
        }
        written += static_cast<size_t>(n);
    }
    buffered_ = 0;
    return true;
}

bool HashingFileWriter::Finish() {
    if (file_ < 0) return false;
    const bool flushed = !failed_ && Flush();
    const bool closed = ::close(file_) == 0;
    file_ = -1;
    return flushed && closed;
}

void HashingFileWriter::Close() {
    if (file_ >= 0) ::close(file_);
    file_ = -1;
}

}  // namespace engine
