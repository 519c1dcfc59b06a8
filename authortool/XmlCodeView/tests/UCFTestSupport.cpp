/*
 * Builds zip fixtures in memory and supplies the folders, file access and shell calls that the
 * tests run on. An environment registered during static initialisation points TMPDIR below the
 * scratch root before the first test starts, and ScratchFolder hands out folders under the same
 * root function. BuildZip collects local records and directory headers in two strings and joins
 * them at the end, so the offsets it writes are simply string sizes at the right moment. Numbers
 * go through Put16 and Put32, which fix the byte order whatever the machine.
 */
#include "UCFTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace ucftest {

namespace {

// Temporary copies of the package library go below the scratch root, never
// into the user's own folders.
struct ScratchEnvironment : ::testing::Environment {
    void SetUp() override
    {
        std::string root = RootFolder();
        // The folder must exist before TMPDIR names it, because temp_directory_path fails on a
        // missing folder. That function reads TMPDIR itself, so without KESTO_TEST_ROOT later
        // RootFolder calls answer a path inside this tmp folder.
        std::filesystem::create_directories(root + "/tmp");
        ::setenv("TMPDIR", (root + "/tmp").c_str(), 1);
    }
    static std::string RootFolder()
    {
        const char* root = std::getenv("KESTO_TEST_ROOT");
        if (root && *root)
            return root;
        return (std::filesystem::temp_directory_path() / "kesto-ucf-tests").string();
    }
};
// GoogleTest takes ownership and deletes the environment; the variable exists just to make the
// registration run before main.
[[maybe_unused]] ::testing::Environment* const gScratchEnvironment =
    ::testing::AddGlobalTestEnvironment(new ScratchEnvironment);

void Put16(std::string& out, uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
// Low half first: 0x04034b50 comes out as 50 4B 03 04.
void Put32(std::string& out, uint32_t v)
{
    Put16(out, static_cast<uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace

std::string ScratchFolder()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "global";
    // Names of parameterised tests contain '/', which would otherwise split into nested folders.
    for (char& c : name) {
        if (c == '/')
            c = '_';
    }
    std::filesystem::path folder = std::filesystem::path(ScratchEnvironment::RootFolder()) / "scratch" / name;
    // A second call within one test wipes what the first one collected, so callers keep the path.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

std::string ReadFileBytes(const std::string& path)
{
    // A file that can't be opened reads as an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool ProgramAvailable(const char* name)
{
    return RunCommand(std::string("command -v ") + name + " >/dev/null 2>&1") == 0;
}

int RunCommand(const std::string& command, std::string* output)
{
    // The added redirection binds to the last command of the line.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    std::array<char, 4096> buffer{};
    std::string text;
    size_t n;
    // Reads to the end before pclose, so a command with much output is neither blocked on a full
    // pipe nor cut off.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        text.append(buffer.data(), n);
    int status = ::pclose(pipe);
    if (output)
        *output = text;
    // A shell ended by a signal has no exit status and answers -1, like a failed popen.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        // A single quote can't be escaped inside single quotes, so the text is closed, an escaped
        // quote added and the text reopened: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string FromHex(const std::string& hex)
{
    std::string bytes;
    // Holds the first digit of a pair, or -1 between pairs. Skipped characters don't reset it, so
    // "5 0" gives one byte, and a lone last digit is dropped.
    int nibble = -1;
    for (char c : hex) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        if (nibble < 0) {
            nibble = v;
        } else {
            bytes += static_cast<char>(nibble * 16 + v);
            nibble = -1;
        }
    }
    return bytes;
}

uint32_t Crc32(const std::string& bytes)
{
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::string RawDeflate(const std::string& bytes)
{
    // The negative window size makes zlib leave out its header and trailer, as zip entries need.
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst case, so a single deflate call with Z_FINISH can complete.
    std::string out(deflateBound(&z, bytes.size()) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string BuildZip(const std::vector<ZipEntrySpec>& entries, const std::string& comment)
{
    std::string file;
    std::string central;
    for (const ZipEntrySpec& e : entries) {
        // Taken before the local header is appended, so it is the position the central header must
        // state.
        uint32_t offset = static_cast<uint32_t>(file.size());
        // A deflated entry without a given crc gets 0, as content then holds packed bytes whose
        // CRC would be the wrong one.
        uint32_t crc = e.crc ? e.crc : (e.method == 0 ? Crc32(e.content) : 0);
        uint32_t usize = static_cast<uint32_t>(e.uncompressed >= 0 ? e.uncompressed : e.content.size());
        // Writes the 24 bytes that both headers share, from the version needed to the name length;
        // with their own fields they reach 30 and 46 bytes.
        auto common = [&](std::string& out) {
            Put16(out, 20);
            Put16(out, 0);
            Put16(out, e.method);
            Put16(out, 0);       // time
            Put16(out, 0x21);    // date 1980-01-01
            Put32(out, crc);
            Put32(out, static_cast<uint32_t>(e.content.size()));
            Put32(out, usize);
            Put16(out, static_cast<uint16_t>(e.name.size()));
        };
        Put32(file, 0x04034b50);
        common(file);
        // The local extra length is always 0; e.extra goes into the central header alone.
        Put16(file, 0);
        file += e.name;
        file += e.content;

        Put32(central, 0x02014b50);
        Put16(central, 20);
        common(central);
        Put16(central, static_cast<uint16_t>(e.extra.size()));
        Put16(central, 0);  // comment
        Put16(central, 0);  // disk
        Put16(central, 0);  // internal
        Put32(central, 0);  // external
        Put32(central, offset);
        central += e.name;
        central += e.extra;
    }
    // Must be read before central is appended, while the size is still the directory's start.
    uint32_t cdOffset = static_cast<uint32_t>(file.size());
    file += central;
    Put32(file, 0x06054b50);
    Put16(file, 0);
    Put16(file, 0);
    Put16(file, static_cast<uint16_t>(entries.size()));
    Put16(file, static_cast<uint16_t>(entries.size()));
    Put32(file, static_cast<uint32_t>(central.size()));
    Put32(file, cdOffset);
    Put16(file, static_cast<uint16_t>(comment.size()));
    file += comment;
    return file;
}

}  // namespace ucftest
