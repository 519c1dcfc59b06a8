/*
 * Turns 32-bit pixels into 8-bit palette indexes, either replacing a buffer's bits or filling a
 * second buffer of the same size. For a derived palette, Converter first undoes the alpha
 * premultiplication, then counts the distinct colours, then cuts them into boxes whose mean
 * colours become the entries; the other two routes take an existing colour table and skip these
 * steps. The palette must be set before Convert, which then maps the pixels plainly or with one of
 * two dithers. Work is split over threads by rows: they share the palette and colour map
 * read-only, and each index row is written by one thread.
 */
#include "ColorReduction/BitBufferColorConversion.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "playerengine/BitBuffer.h"
#include "playerengine/Bitmap.h"

namespace BitBufferColorConversion {
namespace {

// One distinct colour of the image.
struct ColorData {
    // The count is the record's weight in the median cut, and paletteIndex means nothing until
    // DeterminePalette has run. Value packs the channels back into the word that AddColors split,
    // with alpha on top.
    uint8_t blue = 0, green = 0, red = 0, alpha = 0;
    uint32_t count = 0;
    uint8_t paletteIndex = 0;
    uint32_t Value() const
    {
        return static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(red) << 16 |
               static_cast<uint32_t>(green) << 8 | blue;
    }
};

// The byte result widens to int in arithmetic, so a difference of two channels can be negative, as
// the distance and error sums need.
uint8_t Channel(uint32_t value, int shift) { return static_cast<uint8_t>((value >> shift) & 0xFF); }

// The last column a row of the interleaved dither has finished (its width
// once it has ended), which the row below waits on, blocking.
class RowProgress {
public:
    // The value is stored before the flag is read, while WaitBeyond sets the flag before it reads
    // the value. With sequentially consistent order at least one side sees the other, so no
    // wake-up is lost. Taking the mutex keeps the notification from falling between the waiter's
    // test and its sleep.
    void Publish(int column)
    {
        m_value.store(column, std::memory_order_seq_cst);
        if (m_waiting.load(std::memory_order_seq_cst)) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_changed.notify_all();
        }
    }
    // Returns once the published column is greater than the given one. One flag is enough because
    // a row is waited on only by the row directly below it.
    void WaitBeyond(int column)
    {
        // The usual case takes no lock. The acquire load pairs with the store in Publish, so the
        // indexes written before it can be read here.
        if (m_value.load(std::memory_order_acquire) > column)
            return;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_waiting.store(true, std::memory_order_seq_cst);
        m_changed.wait(lock, [&] { return m_value.load(std::memory_order_seq_cst) > column; });
        m_waiting.store(false, std::memory_order_seq_cst);
    }

private:
    std::atomic<int> m_value{0};
    std::atomic<bool> m_waiting{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

unsigned ProcessorCount(unsigned given)
{
    if (given)
        return given;
    // The standard library may answer 0 when it cannot tell, which would otherwise travel on as a
    // processor count.
    const unsigned machine = std::thread::hardware_concurrency();
    return machine ? machine : 1;
}

// Runs `band(begin, end)` over the rows: fewer than 2 processors, all on
// the caller; 2 to 4, the upper half on a worker and the lower half here;
// 5 or more, the first three quarters on three workers and the last here.
// Every worker has ended when it returns. A worker that cannot be started
// has its band run here.
void RunBands(int height, unsigned processors, const std::function<void(int, int)>& band)
{
    // Neighbouring cuts bound one band. Ten rows on 8 processors give 0, 2, 5, 7, 10. With fewer
    // rows than bands some are empty: one row gives 0, 0, 0, 0, 1, and the caller does it all.
    std::vector<int> cuts;
    if (processors < 2)
        cuts = {0, height};
    else if (processors <= 4)
        cuts = {0, height / 2, height};
    else
        cuts = {0, height / 4, height / 2, height * 3 / 4, height};
    std::vector<std::thread> workers;
    std::vector<std::pair<int, int>> here;
    // Stops one band short of the end, since the last band is the caller's.
    for (size_t i = 0; i + 2 < cuts.size(); ++i) {
        try {
            workers.emplace_back(band, cuts[i], cuts[i + 1]);
        } catch (const std::system_error&) {
            here.emplace_back(cuts[i], cuts[i + 1]);
        }
    }
    band(cuts[cuts.size() - 2], cuts.back());
    for (const auto& [begin, end] : here)
        band(begin, end);
    // The bands passed in refer to the caller's local variables, so no worker may outlive this
    // call.
    for (std::thread& worker : workers)
        worker.join();
}

// A box of colours of the median cut: the range [begin, end) of the
// converter's colour vector.
class ColorCube {
public:
    // Computes everything anew from the range, so it serves both a new cube and one that Split has
    // just shortened. The limits start crossed over, 255 as minimum and 0 as maximum; an empty
    // range leaves them so, and Range reports that as 0.
    void Initialize(std::vector<ColorData*>* colours, size_t first, size_t last)
    {
        m_colours = colours;
        m_begin = first;
        m_end = last;
        m_total = 0;
        m_min[0] = m_min[1] = m_min[2] = m_min[3] = 255;
        m_max[0] = m_max[1] = m_max[2] = m_max[3] = 0;
        for (size_t i = first; i < last; ++i) {
            const ColorData* c = (*colours)[i];
            m_total += c->count;
            const uint8_t v[4] = {c->red, c->green, c->blue, c->alpha};
            for (int k = 0; k < 4; ++k) {
                m_min[k] = std::min(m_min[k], v[k]);
                m_max[k] = std::max(m_max[k], v[k]);
            }
        }
    }
    // The channel of the largest range: ties go to red, green, blue, alpha.
    int MaxAxis() const
    {
        int axis = 0;
        for (int k = 1; k < 4; ++k)
            if (Range(k) > Range(axis))
                axis = k;
        return axis;
    }
    int MaxRange() const { return Range(MaxAxis()); }

    // Halves the cube by the count at the median of its widest channel; the
    // new cube holds the upper part.
    std::unique_ptr<ColorCube> Split()
    {
        const int axis = MaxAxis();
        auto key = [axis](const ColorData* c) {
            switch (axis) {
            case 0: return c->red;
            case 1: return c->green;
            case 2: return c->blue;
            default: return c->alpha;
            }
        };
        auto first = m_colours->begin() + static_cast<std::ptrdiff_t>(m_begin);
        auto last = m_colours->begin() + static_cast<std::ptrdiff_t>(m_end);
        // A stable sort: equal keys keep their order, so the palette does not
        // depend on the library.
        std::stable_sort(first, last, [&](const ColorData* a, const ColorData* b) { return key(a) < key(b); });
        // The split falls after the record that brings the sum to half. Counts 5, 1, 1, 1 have
        // half 4, so the first record alone forms the lower part. Counts 1, 1, 1, 5 reach 4 only
        // with the last record; the split is then moved back by one so that the upper part is not
        // empty.
        const uint64_t half = m_total / 2;
        uint64_t sum = 0;
        size_t split = m_begin;
        while (split < m_end) {
            sum += (*m_colours)[split]->count;
            ++split;
            if (sum >= half)
                break;
        }
        if (split >= m_end)
            split = m_end - 1;
        if (split <= m_begin)
            split = m_begin + 1;
        auto upper = std::make_unique<ColorCube>();
        // The upper part is set up first, because initializing this cube again overwrites m_end
        // with the split.
        upper->Initialize(m_colours, split, m_end);
        Initialize(m_colours, m_begin, split);
        return upper;
    }
    // The count-weighted mean colour (a single record's own colour), and
    // every record of the cube takes `index`.
    uint32_t PaletteColor(uint8_t index)
    {
        // This is what links the colour map to the palette: a later lookup of any counted colour
        // finds the index through its record.
        for (size_t i = m_begin; i < m_end; ++i)
            (*m_colours)[i]->paletteIndex = index;
        if (m_end - m_begin == 1)
            return (*m_colours)[m_begin]->Value();
        // Guards the division below.
        if (m_total == 0)
            return 0;
        uint64_t sums[4] = {};
        for (size_t i = m_begin; i < m_end; ++i) {
            const ColorData* c = (*m_colours)[i];
            sums[0] += static_cast<uint64_t>(c->red) * c->count;
            sums[1] += static_cast<uint64_t>(c->green) * c->count;
            sums[2] += static_cast<uint64_t>(c->blue) * c->count;
            sums[3] += static_cast<uint64_t>(c->alpha) * c->count;
        }
        uint32_t v[4];
        // The mean is cut off, not rounded: red 10 counted three times and red 20 once give 50 / 4
        // = 12.
        for (int k = 0; k < 4; ++k)
            v[k] = static_cast<uint32_t>(std::min<uint64_t>(sums[k] / m_total, 255));
        return v[3] << 24 | v[0] << 16 | v[1] << 8 | v[2];
    }
    size_t Size() const { return m_end - m_begin; }

private:
    int Range(int k) const { return m_max[k] >= m_min[k] ? m_max[k] - m_min[k] : 0; }

    std::vector<ColorData*>* m_colours = nullptr;
    size_t m_begin = 0, m_end = 0;
    uint64_t m_total = 0;
    uint8_t m_min[4]{}, m_max[4]{};
};

// Holds the palette and, when one is derived, the counted colours behind it. AddColors comes
// before DeterminePalette, and both before Convert; with SetPalette alone the map stays empty and
// every pixel goes to Nearest.
class Converter {
public:
    explicit Converter(bool precise) : m_precise(precise) { m_palette.n = 0; }

    void SetPalette(const SColorTable& table)
    {
        m_palette = table;
        // The count is forced into 0 to 256 and the entries behind it are cleared. Nearest
        // compares all 256, so the unused ones must have a defined value; they take part as
        // transparent black.
        m_palette.n = std::clamp(table.n, 0, 256);
        for (int i = m_palette.n; i < 256; ++i)
            m_palette.colors[i].all = 0;
    }
    const SColorTable& Palette() const { return m_palette; }

    static void MakeStraightAlpha(uint8_t* pixels, int width, int height, int rowBytes, unsigned processors)
    {
        RunBands(height, processors, [&](int begin, int end) { MakeStraightAlphaProc(pixels, width, rowBytes, begin, end); });
    }

    static void MakeStraightAlphaProc(uint8_t* pixels, int width, int rowBytes, int begin, int end)
    {
        for (int y = begin; y < end; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * rowBytes);
            for (int x = 0; x < width; ++x) {
                const uint32_t p = row[x];
                const uint32_t alpha = p >> 24;
                // With alpha 255 nothing changes. With alpha 0 there is no colour to recover, and
                // the factor below would be 0 and divide by zero.
                if (alpha == 0 || alpha == 255)
                    continue;
                // Alpha as a 16-bit fraction of 255, rounded by computing one extra bit. Alpha 128
                // gives 32897; a channel of 100 then gives 13107200 / 32897 = 398, and (398 + 1) /
                // 2 = 199. The largest product, 255 * 131072, fits in 32 bits. A channel greater
                // than its alpha would pass 255 and is held there.
                const uint32_t a = (alpha * 131072 / 255 + 1) / 2;
                auto straight = [a](uint32_t channel) {
                    return std::min<uint32_t>((channel * 131072 / a + 1) / 2, 255);
                };
                row[x] = alpha << 24 | straight(Channel(p, 16)) << 16 | straight(Channel(p, 8)) << 8 |
                         straight(Channel(p, 0));
            }
        }
    }

    // Returns the number of distinct colours. The map points into the records, so the two are
    // cleared together and a second call starts from nothing.
    size_t AddColors(const uint8_t* pixels, int width, int height, int rowBytes)
    {
        m_map.clear();
        m_records.clear();
        // A run of one colour is counted without looking it up again.
        ColorData* last = nullptr;
        uint32_t lastColour = 0;
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * rowBytes);
            for (int x = 0; x < width; ++x) {
                // The test of last keeps a first pixel of value 0 from matching the initial
                // lastColour. A run may continue from the end of one row into the next.
                if (last && row[x] == lastColour) {
                    ++last->count;
                    continue;
                }
                auto [at, added] = m_map.try_emplace(row[x], nullptr);
                if (added) {
                    // Each record is allocated on its own, so its address in the map stays valid
                    // while the vector grows.
                    m_records.push_back(std::make_unique<ColorData>());
                    ColorData* c = m_records.back().get();
                    c->alpha = Channel(row[x], 24);
                    c->red = Channel(row[x], 16);
                    c->green = Channel(row[x], 8);
                    c->blue = Channel(row[x], 0);
                    at->second = c;
                }
                ++at->second->count;
                last = at->second;
                lastColour = row[x];
            }
        }
        return m_map.size();
    }

