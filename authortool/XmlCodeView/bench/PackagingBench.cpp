// Packing and unpacking a folder of 1,000 small files and a folder holding one
// 50 MB file, against raw deflate and inflate of the same bytes with zlib and
// against the `zip` command packing and the `unzip` command unpacking the
// same folder (real time, beside each other).
#include "XmlCodeView/UCFPackagingUtils.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Generates one set of folders in a temporary directory on first use, and each benchmark takes its
// input from that set, so the library, the external commands and bare zlib work on the same bytes.
// The package and command benchmarks go through the files on disk, while the raw ones use copies
// kept in memory. Benchmarks that unpack first make their own package ahead of the timed loop, so
// each can run alone under a filter. Throughput is counted in uncompressed bytes for packing and
// unpacking alike, which keeps the figures comparable. The variable declared here gives spawned
// commands this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Text that compresses about as well as a document's XML.
std::string DocumentLikeText(std::mt19937& random, size_t size)
{
    // The modulus that picks a word in the loop below must match the ten entries here; a larger
    // one would read past the array.
    static const char* const kWords[] = {"<DOMFrame", " index=\"", "\" duration=\"", "\"/>", "<DOMSymbolInstance",
                                         " libraryItemName=\"", "Symbol ", "<Matrix a=\"", "\" tx=\"", "\n    "};
    std::string text;
    // The last round starts below `size` and adds at most an 18-character word and 5 digits, so
    // the text overshoots by 22 characters at most and the 32 spare ones avoid a reallocation.
    text.reserve(size + 32);
    while (text.size() < size) {
        text += kWords[random() % 10];
        text += std::to_string(random() % 100000);
    }
    // Cuts the overshoot, possibly in the middle of a word, so that callers get exactly the size
    // they count in their throughput.
    text.resize(size);
    return text;
}

// Keeps the generated contents both on disk and in memory. The destructor deletes the whole root,
// including the packages and output folders that the benchmarks place in it.
struct BenchData {
    fs::path root;
    fs::path smallFolder;
    fs::path largeFolder;
    std::vector<std::string> smallContents;
    std::string largeContent;
    // Sum of the uncompressed sizes of the small files; names and folders are not counted.
    int64_t smallBytes = 0;

    BenchData()
    {
        // The process id keeps two runs at the same time from sharing, and deleting, one folder.
        root = fs::temp_directory_path() / ("kesto-ucf-bench-" + std::to_string(::getpid()));
        smallFolder = root / "small";
        largeFolder = root / "large";
        fs::create_directories(smallFolder);
        fs::create_directories(largeFolder);
        // A fixed seed gives the same contents in each run. The small files and the large one draw
        // from this one generator in turn, so changing the number or size of the small files also
        // changes the large text.
        std::mt19937 random(12345);
        for (int i = 0; i < 1000; ++i) {
            // Sizes run from 512 to 4607 bytes. The size is drawn before the function starts
            // drawing words from the same generator.
            std::string content = DocumentLikeText(random, 512 + random() % 4096);
            // Spreads the files over ten subfolders by the last digit: item123.xml goes into
            // folder3.
            fs::path folder = smallFolder / ("folder" + std::to_string(i % 10));
            fs::create_directories(folder);
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement.
            std::ofstream(folder / ("item" + std::to_string(i) + ".xml"), std::ios::binary) << content;
            smallBytes += static_cast<int64_t>(content.size());
            // Moving empties `content` for practical purposes, so the file must be written and its
            // size added before this line.
            smallContents.push_back(std::move(content));
        }
        largeContent = DocumentLikeText(random, 50u << 20);
        std::ofstream(largeFolder / "large.xml", std::ios::binary) << largeContent;
    }
    ~BenchData() { fs::remove_all(root); }
};

BenchData& Data()
{
    // Built on the first call, which each benchmark makes ahead of its loop, so generating the
    // files is never timed. Being static, it is destroyed at normal exit, and the folders go with
    // it.
    static BenchData data;
    return data;
}

void BM_PackSmallFiles(benchmark::State& state)
{
    BenchData& d = Data();
    // The package lies beside the packed folder, not in it, so a later iteration does not pack the
    // result of an earlier one.
    CString package = CString::FromUtf8((d.root / "small.ksa").string());
    for (auto _ : state)
        benchmark::DoNotOptimize(UCFPackagingUtils::CreatePackageFile(package, CString::FromUtf8(d.smallFolder.string())));
    state.SetBytesProcessed(state.iterations() * d.smallBytes);
}

