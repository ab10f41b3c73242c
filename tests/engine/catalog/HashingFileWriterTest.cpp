// The download's file writer: what reaches the file and the hash is exactly what was given, however it
// was cut into pieces, and a failed write is reported, never taken for a finished file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/catalog/HashingFileWriter.h"
#include "support/TempFolder.h"

namespace {

using engine::HashingFileWriter;
using engine::Sha256;
namespace fs = std::filesystem;

std::string Bytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 4093) & 0xff);
    return bytes;
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(HashingFileWriterTest, FileAndHashHoldEveryByteWhateverThePieces) {
    const size_t buffer = HashingFileWriter::BUFFER_BYTES;
    struct Case {
        size_t total, piece;
    } cases[] = {{0, 1},
                 {1000, 7},
                 {buffer, 4096},
                 {buffer + 1, 4096},
                 {3 * buffer + 12345, 65536},
                 {2 * buffer + 3, 3 * buffer}};
    testsupport::TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + " bytes in pieces of " + std::to_string(c.piece));
        const std::string bytes = Bytes(c.total);
        const fs::path file = dir.path() / "out.partial";
        HashingFileWriter out;
        ASSERT_TRUE(out.Open(file, false));
        for (size_t at = 0; at < bytes.size(); at += c.piece)
            ASSERT_TRUE(out.Write(bytes.data() + at, std::min(c.piece, bytes.size() - at)));
        ASSERT_TRUE(out.Finish());
        EXPECT_EQ(out.FinishHex(), Sha256::HexOf(bytes));
        EXPECT_EQ(Read(file), bytes);  // emptied when opened, not appended to the last case's
    }
}

TEST(HashingFileWriterTest, AResumedFileHashesWhatItHoldsAndAppendsTheRest) {
    testsupport::TempFolder dir;
    const std::string bytes = Bytes(HashingFileWriter::BUFFER_BYTES + 500);
    const size_t kept = 70000;
    const fs::path file = dir.path() / "resumed.partial";
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(kept));

    HashingFileWriter out;
    ASSERT_TRUE(out.Open(file, true));
    out.HashOnly(bytes.data(), kept);
    ASSERT_TRUE(out.Write(bytes.data() + kept, bytes.size() - kept));
    ASSERT_TRUE(out.Finish());
    EXPECT_EQ(out.FinishHex(), Sha256::HexOf(bytes));
    EXPECT_EQ(Read(file), bytes);
}

TEST(HashingFileWriterTest, AFailedWriteIsReportedAndNothingMoreIsTaken) {
    testsupport::TempFolder dir;
    HashingFileWriter unopenable;
    EXPECT_FALSE(unopenable.Open(dir.path() / "no-such-folder" / "x.partial", false));
    EXPECT_FALSE(unopenable.Write("x", 1));
    EXPECT_FALSE(unopenable.Finish());

    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to fail the writes";
    HashingFileWriter full;
    ASSERT_TRUE(full.Open("/dev/full", false));
    const std::string bytes = Bytes(HashingFileWriter::BUFFER_BYTES / 2);
    // Buffered bytes reach the device only when the buffer fills or the file is finished.
    bool accepted = true;
    for (int i = 0; i < 4 && accepted; ++i) accepted = full.Write(bytes.data(), bytes.size());
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(full.Write(bytes.data(), 1));
    EXPECT_FALSE(full.Finish());
}

}  // namespace