    // Fills the palette with at most colourCount entries and gives each record its index. The
    // count must not exceed 256, as the indexes are bytes.
    void DeterminePalette(int colourCount, const SRGB& key)
    {
        SColorTable palette{};
        // With fewer colours than the limit, each gets its own entry in ascending order of its
        // ARGB word, and the key needs no special care. With a limit of 255 this covers up to 254
        // colours; exactly 255 go through the cut and still end up one to a cube.
        if (m_map.size() < static_cast<size_t>(colourCount)) {
            int index = 0;
            for (auto& [value, record] : m_map) {
                record->paletteIndex = static_cast<uint8_t>(index);
                palette.colors[index++].all = value;
            }
            palette.n = index;
            SetPalette(palette);
            return;
        }
        m_vector.clear();
        ColorData* keyRecord = nullptr;
        // The key is matched as a full word, alpha included, against the counted colours. A key
        // that does not occur in the image has no effect.
        if (auto found = m_map.find(key.all); found != m_map.end())
            keyRecord = found->second;
        if (keyRecord)
            m_vector.push_back(keyRecord);
        for (auto& [value, record] : m_map)
            if (record != keyRecord)
                m_vector.push_back(record);
        m_cubes.clear();
        auto all = std::make_unique<ColorCube>();
        if (keyRecord) {
            // A cube of the key's record alone has range 0 and cannot be split, so the key colour
            // reaches the palette exactly and is not averaged with others. Its index is not fixed,
            // because the sort below may move the cube.
            all->Initialize(&m_vector, 0, 1);
            m_cubes.push_back(std::move(all));
            all = std::make_unique<ColorCube>();
            all->Initialize(&m_vector, 1, m_vector.size());
        } else {
            all->Initialize(&m_vector, 0, m_vector.size());
        }
        m_cubes.push_back(std::move(all));
        while (m_cubes.size() < static_cast<size_t>(colourCount)) {
            // The widest cube first; a stable sort keeps equal cubes in list
            // order.
            std::stable_sort(m_cubes.begin(), m_cubes.end(),
                             [](const std::unique_ptr<ColorCube>& a, const std::unique_ptr<ColorCube>& b) {
                                 return a->MaxRange() > b->MaxRange();
                             });
            // The records differ in colour, so a cube of two or more has a range above 0 and sorts
            // before the single ones. A single cube in front means that none is left to split.
            if (m_cubes.front()->Size() < 2)
                break;
            // Split shortens the front cube where it stands and returns the rest, so each round
            // adds exactly one cube.
            m_cubes.push_back(m_cubes.front()->Split());
        }
        // The order the last sort and split left decides the indexes.
        for (size_t i = 0; i < m_cubes.size(); ++i)
            palette.colors[i].all = m_cubes[i]->PaletteColor(static_cast<uint8_t>(i));
        palette.n = static_cast<int32_t>(m_cubes.size());
        SetPalette(palette);
    }

