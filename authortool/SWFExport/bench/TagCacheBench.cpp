// The publish tag cache with 10^2, 10^3 and 10^4 entries: a look-up of a
// cached sound and of a cached font, adding entries (items/s), and the
// eviction down to 90 % when the memory limit is lowered below the size
// (items/s counts the evicted entries). What to watch: look-ups should stay
// flat as the cache grows, the eviction linear in the entries it evicts.
// The cache's folder lies in a scratch home made for the run.
#include "SWFExport/ExportFont.h"
#include "SWFExport/SwfTagCache.h"
#include "playerengine/AuthorSound.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned kChunk = 256;
constexpr const char* kBenchDir = "$$$/private/SwfTagCache/BenchDirectoryName=SwfTagCacheBench";

// The configuration folders of the run lie in a scratch home.
struct ScratchHome {
  std::string path;
  ScratchHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kesto-tagcache-bench.XXXXXX").string();
    if (::mkdtemp(pattern.data())) {
      path = pattern;
      ::setenv("KESTO_HOME_ROOT", path.c_str(), 1);
    }
  }
  ~ScratchHome() {
    std::error_code ec;
    if (!path.empty())
      std::filesystem::remove_all(path, ec);
  }
} g_tagCacheBenchHome;

std::vector<unsigned char> Chunk() {
  std::vector<unsigned char> data(kChunk);
  for (unsigned i = 0; i < kChunk; ++i)
    data[i] = static_cast<unsigned char>(i * 13 + 1);
  return data;
}

// Sound i: 64 samples of their own.
std::vector<CAuthorSound> Sounds(int n) {
  std::vector<CAuthorSound> sounds(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    CAuthorSound& s = sounds[static_cast<size_t>(i)];
    s.nSamples = 64;
    s.samples = CSampleBuffer::Create(64);
    std::memcpy(s.samples->Data(), &i, sizeof i);
  }
  return sounds;
}

std::unique_ptr<SwfTagCache> MemoryCache() {
  auto cache = std::make_unique<SwfTagCache>(kBenchDir);
  cache->GetMemoryCache().SetLimit(uint64_t{1} << 32);
  cache->SetMaxMemoryEntrySize(1u << 20);
  return cache;
}

void AddSounds(SwfTagCache& cache, const std::vector<CAuthorSound>& sounds, const std::vector<unsigned char>& data) {
  for (const CAuthorSound& s : sounds) {
    const CString key = cache.StartEventSound(&s, 2, 64, 0, 50);
    cache.AddDataToEventSound(key, 2, 64, 0, 50, data.data(), kChunk);
    cache.FinishEventSound(key, 2, 64, 0, 50);
  }
}

// Font i: its own key, ten glyphs.
std::vector<std::unique_ptr<MFont>> Fonts(int n) {
  std::vector<std::unique_ptr<MFont>> fonts;
  for (int i = 0; i < n; ++i) {
    CTextStyle style;
    style.fontKey = static_cast<uint32_t>(i + 1);
    auto font = std::make_unique<MFont>(style);
    font->AddGlyphs(u"abcdefghij");
    fonts.push_back(std::move(font));
  }
  return fonts;
}

void BM_TagCacheSoundLookup(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto cache = MemoryCache();
  const auto sounds = Sounds(n);
  AddSounds(*cache, sounds, Chunk());
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cache->FindEventSound(&sounds[i], 2, 64, 0, 50));
    i = (i + 7919) % sounds.size();
  }
}
BENCHMARK(BM_TagCacheSoundLookup)->Arg(100)->Arg(1000)->Arg(10000);

void BM_TagCacheFontLookup(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto cache = MemoryCache();
  const auto fonts = Fonts(n);
  const auto data = Chunk();
  for (const auto& font : fonts)
    cache->AddFontEntryForMFont(font.get(), 0x30, false, data.data(), kChunk, {});
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cache->FindFontEntryForMFont(fonts[i].get(), 0x30, false));
    i = (i + 7919) % fonts.size();
  }
}
BENCHMARK(BM_TagCacheFontLookup)->Arg(100)->Arg(1000)->Arg(10000);

void BM_TagCacheAddSounds(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto sounds = Sounds(n);
  const auto data = Chunk();
  for (auto _ : state) {
    state.PauseTiming();
    auto cache = MemoryCache();
    state.ResumeTiming();
    AddSounds(*cache, sounds, data);
    state.PauseTiming();
    cache.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TagCacheAddSounds)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(20);

void BM_TagCacheEvictTo90Percent(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto sounds = Sounds(n);
  const auto data = Chunk();
  int64_t evicted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto cache = MemoryCache();
    AddSounds(*cache, sounds, data);
    for (size_t i = 0; i < sounds.size(); ++i)
      if (auto entry = cache->FindEventSound(&sounds[i], 2, 64, 0, 50))
        entry->SetLastUsed(static_cast<std::time_t>(i));
    const uint64_t size = cache->GetMemoryCache().GetSize();
    state.ResumeTiming();
    // Just below the size: down to 90 % of it, a tenth of the entries.
    cache->GetMemoryCache().SetLimit(size - 1);
    state.PauseTiming();
    evicted += n - static_cast<int64_t>(cache->GetMemoryCache().Entries().size());
    cache.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(evicted);
}
BENCHMARK(BM_TagCacheEvictTo90Percent)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(20);

}  // namespace