// Runs a command without a shell in `folder`; true when it exits with 0.
bool RunPackagingCommand(std::vector<std::string> args, const std::string& folder)
{
    // These pointers refer to the strings in `args`, which is taken by value so that they are
    // writable and live until the child has been waited for.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // The spawned program finds the end of its arguments by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Changes the directory in the child alone; this process keeps its own.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t child = 0;
    // Returns an error number instead of setting errno, and looks the program up in PATH.
    int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order matters: without a started child, `child` is still 0, and waitpid(0) would wait
    // for any child in the process group. The exit code has a meaning only after a normal exit.
    return failed == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The same folder packed by the `zip` command at its default level, run
// without a shell; skipped where the command is missing.
void BM_ZipCommandSmallFiles(benchmark::State& state)
{
    BenchData& d = Data();
    std::string package = (d.root / "small-zip.zip").string();
    std::string folder = d.smallFolder.string();
    for (auto _ : state) {
        state.PauseTiming();
        // `zip` updates an archive that already exists, so without this later iterations would
        // measure an update instead of a fresh packing.
        fs::remove(package);
        state.ResumeTiming();
        if (!RunPackagingCommand({"zip", "-q", "-r", package, "."}, folder)) {
            // Marking the benchmark as skipped does not leave the loop; the break does.
            state.SkipWithError("the zip command is not available");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * d.smallBytes);
}

// Our package of the same folder unpacked by the `unzip` command; skipped
// where the command is missing.
void BM_UnzipCommandSmallFiles(benchmark::State& state)
{
    BenchData& d = Data();
    const std::string package = (d.root / "small.ksa").string();
    UCFPackagingUtils::CreatePackageFile(CString::FromUtf8(package), CString::FromUtf8(d.smallFolder.string()));
    const std::string out = (d.root / "small-unzip").string();
    for (auto _ : state) {
        state.PauseTiming();
        // Clearing the output is not timed, and each iteration unpacks into an empty folder.
        fs::remove_all(out);
        fs::create_directories(out);
        state.ResumeTiming();
        if (!RunPackagingCommand({"unzip", "-qq", "-o", package, "-d", out}, d.root.string())) {
            state.SkipWithError("the unzip command is not available");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * d.smallBytes);
}

void BM_UnpackSmallFiles(benchmark::State& state)
{
    BenchData& d = Data();
    CString package = CString::FromUtf8((d.root / "small.ksa").string());
    UCFPackagingUtils::CreatePackageFile(package, CString::FromUtf8(d.smallFolder.string()));
    for (auto _ : state) {
        state.PauseTiming();
        // The extraction starts without an output folder, so making the folders counts in its time
        // while deleting the old ones does not.
        fs::remove_all(d.root / "small-out");
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            UCFPackagingUtils::ExtractPackageFile(package, CString::FromUtf8((d.root / "small-out").string())));
    }
    state.SetBytesProcessed(state.iterations() * d.smallBytes);
}

void BM_PackLargeFile(benchmark::State& state)
{
    BenchData& d = Data();
    CString package = CString::FromUtf8((d.root / "large.ksa").string());
    for (auto _ : state)
        benchmark::DoNotOptimize(UCFPackagingUtils::CreatePackageFile(package, CString::FromUtf8(d.largeFolder.string())));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(d.largeContent.size()));
}

void BM_UnpackLargeFile(benchmark::State& state)
{
    BenchData& d = Data();
    CString package = CString::FromUtf8((d.root / "large.ksa").string());
    // Made here rather than taken from the packing benchmark, which a filter may have left out.
    UCFPackagingUtils::CreatePackageFile(package, CString::FromUtf8(d.largeFolder.string()));
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(d.root / "large-out");
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            UCFPackagingUtils::ExtractPackageFile(package, CString::FromUtf8((d.root / "large-out").string())));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(d.largeContent.size()));
}

// Compresses `in` in a single call. Window bits of -15 ask for bare deflate data without the zlib
// header and checksum, the form zip entries hold.
std::string RawDeflate(const std::string& in, std::string& out)
{
    // Zeroed allocator fields make zlib use its default allocation functions.
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // With room for the worst case, one call with Z_FINISH can take the whole input; the string is
    // cut to the real length afterwards.
    out.resize(deflateBound(&z, in.size()));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// `out` must already have the full uncompressed size, because it is never grown here. The window
// bits must be negative as in RawDeflate, or zlib would look for a header that is not there.
void RawInflate(const std::string& in, std::string& out)
{
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    inflate(&z, Z_FINISH);
    inflateEnd(&z);
}

void BM_RawDeflateSmallFiles(benchmark::State& state)
{
    BenchData& d = Data();
    // Shared by all the contents, so its storage is reused instead of being allocated for each
    // file. Each content still gets a deflate stream of its own, as separate zip entries do.
    std::string out;
    for (auto _ : state) {
        for (const std::string& content : d.smallContents)
            benchmark::DoNotOptimize(RawDeflate(content, out));
    }
    state.SetBytesProcessed(state.iterations() * d.smallBytes);
}

void BM_RawDeflateLargeFile(benchmark::State& state)
{
    BenchData& d = Data();
    std::string out;
    for (auto _ : state)
        benchmark::DoNotOptimize(RawDeflate(d.largeContent, out));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(d.largeContent.size()));
}

void BM_RawInflateLargeFile(benchmark::State& state)
{
    BenchData& d = Data();
    std::string packed;
    // Compressed once ahead of the loop, so only inflating is timed.
    RawDeflate(d.largeContent, packed);
    std::string out(d.largeContent.size(), '\0');
    for (auto _ : state)
        RawInflate(packed, out);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(d.largeContent.size()));
}

}  // namespace

// Real time is needed wherever a command is compared: the work of a child process does not show in
// this process's CPU time.
BENCHMARK(BM_PackSmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZipCommandSmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnpackSmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnzipCommandSmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
// From here on, apart from wall time being shown as well, rates rest on CPU time, the library's
// default.
BENCHMARK(BM_RawDeflateSmallFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackLargeFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackLargeFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawDeflateLargeFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawInflateLargeFile)->Unit(benchmark::kMillisecond);