    // The entry nearest to a colour over all 256 entries; the lowest index
    // on ties.
    uint8_t Nearest(uint32_t colour) const
    {
        int best = 0;
        // Above the largest possible distance, 4 * 255 * 255 = 260100, so entry 0 always replaces
        // it.
        int bestDistance = 0x40000;
        const int r = Channel(colour, 16), g = Channel(colour, 8), b = Channel(colour, 0), a = Channel(colour, 24);
        for (int i = 0; i < 256; ++i) {
            const uint32_t e = m_palette.colors[i].all;
            int distance = 0;
            // This mode compares with the low four bits of the colour channels cleared: red 0x3C
            // is measured as 0x30. The colour's own alpha plays no part; an entry's alpha simply
            // adds to its distance, so opaque entries all carry the same extra amount.
            if (m_precise) {
                const int dr = Channel(e, 16) - (r & 0xF0), dg = Channel(e, 8) - (g & 0xF0),
                          db = Channel(e, 0) - (b & 0xF0), da = Channel(e, 24);
                distance = dr * dr + dg * dg + db * db + da * da;
            } else {
                const int dr = Channel(e, 16) - r, dg = Channel(e, 8) - g, db = Channel(e, 0) - b,
                          da = Channel(e, 24) - a;
                distance = dr * dr + dg * dg + db * db + da * da;
            }
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        return static_cast<uint8_t>(best);
    }

    // The map's index, else the nearest entry.
    uint8_t IndexOf(uint32_t colour) const
    {
        if (auto found = m_map.find(colour); found != m_map.end())
            return found->second->paletteIndex;
        return Nearest(colour);
    }

    void ConvertColors(const uint8_t* pixels, int rowBytes, uint8_t* indexes, int indexRowBytes, int width,
                       int height, unsigned processors) const
    {
        RunBands(height, processors, [&](int begin, int end) {
            ConvertColorsProc(pixels, rowBytes, indexes, indexRowBytes, width, begin, end);
        });
    }

    void ConvertColorsProc(const uint8_t* pixels, int rowBytes, uint8_t* indexes, int indexRowBytes, int width,
                           int begin, int end) const
    {
        for (int y = begin; y < end; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * rowBytes);
            uint8_t* out = indexes + static_cast<size_t>(y) * indexRowBytes;
            uint32_t lastColour = 0;
            uint8_t lastIndex = 0;
            for (int x = 0; x < width; ++x) {
                // The first pixel of a row is looked up regardless, as lastColour starts at 0,
                // which may be a real pixel value.
                if (x == 0 || row[x] != lastColour) {
                    lastColour = row[x];
                    lastIndex = IndexOf(lastColour);
                }
                out[x] = lastIndex;
            }
        }
    }

