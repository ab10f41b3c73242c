// Writes a download to its file through one large buffer, hashing each block as it goes out: the bytes
// arrive from the network in small pieces, and a few large writes and hash updates cost far less than
// one of each per piece. The bytes already in a resumed file are hashed with HashOnly, not written.
//   HashingFileWriter out;
//   out.Open(path, false);  out.Write(data, size) …;  if (out.Finish()) hex = out.FinishHex();
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/catalog/Sha256.h"

namespace engine {

class HashingFileWriter {
public:
    static constexpr size_t BUFFER_BYTES = 1 << 20;

    HashingFileWriter() = default;
    ~HashingFileWriter();
    HashingFileWriter(const HashingFileWriter&) = delete;
    HashingFileWriter& operator=(const HashingFileWriter&) = delete;

    // Opens `path` for writing at its end (`append`) or emptied; false when it cannot be opened.
    bool Open(const std::filesystem::path& path, bool append);
    bool IsOpen() const { return file_ >= 0; }
    // Counts bytes towards the hash without writing them (what a resumed file already holds).
    void HashOnly(const void* data, size_t size) { digest_.Update(data, size); }
    // Queues bytes for the file; false once a write has failed (the writer then takes no more).
    bool Write(const char* data, size_t size);
    // Writes what is buffered and closes the file; false when any write failed.
    bool Finish();
    // The hash of every byte written or hashed; call once, after Finish.
    std::string FinishHex() { return digest_.FinishHex(); }

private:
    bool Flush();
    void Close();

    int file_ = -1;
    bool failed_ = false;
    std::unique_ptr<char[]> buffer_;
    size_t buffered_ = 0;
    Sha256 digest_;
};

}  // namespace engine
