// Reads arbitrary bytes line by line at a buffer size taken from the first
// byte, and checks the lines against a read with a large buffer.
#include "Utility/LineReader.h"

#include "mivrel/File.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::u16string> Lines(const std::uint8_t* data, std::size_t size, unsigned bufferSize)
{
    CMemFile file;
    if (size)
        file.Write(data, size);
    file.SeekToBegin();
    UTF8toUTF16LineReader reader(&file, bufferSize);
    std::vector<std::u16string> lines;
    while (reader.HasMoreLines())
        lines.push_back(reader.GetNextLine());
    return lines;
}

}  // namespace

KESTO_FUZZ_TARGET(kesto_Utility_line_reader_fuzzer)(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    unsigned bufferSize = data[0] % 16;
    auto small = Lines(data + 1, size - 1, bufferSize);
    auto large = Lines(data + 1, size - 1, 1 << 16);
    if (small != large)
        std::abort();
    return 0;
}