    void ConvertColorsFloydDither(const uint8_t* pixels, int rowBytes, uint8_t* indexes, int indexRowBytes,
                                  int width, int height, unsigned processors) const
    {
        // The two versions carry the error differently, so one processor and several can give
        // different indexes for the same image. Among two or more the number changes only how the
        // rows are shared out, not the result.
        if (processors < 2)
            ConvertColorsFloydDitherClassic(pixels, rowBytes, indexes, indexRowBytes, width, height);
        else
            ConvertColorsFloydDitherRows(pixels, rowBytes, indexes, indexRowBytes, width, height, processors);
    }

    // The last colour Choose looked up and what it found: a run of one
    // colour is looked up once (each row of work keeps its own).
    struct ChooseMemo {
        // Needed because 0 is a possible colour and cannot mark an empty memo.
        bool valid = false;
        uint32_t colour = 0;
        uint32_t from = 0;
        uint8_t index = 0;
    };

    // The index of an adjusted colour, and the error it leaves: the
    // adjusted colour (a map hit: the record's colour) less the entry's.
    uint8_t Choose(const int adjusted[4], int error[4], ChooseMemo& memo) const
    {
        const uint32_t colour = static_cast<uint32_t>(adjusted[0]) << 24 | static_cast<uint32_t>(adjusted[1]) << 16 |
                                static_cast<uint32_t>(adjusted[2]) << 8 | static_cast<uint32_t>(adjusted[3]);
        if (!memo.valid || memo.colour != colour) {
            memo.valid = true;
            memo.colour = colour;
            memo.from = colour;
            if (auto found = m_map.find(colour); found != m_map.end()) {
                memo.index = found->second->paletteIndex;
                memo.from = found->second->Value();
            } else {
                memo.index = Nearest(colour);
            }
        }
        // Worked out on each call, also when the memo answered, since the caller's error array is
        // new for every pixel.
        const uint32_t entry = m_palette.colors[memo.index].all;
        for (int k = 0; k < 4; ++k)
            error[k] = Channel(memo.from, 24 - 8 * k) - Channel(entry, 24 - 8 * k);
        return memo.index;
    }

    // Row-interleaved error diffusion: row 0 first (each pixel takes 7/16
    // of its left neighbour's error), then the rows in turns of 2 (up to 4
    // processors) or 4 (more), each pixel taking 7, 3, 5 and 1 sixteenths
    // of its left neighbour's error and of the source less the chosen
    // colour of the three pixels above. A row waits for the row above to
    // have finished the column to the right of its own.
    void ConvertColorsFloydDitherRows(const uint8_t* pixels, int rowBytes, uint8_t* indexes, int indexRowBytes,
                                      int width, int height, unsigned processors) const
    {
        if (height <= 0 || width <= 0)
            return;
        const auto source = [&](int x, int y) {
            return reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * rowBytes)[x];
        };
        // Row 0.
        {
            int left[4] = {0, 0, 0, 0};
            uint8_t* out = indexes;
            ChooseMemo memo;
            for (int x = 0; x < width; ++x) {
                int adjusted[4], error[4];
                // The share is cut off towards zero: an error of -10 to the left gives -70 / 16 =
                // -4.
                for (int k = 0; k < 4; ++k)
                    adjusted[k] = std::clamp(Channel(source(x, 0), 24 - 8 * k) + static_cast<int16_t>(left[k] * 7 / 16), 0, 255);
                out[x] = Choose(adjusted, error, memo);
                for (int k = 0; k < 4; ++k)
                    left[k] = static_cast<int16_t>(error[k]);
            }
        }
        if (height == 1)
            return;
        std::unique_ptr<RowProgress[]> progress(new RowProgress[static_cast<size_t>(height)]);
        // Row 0 is finished before a thread starts. The value lies beyond any column that row 1
        // can wait for, so it never blocks.
        progress[0].Publish(width + 1);
        // The error of a finished pixel is worked out again from its source and index, so the
        // threads pass no error rows to each other. The index must be final, which is what waiting
        // on the row above ensures.
        const auto aboveError = [&](int x, int y, int k) {
            const uint8_t index = indexes[static_cast<size_t>(y) * indexRowBytes + static_cast<size_t>(x)];
            return Channel(source(x, y), 24 - 8 * k) - Channel(m_palette.colors[index].all, 24 - 8 * k);
        };
        // The caller counts as one more, so the steps are 2 or 4. With step 4 the turns take rows
        // 1, 5, 9, then 2, 6, 10, and so on, and the caller has rows 4, 8, 12.
        const int workers = processors >= 5 ? 3 : 1;
        const int step = workers + 1;
        // The rows of the turns in `mine` (row y is of turn (y - 1) % step),
        // ascending: every row waits only for the one above it, so the
        // lowest unfinished row can always go on.
        const auto rows = [&](std::vector<int> mine) {
            for (int y = 1; y < height; ++y) {
                if (std::find(mine.begin(), mine.end(), (y - 1) % step) == mine.end())
                    continue;
                RowProgress& above = progress[static_cast<size_t>(y - 1)];
                RowProgress& done = progress[static_cast<size_t>(y)];
                uint8_t* out = indexes + static_cast<size_t>(y) * indexRowBytes;
                int left[4] = {0, 0, 0, 0};
                ChooseMemo memo;
                for (int x = 0; x < width; ++x) {
                    // Until the row above has done column x + 1.
                    above.WaitBeyond(x);
                    int adjusted[4], error[4];
                    // The neighbours that would lie outside the image are left out, and their
                    // share is not spread over the others. With 16 on the left and 8 directly
                    // above, the sum is 112 + 40 = 152, and 152 / 16 adds 9. At most 16 * 255 =
                    // 4080 builds up, well within 16 bits.
                    for (int k = 0; k < 4; ++k) {
                        int16_t sum = static_cast<int16_t>(7 * left[k]);
                        if (x > 0)
                            sum = static_cast<int16_t>(sum + 3 * aboveError(x - 1, y - 1, k));
                        sum = static_cast<int16_t>(sum + 5 * aboveError(x, y - 1, k));
                        if (x + 1 < width)
                            sum = static_cast<int16_t>(sum + aboveError(x + 1, y - 1, k));
                        adjusted[k] = std::clamp(Channel(source(x, y), 24 - 8 * k) + sum / 16, 0, 255);
                    }
                    out[x] = Choose(adjusted, error, memo);
                    for (int k = 0; k < 4; ++k)
                        left[k] = error[k];
                    // Published only after the index is written. The last column reports the width
                    // instead of its own number, because the row below waits there for a value
                    // beyond width - 1: a width of 4 publishes 0, 1, 2, 4.
                    done.Publish(x + (x + 1 == width ? 1 : 0));
                }
            }
        };
        std::vector<std::thread> threads;
        // Turns whose thread could not start join the caller's list and run in the same pass in
        // row order. Running them one turn after another would block, since each turn needs rows
        // of the others.
        std::vector<int> here{workers};
        for (int turn = 0; turn < workers; ++turn) {
            try {
                threads.emplace_back(rows, std::vector<int>{turn});
            } catch (const std::system_error&) {
                here.push_back(turn);
            }
        }
        rows(here);
        for (std::thread& t : threads)
            t.join();
    }

    // Classic error diffusion over rows top to bottom, left to right.
    void ConvertColorsFloydDitherClassic(const uint8_t* pixels, int rowBytes, uint8_t* indexes, int indexRowBytes,
                                  int width, int height) const
    {
        // One spare slot on each side: pixel x sits in slot x + 1, so the shares to the lower left
        // of the first pixel and to the right of the last one land inside the buffer. A width of 3
        // uses slots 1 to 3 of 5.
        const size_t span = static_cast<size_t>(width) + 2;
        std::vector<int16_t> thisRow(span * 4), nextRow(span * 4);
        ChooseMemo memo;
        for (int y = 0; y < height; ++y) {
            // After the swap this buffer still holds the errors the previous row used up, and they
            // must not be added again.
            std::fill(nextRow.begin(), nextRow.end(), 0);
            const auto* row = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * rowBytes);
            uint8_t* out = indexes + static_cast<size_t>(y) * indexRowBytes;
            for (int x = 0; x < width; ++x) {
                const size_t at = (static_cast<size_t>(x) + 1) * 4;
                int adjusted[4];
                for (int k = 0; k < 4; ++k)
                    adjusted[k] = std::clamp(Channel(row[x], 24 - 8 * k) + thisRow[at + k], 0, 255);
                int errors[4];
                out[x] = Choose(adjusted, errors, memo);
                for (int k = 0; k < 4; ++k) {
                    const double error = errors[k];
                    // Each share is cut off on its own, so a little error is lost: 10 spreads as
                    // 4, 1, 3 and 0, which makes 8.
                    auto share = [error](int weight) { return static_cast<int16_t>(error * weight * 0.0625); };
                    thisRow[at + 4 + k] = static_cast<int16_t>(thisRow[at + 4 + k] + share(7));
                    nextRow[at - 4 + k] = static_cast<int16_t>(nextRow[at - 4 + k] + share(3));
                    nextRow[at + k] = static_cast<int16_t>(nextRow[at + k] + share(5));
                    nextRow[at + 4 + k] = static_cast<int16_t>(nextRow[at + 4 + k] + share(1));
                }
            }
            std::swap(thisRow, nextRow);
        }
    }

    // Serpentine error diffusion damped by a small ordered pattern.
    void ConvertColorsBexleyDither(const uint8_t* pixels, int rowBytes, uint8_t* indexes, int indexRowBytes,
                                   int width, int height) const
    {
        // Tenths by which the carried error is strengthened or weakened. Only even rows and even
        // columns have a value other than 0.
        static constexpr int kPattern[4][4] = {{6, 0, -6, 0}, {0, 0, 0, 0}, {-6, 0, 6, 0}, {0, 0, 0, 0}};
        const size_t span = static_cast<size_t>(width) + 1;
        // One row of errors is enough: a slot holds the error from the row above until this row
        // has read it and writes its own.
        std::vector<int16_t> rowErrors(span * 4, 0);
        for (int y = 0; y < height; ++y) {
            int left[4] = {0, 0, 0, 0};
            const auto* row = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * rowBytes);
            uint8_t* out = indexes + static_cast<size_t>(y) * indexRowBytes;
            for (int step = 0; step < width; ++step) {
                // Odd rows run from right to left, so left means the pixel visited just before,
                // whichever side it is on.
                const int x = (y & 1) ? width - 1 - step : step;
                int adjusted[4];
                for (int k = 0; k < 4; ++k) {
                    // About a third from the pixel above and two thirds from the previous one.
                    // With 30 above and 60 before, (2580 + 10200) / 256 = 49; a pattern of 6 adds
                    // another 29, one of -6 takes 29 away.
                    const int t = (rowErrors[static_cast<size_t>(x) * 4 + k] * 86 + left[k] * 170) / 256;
                    const int pattern = kPattern[y & 3][x & 3];
                    adjusted[k] = std::clamp(Channel(row[x], 24 - 8 * k) + t + (pattern * t) / 10, 0, 255);
                }
                const uint32_t colour = static_cast<uint32_t>(adjusted[0]) << 24 |
                                        static_cast<uint32_t>(adjusted[1]) << 16 |
                                        static_cast<uint32_t>(adjusted[2]) << 8 | static_cast<uint32_t>(adjusted[3]);
                const uint8_t index = IndexOf(colour);
                out[x] = index;
                const uint32_t entry = m_palette.colors[index].all;
                for (int k = 0; k < 4; ++k) {
                    const int e = adjusted[k] - Channel(entry, 24 - 8 * k);
                    // Half of the previous error is taken off when that makes the error smaller.
                    // With 20 before and a new error of 30, d is 20 and is kept. With a new error
                    // of 4, d would be -6, so 4 stays, and being below 5 it is dropped. The old
                    // left[k] is needed here, so it is overwritten only afterwards.
                    const int d = e - (left[k] - left[k] / 2);
                    int error = std::abs(d) <= std::abs(e) ? d : e;
                    if (std::abs(error) < 5)
                        error = 0;
                    error = std::clamp(error, -255, 255);
                    left[k] = error;
                    rowErrors[static_cast<size_t>(x) * 4 + k] = static_cast<int16_t>(error);
                }
            }
        }
    }

    void Convert(const uint8_t* pixels, int rowBytes, uint8_t* indexes, int indexRowBytes, int width, int height,
                 int dither, unsigned processors) const
    {
        // Any other dither value means plain mapping. The Bexley dither runs on the caller's
        // thread alone, as each row depends on the finished errors of the one before.
        if (dither == kDitherFloydSteinberg)
            ConvertColorsFloydDither(pixels, rowBytes, indexes, indexRowBytes, width, height, processors);
        else if (dither == kDitherBexley)
            ConvertColorsBexleyDither(pixels, rowBytes, indexes, indexRowBytes, width, height);
        else
            ConvertColors(pixels, rowBytes, indexes, indexRowBytes, width, height, processors);
    }

private:
    // Ordered by the ARGB word, which makes the palette independent of where the colours stand in
    // the image. The pointers belong to m_records.
    std::map<uint32_t, ColorData*> m_map;
    SColorTable m_palette;
    std::vector<std::unique_ptr<ColorData>> m_records;
    std::vector<ColorData*> m_vector;
    // The cubes are ranges of positions in m_vector, so that vector must not be refilled while
    // they are in use.
    std::vector<std::unique_ptr<ColorCube>> m_cubes;
    bool m_precise;
};

// Index memory of a buffer's size: rows whole multiples of 16 bytes, as the
// bit buffer keeps them.
uint8_t* NewIndexes(int width, int height, int& rowBytes)
{
    // A width of 16 stays 16, and 17 becomes 32.
    rowBytes = (width + 15) & ~15;
    const size_t size = static_cast<size_t>(rowBytes) * static_cast<size_t>(height);
    // aligned_alloc wants a size that is a multiple of the alignment, which whole rows of 16 bytes
    // provide; an empty buffer still asks for 16 bytes. The block is to be released with free.
    void* memory = std::aligned_alloc(16, size == 0 ? 16 : size);
    if (memory)
        std::memset(memory, 0, size);
    return static_cast<uint8_t*>(memory);
}

bool ConvertInPlace(CBitBuffer& buffer, int depth, const SRGB& key, int dither, bool precise, unsigned processors)
{
    if (!buffer.BitsValid() || buffer.depth() != 32 || depth != 8 || buffer.width() <= 0 || buffer.height() <= 0)
        return false;
    processors = ProcessorCount(processors);
    const int width = buffer.width(), height = buffer.height();
    // The index memory first: when it cannot be had the pixels stay as
    // they were.
    int indexRowBytes = 0;
    uint8_t* indexes = NewIndexes(width, height, indexRowBytes);
    if (!indexes)
        return false;
    Converter converter(precise);
    uint8_t* pixels = buffer.LockBits();
    // With a given table the pixels are compared as they are stored: no alpha step, no counting,
    // and the key is not used. Without a table all entries are 0, and index 0 wins every tie.
    if (precise) {
        if (const SColorTable* table = buffer.ColorTable())
            converter.SetPalette(*table);
        else
            converter.SetPalette(SColorTable{});
    } else {
        // This changes the buffer's own pixels. It has to come before the counting, so that the
        // words in the map are the same ones Convert reads later.
        Converter::MakeStraightAlpha(pixels, width, height, buffer.rowBytes(), processors);
        converter.AddColors(pixels, width, height, buffer.rowBytes());
        // At most 255 entries are filled, so entry 255 stays zero.
        converter.DeterminePalette(255, key);
    }
    converter.Convert(pixels, buffer.rowBytes(), indexes, indexRowBytes, width, height, dither, processors);
    buffer.UnlockBits();
    // On success the buffer has taken over the index memory; on failure it still belongs to this
    // function and is freed here.
    if (!buffer.AdoptBits(indexes, indexRowBytes, 8, &converter.Palette())) {
        std::free(indexes);
        return false;
    }
    return true;
}

}  // namespace

bool ConvertBitBuffer(CBitBuffer& buffer, int depth, const SRGB& key, int dither, unsigned processors)
{
    return ConvertInPlace(buffer, depth, key, dither, false, processors);
}

// Uses the buffer's existing colour table; the key only completes the signature.
bool ConvertBitBufferForPreciseColor(CBitBuffer& buffer, int depth, const SRGB& key, int dither, unsigned processors)
{
    return ConvertInPlace(buffer, depth, key, dither, true, processors);
}

// Writes into the target's existing bits and keeps its palette. The source pixels are only read,
// so their alpha is taken as it stands.
bool ConvertBitBuffer(CBitBuffer& source, CBitBuffer& target, int dither, unsigned processors)
{
    processors = ProcessorCount(processors);
    if (!source.BitsValid() || !target.BitsValid() || source.width() != target.width() ||
        source.height() != target.height() || source.depth() != 32 || target.depth() != 8)
        return false;
    Converter converter(false);
    // A target without a table gets a palette of zeros, and every pixel then becomes index 0.
    converter.SetPalette(target.ColorTable() ? *target.ColorTable() : SColorTable{});
    const uint8_t* pixels = source.LockBits();
    uint8_t* indexes = target.LockBits();
    converter.Convert(pixels, source.rowBytes(), indexes, target.rowBytes(), source.width(), source.height(), dither,
                      processors);
    target.UnlockBits();
    source.UnlockBits();
    return true;
}

}  // namespace BitBufferColorConversion
