#include "playerengine/Raster.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <cwchar>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "playerengine/BitBuffer.h"
#include "playerengine/Bitmap.h"
#include "playerengine/Raster_p.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Flattening tolerance: the largest distance of a straight piece from its
// curve, in sub-pixels.
constexpr double kFlatTolerance = 0.1;
constexpr int kMaxPiecesPerCurve = 64;
// A row with an interval (counted over its sub-scanlines) for every this
// many pixels or fewer is painted from each pixel's sums.
constexpr size_t kSummedRowIntervals = 8;
// Opaque spans this long or longer are filled by the C library's wide fill.
constexpr int32_t kWideFill = 16;

// Large paints run on several threads: up to one a processor,
// kMaxRasterThreads, or the raster's own limit.
constexpr unsigned kMaxRasterThreads = 8;
// Lists of at least this many edges have their pieces built in parts at
// once.
constexpr size_t kBuildThreadEdges = 4096;

int RasterWorkers(size_t items, size_t atLeast, int limit)
{
    if (items < atLeast || limit == 1)
        return 1;
    unsigned n = std::min(std::max(1u, std::thread::hardware_concurrency()), kMaxRasterThreads);
    if (limit > 1)
        n = static_cast<unsigned>(limit);
    return static_cast<int>(n);
}

// Whether RasterRunJobs hands its jobs to helper threads kept for the next
// paint (true) or starts threads of its own for each call (the way before
// the helpers were kept; for comparisons).
std::atomic<bool> g_keptHelpers{true};

// Whether a sweep keeps the pieces running straight down at the left side
// of its target (all those wholly left of the clip) as what they add up to
// for each colour and leaves out those at its right side (true), or walks
// each one at every sub-scanline as any other piece (the way before; for
// comparisons).
std::atomic<bool> g_foldsLeftPieces{true};

// Whether a sub-scanline whose pieces all run straight down, and where
// pieces only join or leave, walks only the stretch those pieces change
// and takes the rest from the last walk (true), or walks every crossing
// (the way before; for comparisons).
std::atomic<bool> g_rewalksChangedStretch{true};

// Whether, where changed stretches are walked alone and most colours are
// opaque, a sub-scanline where only shapes of a colour of their own with
// two pieces join (a box's two sides) takes the last intervals with that
// colour added to each stack between the two crossings (true), or walks
// the stretch (the way before; for comparisons).
std::atomic<bool> g_addsJoiningShapes{true};

// Whether a row whose sub-scanlines are not all alike builds the lists of
// runs, cells and breaks once for each stretch of alike sub-scanlines
// that follow one another (true), or once for every sub-scanline (the way
// before; for comparisons).
std::atomic<bool> g_buildsAlikeSubScanlinesOnce{true};

// Whether, where changed stretches are walked alone, a sub-scanline where
// only a shape of a colour of its own with two pieces leaves walks only
// where that colour showed, and nothing where it showed nowhere (true), or
// walks all between its two crossings (the way before; for comparisons).
std::atomic<bool> g_walksWhereLeavingShapesShowed{true};

// Whether a new stack of plain solid colours starts its pixel from the
// part below that it shares with the stack made last (true), or works it
// out over every colour (the way before; for comparisons).
std::atomic<bool> g_sharesStackFloors{true};
// Whether a set of colours inside notes, as it is made from the set before
// it, that it shows every colour it holds, so that its stack is made from
// it without a look at each colour (true); or each set is looked through
// (the way before; for comparisons).
std::atomic<bool> g_knowsWholeSets{true};
// Whether a row whose lists stand from the row before writes its pixels as
// the steps the row before noted, where each was a plain solid span or
// pixel (true), or works each out again from the lists (the way before;
// for comparisons).
std::atomic<bool> g_repeatsRowSteps{true};
// Whether long opaque spans are filled by the C library's wide fill (true),
// or pixel by pixel (the way before; for comparisons).
std::atomic<bool> g_widelyFillsSpans{true};
// Whether a row whose sub-scanlines differ from those of the row whose
// steps were noted last only within a stretch works out that stretch alone
// and writes the noted steps elsewhere (true), or works out the whole row
// (the way before; for comparisons).
std::atomic<bool> g_rebuildsChangedStretch{true};
// Whether a paint's tables are kept for the next one (true), or made anew
// for each paint (the way before; for comparisons).
std::atomic<bool> g_keepsTables{true};

// The helper threads, made as paints first ask for them and kept waiting
// for the next (starting a thread costs more than a small band of rows).
// Never taken down: a helper may still wait on it as the process ends.
class RasterHelpers
{
public:
    static RasterHelpers& Get()
    {
        static RasterHelpers* helpers = new RasterHelpers;
        return *helpers;
    }

    // Gives `task` to `count` helpers, each running it once, starting
    // helpers where too few wait; fewer when no thread can be started (the
    // caller's own thread does what is left).
    void Offer(const std::function<void()>& task, size_t count)
    {
        size_t start = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            try {
                // A task not taken yet is left for the helpers busy now;
                // past a queue of kMost, the caller does the work alone.
                for (size_t i = 0; i < count && tasks_.size() < kMost; ++i)
                    tasks_.push_back(task);
            } catch (...) {
            }
            const size_t waiting = tasks_.size();
            if (waiting > idle_ + starting_) {
                start = std::min(waiting - idle_ - starting_, kMost - std::min(kMost, threads_));
                threads_ += start;
                starting_ += start;
            }
        }
        for (size_t t = 0; t < start; ++t) {
            try {
                std::thread([this] { Serve(); }).detach();
            } catch (const std::system_error&) {
                std::lock_guard<std::mutex> lock(mutex_);
                threads_ -= start - t;
                starting_ -= start - t;
                break;
            }
        }
        wake_.notify_all();
    }

private:
    static constexpr size_t kMost = 2 * kMaxRasterThreads;

    void Serve()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        --starting_;
        for (;;) {
            ++idle_;
            wake_.wait(lock, [this] { return !tasks_.empty(); });
            --idle_;
            std::function<void()> task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            task();
            task = nullptr;
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    size_t threads_ = 0;
    size_t idle_ = 0;
    size_t starting_ = 0;
};

// Runs job(k) for every k below `jobs` on up to `workers` threads (the
// calling one among them), each taking the next job left; a job's failure
// is thrown again once every job has ended. What the helpers share lives
// on the heap: on a busy machine a helper may start only after every job
// is done, and then just leaves; the caller does not wait for it.
template <class Job>
void RasterRunJobs(size_t jobs, int workers, const Job& job)
{
    if (workers <= 1 || jobs <= 1) {
        for (size_t k = 0; k < jobs; ++k)
            job(k);
        return;
    }
    struct Shared {
        std::atomic<size_t> next{0};
        std::atomic<size_t> done{0};
        size_t jobs = 0;
        const Job* job = nullptr;   // only called for a job taken, so while the caller waits
        std::vector<std::exception_ptr> failures;
    };
    auto shared = std::make_shared<Shared>();
    shared->jobs = jobs;
    shared->job = &job;
    shared->failures.resize(jobs);
    auto work = [](const std::shared_ptr<Shared>& sh) {
        for (size_t k = sh->next++; k < sh->jobs; k = sh->next++) {
            try {
                (*sh->job)(k);
            } catch (...) {
                sh->failures[k] = std::current_exception();
            }
            if (++sh->done == sh->jobs)
                sh->done.notify_all();
        }
    };
    const size_t helpers = std::min(static_cast<size_t>(workers), jobs) - 1;
    if (g_keptHelpers.load(std::memory_order_relaxed)) {
        try {
            RasterHelpers::Get().Offer([shared, work] { work(shared); }, helpers);
        } catch (...) {
            // the jobs are run by the calling thread
        }
    } else {
        for (size_t t = 0; t < helpers; ++t) {
            try {
                std::thread(work, shared).detach();
            } catch (const std::system_error&) {
                break;   // the jobs left are run by the threads there are
            }
        }
    }
    work(shared);
    for (size_t d = shared->done.load(); d < jobs; d = shared->done.load())
        shared->done.wait(d);
    for (const std::exception_ptr& e : shared->failures)
        if (e)
            std::rethrow_exception(e);
}

struct Interval {
    int32_t xa;      // 1/256 pixel
    int32_t xb;
    int32_t stack;
};

struct Run {
    int32_t p0;      // pixels [p0, p1)
    int32_t p1;
    int32_t stack;
};

struct Cell {
    int32_t px;
    int32_t stack;
    int32_t weight;  // 1/256 of the pixel's width, in one sub-scanline
};

// What a sweep knows of a colour, all in one record: a crossing reads it
// once.
struct ColourState {
    int32_t winding;
    int32_t rank;         // higher ranks stack above lower ones
    uint8_t parity;
    uint8_t on;
    uint8_t touched;
    uint8_t involved;     // its edges take part in the pass
    uint8_t paintable;    // it may show in the pass
    uint8_t transparent;  // it may show what lies below it
    uint8_t clipped;      // it has a clip chain
    uint8_t masks;        // it is a colour of a mask whose colours inside are counted
};

// An active piece remembers the last change of the set of colours
// inside its crossing made, for each of its colours: the next
// sub-scanline mostly makes the same one.
struct ActivePiece : RasterPiece {
    int32_t memoFrom[2];
    int32_t memoTo[2];
    // A piece running straight down crosses every sub-scanline at the
    // same place: its crossing, worked out when it joins.
    int32_t uprightX;
};

// One sweep of a set of colours over a target.
class Sweep
{
public:
    Sweep(const RasterPaint& paint, const RasterTarget& target, std::vector<ColourState>& state)
        : paint_(paint), target_(target), state_(state), S_(paint.raster->subPixelFactor),
          plain_(paint.raster->plainSweep != 0),
          foldsLeft_(!plain_ && g_foldsLeftPieces.load(std::memory_order_relaxed))
    {
        // Where a colour has a clip chain, what it shows may hang on a
        // colour whose change the full walk does not look at: only the full
        // walk then gives its answers.
        bool clipped = false;
        for (const ColourState& st : state_)
            clipped |= st.involved && st.clipped;
        rewalks_ = !plain_ && !clipped && g_rewalksChangedStretch.load(std::memory_order_relaxed);
        buildsOnce_ = !plain_ && g_buildsAlikeSubScanlinesOnce.load(std::memory_order_relaxed);
        sharesFloors_ = !plain_ && g_sharesStackFloors.load(std::memory_order_relaxed);
        wholeSets_ = !plain_ && g_knowsWholeSets.load(std::memory_order_relaxed);
        repeatsSteps_ = !plain_ && g_repeatsRowSteps.load(std::memory_order_relaxed);
        wideFills_ = !plain_ && g_widelyFillsSpans.load(std::memory_order_relaxed);
        rebuildsStretch_ = repeatsSteps_ && g_rebuildsChangedStretch.load(std::memory_order_relaxed);
        xMinF_ = target.region.xmin * 256;
        scale_ = 256.0 / S_;
        xMaxF_ = target.region.xmax * 256;
        const int32_t width = target.region.xmax - target.region.xmin;
        span_.resize(width);
        scratch_.resize(width);
        scratch2_.resize(width);
        acc_.resize(static_cast<size_t>(width) * 4);
        intervals_.resize(S_);
        runs_.resize(S_);
        cursor_.resize(S_);
        rowStacks_.resize(S_);
        cellLists_.resize(S_);
        breakLists_.resize(S_);
        touched_.resize(state_.size() + 1);   // one more: a walk may write a slot it then does not count
        const std::vector<RColor*>& colours = paint.colours;
        sets_.push_back({0, 0, 0, -2, -2, static_cast<uint8_t>(wholeSets_ ? 1 : 0)});
        singleStack_.assign(colours.size(), -1);
        size_t paintable = 0, transparent = 0;
        for (size_t i = 0; i < colours.size(); ++i) {
            if (state_[i].paintable) {
                ++paintable;
                transparent += paint.slotFacts[i].transparent;
            }
        }
        listMode_ = transparent * 4 < paintable;
        // Where most colours are transparent, the stacks are many and the
        // walk finds each through its memos of the sets inside, where adding
        // a shape would work each out again.
        addsShapes_ = rewalks_ && listMode_ && g_addsJoiningShapes.load(std::memory_order_relaxed);
        narrowsLeaves_ = addsShapes_ && g_walksWhereLeavingShapesShowed.load(std::memory_order_relaxed);
        byRank_ = paint.byRank.data();
        if (listMode_) {
            onBits_.assign((colours.size() + 63) / 64, 0);
            onWords_.assign((onBits_.size() + 63) / 64, 0);
        }
        if (!listMode_)
            colourSteps_.assign(colours.size() * 2, ColourStep{-1, -1});
        setTable_.assign(1024, SetEntry{0, -1});
        AddSetToTable(0);
        maskOn_.assign(paint.runLast.size(), 0);
    }

    void Run(const std::vector<int32_t>& order);

private:
    // ToFixed where several sub-scanlines make a pixel and the left side is
    // not below 0: past it, rounding down is cutting off. Static, so that a
    // loop can pass its own copies of the bounds.
    static int32_t ClampedFixed(double x, double scale, int32_t xMin, int32_t xMax)
    {
        const double w = x * scale + 0.5;
        if (!(w > xMin))   // also NaN
            return xMin;
        if (w >= xMax)
            return xMax;
        return static_cast<int32_t>(w);
    }

    int32_t ToFixed(double x) const
    {
        if (S_ != 1 && xMinF_ >= 0)
            return ClampedFixed(x, scale_, xMinF_, xMaxF_);
        double v;
        if (S_ == 1)
            v = std::ceil(x - 0.5) * 256.0;
        else
            v = std::floor(x * (256.0 / S_) + 0.5);
        if (!(v > xMinF_))   // also NaN
            return xMinF_;
        if (v >= xMaxF_)
            return xMaxF_;
        return static_cast<int32_t>(v);
    }

    void UpdateSet(int32_t slot, uint8_t on, int32_t place, int side);
    // Whether every mask of the clip chain of the colour `slot` is inside.
    bool ClipOn(int32_t slot) const;
    // The same, each colour of the chain looked at.
    bool WalkClipChain(const RColor* c) const;
    // A colour's `on` changed from `was`: the count of its mask follows.
    void CountMaskColour(const ColourState& st, int32_t slot, uint8_t was)
    {
        if (st.masks)
            maskOn_[static_cast<size_t>(paint_.maskRun[static_cast<size_t>(slot)])] += st.on - was;
    }
    int32_t ComputeStack();
    int32_t StackOfVisible(int32_t set);
    int32_t StackOfSet(int32_t set, const int32_t* slots, int32_t count);
    // Whether a colour inside shows whatever lies below it, wherever it is.
    static bool ShowsWhole(const ColourState& st) { return st.paintable && st.transparent && !st.clipped; }
    int32_t Transition(int32_t from, int32_t slot, bool on);
    int32_t FindSet(uint64_t hash, const int32_t* slots, int32_t count) const;
    int32_t FindOrAddSet(uint64_t hash, const int32_t* slots, int32_t count);
    void AddSetToTable(int32_t id);
    void WalkSubrow(int s, double y);
    // The intervals of the sub-scanline whose crossings active_ holds.
    template <bool kListMode>
    void WalkCrossings(std::vector<Interval>& out);
    // The same intervals, from those of the last sub-scanline walked
    // (`last`), when the crossings changed_ lists (all within
    // [changedFrom_, changedTo_]) are all that joined or left and every
    // other crossing stays where it was: the crossings left of the stretch
    // only set the colours' states, and when what changed adds up to
    // nothing for every colour, the last intervals stand right of it.
    template <bool kListMode>
    void WalkChangedStretch(std::vector<Interval>& out, const std::vector<Interval>& last);
    bool ChangesCancel();
    // The last intervals (`last`) with the shapes whose crossings changed_
    // lists added, into `out`, where every change is a join and the changes
    // pair up as the two pieces of a colour that has no others in the
    // sweep, paintable and without clip chain: between the pair's crossings
    // that colour is then inside, and nowhere else. False (nothing done)
    // otherwise.
    bool AddJoiningShapes(const std::vector<Interval>& last, std::vector<Interval>& out);
    // `from` with the colour `slot` inside over [xl, xr) alone, into `to`.
    void AddShape(const std::vector<Interval>& from, std::vector<Interval>& to, int32_t xl, int32_t xr, int32_t slot);
    // Where changed_ is a shape of a colour of its own with two pieces (as
    // AddJoiningShapes takes them) leaving: the stretch where its colour
    // showed in `last`, narrowed from [from, to], with the kept states
    // that held it dropped; 1 then, 2 where it showed nowhere (the last
    // intervals stand), 0 (nothing done) for other changes. Elsewhere
    // between its crossings it lay below an opaque colour, and it showing
    // there or not changes no stack.
    int NarrowLeavingShape(const std::vector<Interval>& last, int32_t& from, int32_t& to);
    // Whether the stack `stack` shows the colour `slot`.
    bool Shows(int32_t stack, int32_t slot) const
    {
        const Shown& sh = shown_[static_cast<size_t>(stack)];
        const int32_t* v = shownSlots_.data() + sh.offset;
        return std::find(v, v + sh.count, slot) != v + sh.count;
    }
    // The stack of the colours of `stack` (-1: none) and the colour `slot`.
    int32_t StackWith(int32_t stack, int32_t slot);
    void ClearWalkState();
    // Every crossing walked into `out` (emptied first), in the colours'
    // mode; the walk's state cleared after.
    void WalkEveryCrossing(std::vector<Interval>& out)
    {
        out.clear();
        if (listMode_)
            WalkCrossings<true>(out);
        else
            WalkCrossings<false>(out);
        ClearWalkState();
    }
    // WalkSubrow where every piece walked last ran straight down: what
    // leaves and joins is taken out of and put into active_ in place, and
    // only the stretch they change is walked.
    void WalkUprightChanges(int s, double y);
    void KeepBottoms();
    void AssembleRow(int32_t row);
    // Sub-scanline s's runs of whole pixels, cells of partial ones and the
    // breaks between them, of its intervals cut to pixels [pl, pr).
    void BuildLists(int s, int32_t pl, int32_t pr, bool alike);
    // AssembleRow where the steps noted last (for a row whose every
    // sub-scanline had the intervals stepLists_) stand: the stretch where
    // the sub-scanlines differ from those is worked out, and the steps are
    // written elsewhere; a row of alike sub-scanlines then notes its steps
    // from both. `alike` as EmitRow takes it.
    void AssembleChangedStretch(int32_t row, bool alike);
    // The spans of a row from the lists AssembleRow made; `alike`: every
    // sub-scanline's runs are the first one's.
    void EmitRow(int32_t row, bool alike);
    void NotedEmitRow(int32_t row);
    // After NotedEmitRow of a row whose lists were built whole: where its
    // steps held, the intervals they were noted for.
    void KeepStepLists()
    {
        stepsKept_ = rebuildsStretch_ && stepsWalks_ == walks_;
        if (stepsKept_)
            stepLists_.assign(intervals_[0].begin(), intervals_[0].end());
    }
    // Paints a row crossed by many intervals, all of plain solid stacks, from
    // each pixel's sums; false (nothing painted) for other rows. `built`
    // sub-scanlines' intervals, each standing for `weight` of them.
    bool SumRow(int32_t row, int built, uint32_t weight);
    void EmitUniform(int32_t b, int32_t e, int32_t row);
    void EmitGeneral(int32_t b, int32_t e, int32_t row, const Cell* cells, int nCells);
    void EmitPixel(int32_t b, int32_t row, const Cell* cells, int nCells);
    bool EmitSolidCells(int32_t b, int32_t row, const Cell* cells, int nCells);
    void Blend(int32_t x, int32_t y, int32_t n, const uint32_t* src);
    void BlendConstant(int32_t x, int32_t y, int32_t n, uint32_t v);
    // A new stack of the colours `slots` (from the top down).
    int32_t AddStack(const int32_t* slots, int32_t count);
    // The pixels of a stack along a span of a row (premultiplied).
    void StackSpan(int32_t stack, int32_t x, int32_t y, int32_t n, uint32_t* out, uint32_t* scratch) const;

    const RasterPaint& paint_;
    const RasterTarget& target_;
    std::vector<ColourState>& state_;
    // The stacks of this sweep (each sweep keeps its own unique).
    std::vector<int32_t> stackSlots_;
    std::vector<RasterStack> stacks_;
    const int S_;
    const bool plain_;
    const bool foldsLeft_;
    bool rewalks_ = false;
    bool addsShapes_ = false;
    bool buildsOnce_ = false;
    bool narrowsLeaves_ = false;
    bool sharesFloors_ = false;
    bool wholeSets_ = false;   // sets note whether they show every colour they hold
    // Where the lists of a row stand for the next rows (listsWalks_), the
    // pixels' work the first of them did, while each step was a plain solid
    // span (BlendConstant) or a pixel of plain solid cells: the next rows
    // write the same steps. stepsWalks_ is the walk they are for.
    struct RowStep {
        int32_t x;
        int32_t n;    // pixels of the span; 0: one pixel with `value` over it
        uint32_t value;
    };
    bool repeatsSteps_ = false;
    bool wideFills_ = false;   // long opaque spans by the C library's fill
    // Where steps are repeated: whether a changed row works out only the
    // stretch where it differs from the intervals its steps were noted for
    // (stepLists_, while stepsKept_).
    bool rebuildsStretch_ = false;
    bool stepsKept_ = false;
    std::vector<Interval> stepLists_;
    std::vector<RowStep> keptSteps_;
    std::vector<RowStep> stepScratch_;
    // The noted steps outside pixels [pl, pr) (spans cut at them).
    void RepeatStepsOutside(const RowStep* steps, size_t count, int32_t row, int32_t pl, int32_t pr);
    bool noting_ = false;
    bool stepsHold_ = false;
    uint64_t stepsWalks_ = ~uint64_t{0};
    std::vector<RowStep> steps_;   // the first stepCount_ are the row's
    size_t stepCount_ = 0;
    // The plain solid colours at the bottom of the stack AddStack made
    // last, from the bottom up, and the pixel of each with those below it.
    std::vector<int32_t> floorSlots_;
    std::vector<uint32_t> floorValues_;
    // By sub-scanline of the row being assembled: the first of the alike
    // ones it follows, whose lists it reads (itself where each is built).
    int head_[4] = {0, 1, 2, 3};
    // Where joining shapes are added: the pieces of each colour in the
    // sweep (as either colour of a two-colour edge too), by slot.
    std::vector<int32_t> piecesOf_;
    std::vector<Interval> shapeScratch_[2];
    int32_t xMinF_;
    int32_t xMaxF_;
    double scale_;   // sub-pixels to 1/256 pixel

    // The pieces that cross the current sub-scanline stay where they were
    // put in pool_ (a freed place is taken again); active_ holds them by
    // place, in the order of their last crossings, with those crossings
    // and what they change. Sorting and reordering then move a small
    // record, and the walk reads it in order.
    struct ActiveRef {
        int32_t x;       // 1/256 pixel
        int32_t piece;   // into pool_
        int32_t c1;
        int32_t c2;
        int8_t dir;
        uint8_t rule;
    };
    // The steps both walks of a sub-scanline's crossings take.
    // Notes a colour touched in this walk (touched_ has room for one more
    // slot than it counts, so the slot is written either way).
    [[gnu::always_inline]] static void Touch(ColourState& st, int32_t slot, int32_t* touched, size_t& touchedCount)
    {
        touched[touchedCount] = slot;
        touchedCount += st.touched ^ 1u;
        st.touched = 1;
    }
    // A colour's sums changed: where that turns it on or off, the set
    // inside (or the bits by rank) follows. Whether the stack shown may
    // change.
    template <bool kListMode>
    [[gnu::always_inline]] bool TurnColour(ColourState& st, int32_t slot, int32_t place, int side, uint64_t* onBits,
                                           uint64_t* onWords)
    {
        const uint8_t on = (st.parity || st.winding != 0) ? 1 : 0;
        if (on == st.on)
            return false;
        st.on = on;
        CountMaskColour(st, slot, static_cast<uint8_t>(on ^ 1u));
        if constexpr (kListMode) {
            if (on)
                SetOn(onBits, onWords, st.rank);
            else
                SetOff(onBits, onWords, st.rank);
            return !st.paintable || st.rank >= floorRank_;
        } else {
            UpdateSet(slot, on, place, side);
            return true;
        }
    }
    // The left pieces' sums added to their colours; `f(st, slot)` follows
    // each. Whether any `f` said the stack may change.
    template <class F>
    [[gnu::always_inline]] bool AddLeftSums(F&& f)
    {
        bool changed = false;
        for (const int32_t slot : leftColours_) {
            ColourState& st = state_[static_cast<size_t>(slot)];
            st.winding += leftWinding_[static_cast<size_t>(slot)];
            st.parity ^= leftParity_[static_cast<size_t>(slot)];
            changed |= f(st, slot);
        }
        return changed;
    }
    // One crossing on the sums of the colours its piece bounds that take
    // part; `f(st, slot, side)` follows each. Whether any `f` said the
    // stack may change. (Every piece has a first colour: edges without one
    // are left out when added.)
    template <class F>
    [[gnu::always_inline]] static bool CrossPiece(ColourState* state, const ActiveRef& p, F&& f)
    {
        bool changed = false;
        {
            ColourState& st = state[static_cast<size_t>(p.c1)];
            if (st.involved) {
                if (p.rule == 2)
                    st.winding += p.dir;
                else
                    st.parity ^= 1;
                changed |= f(st, p.c1, 0);
            }
        }
        if (p.rule == 0 && p.c2 >= 0) {
            ColourState& st = state[static_cast<size_t>(p.c2)];
            if (st.involved) {
                st.parity ^= 1;
                changed |= f(st, p.c2, 1);
            }
        }
        return changed;
    }
    // Every crossing at active_[i].x, through `cross(st, slot, place,
    // side)`; the index past them. `changed` gains whether the stack may
    // change.
    template <class F>
    [[gnu::always_inline]] size_t CrossPlace(size_t i, bool& changed, F&& cross)
    {
        const ActiveRef* const act = active_.data();
        const size_t n = active_.size();
        ColourState* const state = state_.data();
        const int32_t x = act[i].x;
        do {
            const ActiveRef& p = act[i];
            changed |= CrossPiece(state, p, [&](ColourState& st, int32_t slot, int side) {
                return cross(st, slot, p.piece, side);
            });
            ++i;
        } while (i < n && act[i].x == x);
        return i;
    }
    // The stack from x on: where it is not `current`, the interval up to
    // x goes out and a new one starts at x.
    void StackFrom(int32_t x, int32_t& current, int32_t& lastX, std::vector<Interval>& out)
    {
        const int32_t next = ComputeStack();
        if (next != current) {
            if (current >= 0 && x > lastX)
                out.push_back({lastX, x, current});
            current = next;
            lastX = x;
        }
    }
    std::vector<ActivePiece> pool_;
    std::vector<int32_t> freePlaces_;
    // The pieces running straight down at the left side of the target
    // (crossing every sub-scanline at xMinF_, the first place a walk meets)
    // are not active pieces: only the sum of what they do to each colour
    // counts, and a box wholly left of the target adds nothing. (Those at
    // the right side, past which nothing is painted, are left out.) Each is
    // kept until its bottom (leftEnds_, a heap by bottom), and the colours
    // whose sums are not nothing are listed (leftColours_, leftAt_ the
    // place of each there, -1: none).
    struct LeftPiece {
        double yBot;
        int32_t c1;
        int32_t c2;
        int8_t dir;
        uint8_t rule;
    };
    std::vector<LeftPiece> leftEnds_;
    static bool LaterEnd(const LeftPiece& a, const LeftPiece& b) { return a.yBot > b.yBot; }
    // A joining piece that runs straight down at the right side (xMax) or
    // the left side (xMin) of the target, where those are folded: it is
    // not made active. At the right it only ends the last interval where
    // the walk ends it; at the left only its sums count, until its
    // bottom. Whether it was folded (its place is then free).
    [[gnu::always_inline]] bool FoldsAtSide(const ActivePiece& p, int32_t place, int32_t xMin, int32_t xMax)
    {
        if (!foldsLeft_ || p.dxdy != 0.0)
            return false;
        if (p.uprightX >= xMax) {
            freePlaces_.push_back(place);
            return true;
        }
        if (p.uprightX <= xMin) {
            const LeftPiece left{p.yBot, p.c1, p.c2, p.dir, p.rule};
            AddLeft(left, 1);
            leftEnds_.push_back(left);
            std::push_heap(leftEnds_.begin(), leftEnds_.end(), LaterEnd);
            freePlaces_.push_back(place);
            return true;
        }
        return false;
    }
    std::vector<int32_t> leftWinding_;
    std::vector<uint8_t> leftParity_;
    std::vector<int32_t> leftAt_;
    std::vector<int32_t> leftColours_;
    // Whether a left piece joined or left since the last walk; and (where a
    // sweep re-walks changed stretches) each such change, as a crossing at
    // the left side, and whether the walk now made has them.
    bool leftChanged_ = false;
    std::vector<ActiveRef> leftChanges_;
    bool leftSumsChanged_ = false;
    void AddLeft(const LeftPiece& p, int32_t sign);
    void LeftSum(int32_t slot, int32_t winding, uint8_t parity);
    std::vector<ActiveRef> active_;
    std::vector<ActiveRef> joining_;   // pieces joined since the last walk
    // When every piece walked last ran straight down: the crossings that
    // joined (dir as it is) and left (dir turned) since, and the stretch
    // they lie in. (Only kept where a sweep re-walks changed stretches.)
    std::vector<ActiveRef> changed_;
    int32_t changedFrom_ = 0;
    int32_t changedTo_ = 0;
    std::vector<int32_t> netWinding_;   // ChangesCancel's sums, by slot
    std::vector<uint8_t> netParity_;
    std::vector<int32_t> netSlots_;
    size_t lastCrossings_ = 0;   // how many crossings the last walk had
    // While every active piece runs straight down: their bottoms, a heap
    // (the highest bottom first), and whether it holds every one.
    struct Bottom {
        double yBot;
        int32_t place;
    };
    static bool LaterBottom(const Bottom& a, const Bottom& b) { return a.yBot > b.yBot; }
    std::vector<Bottom> bottoms_;
    bool bottomsKept_ = false;
    std::vector<Interval> walkScratch_;
    std::vector<int32_t> onScratch_;
    // Every MarkSpacing crossings or so of the last walk, at the start of a
    // group of crossings at one place: the states of the colours inside
    // there (those not nothing), from which a walk of a stretch right of it
    // starts instead of from the left side. (Only kept where a sweep
    // re-walks changed stretches.)
    static constexpr size_t kMarkEvery = 32;
    static constexpr size_t kMostMarkStates = size_t{1} << 16;
    struct Mark {
        int32_t index;    // of the group's first crossing
        int32_t x;
        int32_t offset;   // into the states
        int32_t count;
    };
    struct MarkState {
        int32_t slot;
        int32_t winding;
        uint8_t parity;
    };
    std::vector<Mark> marks_;
    std::vector<MarkState> markStates_;
    std::vector<Mark> marksScratch_;
    std::vector<MarkState> markStatesScratch_;
    // Adds a mark; how many states it holds.
    size_t AddMark(int32_t index, int32_t x, std::vector<Mark>& marks, std::vector<MarkState>& states) const;
    // Crossings to the next mark after one of `count` states: at least
    // kMarkEvery, and twice as many as it holds, so that keeping marks costs
    // less than half a state a crossing however many colours lie inside.
    static size_t MarkSpacing(size_t count) { return std::max(kMarkEvery, 2 * count); }
    // The last sub-scanline walked: its crossings and the intervals they
    // gave. A sub-scanline with the same crossings (the same colours
    // changing at the same places, in the same order) has the same
    // intervals, which is most of them where edges run straight down.
    // The crossings are worked out into fresh_, and the two lists then
    // change places: active_ holds the last sub-scanline's until then.
    std::vector<ActiveRef> fresh_;
    int lastSubrow_ = -1;   // where its intervals are; -1: none yet
    // After a walk: whether every active piece runs straight down (its
    // crossing stays where it is), and the highest bottom among them.
    // Until a piece joins or that bottom is reached, every sub-scanline
    // then has the last one's crossings and so its intervals, and is not
    // walked. (Never set for the plain sweep.)
    bool activeUpright_ = false;
    double activeBottom_ = 0.0;
    // Sub-scanlines walked, and how many had been when the last row was
    // assembled from one sub-scanline standing for all through its lists
    // of runs, cells and breaks: while none is walked, every row has those
    // intervals again, and those lists stand. (Never kept for the plain
    // sweep.)
    uint64_t walks_ = 0;
    uint64_t listsWalks_ = ~uint64_t{0};
    // The colours inside, as an interned set: every set met in the pass
    // is kept once (its colours highest order first), with the stack it
    // shows. A sub-scanline mostly walks through the sets the one before
    // it did (the active pieces remember them), so a change of colours
    // mostly costs nothing instead of a walk of everything inside.
    struct OnSet {
        uint64_t hash;    // the xor of its colours' keys
        int32_t offset;   // into setSlots_
        int32_t count;
        int32_t stack;    // what it shows; -2 until asked for
        int32_t own;      // the stack of just its colours; -2 until made
        // Known to show every colour it holds (each paintable, transparent
        // and without a clip chain); 0 where not known.
        uint8_t whole;
    };
    std::vector<OnSet> sets_;
    std::vector<int32_t> setSlots_;
    // By stack: the colours it shows (from the top down), in shownSlots_.
    struct Shown {
        int32_t offset;
        int32_t count;
    };
    std::vector<Shown> shown_;
    std::vector<int32_t> shownSlots_;
    // Half the size of the whole hash, so that a table of many sets takes
    // up fewer cache lines; the set's own hash is compared on a match.
    struct SetEntry {
        uint32_t home;    // HomeBits of its hash
        int32_t id;       // -1: free
    };
    std::vector<SetEntry> setTable_;  // sets by hash, open addressed
    // By slot and entering (1) or leaving (0): the last change of the set
    // that colour made; the next piece of the same edge mostly makes the
    // same one.
    struct ColourStep {
        int32_t from;
        int32_t to;
    };
    std::vector<ColourStep> colourSteps_;
    std::vector<int32_t> singleStack_;   // by slot: the stack of that colour alone, -1 until made
    int32_t onSet_ = 0;
    // Where most colours are opaque the stack shown is found near the top
    // of the colours inside, and the sets (which hold the hidden colours
    // too) change too often to pay: the colours inside are then kept as a
    // plain list instead, and only the stacks are interned.
    bool listMode_ = false;
    // List mode: the colours inside, a bit each by rank, and a summary bit
    // for every word of them that is not empty.
    std::vector<uint64_t> onBits_;
    std::vector<uint64_t> onWords_;
    // By run of the paint's masks: how many of its colours are inside.
    std::vector<int32_t> maskOn_;
    const int32_t* byRank_;   // the slot of each rank
    static void SetOn(uint64_t* bits, uint64_t* words, int32_t rank)
    {
        const auto w = static_cast<size_t>(rank) >> 6;
        bits[w] |= uint64_t{1} << (rank & 63);
        words[w >> 6] |= uint64_t{1} << (w & 63);
    }
    static void SetOff(uint64_t* bits, uint64_t* words, int32_t rank)
    {
        const auto w = static_cast<size_t>(rank) >> 6;
        bits[w] &= ~(uint64_t{1} << (rank & 63));
        if (bits[w] == 0)
            words[w >> 6] &= ~(uint64_t{1} << (w & 63));
    }
    // The highest rank inside below `rank` (-1: none).
    int32_t OnBelow(int32_t rank) const
    {
        if (rank <= 0)
            return -1;
        const auto at = static_cast<size_t>(rank - 1);
        size_t w = at >> 6;
        const uint64_t bits = onBits_[w] & (~uint64_t{0} >> (63 - (at & 63)));
        if (bits != 0)
            return static_cast<int32_t>((w << 6) | static_cast<size_t>(63 - __builtin_clzll(bits)));
        if (w == 0)
            return -1;
        --w;
        size_t sw = w >> 6;
        uint64_t words = onWords_[sw] & (~uint64_t{0} >> (63 - (w & 63)));
        while (words == 0) {
            if (sw == 0)
                return -1;
            words = onWords_[--sw];
        }
        const size_t word = (sw << 6) | static_cast<size_t>(63 - __builtin_clzll(words));
        return static_cast<int32_t>((word << 6) | static_cast<size_t>(63 - __builtin_clzll(onBits_[word])));
    }
    // List mode: the rank of the opaque colour the stack shown ends at (-1:
    // none). A paintable colour below it that enters or leaves changes
    // nothing that shows.
    int32_t floorRank_ = -1;
    std::vector<int32_t> touched_;   // sized to the colours; the first touchedCount_ are used
    size_t touchedCount_ = 0;
    std::vector<int32_t> visible_;
    std::vector<std::vector<Interval>> intervals_;
    std::vector<std::vector<::Run>> runs_;
    std::vector<size_t> cursor_;
    std::vector<int32_t> rowStacks_;
    std::vector<Cell> cells_;
    std::vector<int32_t> breaks_;
    std::vector<std::vector<Cell>> cellLists_;
    std::vector<std::vector<int32_t>> breakLists_;
    std::vector<Cell> cellScratch_;
    std::vector<int32_t> breakScratch_;
    std::vector<uint32_t> span_;
    std::vector<uint32_t> scratch_;
    std::vector<uint32_t> scratch2_;
    std::vector<uint32_t> acc_;
    std::vector<uint32_t> rowSums_;   // SumRow: 4 channels a pixel, cleared between rows
};

// A colour's key in the hashes of sets of colours.
uint64_t SlotKey(int32_t slot)
{
    uint64_t z = static_cast<uint64_t>(static_cast<uint32_t>(slot)) + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Room in `list` for `more` items. The lists of sets and stacks grow to
// megabytes in a large paint, most of it early: growing four times over
// copies what they hold fewer times than doubling.
template <class T>
void MakeRoom(std::vector<T>& list, size_t more)
{
    if (list.size() + more > list.capacity())
        list.reserve(std::max(list.size() + more, list.capacity() * 4));
}

// The bits of a hash a table's place is taken from.
uint32_t HomeBits(uint64_t hash)
{
    return static_cast<uint32_t>((hash * 0x9e3779b97f4a7c15ull) >> 32);
}

size_t TableHome(uint64_t hash, size_t mask)
{
    return HomeBits(hash) & mask;
}

// Set mode: the set of colours inside after the colour `slot` turned `on`
// (or off) at its crossing by the active piece `place`.
void Sweep::UpdateSet(int32_t slot, uint8_t on, int32_t place, int side)
{
    if (place < 0) {   // the sum of the left pieces
        ColourStep& step = colourSteps_[static_cast<size_t>(slot) * 2 + on];
        if (step.from == onSet_) {
            onSet_ = step.to;
        } else {
            step.from = onSet_;
            onSet_ = Transition(onSet_, slot, on != 0);
            step.to = onSet_;
        }
        return;
    }
    ActivePiece& piece = pool_[static_cast<size_t>(place)];
    if (piece.memoFrom[side] == onSet_) {
        onSet_ = piece.memoTo[side];
        return;
    }
    piece.memoFrom[side] = onSet_;
    ColourStep& step = colourSteps_[static_cast<size_t>(slot) * 2 + on];
    if (step.from == onSet_) {
        onSet_ = step.to;
    } else {
        step.from = onSet_;
        onSet_ = Transition(onSet_, slot, on != 0);
        step.to = onSet_;
    }
    piece.memoTo[side] = onSet_;
}

int32_t Sweep::FindSet(uint64_t hash, const int32_t* slots, int32_t count) const
{
    const size_t mask = setTable_.size() - 1;
    const uint32_t home = HomeBits(hash);
    for (size_t at = home & mask; setTable_[at].id >= 0; at = (at + 1) & mask) {
        if (setTable_[at].home != home)
            continue;
        const OnSet& set = sets_[static_cast<size_t>(setTable_[at].id)];
        if (set.hash == hash && set.count == count && std::equal(slots, slots + count, setSlots_.begin() + set.offset))
            return setTable_[at].id;
    }
    return -1;
}

void Sweep::AddSetToTable(int32_t id)
{
    if ((sets_.size() + 1) * 2 > setTable_.size()) {
        std::vector<SetEntry> table(setTable_.size() * 2, SetEntry{0, -1});
        const size_t mask = table.size() - 1;
        for (const SetEntry& e : setTable_) {
            if (e.id < 0)
                continue;
            size_t j = e.home & mask;
            while (table[j].id >= 0)
                j = (j + 1) & mask;
            table[j] = e;
        }
        setTable_.swap(table);
    }
    const uint64_t hash = sets_[static_cast<size_t>(id)].hash;
    const size_t mask = setTable_.size() - 1;
    size_t j = TableHome(hash, mask);
    while (setTable_[j].id >= 0)
        j = (j + 1) & mask;
    setTable_[j] = SetEntry{HomeBits(hash), id};
}

// The set `from` with `slot` entering (on) or leaving.
int32_t Sweep::Transition(int32_t from, int32_t slot, bool on)
{
    const OnSet base = sets_[static_cast<size_t>(from)];
    const uint64_t hash = base.hash ^ SlotKey(slot);
    // Most sets a walk comes to are new: the place in the table where the
    // search starts is fetched while the colours are put together.
    __builtin_prefetch(&setTable_[TableHome(hash, setTable_.size() - 1)]);
    // The colours of the new set, highest order first, put together where
    // they are kept if the set is new (and given up if it is not).
    const size_t start = setSlots_.size();
    const int32_t count = base.count + (on ? 1 : -1);
    MakeRoom(setSlots_, static_cast<size_t>(std::max(count, 0)));
    setSlots_.resize(start + static_cast<size_t>(std::max(count, 0)));
    const int32_t* b = setSlots_.data() + base.offset;
    int32_t* out = setSlots_.data() + start;
    if (on) {
        const int32_t rank = state_[static_cast<size_t>(slot)].rank;
        int32_t i = 0;
        while (i < base.count && state_[static_cast<size_t>(b[i])].rank > rank)
            *out++ = b[i++];
        *out++ = slot;
        out = std::copy(b + i, b + base.count, out);
    } else {
        for (int32_t i = 0; i < base.count; ++i) {
            if (b[i] != slot)
                *out++ = b[i];
        }
    }
    const auto made = static_cast<int32_t>(out - (setSlots_.data() + start));
    setSlots_.resize(start + static_cast<size_t>(made));
    int32_t id = FindSet(hash, setSlots_.data() + start, made);
    if (id >= 0) {
        setSlots_.resize(start);
        return id;
    }
    id = static_cast<int32_t>(sets_.size());
    MakeRoom(sets_, 1);
    sets_.push_back({hash, static_cast<int32_t>(start), made, -2, -2, 0});
    if (wholeSets_) {
        // A set of colours that each show whatever lies below them shows
        // every colour it holds.
        const ColourState& st = state_[static_cast<size_t>(slot)];
        sets_.back().whole = base.whole && (!on || ShowsWhole(st));
    }
    AddSetToTable(id);
    return id;
}

int32_t Sweep::FindOrAddSet(uint64_t hash, const int32_t* slots, int32_t count)
{
    int32_t id = FindSet(hash, slots, count);
    if (id < 0) {
        id = static_cast<int32_t>(sets_.size());
        MakeRoom(sets_, 1);
        sets_.push_back({hash, static_cast<int32_t>(setSlots_.size()), count, -2, -2, 0});
        MakeRoom(setSlots_, static_cast<size_t>(count));
        setSlots_.insert(setSlots_.end(), slots, slots + count);
        AddSetToTable(id);
    }
    return id;
}

bool Sweep::ClipOn(int32_t slot) const
{
    // From run to run of the chain, where each is entered at its first
    // colour; a chain that enters a run elsewhere holds only a part of it,
    // and is walked.
    const int32_t* const next = paint_.chainNext.data();
    const size_t runs = maskOn_.size();
    int32_t at = next[slot];
    for (size_t guard = 0; at >= 0; ++guard) {
        const int32_t run = paint_.runFirstOf[static_cast<size_t>(at)];
        if (run < 0)
            return WalkClipChain(paint_.colours[static_cast<size_t>(slot)]);
        if (maskOn_[static_cast<size_t>(run)] == 0)
            return false;
        // More runs than the paint has: the chain runs in a cycle, and
        // never ends (as the walk finds).
        if (guard >= runs)
            return false;
        at = next[paint_.runLast[static_cast<size_t>(run)]];
    }
    return at == -1 || WalkClipChain(paint_.colours[static_cast<size_t>(slot)]);
}

bool Sweep::WalkClipChain(const RColor* c) const
{
    const uint32_t serial = c->paintSerial;
    // Every colour of the chain has a slot of this paint (SlotOf gave them
    // theirs), so a chain longer than the paint's colours runs in a cycle.
    const size_t limit = state_.size();
    size_t guard = 0;
    // Each mask of the chain must be inside: one of its colours is.
    bool maskInside = false;
    for (const RColor* p = c->clipParent; ClipChainHasMore(p); p = p->clipParent) {
        if (++guard > limit)
            return false;
        maskInside |= p->paintSerial == serial && p->slot >= 0 && state_[p->slot].on;
        if (p->clipJoinsParent)
            continue;
        if (!maskInside)
            return false;
        maskInside = false;
    }
    return true;
}

int32_t Sweep::ComputeStack()
{
    const size_t id = static_cast<size_t>(onSet_);
    if (!listMode_ && sets_[id].stack != -2)
        return sets_[id].stack;
    visible_.clear();
    floorRank_ = -1;
    // From the top down, until an opaque colour that shows. Always inlined:
    // clang otherwise keeps it a call for each colour looked at.
    auto ends = [this](int32_t slot) __attribute__((always_inline)) {
        const ColourState& st = state_[static_cast<size_t>(slot)];
        if (!st.paintable || (st.clipped && !ClipOn(slot)))
            return false;
        visible_.push_back(slot);
        if (st.transparent)
            return false;
        floorRank_ = st.rank;
        return true;
    };
    if (listMode_) {
        for (int32_t r = OnBelow(static_cast<int32_t>(state_.size())); r >= 0 && !ends(byRank_[r]); r = OnBelow(r)) {
        }
        return StackOfVisible(-1);
    }
    const int32_t* inside = setSlots_.data() + sets_[id].offset;
    const int32_t count = sets_[id].count;
    if (sets_[id].whole) {
        // Every colour inside shows: the set is its own stack.
        const int32_t stack = count == 0 ? -1 : StackOfSet(onSet_, inside, count);
        sets_[id].stack = stack;
        return stack;
    }
    for (int32_t i = 0; i < count && !ends(inside[i]); ++i) {
    }
    const int32_t stack = StackOfVisible(count == static_cast<int32_t>(visible_.size()) ? onSet_ : -1);
    sets_[id].stack = stack;
    return stack;
}

// The stack of the colours `slots` (at least one), which are the set `set`.
int32_t Sweep::StackOfSet(int32_t set, const int32_t* slots, int32_t count)
{
    if (count == 1) {
        int32_t& single = singleStack_[static_cast<size_t>(slots[0])];
        if (single < 0)
            single = AddStack(slots, 1);
        return single;
    }
    OnSet& shown = sets_[static_cast<size_t>(set)];
    if (shown.own == -2)
        shown.own = AddStack(slots, count);
    return shown.own;
}

// The stack of the colours in visible_; `set` is the set of just those
// colours when known (-1: looked up). The visible colours are a set of
// their own (in the same order), whose stack is made once, so equal
// stacks have equal ids; a single colour has its own.
int32_t Sweep::StackOfVisible(int32_t set)
{
    const auto count = static_cast<int32_t>(visible_.size());
    if (count == 0)
        return -1;
    if (count == 1) {
        int32_t& single = singleStack_[static_cast<size_t>(visible_[0])];
        if (single < 0)
            single = AddStack(visible_.data(), 1);
        return single;
    }
    if (set < 0) {
        uint64_t hash = 0;
        for (int32_t slot : visible_)
            hash ^= SlotKey(slot);
        set = FindOrAddSet(hash, visible_.data(), count);
    }
    return StackOfSet(set, visible_.data(), count);
}

void Sweep::WalkSubrow(int s, double y)
{
    // The active pieces stay in the order of their last crossings, so
    // the new crossings are nearly sorted: each is put in place as it is
    // worked out (insertion sort, stable), then the pieces that have just
    // joined are merged in from the back, in place. Pieces that end above
    // y leave here.
    // fresh_ is sized once for every active piece and written through a
    // pointer, then cut to those kept: a push_back per piece is left as a
    // call by some compilers in this loop. The loops read the lists and
    // the bounds of ToFixed through locals of their own: a store of a byte
    // or of a crossing's int may change any such memory, so members would
    // be read again after each.
    if (activeUpright_ && joining_.empty() && y < activeBottom_) {
        if (lastSubrow_ != s)
            intervals_[s].assign(intervals_[lastSubrow_].begin(), intervals_[lastSubrow_].end());
        lastSubrow_ = s;
        return;
    }
    while (!leftEnds_.empty() && leftEnds_.front().yBot <= y) {
        std::pop_heap(leftEnds_.begin(), leftEnds_.end(), LaterEnd);
        AddLeft(leftEnds_.back(), -1);
        leftEnds_.pop_back();
    }
    if (rewalks_ && activeUpright_ && bottomsKept_ && lastSubrow_ >= 0) {
        ++walks_;
        WalkUprightChanges(s, y);
        return;
    }
    size_t joins = joining_.size();
    fresh_.resize(active_.size() + joins);
    ActiveRef* const kept0 = fresh_.data();
    ActiveRef* keptEnd = kept0;
    const ActivePiece* const pool = pool_.data();
    ColourState* const state = state_.data();
    const bool clampOnly = S_ != 1 && xMinF_ >= 0;
    const double scale = scale_;
    const int32_t xMin = xMinF_;
    const int32_t xMax = xMaxF_;
    auto fixed = [&](const ActivePiece& p) __attribute__((always_inline)) {
        const double x = p.x + (y - p.yTop) * p.dxdy;
        if (clampOnly)
            return ClampedFixed(x, scale, xMin, xMax);
        return ToFixed(x);
    };
    ++walks_;
    bool upright = !plain_;
    double bottom = HUGE_VAL;
    if (activeUpright_ && y < activeBottom_) {
        // Pieces only join: the kept ones cross where they did, in the
        // same order.
        keptEnd = std::copy(active_.begin(), active_.end(), keptEnd);
        bottom = activeBottom_;
    } else {
        for (const ActiveRef& ref : active_) {
            const ActivePiece& p = pool[static_cast<size_t>(ref.piece)];
            if (p.yBot <= y) {
                freePlaces_.push_back(ref.piece);
                continue;
            }
            const bool straightDown = !plain_ && p.dxdy == 0.0;
            upright &= straightDown;
            bottom = std::min(bottom, p.yBot);
            __builtin_prefetch(&state[static_cast<size_t>(p.c1)]);
            const ActiveRef c{straightDown ? p.uprightX : fixed(p), ref.piece, p.c1, p.c2, p.dir, p.rule};
            ActiveRef* j = keptEnd++;
            while (j > kept0 && c.x < j[-1].x) {
                *j = j[-1];
                --j;
            }
            *j = c;
        }
    }
    const auto kept = static_cast<size_t>(keptEnd - kept0);
    if (joins != 0) {
        auto less = [](const ActiveRef& a, const ActiveRef& b) { return a.x < b.x; };
        size_t stay = 0;
        for (ActiveRef& ref : joining_) {
            ActivePiece& p = pool_[static_cast<size_t>(ref.piece)];
            p.uprightX = fixed(p);
            if (FoldsAtSide(p, ref.piece, xMin, xMax))
                continue;
            upright &= p.dxdy == 0.0;
            bottom = std::min(bottom, p.yBot);
            joining_[stay++] = ActiveRef{p.uprightX, ref.piece, p.c1, p.c2, p.dir, p.rule};
        }
        joining_.resize(stay);
        joins = stay;
        std::sort(joining_.begin(), joining_.end(), less);
        // From the back, in place: each joining piece goes after the kept
        // ones of its key or less (where keys are equal the kept piece
        // stays first, as a forward merge has it). The kept pieces left of
        // the first one joining stay where they are. (Moved one by one:
        // the blocks between two joining pieces are short, and a binary
        // search with a block move for each costs more time, though
        // fewer instructions.)
        const ActiveRef* const join = joining_.data();
        ptrdiff_t i = static_cast<ptrdiff_t>(kept) - 1;   // the last kept piece not moved yet
        ActiveRef* w = kept0 + kept + joins;
        for (size_t j = joins; j-- > 0;) {
            const int32_t x = join[j].x;
            while (i >= 0 && x < kept0[i].x)
                *--w = kept0[i--];
            *--w = join[j];
        }
        joining_.clear();
    }
    fresh_.resize(kept + joins);
    // From here on active_ is this sub-scanline's, fresh_ the last one's.
    active_.swap(fresh_);
    if (!leftEnds_.empty())
        bottom = std::min(bottom, leftEnds_.front().yBot);
    activeUpright_ = upright;
    activeBottom_ = bottom;
    if (rewalks_)
        KeepBottoms();
    const bool leftChanged = leftChanged_;
    leftChanged_ = false;
    leftChanges_.clear();

    std::vector<Interval>& out = intervals_[s];
    auto same = [](const ActiveRef& a, const ActiveRef& b) {
        return a.x == b.x && a.c1 == b.c1 && a.c2 == b.c2 && a.dir == b.dir && a.rule == b.rule;
    };
    if (lastSubrow_ >= 0 && !leftChanged &&
        std::equal(active_.begin(), active_.end(), fresh_.begin(), fresh_.end(), same)) {
        if (lastSubrow_ != s)
            out.assign(intervals_[lastSubrow_].begin(), intervals_[lastSubrow_].end());
        lastSubrow_ = s;
        return;
    }
    WalkEveryCrossing(out);
    lastSubrow_ = s;
}

void Sweep::KeepBottoms()
{
    bottoms_.clear();
    bottomsKept_ = activeUpright_;
    if (!bottomsKept_)
        return;
    for (const ActiveRef& ref : active_)
        bottoms_.push_back({pool_[static_cast<size_t>(ref.piece)].yBot, ref.piece});
    std::make_heap(bottoms_.begin(), bottoms_.end(), LaterBottom);
}

void Sweep::WalkUprightChanges(int s, double y)
{
    // The pieces that leave and join change active_ where they cross; the
    // others stay where they are.
    lastCrossings_ = active_.size();
    changed_.clear();
    int32_t from = xMaxF_;
    int32_t to = xMinF_;
    auto note = [&](const ActiveRef& ref, int8_t dir) {
        changed_.push_back(ref);
        changed_.back().dir = dir;
        from = std::min(from, ref.x);
        to = std::max(to, ref.x);
    };
    auto byX = [](const ActiveRef& a, int32_t x) { return a.x < x; };
    size_t leaves = 0;
    while (!bottoms_.empty() && bottoms_.front().yBot <= y) {
        std::pop_heap(bottoms_.begin(), bottoms_.end(), LaterBottom);
        const int32_t place = bottoms_.back().place;
        bottoms_.pop_back();
        const int32_t x = pool_[static_cast<size_t>(place)].uprightX;
        auto at = std::lower_bound(active_.begin(), active_.end(), x, byX);
        while (at != active_.end() && at->piece != place)
            ++at;
        if (at == active_.end())
            continue;   // not there: never so
        note(*at, static_cast<int8_t>(-at->dir));
        ++leaves;
        active_.erase(at);
        freePlaces_.push_back(place);
    }
    bool upright = true;
    for (const ActiveRef& ref : joining_) {
        ActivePiece& p = pool_[static_cast<size_t>(ref.piece)];
        p.uprightX = ToFixed(p.x + (y - p.yTop) * p.dxdy);
        // As the walk of every crossing takes them (WalkSubrow).
        if (FoldsAtSide(p, ref.piece, xMinF_, xMaxF_))
            continue;
        upright &= p.dxdy == 0.0;
        const ActiveRef c{p.uprightX, ref.piece, p.c1, p.c2, p.dir, p.rule};
        auto at = std::upper_bound(active_.begin(), active_.end(), c.x,
                                   [](int32_t x, const ActiveRef& a) { return x < a.x; });
        active_.insert(at, c);
        note(c, p.dir);
        bottoms_.push_back({p.yBot, ref.piece});
        std::push_heap(bottoms_.begin(), bottoms_.end(), LaterBottom);
    }
    joining_.clear();
    double bottom = bottoms_.empty() ? HUGE_VAL : bottoms_.front().yBot;
    if (!leftEnds_.empty())
        bottom = std::min(bottom, leftEnds_.front().yBot);
    activeUpright_ = upright;
    activeBottom_ = bottom;
    bottomsKept_ = upright;
    if (!upright)
        bottoms_.clear();
    const bool leftChanged = leftChanged_;
    leftChanged_ = false;
    if (leftChanged) {
        // What the left pieces add up to changed: as crossings at the left
        // side.
        changed_.insert(changed_.end(), leftChanges_.begin(), leftChanges_.end());
        from = std::min(from, xMinF_);
    }
    leftChanges_.clear();
    leftSumsChanged_ = leftChanged;

    std::vector<Interval>& out = intervals_[s];
    if (!leftChanged && changed_.empty()) {
        // Only pieces past the right side came: the same crossings.
        if (lastSubrow_ != s)
            out.assign(intervals_[lastSubrow_].begin(), intervals_[lastSubrow_].end());
    } else if (addsShapes_ && !leftChanged && leaves == 0 && AddJoiningShapes(intervals_[lastSubrow_], out)) {
        // The last intervals with the joining shapes added.
    } else if (!changed_.empty()) {
        const int narrowed = narrowsLeaves_ && !leftChanged && leaves == changed_.size()
                                 ? NarrowLeavingShape(intervals_[lastSubrow_], from, to)
                                 : 0;
        if (narrowed == 2) {
            if (lastSubrow_ != s)
                out.assign(intervals_[lastSubrow_].begin(), intervals_[lastSubrow_].end());
            lastSubrow_ = s;
            return;
        }
        changedFrom_ = from;
        changedTo_ = to;
        // Into the scratch list where the last intervals are this
        // sub-scanline's own.
        std::vector<Interval>& into = lastSubrow_ == s ? walkScratch_ : out;
        into.clear();
        if (listMode_)
            WalkChangedStretch<true>(into, intervals_[lastSubrow_]);
        else
            WalkChangedStretch<false>(into, intervals_[lastSubrow_]);
        if (&into != &out)
            out.swap(into);
        ClearWalkState();
    } else {
        WalkEveryCrossing(out);
    }
    lastSubrow_ = s;
}

void Sweep::ClearWalkState()
{
    ColourState* const state = state_.data();
    const bool listMode = listMode_;
    uint64_t* const onBits = onBits_.data();
    uint64_t* const onWords = onWords_.data();
    const int32_t* const touched = touched_.data();
    for (size_t t = 0, n = touchedCount_; t < n; ++t) {
        ColourState& st = state[static_cast<size_t>(touched[t])];
        if (listMode && st.on)
            SetOff(onBits, onWords, st.rank);
        const uint8_t was = st.on;
        st.winding = 0;
        st.parity = 0;
        st.on = 0;
        CountMaskColour(st, touched[t], was);
        st.touched = 0;
    }
    touchedCount_ = 0;
    onSet_ = 0;
    floorRank_ = -1;
}

template <bool kListMode>
void Sweep::WalkCrossings(std::vector<Interval>& out)
{
    // The colours' states change at each crossing, one after another in
    // x order; the stack shown is worked out again where a change may
    // show. What the loop reads on every crossing is held in locals (see
    // WalkSubrow); floorRank_ and onSet_ stay members, as the stack's
    // workings read and write them.
    const ActiveRef* const act = active_.data();
    const size_t n = active_.size();
    int32_t* const touched = touched_.data();
    size_t touchedCount = touchedCount_;
    uint64_t* const onBits = kListMode ? onBits_.data() : nullptr;
    uint64_t* const onWords = kListMode ? onWords_.data() : nullptr;
    // Whether the colour's change of state changed the set inside, and may
    // change the stack shown.
    auto cross = [&](ColourState& st, int32_t slot, int32_t place, int side) __attribute__((always_inline)) {
        Touch(st, slot, touched, touchedCount);
        return TurnColour<kListMode>(st, slot, place, side, onBits, onWords);
    };
    int32_t current = -1;
    int32_t lastX = xMinF_;
    // The left pieces' sums first, at xMinF_: with any active piece
    // crossing there, as one change of what shows.
    bool leftChanged = AddLeftSums([&](ColourState& st, int32_t slot) { return cross(st, slot, -1, 0); });
    if (leftChanged && (n == 0 || act[0].x != xMinF_)) {
        current = ComputeStack();
        leftChanged = false;
    }
    size_t i = 0;
    const bool marks = rewalks_;
    size_t nextMark = kMarkEvery;
    marks_.clear();
    markStates_.clear();
    while (i < n) {
        const int32_t x = act[i].x;
        if (marks && i >= nextMark) {
            nextMark = i + MarkSpacing(AddMark(static_cast<int32_t>(i), x, marks_, markStates_));
        }
        bool changed = leftChanged;
        leftChanged = false;
        i = CrossPlace(i, changed, cross);
        if (changed)
            StackFrom(x, current, lastX, out);
    }
    touchedCount_ = touchedCount;
    if (current >= 0 && xMaxF_ > lastX)
        out.push_back({lastX, xMaxF_, current});
}

size_t Sweep::AddMark(int32_t index, int32_t x, std::vector<Mark>& marks, std::vector<MarkState>& states) const
{
    const auto offset = static_cast<int32_t>(states.size());
    auto add = [&](int32_t slot) {
        const ColourState& st = state_[static_cast<size_t>(slot)];
        states.push_back({slot, st.winding, st.parity});
    };
    if (listMode_) {
        for (size_t sw = 0; sw < onWords_.size(); ++sw) {
            for (uint64_t words = onWords_[sw]; words != 0; words &= words - 1) {
                const size_t w = (sw << 6) | static_cast<size_t>(__builtin_ctzll(words));
                for (uint64_t bits = onBits_[w]; bits != 0; bits &= bits - 1)
                    add(byRank_[(w << 6) | static_cast<size_t>(__builtin_ctzll(bits))]);
            }
        }
    } else {
        const OnSet& set = sets_[static_cast<size_t>(onSet_)];
        for (int32_t k = 0; k < set.count; ++k)
            add(setSlots_[static_cast<size_t>(set.offset + k)]);
    }
    marks.push_back({index, x, offset, static_cast<int32_t>(states.size()) - offset});
    return static_cast<size_t>(marks.back().count);
}

// Whether the crossings in changed_ together leave every colour's state as
// it was (a box's two sides joining or leaving together do).
bool Sweep::ChangesCancel()
{
    if (netWinding_.empty()) {
        netWinding_.assign(state_.size(), 0);
        netParity_.assign(state_.size(), 0);
    }
    const ColourState* const state = state_.data();
    netSlots_.clear();
    auto add = [&](int32_t slot, int32_t winding, uint8_t parity) {
        const auto k = static_cast<size_t>(slot);
        if (netWinding_[k] == 0 && netParity_[k] == 0)
            netSlots_.push_back(slot);
        netWinding_[k] += winding;
        netParity_[k] ^= parity;
    };
    for (const ActiveRef& p : changed_) {
        if (state[static_cast<size_t>(p.c1)].involved) {
            if (p.rule == 2)
                add(p.c1, p.dir, 0);
            else
                add(p.c1, 0, 1);
        }
        if (p.rule == 0 && p.c2 >= 0 && state[static_cast<size_t>(p.c2)].involved)
            add(p.c2, 0, 1);
    }
    // A slot may be listed twice (its sums came back to nothing between).
    bool cancel = true;
    for (const int32_t slot : netSlots_) {
        const auto k = static_cast<size_t>(slot);
        cancel &= netWinding_[k] == 0 && netParity_[k] == 0;
        netWinding_[k] = 0;
        netParity_[k] = 0;
    }
    return cancel;
}

bool Sweep::AddJoiningShapes(const std::vector<Interval>& last, std::vector<Interval>& out)
{
    const size_t n = changed_.size();
    if (n == 0 || n % 2 != 0)
        return false;
    // The two crossings of each colour side by side, left first.
    std::sort(changed_.begin(), changed_.end(), [](const ActiveRef& a, const ActiveRef& b) {
        return a.c1 != b.c1 ? a.c1 < b.c1 : a.x < b.x;
    });
    for (size_t k = 0; k < n; k += 2) {
        const ActiveRef& a = changed_[k];
        const ActiveRef& b = changed_[k + 1];
        const auto slot = static_cast<size_t>(a.c1);
        const ColourState& st = state_[slot];
        if (b.c1 != a.c1 || piecesOf_[slot] != 2 || !st.involved || !st.paintable || st.clipped || a.rule != b.rule)
            return false;
        if (a.rule == 2 ? (a.dir == 0 || a.dir + b.dir != 0) : a.rule != 1)
            return false;
    }
    const std::vector<Interval>* from = &last;
    int which = 0;
    for (size_t k = 0; k < n; k += 2) {
        const int32_t xl = changed_[k].x;
        const int32_t xr = changed_[k + 1].x;
        std::vector<Interval>& to = shapeScratch_[which];
        AddShape(*from, to, xl, xr, changed_[k].c1);
        from = &to;
        which ^= 1;
        // The kept states: a mark between the two crossings lacks the
        // colour (it goes), one right of them has two crossings more
        // before it (also where both lie at one place).
        auto firstPast = [&](int32_t x) {
            return std::upper_bound(marks_.begin(), marks_.end(), x, [](int32_t v, const Mark& m) { return v < m.x; });
        };
        const auto inside = firstPast(xl);
        const auto right = marks_.erase(inside, firstPast(xr));
        for (auto m = right; m != marks_.end(); ++m)
            m->index += 2;
    }
    out.swap(shapeScratch_[which ^ 1]);
    return true;
}

int Sweep::NarrowLeavingShape(const std::vector<Interval>& last, int32_t& from, int32_t& to)
{
    if (changed_.size() != 2)
        return 0;
    const ActiveRef& a = changed_[0].x <= changed_[1].x ? changed_[0] : changed_[1];
    const ActiveRef& b = &a == &changed_[0] ? changed_[1] : changed_[0];
    const auto slot = static_cast<size_t>(a.c1);
    const ColourState& st = state_[slot];
    if (b.c1 != a.c1 || piecesOf_[slot] != 2 || !st.involved || !st.paintable || st.clipped || a.rule != b.rule)
        return 0;
    if (a.rule == 2 ? (a.dir == 0 || a.dir + b.dir != 0) : a.rule != 1)
        return 0;
    const int32_t xl = a.x;
    const int32_t xr = b.x;
    // Its colour was inside over [xl, xr) alone, so only intervals there
    // can show it.
    auto k = static_cast<size_t>(
        std::upper_bound(last.begin(), last.end(), xl, [](int32_t x, const Interval& iv) { return x < iv.xb; }) -
        last.begin());
    int32_t first = xr;
    int32_t end = xl;
    for (; k < last.size() && last[k].xa < xr; ++k) {
        if (Shows(last[k].stack, a.c1)) {
            first = std::min(first, last[k].xa);
            end = last[k].xb;
        }
    }
    // The kept states between the crossings hold the colour inside; those
    // right of them have two crossings fewer before them now.
    auto firstPast = [&](int32_t x) {
        return std::upper_bound(marks_.begin(), marks_.end(), x, [](int32_t v, const Mark& m) { return v < m.x; });
    };
    const auto inside = firstPast(xl);
    const auto right = marks_.erase(inside, firstPast(xr));
    for (auto m = right; m != marks_.end(); ++m)
        m->index -= 2;
    lastCrossings_ = active_.size();
    if (first >= end)
        return 2;
    from = first;
    to = end;
    return 1;
}

void Sweep::AddShape(const std::vector<Interval>& from, std::vector<Interval>& to, int32_t xl, int32_t xr,
                     int32_t slot)
{
    to.clear();
    // As a walk gives them: an interval only where something shows, and a
    // new one only where the stack changes.
    auto put = [&to](int32_t a, int32_t b, int32_t stack) {
        if (stack < 0 || a >= b)
            return;
        if (!to.empty() && to.back().xb == a && to.back().stack == stack) {
            to.back().xb = b;
            return;
        }
        to.push_back({a, b, stack});
    };
    int32_t memoFrom = -2;
    int32_t memoTo = -1;
    auto with = [&](int32_t stack) {
        if (stack != memoFrom) {
            memoFrom = stack;
            memoTo = StackWith(stack, slot);
        }
        return memoTo;
    };
    const size_t n = from.size();
    auto k = static_cast<size_t>(
        std::upper_bound(from.begin(), from.end(), xl, [](int32_t x, const Interval& iv) { return x < iv.xb; }) -
        from.begin());
    to.assign(from.begin(), from.begin() + static_cast<ptrdiff_t>(k));
    int32_t x = xl;   // [xl, x) is done
    for (; k < n && from[k].xa < xr; ++k) {
        const Interval& iv = from[k];
        if (iv.xa < xl)
            put(iv.xa, xl, iv.stack);
        else if (iv.xa > x)
            put(x, iv.xa, with(-1));
        const int32_t b = std::min(iv.xb, xr);
        put(std::max(iv.xa, xl), b, with(iv.stack));
        x = b;
        if (iv.xb > xr)
            put(xr, iv.xb, iv.stack);
    }
    if (x < xr)
        put(x, xr, with(-1));
    if (k < n) {
        put(from[k].xa, from[k].xb, from[k].stack);
        to.insert(to.end(), from.begin() + static_cast<ptrdiff_t>(k) + 1, from.end());
    }
}

int32_t Sweep::StackWith(int32_t stack, int32_t slot)
{
    const ColourState& added = state_[static_cast<size_t>(slot)];
    visible_.clear();
    if (stack >= 0) {
        const Shown& sh = shown_[static_cast<size_t>(stack)];
        const int32_t* v = shownSlots_.data() + sh.offset;
        int32_t i = 0;
        while (i < sh.count && state_[static_cast<size_t>(v[i])].rank > added.rank)
            visible_.push_back(v[i++]);
        if (i == sh.count && !state_[static_cast<size_t>(v[i - 1])].transparent)
            return stack;   // below an opaque colour that shows
        visible_.push_back(slot);
        if (added.transparent)
            visible_.insert(visible_.end(), v + i, v + sh.count);
    } else {
        visible_.push_back(slot);
    }
    return StackOfVisible(-1);
}

template <bool kListMode>
void Sweep::WalkChangedStretch(std::vector<Interval>& out, const std::vector<Interval>& last)
{
    ColourState* const state = state_.data();
    const ActiveRef* const act = active_.data();
    const size_t n = active_.size();
    int32_t* const touched = touched_.data();
    size_t touchedCount = touchedCount_;
    uint64_t* const onBits = kListMode ? onBits_.data() : nullptr;
    uint64_t* const onWords = kListMode ? onWords_.data() : nullptr;
    const int32_t from = changedFrom_;
    const int32_t to = changedTo_;
    const bool cancel = ChangesCancel();
    // Only notes a colour touched; never a change of what shows.
    auto touch = [&](ColourState& st, int32_t slot) __attribute__((always_inline)) {
        Touch(st, slot, touched, touchedCount);
        return false;
    };
    auto touchSide = [&](ColourState& st, int32_t slot, int) __attribute__((always_inline)) {
        return touch(st, slot);
    };
    auto cross = [&](ColourState& st, int32_t slot, int32_t place, int side) __attribute__((always_inline)) {
        Touch(st, slot, touched, touchedCount);
        return TurnColour<kListMode>(st, slot, place, side, onBits, onWords);
    };
    // The walk's own answers, where the last intervals do not bear out
    // what the states give.
    auto walkAll = [&]() {
        touchedCount_ = touchedCount;
        ClearWalkState();
        out.clear();
        WalkCrossings<kListMode>(out);
    };
    int32_t current = -1;
    int32_t lastX = xMinF_;
    bool leftChanged = false;
    size_t i = 0;
    // The marks of this walk: the last one's left of the stretch (the
    // crossings there are where they were), then its own in the stretch,
    // then the last one's right of it, where the states are again theirs.
    // (The states of marks no longer kept stay in markStates_ until it
    // grows large, and are then left out.)
    std::vector<Mark>& marks = marksScratch_;
    marks.clear();
    if (markStates_.size() > kMostMarkStates) {
        markStatesScratch_.clear();
        for (Mark& m : marks_) {
            const auto offset = static_cast<int32_t>(markStatesScratch_.size());
            markStatesScratch_.insert(markStatesScratch_.end(), markStates_.begin() + m.offset,
                                      markStates_.begin() + m.offset + m.count);
            m.offset = offset;
        }
        markStates_.swap(markStatesScratch_);
    }
    std::vector<MarkState>& markStates = markStates_;
    // (Marks at the left side hold the left sums of the last walk.)
    const auto markAt = leftSumsChanged_ ? size_t{0}
                                         : static_cast<size_t>(std::upper_bound(marks_.begin(), marks_.end(), from,
                                                                                [](int32_t v, const Mark& m) {
                                                                                    return v < m.x;
                                                                                }) -
                                                               marks_.begin());
    size_t nextMark = kMarkEvery;
    // This walk's marks: the last one's up to `end`, then those made in
    // the stretch, then (where the states came back to the last walk's)
    // the last one's from `right` on.
    auto takeMarks = [&](size_t right) {
        const int32_t shift = static_cast<int32_t>(active_.size()) - static_cast<int32_t>(lastCrossings_);
        for (size_t k = right; k < marks_.size(); ++k)
            marks_[k].index += shift;
        marks_.erase(marks_.begin() + static_cast<ptrdiff_t>(markAt), marks_.begin() + static_cast<ptrdiff_t>(right));
        marks_.insert(marks_.begin() + static_cast<ptrdiff_t>(markAt), marks.begin(), marks.end());
    };
    if (from > xMinF_) {
        // Left of the stretch: the states alone, from the last mark there
        // (or the left side), and the last intervals.
        if (markAt > 0) {
            const Mark& m = marks_[markAt - 1];
            for (int32_t k = 0; k < m.count; ++k) {
                const MarkState& ms = markStates_[static_cast<size_t>(m.offset + k)];
                ColourState& st = state[static_cast<size_t>(ms.slot)];
                st.winding = ms.winding;
                st.parity = ms.parity;
                touch(st, ms.slot);
            }
            i = static_cast<size_t>(m.index);
            nextMark = i + MarkSpacing(static_cast<size_t>(m.count));
        } else {
            AddLeftSums(touch);
        }
        for (; i < n && act[i].x < from; ++i)
            CrossPiece(state, act[i], touchSide);
        if constexpr (!kListMode)
            onScratch_.clear();
        for (size_t t = 0; t < touchedCount; ++t) {
            const int32_t slot = touched[t];
            ColourState& st = state[static_cast<size_t>(slot)];
            const uint8_t was = st.on;
            st.on = (st.parity || st.winding != 0) ? 1 : 0;
            CountMaskColour(st, slot, was);
            if (!st.on)
                continue;
            if constexpr (kListMode)
                SetOn(onBits, onWords, st.rank);
            else
                onScratch_.push_back(slot);
        }
        if constexpr (!kListMode) {
            // The set inside, highest order first.
            std::sort(onScratch_.begin(), onScratch_.end(), [state](int32_t a, int32_t b) {
                return state[static_cast<size_t>(a)].rank > state[static_cast<size_t>(b)].rank;
            });
            uint64_t hash = 0;
            for (const int32_t slot : onScratch_)
                hash ^= SlotKey(slot);
            onSet_ = FindOrAddSet(hash, onScratch_.data(), static_cast<int32_t>(onScratch_.size()));
        }
        current = ComputeStack();
        size_t k = 0;
        while (k < last.size() && last[k].xa < from)
            ++k;
        out.assign(last.begin(), last.begin() + static_cast<ptrdiff_t>(k));
        if (current >= 0) {
            // The interval reaching the stretch goes on in it.
            if (out.empty() || out.back().stack != current || out.back().xb < from) {
                walkAll();
                return;
            }
            lastX = out.back().xa;
            out.pop_back();
        } else {
            if (!out.empty() && out.back().xb >= from) {
                walkAll();
                return;
            }
            lastX = from;
        }
    } else {
        leftChanged = AddLeftSums([&](ColourState& st, int32_t slot) { return cross(st, slot, -1, 0); });
        if (leftChanged && (n == 0 || act[0].x != xMinF_)) {
            current = ComputeStack();
            leftChanged = false;
        }
    }
    while (i < n) {
        const int32_t x = act[i].x;
        if (cancel && x > to) {
            // Every colour's state is now what it was at this place in the
            // last walk: so is every stack from here on.
            size_t k = 0;
            while (k < last.size() && last[k].xb <= to)
                ++k;
            if (current >= 0) {
                if (k == last.size() || last[k].xa > to || last[k].stack != current) {
                    walkAll();
                    return;
                }
                out.push_back({lastX, last[k].xb, current});
                ++k;
            } else if (k < last.size() && last[k].xa <= to) {
                walkAll();
                return;
            }
            out.insert(out.end(), last.begin() + static_cast<ptrdiff_t>(k), last.end());
            touchedCount_ = touchedCount;
            takeMarks(static_cast<size_t>(
                std::upper_bound(marks_.begin(), marks_.end(), to, [](int32_t v, const Mark& m) { return v < m.x; }) -
                marks_.begin()));
            return;
        }
        if (i >= nextMark && x > from) {
            nextMark = i + MarkSpacing(AddMark(static_cast<int32_t>(i), x, marks, markStates));
        }
        bool changed = leftChanged;
        leftChanged = false;
        i = CrossPlace(i, changed, cross);
        if (changed)
            StackFrom(x, current, lastX, out);
    }
    touchedCount_ = touchedCount;
    if (current >= 0 && xMaxF_ > lastX)
        out.push_back({lastX, xMaxF_, current});
    takeMarks(marks_.size());
}

void Sweep::Blend(int32_t x, int32_t y, int32_t n, const uint32_t* src)
{
    uint32_t* d = target_.At(x, y);
    for (int32_t i = 0; i < n; ++i)
        d[i] = rasterpx::Over(src[i], d[i]);
}

void Sweep::BlendConstant(int32_t x, int32_t y, int32_t n, uint32_t v)
{
    uint32_t* d = target_.At(x, y);
    if ((v >> 24) == 255) {
        if (n >= kWideFill && wideFills_)
            std::wmemset(reinterpret_cast<wchar_t*>(d), static_cast<wchar_t>(v), static_cast<size_t>(n));
        else
            std::fill(d, d + n, v);
        return;
    }
    if (v == 0)
        return;
    const uint32_t ia = 255 - (v >> 24);
    int32_t i = 0;
#if defined(__SSE2__)
    // rasterpx::Scale four pixels at a time: each channel times ia plus 128
    // fits 16 bits, and so does its rounding step, so 16-bit lanes give the
    // same channels.
    const __m128i zero = _mm_setzero_si128();
    const __m128i factor = _mm_set1_epi16(static_cast<short>(ia));
    const __m128i bias = _mm_set1_epi16(0x80);
    const __m128i source = _mm_set1_epi32(static_cast<int>(v));
    auto scale = [&](__m128i c) {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(c, factor), bias);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i scaled = _mm_packus_epi16(scale(_mm_unpacklo_epi8(px, zero)), scale(_mm_unpackhi_epi8(px, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_add_epi32(scaled, source));
    }
#endif
    for (; i < n; ++i)
        d[i] = v + rasterpx::Scale(d[i], ia);
}

// Pixels [b, e) where every sub-scanline is covered whole by one stack or
// not at all (rowStacks_).
void Sweep::EmitUniform(int32_t b, int32_t e, int32_t row)
{
    int32_t stack = -1;
    int covered = 0;
    bool same = true;
    bool allSolid = true;
    for (int s = 0; s < S_; ++s) {
        const int32_t k = rowStacks_[s];
        if (k < 0)
            continue;
        ++covered;
        if (stack < 0)
            stack = k;
        else if (k != stack)
            same = false;
        allSolid &= stacks_[k].solid;
    }
    if (covered == 0)
        return;
    const int32_t n = e - b;
    if (same) {
        const RasterStack& st = stacks_[stack];
        if (st.solid) {
            uint32_t v = st.value;
            if (covered < S_) {
                const uint32_t ch[4] = {v >> 24, (v >> 16) & 255, (v >> 8) & 255, v & 255};
                uint32_t r[4];
                for (int k = 0; k < 4; ++k)
                    r[k] = (ch[k] * covered + S_ / 2) / S_;
                v = rasterpx::Pack(r[0], r[1], r[2], r[3]);
            }
            BlendConstant(b, row, n, v);
            return;
        }
        uint32_t* px = span_.data();
        StackSpan(stack, b, row, n, px, scratch_.data());
        if (covered < S_) {
            for (int32_t i = 0; i < n; ++i) {
                const uint32_t v = px[i];
                px[i] = rasterpx::Pack(((v >> 24) * covered + S_ / 2) / S_, (((v >> 16) & 255) * covered + S_ / 2) / S_,
                                       (((v >> 8) & 255) * covered + S_ / 2) / S_, ((v & 255) * covered + S_ / 2) / S_);
            }
        }
        Blend(b, row, n, px);
        return;
    }
    if (allSolid) {
        uint32_t sum[4] = {0, 0, 0, 0};
        for (int s = 0; s < S_; ++s) {
            const int32_t k = rowStacks_[s];
            if (k < 0)
                continue;
            const uint32_t v = stacks_[k].value;
            sum[0] += v >> 24;
            sum[1] += (v >> 16) & 255;
            sum[2] += (v >> 8) & 255;
            sum[3] += v & 255;
        }
        BlendConstant(b, row, n,
                      rasterpx::Pack((sum[0] + S_ / 2) / S_, (sum[1] + S_ / 2) / S_, (sum[2] + S_ / 2) / S_,
                                     (sum[3] + S_ / 2) / S_));
        return;
    }
    EmitGeneral(b, e, row, nullptr, 0);
}

// Pixels [b, e): the sub-scanlines' stacks (rowStacks_) weigh a whole
// pixel each, the cells (all at pixel b) their own part of it.
void Sweep::EmitGeneral(int32_t b, int32_t e, int32_t row, const Cell* cells, int nCells)
{
    const int32_t n = e - b;
    if (n == 1) {
        EmitPixel(b, row, cells, nCells);
        return;
    }
    uint32_t* acc = acc_.data();
    std::fill(acc, acc + static_cast<size_t>(n) * 4, 0u);
    auto add = [&](int32_t stack, uint32_t weight, int32_t count) {
        const RasterStack& st = stacks_[stack];
        const uint32_t* px;
        if (st.solid) {
            for (int32_t i = 0; i < count; ++i) {
                const uint32_t v = st.value;
                acc[i * 4 + 0] += (v >> 24) * weight;
                acc[i * 4 + 1] += ((v >> 16) & 255) * weight;
                acc[i * 4 + 2] += ((v >> 8) & 255) * weight;
                acc[i * 4 + 3] += (v & 255) * weight;
            }
            return;
        }
        StackSpan(stack, b, row, count, scratch2_.data(), scratch_.data());
        px = scratch2_.data();
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t v = px[i];
            acc[i * 4 + 0] += (v >> 24) * weight;
            acc[i * 4 + 1] += ((v >> 16) & 255) * weight;
            acc[i * 4 + 2] += ((v >> 8) & 255) * weight;
            acc[i * 4 + 3] += (v & 255) * weight;
        }
    };
    for (int s = 0; s < S_; ++s) {
        if (rowStacks_[s] >= 0)
            add(rowStacks_[s], 256, n);
    }
    for (int c = 0; c < nCells; ++c)
        add(cells[c].stack, static_cast<uint32_t>(cells[c].weight), 1);

    const uint32_t den = static_cast<uint32_t>(S_) * 256;
    const uint32_t half = den / 2;
    uint32_t* px = span_.data();
    for (int32_t i = 0; i < n; ++i) {
        px[i] = rasterpx::Pack((acc[i * 4 + 0] + half) / den, (acc[i * 4 + 1] + half) / den,
                               (acc[i * 4 + 2] + half) / den, (acc[i * 4 + 3] + half) / den);
    }
    Blend(b, row, n, px);
}

// EmitPixel for pixel b covered by the cells alone, when all their stacks
// are plain solid (false, nothing painted, otherwise).
bool Sweep::EmitSolidCells(int32_t b, int32_t row, const Cell* cells, int nCells)
{
    uint32_t acc[4] = {0, 0, 0, 0};
    auto add = [&acc](uint32_t v, uint32_t weight) {
        acc[0] += (v >> 24) * weight;
        acc[1] += ((v >> 16) & 255) * weight;
        acc[2] += ((v >> 8) & 255) * weight;
        acc[3] += (v & 255) * weight;
    };
    for (int c = 0; c < nCells; ++c) {
        if (!stacks_[cells[c].stack].solid)
            return false;
    }
    for (int c = 0; c < nCells; ++c)
        add(stacks_[cells[c].stack].value, static_cast<uint32_t>(cells[c].weight));
    const uint32_t den = static_cast<uint32_t>(S_) * 256;
    const uint32_t half = den / 2;
    uint32_t* d = target_.At(b, row);
    const uint32_t v =
        rasterpx::Pack((acc[0] + half) / den, (acc[1] + half) / den, (acc[2] + half) / den, (acc[3] + half) / den);
    *d = rasterpx::Over(v, *d);
    if (noting_)
        steps_[stepCount_++] = {b, 0, v};
    return true;
}

// EmitRow for every sub-scanline alike, noting its steps for the rows the
// lists stand for.
void Sweep::NotedEmitRow(int32_t row)
{
    noting_ = repeatsSteps_;
    stepsHold_ = true;
    stepCount_ = 0;
    if (noting_ && steps_.size() < breaks_.size())
        steps_.resize(breaks_.size());   // a step at most each break
    EmitRow(row, true);
    stepsWalks_ = noting_ && stepsHold_ ? walks_ : ~uint64_t{0};
    noting_ = false;
}

// EmitGeneral for the one pixel b.
void Sweep::EmitPixel(int32_t b, int32_t row, const Cell* cells, int nCells)
{
    uint32_t acc[4] = {0, 0, 0, 0};
    auto add = [&](int32_t stack, uint32_t weight) {
        const RasterStack& st = stacks_[stack];
        uint32_t v = st.value;
        if (!st.solid)
            StackSpan(stack, b, row, 1, &v, scratch_.data());
        acc[0] += (v >> 24) * weight;
        acc[1] += ((v >> 16) & 255) * weight;
        acc[2] += ((v >> 8) & 255) * weight;
        acc[3] += (v & 255) * weight;
    };
    for (int s = 0; s < S_; ++s) {
        if (rowStacks_[s] >= 0)
            add(rowStacks_[s], 256);
    }
    for (int c = 0; c < nCells; ++c)
        add(cells[c].stack, static_cast<uint32_t>(cells[c].weight));
    const uint32_t den = static_cast<uint32_t>(S_) * 256;
    const uint32_t half = den / 2;
    uint32_t* d = target_.At(b, row);
    *d = rasterpx::Over(rasterpx::Pack((acc[0] + half) / den, (acc[1] + half) / den, (acc[2] + half) / den,
                                       (acc[3] + half) / den),
                        *d);
}

int32_t Sweep::AddStack(const int32_t* slots, int32_t count)
{
    // A stack of plain solid colours is its pixel; only the others keep
    // their colours for shading.
    RasterStack st{static_cast<int32_t>(stackSlots_.size()), count, true, 0};
    uint32_t value = 0;
    int32_t i = count - 1;
    if (sharesFloors_) {
        // Deep stacks of transparent colours mostly differ from the one
        // made before them by a colour or two: the colours below those,
        // and their pixel, are the same.
        const size_t kept = floorSlots_.size();
        size_t j = 0;
        while (j < kept && i >= 0 && slots[i] == floorSlots_[j]) {
            --i;
            ++j;
        }
        if (j > 0)
            value = floorValues_[j - 1];
        floorSlots_.resize(j);
        floorValues_.resize(j);
    }
    for (; i >= 0; --i) {
        const RasterPaint::SlotFacts& f = paint_.slotFacts[static_cast<size_t>(slots[i])];
        if (!f.solid) {
            st.solid = false;
            break;
        }
        value = rasterpx::Over(f.solidValue, value);
        if (sharesFloors_) {
            floorSlots_.push_back(slots[i]);
            floorValues_.push_back(value);
        }
    }
    st.value = st.solid ? value : 0;
    if (!st.solid)
        stackSlots_.insert(stackSlots_.end(), slots, slots + count);
    MakeRoom(stacks_, 1);
    stacks_.push_back(st);
    if (addsShapes_) {
        shown_.push_back({static_cast<int32_t>(shownSlots_.size()), count});
        shownSlots_.insert(shownSlots_.end(), slots, slots + count);
    }
    return static_cast<int32_t>(stacks_.size() - 1);
}

void Sweep::StackSpan(int32_t stack, int32_t x, int32_t y, int32_t n, uint32_t* out, uint32_t* scratch) const
{
    const RasterStack& st = stacks_[stack];
    if (st.solid) {
        std::fill(out, out + n, st.value);
        return;
    }
    const int32_t* slots = stackSlots_.data() + st.offset;
    RasterShadeSpan(paint_.colours[slots[st.count - 1]], x, y, n, out);
    for (int32_t k = st.count - 2; k >= 0; --k) {
        RasterShadeSpan(paint_.colours[slots[k]], x, y, n, scratch);
        for (int32_t i = 0; i < n; ++i)
            out[i] = rasterpx::Over(scratch[i], out[i]);
    }
}

// Merges sorted lists into `out` (sorted), two at a time.
template <class T, class Less>
void MergeLists(std::vector<std::vector<T>>& lists, std::vector<T>& out, std::vector<T>& scratch, Less less)
{
    out.clear();
    for (std::vector<T>& list : lists) {
        if (list.empty())
            continue;
        if (out.empty()) {
            out.swap(list);
            continue;
        }
        scratch.resize(out.size() + list.size());
        std::merge(out.begin(), out.end(), list.begin(), list.end(), scratch.begin(), less);
        out.swap(scratch);
    }
}

bool Sweep::SumRow(int32_t row, int built, uint32_t weight)
{
    // Crossed by this many intervals, a row costs less summed pixel by
    // pixel than cut into spans (a span's pixels get the same sums).
    size_t count = 0;
    for (int s = 0; s < built; ++s)
        count += intervals_[s].size();
    const int32_t left = target_.region.xmin;
    const int32_t width = target_.region.xmax - left;
    if (count * kSummedRowIntervals < static_cast<size_t>(width))
        return false;
    for (int s = 0; s < built; ++s) {
        for (const Interval& iv : intervals_[s]) {
            if (!stacks_[iv.stack].solid)
                return false;
        }
    }
    if (rowSums_.empty())
        rowSums_.assign(static_cast<size_t>(width) * 4, 0u);
    uint32_t* sums = rowSums_.data();
    int32_t lo = width, hi = 0;   // the pixels summed into
    for (int s = 0; s < built; ++s) {
        for (const Interval& iv : intervals_[s]) {
            const uint32_t v = stacks_[iv.stack].value;
            const uint32_t ch[4] = {v >> 24, (v >> 16) & 255, (v >> 8) & 255, v & 255};
            auto add = [sums, &ch](int32_t at, uint32_t w) {
                uint32_t* a = sums + static_cast<size_t>(at) * 4;
                a[0] += ch[0] * w;
                a[1] += ch[1] * w;
                a[2] += ch[2] * w;
                a[3] += ch[3] * w;
            };
            const int32_t pa = (iv.xa >> 8) - left;
            const int32_t pb = (iv.xb >> 8) - left;
            lo = std::min(lo, pa);
            if (pa == pb) {
                add(pa, static_cast<uint32_t>(iv.xb - iv.xa) * weight);
                hi = std::max(hi, pa + 1);
                continue;
            }
            int32_t p0 = pa;
            if (iv.xa & 255) {
                add(pa, static_cast<uint32_t>(256 - (iv.xa & 255)) * weight);
                p0 = pa + 1;
            }
            if (built == 1 && pb > p0) {
                // One sub-scanline standing for all: its whole pixels are
                // this interval's alone, and their sums would give v back;
                // v goes over them at once and they stay out of the sums.
                BlendConstant(left + p0, row, pb - p0, v);
                p0 = pb;
            }
            const uint32_t whole[4] = {ch[0] * 256 * weight, ch[1] * 256 * weight, ch[2] * 256 * weight,
                                       ch[3] * 256 * weight};
            for (uint32_t *a = sums + static_cast<size_t>(p0) * 4, *end = sums + static_cast<size_t>(pb) * 4; a < end;
                 a += 4) {
                a[0] += whole[0];
                a[1] += whole[1];
                a[2] += whole[2];
                a[3] += whole[3];
            }
            if (iv.xb & 255) {
                add(pb, static_cast<uint32_t>(iv.xb & 255) * weight);
                hi = std::max(hi, pb + 1);
            } else {
                hi = std::max(hi, pb);
            }
        }
    }
    // Over the pixels below, as the spans would be (a pixel nothing covers
    // stays as it is); the sums are left cleared for the next row.
    const int shift = S_ == 4 ? 10 : 8;   // a pixel's whole weight, S_ * 256
    const uint32_t half = (1u << shift) / 2;
    uint32_t* d = target_.At(left, row);
    for (int32_t i = lo; i < hi; ++i) {
        uint32_t* a = sums + static_cast<size_t>(i) * 4;
        if ((a[0] | a[1] | a[2] | a[3]) != 0) {
            const uint32_t v = rasterpx::Pack((a[0] + half) >> shift, (a[1] + half) >> shift, (a[2] + half) >> shift,
                                              (a[3] + half) >> shift);
            d[i] = rasterpx::Over(v, d[i]);
            a[0] = a[1] = a[2] = a[3] = 0;
        }
    }
    return true;
}

void Sweep::BuildLists(int s, int32_t pl, int32_t pr, bool alike)
{
    std::vector<::Run>& runs = runs_[s];
    std::vector<Cell>& cells = cellLists_[s];
    std::vector<int32_t>& breaks = breakLists_[s];
    runs.clear();
    cells.clear();
    breaks.clear();
    cursor_[s] = 0;
    if (head_[s] != s)
        return;   // the lists of the one it follows stand for it
    auto addBreak = [&breaks](int32_t b) {
        if (breaks.empty() || breaks.back() < b)
            breaks.push_back(b);
    };
    const std::vector<Interval>& ivs = intervals_[s];
    const int32_t lo = pl * 256;
    const int32_t hi = pr * 256;
    // The intervals are in x order and apart: those ending past lo, up to
    // the first starting at hi or past it.
    auto first = ivs.begin();
    if (lo > xMinF_)
        first = std::upper_bound(ivs.begin(), ivs.end(), lo, [](int32_t x, const Interval& iv) { return x < iv.xb; });
    // At most two cells an interval, written through a pointer (a
    // push_back is left as a call here).
    cells.resize(static_cast<size_t>(ivs.end() - first) * 2);
    Cell* cell = cells.data();
    for (auto it = first; it != ivs.end() && it->xa < hi; ++it) {
        const int32_t xa = std::max(it->xa, lo);
        const int32_t xb = std::min(it->xb, hi);
        const int32_t stack = it->stack;
        const int32_t pa = xa >> 8;
        const int32_t pb = xb >> 8;
        if (pa == pb) {
            *cell++ = {pa, stack, xb - xa};
            addBreak(pa);
            addBreak(pa + 1);
            continue;
        }
        int32_t p0 = pa;
        if (xa & 255) {
            // The cell's pixel is closed here: the interval may end at
            // the next pixel's start (the right side of the target) with
            // nothing after it.
            *cell++ = {pa, stack, 256 - (xa & 255)};
            addBreak(pa);
            addBreak(pa + 1);
            p0 = pa + 1;
        }
        if (pb > p0) {
            if (!runs.empty() && runs.back().p1 == p0 && runs.back().stack == stack)
                runs.back().p1 = pb;
            else
                runs.push_back({p0, pb, stack});
            addBreak(p0);
            addBreak(pb);
        }
        if (xb & 255) {
            *cell++ = {pb, stack, xb & 255};
            addBreak(pb);
            addBreak(pb + 1);
        }
    }
    cells.resize(static_cast<size_t>(cell - cells.data()));
    if (!alike) {
        // Each cell once for the sub-scanlines alike with this one.
        int32_t alikeAfter = 1;
        while (s + alikeAfter < S_ && head_[s + alikeAfter] == s)
            ++alikeAfter;
        if (alikeAfter > 1) {
            for (Cell& c : cells)
                c.weight *= alikeAfter;
        }
    }
}

void Sweep::RepeatStepsOutside(const RowStep* steps, size_t count, int32_t row, int32_t pl, int32_t pr)
{
    for (size_t k = 0; k < count; ++k) {
        const RowStep& step = steps[k];
        if (step.x >= pl && step.x < pr)
            continue;
        if (step.n > 0) {
            BlendConstant(step.x, row, step.n, step.value);
        } else {
            uint32_t* d = target_.At(step.x, row);
            *d = rasterpx::Over(step.value, *d);
        }
    }
}

// Where the intervals of a and b differ, in 1/256 pixel: [lo, hi) grows to
// take it in (left as it is where they are the same). Outside it every x is
// inside the same interval of both, or outside both; and lo and hi are each
// the end of an interval of both lists or lie where one has none, so that a
// pixel step or span of either lies wholly inside the pixels it touches or
// wholly outside.
static void WidenToDifference(const std::vector<Interval>& a, const std::vector<Interval>& b, int32_t& lo,
                              int32_t& hi)
{
    auto same = [](const Interval& p, const Interval& q) { return p.xa == q.xa && p.xb == q.xb && p.stack == q.stack; };
    const size_t na = a.size(), nb = b.size();
    const size_t n = std::min(na, nb);
    size_t i = 0;
    while (i < n && same(a[i], b[i]))
        ++i;
    if (i == na && i == nb)
        return;
    size_t j = 0;
    while (j < n - i && same(a[na - 1 - j], b[nb - 1 - j]))
        ++j;
    // a[i, na - j) and b[i, nb - j) differ; one of them may be empty.
    if (i < na - j) {
        lo = std::min(lo, a[i].xa);
        hi = std::max(hi, a[na - 1 - j].xb);
    }
    if (i < nb - j) {
        lo = std::min(lo, b[i].xa);
        hi = std::max(hi, b[nb - 1 - j].xb);
    }
}

void Sweep::AssembleChangedStretch(int32_t row, bool alike)
{
    int32_t lo = xMaxF_, hi = xMinF_;
    for (int s = 0; s < S_; ++s) {
        if (head_[s] == s)
            WidenToDifference(intervals_[s], stepLists_, lo, hi);
    }
    const RasterTarget& t = target_;
    if (lo >= hi) {
        // Every sub-scanline has the intervals the steps were noted for.
        RepeatStepsOutside(steps_.data(), stepCount_, row, t.region.xmin, t.region.xmin);
        if (alike) {
            listsWalks_ = walks_;
            stepsWalks_ = walks_;
        }
        return;
    }
    // The pixels the difference touches.
    const int32_t pl = std::max(t.region.xmin, lo >> 8);
    const int32_t pr = std::min(t.region.xmax, (hi + 255) >> 8);
    const int built = alike ? 1 : S_;
    for (int s = 0; s < built; ++s)
        BuildLists(s, pl, pr, alike);
    if (!alike) {
        RepeatStepsOutside(steps_.data(), stepCount_, row, pl, pr);
        MergeLists(cellLists_, cells_, cellScratch_, [](const Cell& a, const Cell& b) { return a.px < b.px; });
        MergeLists(breakLists_, breaks_, breakScratch_, std::less<int32_t>());
        breaks_.erase(std::unique(breaks_.begin(), breaks_.end()), breaks_.end());
        EmitRow(row, false);
        return;
    }
    cells_.swap(cellLists_[0]);
    for (Cell& c : cells_)
        c.weight *= S_;
    breaks_.swap(breakLists_[0]);
    // The stretch's steps, noted, between those kept left and right of it.
    keptSteps_.swap(steps_);
    const size_t keptCount = stepCount_;
    RepeatStepsOutside(keptSteps_.data(), keptCount, row, pl, pr);
    NotedEmitRow(row);
    if (stepsWalks_ != walks_) {
        stepsKept_ = false;
        steps_.swap(keptSteps_);
        stepCount_ = 0;
        return;
    }
    stepScratch_.clear();
    size_t k = 0;
    while (k < keptCount && keptSteps_[k].x < pl)
        stepScratch_.push_back(keptSteps_[k++]);
    stepScratch_.insert(stepScratch_.end(), steps_.begin(), steps_.begin() + static_cast<std::ptrdiff_t>(stepCount_));
    while (k < keptCount && keptSteps_[k].x < pr)
        ++k;
    stepScratch_.insert(stepScratch_.end(), keptSteps_.begin() + static_cast<std::ptrdiff_t>(k),
                        keptSteps_.begin() + static_cast<std::ptrdiff_t>(keptCount));
    steps_.swap(stepScratch_);
    stepCount_ = steps_.size();
    stepLists_.assign(intervals_[0].begin(), intervals_[0].end());
    listsWalks_ = walks_;
}

void Sweep::AssembleRow(int32_t row)
{
    // Per sub-scanline, the runs of whole pixels, the cells of partial ones
    // and the break points between them come out in x order; merged, they
    // give the spans of the row. Where every sub-scanline has the same
    // intervals (most rows between the tops and bottoms of edges), the
    // first one's lists stand for all: the same runs, and each cell once
    // with the weight of all of them.
    auto sameInterval = [](const Interval& a, const Interval& b) {
        return a.xa == b.xa && a.xb == b.xb && a.stack == b.stack;
    };
    if (listsWalks_ == walks_) {
        if (stepsWalks_ == walks_) {
            for (size_t k = 0; k < stepCount_; ++k) {
                const RowStep& step = steps_[k];
                if (step.n > 0) {
                    BlendConstant(step.x, row, step.n, step.value);
                } else {
                    uint32_t* d = target_.At(step.x, row);
                    *d = rasterpx::Over(step.value, *d);
                }
            }
            return;
        }
        for (int s = 0; s < S_; ++s)
            cursor_[s] = 0;
        NotedEmitRow(row);
        KeepStepLists();
        return;
    }
    listsWalks_ = ~uint64_t{0};
    stepsWalks_ = ~uint64_t{0};
    bool alike = true;
    if (buildsOnce_) {
        for (int s = 1; s < S_; ++s) {
            const bool same = std::equal(intervals_[s].begin(), intervals_[s].end(), intervals_[s - 1].begin(),
                                         intervals_[s - 1].end(), sameInterval);
            head_[s] = same ? head_[s - 1] : s;
            alike &= same;
        }
    } else {
        for (int s = 1; s < S_ && alike; ++s) {
            alike = std::equal(intervals_[s].begin(), intervals_[s].end(), intervals_[0].begin(),
                               intervals_[0].end(), sameInterval);
        }
    }
    const int built = alike ? 1 : S_;
    if (rebuildsStretch_ && stepsKept_) {
        size_t count = 0;
        for (int s = 0; s < built; ++s)
            count += intervals_[s].size();
        // (A row crossed by so many intervals that SumRow takes it is
        // worked out whole.)
        if (count * kSummedRowIntervals < static_cast<size_t>(target_.region.xmax - target_.region.xmin)) {
            AssembleChangedStretch(row, alike);
            return;
        }
    }
    if (!plain_ && SumRow(row, built, alike ? S_ : 1))
        return;
    for (int s = 0; s < built; ++s)
        BuildLists(s, target_.region.xmin, target_.region.xmax, alike);
    if (alike) {
        if (plain_) {
            for (int s = 1; s < S_; ++s) {
                runs_[s].assign(runs_[0].begin(), runs_[0].end());
                cursor_[s] = 0;
            }
        }
        // (EmitRow reads only the first sub-scanline's runs when every one
        // has them.)
        cells_.swap(cellLists_[0]);
        for (Cell& c : cells_)
            c.weight *= S_;
        breaks_.swap(breakLists_[0]);
        if (!plain_)
            listsWalks_ = walks_;
        if (breaks_.empty())
            return;
        if (!plain_) {
            NotedEmitRow(row);
            KeepStepLists();
            return;
        }
    } else {
        MergeLists(cellLists_, cells_, cellScratch_, [](const Cell& a, const Cell& b) { return a.px < b.px; });
        MergeLists(breakLists_, breaks_, breakScratch_, std::less<int32_t>());
        if (breaks_.empty())
            return;
        breaks_.erase(std::unique(breaks_.begin(), breaks_.end()), breaks_.end());
    }
    EmitRow(row, alike && !plain_);
}

void Sweep::EmitRow(int32_t row, bool alike)
{
    size_t ci = 0;
    for (size_t k = 0; k + 1 < breaks_.size(); ++k) {
        const int32_t b = breaks_[k];
        const int32_t e = breaks_[k + 1];
        bool any = false;
        if (alike) {
            const std::vector<::Run>& runs = runs_[0];
            size_t& cur = cursor_[0];
            while (cur < runs.size() && runs[cur].p1 <= b)
                ++cur;
            const int32_t stack = (cur < runs.size() && runs[cur].p0 <= b) ? runs[cur].stack : -1;
            if (!plain_ && (stack < 0 || stacks_[stack].solid)) {
                // Every sub-scanline the same, of a plain solid stack or
                // none: the sums EmitPixel and EmitUniform make, at once.
                // (A pixel with cells has no run of the same sub-scanline.)
                if (ci < cells_.size() && cells_[ci].px == b) {
                    size_t cj = ci;
                    while (cj < cells_.size() && cells_[cj].px == b)
                        ++cj;
                    if (stack < 0 && EmitSolidCells(b, row, &cells_[ci], static_cast<int>(cj - ci))) {
                        ci = cj;
                        continue;
                    }
                } else {
                    if (stack >= 0) {
                        BlendConstant(b, row, e - b, stacks_[stack].value);
                        if (noting_)
                            steps_[stepCount_++] = {b, e - b, stacks_[stack].value};
                    }
                    continue;
                }
            }
            stepsHold_ = false;
            std::fill(rowStacks_.begin(), rowStacks_.begin() + S_, stack);
            any = stack >= 0;
        }
        for (int s = 0; s < S_ && !alike; ++s) {
            if (head_[s] != s) {
                // Its lists are those of the one it follows, which stood
                // at b just now.
                rowStacks_[s] = rowStacks_[head_[s]];
                continue;
            }
            const std::vector<::Run>& runs = runs_[s];
            size_t& cur = cursor_[s];
            while (cur < runs.size() && runs[cur].p1 <= b)
                ++cur;
            rowStacks_[s] = (cur < runs.size() && runs[cur].p0 <= b) ? runs[cur].stack : -1;
            any |= rowStacks_[s] >= 0;
        }
        if (ci < cells_.size() && cells_[ci].px == b) {
            size_t cj = ci;
            while (cj < cells_.size() && cells_[cj].px == b)
                ++cj;
            EmitGeneral(b, b + 1, row, &cells_[ci], static_cast<int>(cj - ci));
            ci = cj;
            continue;
        }
        if (any) {
            if (alike && stacks_[rowStacks_[0]].solid)
                BlendConstant(b, row, e - b, stacks_[rowStacks_[0]].value);   // EmitUniform's answer
            else if (plain_)
                EmitGeneral(b, e, row, nullptr, 0);
            else
                EmitUniform(b, e, row);
        }
    }
}

void Sweep::LeftSum(int32_t slot, int32_t winding, uint8_t parity)
{
    const auto k = static_cast<size_t>(slot);
    leftWinding_[k] += winding;
    leftParity_[k] ^= parity;
    const bool any = leftWinding_[k] != 0 || leftParity_[k] != 0;
    if (any && leftAt_[k] < 0) {
        leftAt_[k] = static_cast<int32_t>(leftColours_.size());
        leftColours_.push_back(slot);
    } else if (!any && leftAt_[k] >= 0) {
        const int32_t moved = leftColours_.back();
        leftColours_[static_cast<size_t>(leftAt_[k])] = moved;
        leftAt_[static_cast<size_t>(moved)] = leftAt_[k];
        leftColours_.pop_back();
        leftAt_[k] = -1;
    }
}

// A left piece joining (sign 1) or leaving (-1), as its crossing would
// change its colours' states.
void Sweep::AddLeft(const LeftPiece& p, int32_t sign)
{
    if (leftAt_.empty()) {
        leftWinding_.assign(state_.size(), 0);
        leftParity_.assign(state_.size(), 0);
        leftAt_.assign(state_.size(), -1);
    }
    leftChanged_ = true;
    if (rewalks_)
        leftChanges_.push_back(ActiveRef{xMinF_, -1, p.c1, p.c2, static_cast<int8_t>(sign * p.dir), p.rule});
    if (state_[static_cast<size_t>(p.c1)].involved) {
        if (p.rule == 2)
            LeftSum(p.c1, sign * p.dir, 0);
        else
            LeftSum(p.c1, 0, 1);
    }
    if (p.rule == 0 && p.c2 >= 0 && state_[static_cast<size_t>(p.c2)].involved)
        LeftSum(p.c2, 0, 1);
}

void Sweep::Run(const std::vector<int32_t>& order)
{
    const std::vector<RasterPiece>& pieces = paint_.pieces;
    if (addsShapes_) {
        piecesOf_.assign(state_.size(), 0);
        for (const int32_t i : order) {
            const RasterPiece& p = pieces[static_cast<size_t>(i)];
            ++piecesOf_[static_cast<size_t>(p.c1)];
            if (p.rule == 0 && p.c2 >= 0)
                ++piecesOf_[static_cast<size_t>(p.c2)];
        }
    }
    size_t next = 0;
    const int S = S_;
    for (int32_t row = target_.region.ymin; row < target_.region.ymax; ++row) {
        if (active_.empty() && joining_.empty() && leftEnds_.empty()) {
            if (next >= order.size())
                break;
            const double yTop = pieces[order[next]].yTop;
            const double first = std::ceil((yTop - S + 0.5) / S);
            if (first >= target_.region.ymax)
                break;
            if (first > row)
                row = static_cast<int32_t>(first);
        }
        bool anyInterval = false;
        for (int s = 0; s < S; ++s) {
            const double y = static_cast<double>(row) * S + s + 0.5;
            while (next < order.size() && pieces[order[next]].yTop <= y) {
                if (pieces[order[next]].yBot > y) {
                    const ActivePiece piece{pieces[order[next]], {-1, -1}, {-1, -1}, 0};
                    int32_t place;
                    if (freePlaces_.empty()) {
                        place = static_cast<int32_t>(pool_.size());
                        pool_.push_back(piece);
                    } else {
                        place = freePlaces_.back();
                        freePlaces_.pop_back();
                        pool_[static_cast<size_t>(place)] = piece;
                    }
                    joining_.push_back(ActiveRef{0, place, -1, -1, 0, 0});
                }
                ++next;
            }
            WalkSubrow(s, y);
            anyInterval |= !intervals_[s].empty();
        }
        if (anyInterval)
            AssembleRow(row);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Colours and edges of a paint.

int32_t RasterPaint::SlotOf(RColor* c)
{
    if (!c)
        return -1;
    const uint32_t serial = raster->paintSerial_;
    if (c->paintSerial == serial && c->slot >= 0)
        return c->slot;
    // However long the chain (a mask of many shapes has a colour for each),
    // every colour of it gets a slot; a cycle ends at the first colour seen
    // again, which has its slot by then.
    for (RColor* p = c; ClipChainHasMore(p); p = p->clipParent) {
        if (p->paintSerial == serial && p->slot >= 0)
            break;
        p->paintSerial = serial;
        p->slot = static_cast<int32_t>(colours.size());
        colours.push_back(p);
    }
    return c->slot;
}

void RasterPaint::AddPiece(std::vector<RasterPiece>& out, double xa, double ya, double xb, double yb, int8_t dir,
                           int32_t c1, int32_t c2, uint8_t rule) const
{
    if (ya == yb)
        return;
    if (ya > yb) {
        std::swap(xa, xb);
        std::swap(ya, yb);
        dir = static_cast<int8_t>(-dir);
    }
    const SRECT& clip = raster->clip_;
    const double S = raster->subPixelFactor;
    if (yb <= clip.ymin * S || ya >= clip.ymax * S)
        return;
    // Wholly beyond a side, a piece stands as a vertical line just there:
    // on the left it still toggles what lies right of it, on the right it
    // only marks the extent of its colour (for the bounds of layers).
    const double left = clip.xmin * S - 1.0;
    const double right = clip.xmax * S;
    if (std::max(xa, xb) < left)
        xa = xb = left;
    else if (std::min(xa, xb) > right)
        xa = xb = right;
    out.push_back({xa, ya, yb, (xb - xa) / (yb - ya), c1, c2, dir, rule});
}

bool RasterPaint::SlotsOf(const REdge* e, EdgeSlots* out, SlotMemo& memo)
{
    // The edges of a shape mostly come one after another with the same
    // colours: those keep the slots just given (a colour's slot stays
    // for the paint), and their records are not read again.
    if (e->color1 != memo.colour1) {
        memo.colour1 = e->color1;
        memo.slot1 = SlotOf(e->color1);
    }
    if (e->color2 != memo.colour2) {
        memo.colour2 = e->color2;
        memo.slot2 = SlotOf(e->color2);
    }
    int32_t c1 = memo.slot1;
    int32_t c2 = memo.slot2;
    uint8_t rule = e->fillRule > 2 ? 1 : e->fillRule;
    if (c1 < 0) {
        std::swap(c1, c2);
        if (rule == 0)
            rule = 1;
    }
    if (c1 < 0)
        return false;
    if (rule != 0)
        c2 = -1;
    *out = EdgeSlots{e, c1, c2, rule};
    return true;
}

std::vector<RasterPiece>& RasterPaint::NewRun()
{
    if (runsUsed == runs.size())
        runs.emplace_back();
    runCounts.resize(runs.size());
    runCounts[runsUsed].counted = SIZE_MAX;
    std::vector<RasterPiece>& run = runs[runsUsed++];
    run.clear();
    return run;
}

size_t RasterPaint::PieceCount() const
{
    size_t n = 0;
    for (size_t r = 0; r < runsUsed; ++r)
        n += runs[r].size();
    return n;
}

void RasterPaint::AddEdges(const REdge* edges)
{
    // The colours take their slots in the order of the edges, here; the
    // pieces only read them.
    edgeScratch_.clear();
    SlotMemo memo;
    for (const REdge* e = edges; e; e = e->next) {
        EdgeSlots es;
        if (SlotsOf(e, &es, memo))
            edgeScratch_.push_back(es);
    }
    const size_t n = edgeScratch_.size();
    const int workers = RasterWorkers(n, kBuildThreadEdges, raster->maxSweepThreads);
    if (workers <= 1) {
        std::vector<RasterPiece>& run = runsUsed > 0 ? runs[runsUsed - 1] : NewRun();
        runCounts[runsUsed - 1].counted = SIZE_MAX;
        for (const EdgeSlots& es : edgeScratch_)
            BuildPieces(es, run);
        return;
    }
    const size_t first = runsUsed;
    for (int k = 0; k < workers; ++k)
        NewRun();
    const auto parts = static_cast<size_t>(workers);
    RasterRunJobs(parts, workers, [&](size_t k) {
        // Built into a list of the thread's own: the lists' records lie
        // side by side, and would be written from every thread at once.
        std::vector<RasterPiece> run;
        run.swap(runs[first + k]);
        for (size_t i = n * k / parts; i < n * (k + 1) / parts; ++i)
            BuildPieces(edgeScratch_[i], run);
        run.swap(runs[first + k]);
        CountRun(first + k);
    });
}

void RasterPaint::BuildPieces(const EdgeSlots& es, std::vector<RasterPiece>& out) const
{
    const REdge* e = es.edge;
    const int32_t c1 = es.c1;
    const int32_t c2 = es.c2;
    const uint8_t rule = es.rule;
    const int8_t dir = e->dir < 0 ? -1 : 1;
    // The straight flag is not trusted to drop the control point: a curve
    // near its chord still bulges by a fraction of a sub-pixel, which adds
    // up around small round shapes. Only a control point within rounding of
    // the middle makes a single piece.
    const double x0 = e->x0, y0 = e->y0, cx = e->cx, cy = e->cy, x1 = e->x1, y1 = e->y1;
    const double ddx = x0 - 2 * cx + x1;
    const double ddy = y0 - 2 * cy + y1;
    if (std::fabs(ddx) <= 1 && std::fabs(ddy) <= 1) {
        AddPiece(out, x0, y0, x1, y1, dir, c1, c2, rule);
        return;
    }
    const double deviation = std::sqrt(ddx * ddx + ddy * ddy) / 4.0;
    int n = static_cast<int>(std::ceil(std::sqrt(deviation / kFlatTolerance)));
    n = std::clamp(n, 1, kMaxPiecesPerCurve);
    double px = x0, py = y0;
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        const double u = 1.0 - t;
        const double qx = i == n ? x1 : u * u * x0 + 2 * t * u * cx + t * t * x1;
        const double qy = i == n ? y1 : u * u * y0 + 2 * t * u * cy + t * t * y1;
        AddPiece(out, px, py, qx, qy, dir, c1, c2, rule);
        px = qx;
        py = qy;
    }
}

// ---------------------------------------------------------------------------
// Passes and layers.

namespace {

// Sweeps of at least this many pieces over enough rows run on several
// threads, in bands of at least kSweepBandRows rows, kSweepBandsPerWorker a
// thread so that a slow thread holds the others up less. The pieces of so
// many are sorted on several threads too.
constexpr size_t kSweepThreadPieces = 4096;
constexpr int32_t kSweepBandRows = 8;
constexpr int kSweepBandsPerWorker = 3;

int SweepWorkers(size_t pieces, int32_t rows, int limit)
{
    if (rows < 2 * kSweepBandRows)
        return 1;
    return std::min(RasterWorkers(pieces, kSweepThreadPieces, limit), rows / kSweepBandRows);
}

bool Paintable(const RColor* c)
{
    switch (c->kind) {
    case RColor::kindSolid:
        return true;
    case RColor::kindGradient:
        return c->cache != nullptr;
    case RColor::kindBitmap:
        return c->bitmap != nullptr && c->bitmap->bits != nullptr && c->bitmap->width > 0 && c->bitmap->height > 0;
    default:
        return false;
    }
}

int64_t LayerId(const RColor* c, int level)
{
    const BlendStack* b = c->blend;
    if (!b || b->count <= level)
        return -1;
    return b->beginDepth[level];
}

// The piece storage of the last paint finished, up to kKeptPieces pieces a
// list, and its list of edges with their slots, up to kKeptPieces edges (a
// paint on another thread at the same time starts afresh): a renderer is
// made for each drawing, and a list grown anew would be reallocated and
// its fresh pages faulted in again on every paint. Never freed: a raster
// may be destroyed as the program ends.
struct RasterSparePieces {
    std::mutex lock;
    std::vector<std::vector<RasterPiece>> runs;
    std::vector<RasterPiece> sorted;
    std::vector<RasterPaint::EdgeSlots> edges;
    // The sort's tables by sub-scanline: each run's counts, and where each
    // sub-scanline's pieces start and how many cross it.
    std::vector<RasterPaint::RunCounts> counts;
    std::vector<uint32_t> subrowStart;
    std::vector<uint32_t> subrowCrossings;
};

constexpr size_t kKeptPieces = size_t{1} << 19;
// Sub-scanlines a kept table may hold (256 KB a table): a page up to about
// 16000 pixels high at four sub-scanlines a pixel. A larger paint's tables
// are freed with it.
constexpr size_t kKeptSubrows = size_t{1} << 16;

RasterSparePieces& SparePieces()
{
    static auto* spare = new RasterSparePieces;
    return *spare;
}

// The sorted pieces keep their length (each paint writes all of them
// before reading), so that they are not cleared again; runs are emptied
// when taken into use, the edges when a paint's edges come.
template <class T>
void KeepSpareList(std::vector<T>& from, std::vector<T>& spare)
{
    if (from.capacity() > kKeptPieces || from.capacity() <= spare.capacity())
        return;
    spare.swap(from);
}

size_t RunsCapacity(const std::vector<std::vector<RasterPiece>>& runs)
{
    size_t n = 0;
    for (const std::vector<RasterPiece>& run : runs)
        n += run.capacity();
    return n;
}

void KeepSpareRuns(std::vector<std::vector<RasterPiece>>& from, std::vector<std::vector<RasterPiece>>& spare)
{
    std::erase_if(from, [](const std::vector<RasterPiece>& run) { return run.capacity() > kKeptPieces; });
    if (RunsCapacity(from) > RunsCapacity(spare))
        spare.swap(from);
}

void KeepSpareSubrows(std::vector<uint32_t>& from, std::vector<uint32_t>& spare)
{
    if (from.capacity() > kKeptSubrows || from.capacity() <= spare.capacity())
        return;
    spare.swap(from);
}

void KeepSpareCounts(std::vector<RasterPaint::RunCounts>& from, std::vector<RasterPaint::RunCounts>& spare)
{
    std::erase_if(from, [](const RasterPaint::RunCounts& c) {
        return c.joins.capacity() > kKeptSubrows || c.leaves.capacity() > kKeptSubrows;
    });
    if (from.size() > spare.size())
        spare.swap(from);
}

} // namespace

RasterPaint::RasterPaint(CRaster* r) : raster(r) {}

void RasterPaint::TakeSparePieces()
{
    if (!runs.empty())
        return;
    RasterSparePieces& spare = SparePieces();
    const std::lock_guard<std::mutex> hold(spare.lock);
    runs.swap(spare.runs);
    if (pieces.capacity() == 0)
        pieces.swap(spare.sorted);
    if (edgeScratch_.capacity() == 0)
        edgeScratch_.swap(spare.edges);
    if (!CRaster::KeepsTablesBetweenPaints())
        return;
    if (runCounts.empty()) {
        runCounts.swap(spare.counts);
        // What they counted was another paint's.
        for (RunCounts& c : runCounts)
            c.counted = SIZE_MAX;
    }
    if (subrowStart.capacity() == 0)
        subrowStart.swap(spare.subrowStart);
    if (subrowCrossings.capacity() == 0)
        subrowCrossings.swap(spare.subrowCrossings);
}

RasterPaint::~RasterPaint()
{
    RasterSparePieces& spare = SparePieces();
    const std::lock_guard<std::mutex> hold(spare.lock);
    KeepSpareRuns(runs, spare.runs);
    KeepSpareList(pieces, spare.sorted);
    KeepSpareList(edgeScratch_, spare.edges);
    if (CRaster::KeepsTablesBetweenPaints()) {
        KeepSpareCounts(runCounts, spare.counts);
        KeepSpareSubrows(subrowStart, spare.subrowStart);
        KeepSpareSubrows(subrowCrossings, spare.subrowCrossings);
    }
}

void RasterPaint::Paint()
{
    CBitBuffer* bits = raster->bits_;
    const SRECT& clip = raster->clip_;
    RasterTarget main{reinterpret_cast<uint32_t*>(bits->Row(0)), bits->rowBytes() / 4, 0, 0, clip};
    if (!raster->keepExistingPixels) {
        for (int32_t y = clip.ymin; y < clip.ymax; ++y)
            std::fill(main.At(clip.xmin, y), main.At(clip.xmax, y), raster->background_);
    }
    if (PieceCount() == 0)
        return;
    // The colours' records are read once here, in the order of the slots
    // (a large page has many thousands of them, all over the memory).
    slotFacts.resize(colours.size());
    std::vector<std::pair<uint64_t, int32_t>> byOrder(colours.size());
    std::vector<uint8_t> paintable(colours.size());
    bool anyLayer = false;
    for (size_t i = 0; i < colours.size(); ++i) {
        const RColor* c = colours[i];
        SlotFacts& f = slotFacts[i];
        f.solidValue = 0;
        f.solid = RasterSolidValue(c, &f.solidValue) ? 1 : 0;
        f.transparent = c->transparent;
        f.clipped = ClipChainHasMore(c->clipParent) ? 1 : 0;
        byOrder[i] = {c->order, static_cast<int32_t>(i)};
        paintable[i] = Paintable(c) ? 1 : 0;
        anyLayer |= LayerId(c, 0) >= 0;
    }
    FindMaskRuns();
    // The colours from the bottom up (by order, then slot): each one's
    // rank, so that keeping the colours inside in order reads no colour
    // records, and the paintable ones in that order. Colours mostly take
    // their slots in the order they stack in.
    if (!std::is_sorted(byOrder.begin(), byOrder.end()))
        std::sort(byOrder.begin(), byOrder.end());
    rank.resize(colours.size());
    byRank.resize(colours.size());
    std::vector<int32_t> slots;
    for (size_t i = 0; i < byOrder.size(); ++i) {
        const int32_t slot = byOrder[i].second;
        rank[static_cast<size_t>(slot)] = static_cast<int32_t>(i);
        byRank[i] = slot;
        if (paintable[static_cast<size_t>(slot)])
            slots.push_back(slot);
    }
    SortPiecesByFirstSubrow();
    // Without blend layers every colour is painted in one pass; the levels
    // would read every colour's record again to find that.
    if (anyLayer)
        PaintLevel(slots, 0, main);
    else if (!slots.empty())
        SweepPass(slots, main);
}

void RasterPaint::FindMaskRuns()
{
    const size_t n = colours.size();
    chainNext.clear();
    maskRun.clear();
    runFirstOf.clear();
    runLast.clear();
    bool any = false;
    for (size_t i = 0; i < n && !any; ++i)
        any = slotFacts[i].clipped != 0;
    if (!any)
        return;
    chainNext.assign(n, -1);
    for (size_t i = 0; i < n; ++i) {
        if (!slotFacts[i].clipped)
            continue;
        const RColor* p = colours[i]->clipParent;
        chainNext[i] = p->paintSerial == raster->paintSerial_ && p->slot >= 0 ? p->slot : -2;
    }
    // By colour of a chain: the last colour of its run, and how many
    // colours there are from it to that one. A colour joined to no next
    // colour, or into a cycle, has none (kNoRun).
    constexpr int32_t kUnknown = -1, kNoRun = -2, kOnPath = -3;
    std::vector<int32_t> last(n, kUnknown);
    std::vector<int32_t> length(n, 0);
    std::vector<int32_t> path;
    for (size_t i = 0; i < n; ++i) {
        int32_t at = chainNext[i];
        if (at < 0 || last[static_cast<size_t>(at)] != kUnknown)
            continue;
        path.clear();
        int32_t end = kNoRun;
        for (;;) {
            const int32_t known = last[static_cast<size_t>(at)];
            if (known != kUnknown) {
                end = known == kOnPath ? kNoRun : known;
                break;
            }
            last[static_cast<size_t>(at)] = kOnPath;
            path.push_back(at);
            if (!colours[static_cast<size_t>(at)]->clipJoinsParent) {
                end = at;
                break;
            }
            at = chainNext[static_cast<size_t>(at)];
            if (at < 0)
                break;   // the chain ends inside a run: no mask of it is asked
        }
        for (size_t k = path.size(); k-- > 0;) {
            const auto m = static_cast<size_t>(path[k]);
            last[m] = end;
            if (end >= 0)
                length[m] = path[k] == end ? 1 : length[static_cast<size_t>(chainNext[m])] + 1;
        }
    }
    maskRun.assign(n, -1);
    runFirstOf.assign(n, -1);
    std::vector<int32_t> runOfLast(n, -1);
    std::vector<int32_t> size;
    for (size_t i = 0; i < n; ++i) {
        if (last[i] < 0)
            continue;
        int32_t& run = runOfLast[static_cast<size_t>(last[i])];
        if (run < 0) {
            run = static_cast<int32_t>(runLast.size());
            runLast.push_back(last[i]);
            size.push_back(0);
        }
        maskRun[i] = run;
        ++size[static_cast<size_t>(run)];
    }
    // The first colour of a run that is one line of colours is the one
    // from which all of them lie ahead.
    for (size_t i = 0; i < n; ++i) {
        if (maskRun[i] >= 0 && length[i] == size[static_cast<size_t>(maskRun[i])])
            runFirstOf[i] = maskRun[i];
    }
}

int32_t RasterPaint::FirstSubrowOf(const RasterPiece& p, int32_t lowest)
{
    // A sweep visits the sub-scanlines at k + 0.5 (k whole) and takes a
    // piece in at the first of them at or below its top.
    const double k = std::ceil(p.yTop - 0.5);
    return k <= lowest ? lowest : static_cast<int32_t>(k);
}

void RasterPaint::CountRun(size_t r)
{
    const SRECT& clip = raster->clip_;
    const int32_t S = raster->subPixelFactor;
    const int32_t lowest = clip.ymin * S;
    const int32_t highest = std::max(lowest, clip.ymax * S);
    const size_t buckets = static_cast<size_t>(highest - lowest) + 1;
    // The thread's own lists until done, as in AddEdges; where tables are
    // kept, in the storage the run's counts had.
    RunCounts& counts = runCounts[r];
    std::vector<uint32_t> join;
    std::vector<uint32_t> leave;
    if (CRaster::KeepsTablesBetweenPaints()) {
        join.swap(counts.joins);
        leave.swap(counts.leaves);
    }
    join.assign(buckets, 0u);
    leave.assign(buckets, 0u);
    for (const RasterPiece& p : runs[r]) {
        ++join[static_cast<size_t>(std::min(FirstSubrowOf(p, lowest), highest) - lowest)];
        // The first sub-scanline below its top that the piece no longer
        // crosses.
        const double k = std::ceil(p.yBot - 0.5);
        const int32_t at = k <= lowest ? lowest : (k >= highest ? highest : static_cast<int32_t>(k));
        ++leave[static_cast<size_t>(at - lowest)];
    }
    counts.joins.swap(join);
    counts.leaves.swap(leave);
    counts.counted = runs[r].size();
    counts.lowest = lowest;
    counts.highest = highest;
}

void RasterPaint::SortPiecesByFirstSubrow()
{
    // Pieces only need the order of the sub-scanlines they join at, which
    // lie in the clip (pieces wholly above or below it are left out): a
    // counting sort, stable, each run counted (where it was built on a
    // thread, there) and then moved on a thread of its own where there are
    // several. The pieces crossing each sub-scanline are counted on the
    // way, for cutting the sweep into bands.
    const SRECT& clip = raster->clip_;
    const int32_t S = raster->subPixelFactor;
    const int32_t lowest = clip.ymin * S;
    const int32_t highest = std::max(lowest, clip.ymax * S);
    const size_t buckets = static_cast<size_t>(highest - lowest) + 1;
    const size_t nRuns = runsUsed;
    const size_t total = PieceCount();
    const int workers = nRuns > 1 ? RasterWorkers(total, kSweepThreadPieces, raster->maxSweepThreads) : 1;
    auto joinOf = [lowest, highest](const RasterPiece& p) {
        return static_cast<size_t>(std::min(FirstSubrowOf(p, lowest), highest) - lowest);
    };
    // Runs built on threads were counted there.
    std::vector<size_t> uncounted;
    for (size_t r = 0; r < nRuns; ++r) {
        const RunCounts& c = runCounts[r];
        if (c.counted != runs[r].size() || c.lowest != lowest || c.highest != highest)
            uncounted.push_back(r);
    }
    RasterRunJobs(uncounted.size(), workers, [&](size_t i) { CountRun(uncounted[i]); });
    std::vector<std::vector<uint32_t>*> joinsOf(nRuns);
    for (size_t r = 0; r < nRuns; ++r) {
        joinsOf[r] = &runCounts[r].joins;
        runCounts[r].counted = SIZE_MAX;   // the counts become places below
    }
    auto joins = [&joinsOf](size_t r) -> std::vector<uint32_t>& { return *joinsOf[r]; };
    auto leaves = [this](size_t r) -> const std::vector<uint32_t>& { return runCounts[r].leaves; };
    // Each run's count becomes where its first piece of that sub-scanline
    // goes: the runs keep their order within a sub-scanline.
    subrowStart.resize(buckets + 1);
    subrowCrossings.resize(buckets);
    uint32_t at = 0;
    int64_t crossing = 0;
    for (size_t k = 0; k < buckets; ++k) {
        subrowStart[k] = at;
        for (size_t r = 0; r < nRuns; ++r) {
            const uint32_t n = joins(r)[k];
            joins(r)[k] = at;
            at += n;
            crossing += static_cast<int64_t>(n) - leaves(r)[k];
        }
        subrowCrossings[k] = static_cast<uint32_t>(std::max<int64_t>(0, crossing));
    }
    subrowStart[buckets] = at;
    pieces.resize(total);
    RasterRunJobs(nRuns, workers, [&](size_t r) {
        uint32_t* place = joins(r).data();
        for (const RasterPiece& p : runs[r])
            pieces[place[joinOf(p)]++] = p;
    });
}

void RasterPaint::PaintLevel(const std::vector<int32_t>& slots, int level, const RasterTarget& target)
{
    size_t i = 0;
    std::vector<int32_t> group;
    while (i < slots.size()) {
        const int64_t id = LayerId(colours[slots[i]], level);
        size_t j = i;
        group.clear();
        while (j < slots.size() && LayerId(colours[slots[j]], level) == id)
            group.push_back(slots[j++]);
        if (id < 0)
            SweepPass(group, target);
        else
            PaintLayer(group, level, target);
        i = j;
    }
}

bool RasterPaint::PiecesBounds(const std::vector<int32_t>& slots, SRECT* out) const
{
    std::vector<uint8_t> in(colours.size(), 0);
    for (int32_t s : slots)
        in[s] = 1;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool any = false;
    for (const RasterPiece& p : pieces) {
        if (!((p.c1 >= 0 && in[p.c1]) || (p.c2 >= 0 && in[p.c2])))
            continue;
        const double xb = p.x + (p.yBot - p.yTop) * p.dxdy;
        const double lo = std::min(p.x, xb), hi = std::max(p.x, xb);
        if (!any) {
            x0 = lo;
            x1 = hi;
            y0 = p.yTop;
            y1 = p.yBot;
            any = true;
        } else {
            x0 = std::min(x0, lo);
            x1 = std::max(x1, hi);
            y0 = std::min(y0, p.yTop);
            y1 = std::max(y1, p.yBot);
        }
    }
    if (!any)
        return false;
    const double S = raster->subPixelFactor;
    auto clampI = [](double v) { return static_cast<int32_t>(std::clamp(v, -1.0e9, 1.0e9)); };
    out->xmin = clampI(std::floor(x0 / S)) - 1;
    out->xmax = clampI(std::ceil(x1 / S)) + 1;
    out->ymin = clampI(std::floor(y0 / S)) - 1;
    out->ymax = clampI(std::ceil(y1 / S)) + 1;
    return true;
}

void RasterPaint::PaintLayer(const std::vector<int32_t>& slots, int level, const RasterTarget& parent)
{
    const uint8_t mode = colours[slots.front()]->blend->mode[level];
    const bool actsOnParent = mode == blendAlpha || mode == blendErase;
    if (actsOnParent && level == 0)
        return;   // no enclosing layer to act on
    SRECT region;
    if (actsOnParent) {
        region = parent.region;
    } else {
        // Edges wholly right of the clip may have been left out (they change
        // no pixel), so the layer reaches to the right side of its parent.
        SRECT bounds;
        if (!PiecesBounds(slots, &bounds))
            return;
        bounds.xmax = parent.region.xmax;
        if (!RectIntersect(&bounds, &parent.region, &region))
            return;
        if (region.xmax <= region.xmin || region.ymax <= region.ymin)
            return;
    }
    const int32_t w = region.xmax - region.xmin;
    const int32_t h = region.ymax - region.ymin;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, 0u);
    RasterTarget layer{pixels.data(), w, region.xmin, region.ymin, region};
    PaintLevel(slots, level + 1, layer);
    RasterCompositeLayer(pixels.data(), w, parent, region, mode);
}

void RasterPaint::SweepPass(const std::vector<int32_t>& slots, const RasterTarget& target)
{
    std::vector<ColourState> state(colours.size(), ColourState{});
    for (size_t i = 0; i < colours.size(); ++i) {
        state[i].rank = rank[i];
        state[i].transparent = slotFacts[i].transparent;
        state[i].clipped = slotFacts[i].clipped;
        state[i].masks = !maskRun.empty() && maskRun[i] >= 0 ? 1 : 0;
    }
    // The colours of the clip chains of the paintable ones take part; a
    // chain is followed up to a colour whose chain was followed before.
    std::vector<uint8_t> followed(chainNext.empty() ? 0 : colours.size(), 0);
    for (int32_t s : slots) {
        state[s].paintable = 1;
        state[s].involved = 1;
        if (!slotFacts[s].clipped)
            continue;   // no clip chain: the colour's record is not read
        size_t guard = 0;
        for (int32_t p = chainNext[static_cast<size_t>(s)]; p >= 0 && !followed[static_cast<size_t>(p)] && ++guard <= colours.size();
             p = chainNext[static_cast<size_t>(p)]) {
            followed[static_cast<size_t>(p)] = 1;
            state[static_cast<size_t>(p)].involved = 1;
        }
    }
    bool allInvolved = true;
    for (const ColourState& st : state)
        allInvolved &= st.involved != 0;
    auto involved = [&state, allInvolved](const RasterPiece& p) {
        return allInvolved || (p.c1 >= 0 && state[p.c1].involved) || (p.c2 >= 0 && state[p.c2].involved);
    };
    size_t count = pieces.size();
    if (!allInvolved)
        count = static_cast<size_t>(std::count_if(pieces.begin(), pieces.end(), involved));
    if (count == 0)
        return;
    const SRECT& region = target.region;
    const int32_t rows = region.ymax - region.ymin;
    const int workers = SweepWorkers(count, rows, raster->maxSweepThreads);
    if (workers <= 1) {
        std::vector<int32_t> order;
        order.reserve(count);
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (involved(pieces[i]))
                order.push_back(static_cast<int32_t>(i));
        }
        Sweep sweep(*this, target, state);
        sweep.Run(order);
        return;
    }
    // The pixels of a row only depend on the pieces crossing it: bands of
    // rows are swept at once, several threads taking the next band left,
    // cut where they hold about as many crossings (a piece costs one a
    // sub-scanline it crosses, a row a few for its pixels).
    const int32_t S = raster->subPixelFactor;
    const int32_t lowest = raster->clip_.ymin * S;
    const size_t subrows = subrowCrossings.size();
    auto subrowAt = [&](int64_t y) {
        return static_cast<size_t>(std::clamp<int64_t>(y - lowest, 0, static_cast<int64_t>(subrows)));
    };
    std::vector<int64_t> before(static_cast<size_t>(rows) + 1, 0);
    for (int32_t r = 0; r < rows; ++r) {
        int64_t weight = S;
        for (int32_t s = 0; s < S; ++s) {
            const size_t k = subrowAt(static_cast<int64_t>(region.ymin + r) * S + s);
            weight += k < subrows ? subrowCrossings[k] : 0;
        }
        before[static_cast<size_t>(r) + 1] = before[static_cast<size_t>(r)] + weight;
    }
    const int wanted = std::min(workers * kSweepBandsPerWorker, rows / kSweepBandRows);
    std::vector<int32_t> cuts{region.ymin};
    for (int k = 1; k < wanted; ++k) {
        const int64_t share = before.back() * k / wanted;
        const auto at = std::lower_bound(before.begin(), before.end(), share) - before.begin();
        const int32_t y = region.ymin + static_cast<int32_t>(at);
        if (y > cuts.back() && y < region.ymax)
            cuts.push_back(y);
    }
    cuts.push_back(region.ymax);
    const size_t bands = cuts.size() - 1;
    // A band sweeps the pieces that join within it (the first band also
    // those joining above it) and those from the bands above that reach
    // into it, still in the order of the sort. First each band finds which
    // of its own reach below it.
    auto ownPieces = [&](size_t k) {
        const size_t a = k == 0 ? 0 : subrowStart[subrowAt(static_cast<int64_t>(cuts[k]) * S)];
        return std::make_pair(a, static_cast<size_t>(subrowStart[subrowAt(static_cast<int64_t>(cuts[k + 1]) * S)]));
    };
    std::vector<std::vector<int32_t>> reaching(bands);
    RasterRunJobs(bands, workers, [&](size_t k) {
        const auto [a, b] = ownPieces(k);
        const double bottom = static_cast<double>(cuts[k + 1]) * S;
        std::vector<int32_t> reach;   // the thread's own, as in AddEdges
        for (size_t i = a; i < b; ++i) {
            if (pieces[i].yBot > bottom && involved(pieces[i]))
                reach.push_back(static_cast<int32_t>(i));
        }
        reaching[k].swap(reach);
    });
    RasterRunJobs(bands, workers, [&](size_t k) {
        const double top = static_cast<double>(cuts[k]) * S;
        std::vector<int32_t> order;
        for (size_t j = 0; j < k; ++j) {
            for (int32_t i : reaching[j]) {
                if (pieces[static_cast<size_t>(i)].yBot > top)
                    order.push_back(i);
            }
        }
        const auto [a, b] = ownPieces(k);
        for (size_t i = a; i < b; ++i) {
            if (pieces[i].yBot > top && involved(pieces[i]))
                order.push_back(static_cast<int32_t>(i));
        }
        if (order.empty())
            return;
        RasterTarget band = target;
        band.region.ymin = cuts[k];
        band.region.ymax = cuts[k + 1];
        std::vector<ColourState> own(state);
        Sweep sweep(*this, band, own);
        sweep.Run(order);
    });
}

// ---------------------------------------------------------------------------
// CRaster.

void CRaster::SetFoldsPiecesLeftOfClip(bool on)
{
    g_foldsLeftPieces.store(on, std::memory_order_relaxed);
}

bool CRaster::FoldsPiecesLeftOfClip()
{
    return g_foldsLeftPieces.load(std::memory_order_relaxed);
}

void CRaster::SetRewalksChangedStretch(bool on)
{
    g_rewalksChangedStretch.store(on, std::memory_order_relaxed);
}

bool CRaster::RewalksChangedStretch()
{
    return g_rewalksChangedStretch.load(std::memory_order_relaxed);
}

void CRaster::SetAddsJoiningShapes(bool on)
{
    g_addsJoiningShapes.store(on, std::memory_order_relaxed);
}

bool CRaster::AddsJoiningShapes()
{
    return g_addsJoiningShapes.load(std::memory_order_relaxed);
}

void CRaster::SetBuildsAlikeSubScanlinesOnce(bool on)
{
    g_buildsAlikeSubScanlinesOnce.store(on, std::memory_order_relaxed);
}

bool CRaster::BuildsAlikeSubScanlinesOnce()
{
    return g_buildsAlikeSubScanlinesOnce.load(std::memory_order_relaxed);
}

void CRaster::SetWalksWhereLeavingShapesShowed(bool on)
{
    g_walksWhereLeavingShapesShowed.store(on, std::memory_order_relaxed);
}

bool CRaster::WalksWhereLeavingShapesShowed()
{
    return g_walksWhereLeavingShapesShowed.load(std::memory_order_relaxed);
}

void CRaster::SetSharesStackFloors(bool on)
{
    g_sharesStackFloors.store(on, std::memory_order_relaxed);
}

bool CRaster::SharesStackFloors()
{
    return g_sharesStackFloors.load(std::memory_order_relaxed);
}

void CRaster::SetWidelyFillsSpans(bool on)
{
    g_widelyFillsSpans.store(on, std::memory_order_relaxed);
}

bool CRaster::WidelyFillsSpans()
{
    return g_widelyFillsSpans.load(std::memory_order_relaxed);
}

void CRaster::SetKeepsTablesBetweenPaints(bool on)
{
    g_keepsTables.store(on, std::memory_order_relaxed);
}

bool CRaster::KeepsTablesBetweenPaints()
{
    return g_keepsTables.load(std::memory_order_relaxed);
}

void CRaster::SetRebuildsChangedStretchOfRows(bool on)
{
    g_rebuildsChangedStretch.store(on, std::memory_order_relaxed);
}

bool CRaster::RebuildsChangedStretchOfRows()
{
    return g_rebuildsChangedStretch.load(std::memory_order_relaxed);
}

void CRaster::SetRepeatsRowSteps(bool on)
{
    g_repeatsRowSteps.store(on, std::memory_order_relaxed);
}

bool CRaster::RepeatsRowSteps()
{
    return g_repeatsRowSteps.load(std::memory_order_relaxed);
}

void CRaster::SetKnowsWholeSets(bool on)
{
    g_knowsWholeSets.store(on, std::memory_order_relaxed);
}

bool CRaster::KnowsWholeSets()
{
    return g_knowsWholeSets.load(std::memory_order_relaxed);
}

void CRaster::SetKeepsHelperThreads(bool on)
{
    g_keptHelpers.store(on, std::memory_order_relaxed);
}

bool CRaster::KeepsHelperThreads()
{
    return g_keptHelpers.load(std::memory_order_relaxed);
}

CRaster::CRaster() = default;
CRaster::~CRaster() = default;

void CRaster::Attach(CBitBuffer* bits, const SRECT* clip, int factor)
{
    bits_ = bits;
    subPixelFactor = factor == 4 ? 4 : 1;
    clip_ = SRECT{0, 0, 0, 0};
    if (!bits || !bits->BitsValid())
        return;
    SRECT whole{0, bits->width(), 0, bits->height()};
    if (!clip) {
        clip_ = whole;
        return;
    }
    SRECT r;
    if (RectIntersect(clip, &whole, &r) && r.xmax > r.xmin && r.ymax > r.ymin)
        clip_ = r;
}

void CRaster::BeginPaint()
{
    ++paintSerial_;
    if (paint_) {
        paint_->runsUsed = 0;
        paint_->colours.clear();
        return;
    }
    paint_.reset(new (std::nothrow) RasterPaint(this));
}

void CRaster::AddEdges(REdge* edges)
{
    if (!paint_)
        BeginPaint();
    if (!paint_)
        return;
    paint_->TakeSparePieces();
    try {
        paint_->AddEdges(edges);
    } catch (const std::bad_alloc&) {
        // What could not be stored is not painted.
    }
}

void CRaster::PaintBits()
{
    if (paint_ && bits_ && bits_->BitsValid() && clip_.xmax > clip_.xmin && clip_.ymax > clip_.ymin) {
        try {
            paint_->Paint();
        } catch (const std::bad_alloc&) {
            // A paint that runs out of memory stops where it is.
        }
    }
    BeginPaint();
}

int CRaster::PieceCount() const
{
    return paint_ ? static_cast<int>(paint_->PieceCount()) : 0;
}

void CRaster::FillBackground(SRGB color)
{
    background_ = rasterpx::Premultiply(color);
    if (!bits_ || !bits_->BitsValid())
        return;
    for (int32_t y = clip_.ymin; y < clip_.ymax; ++y) {
        uint32_t* row = bits_->Row(y);
        std::fill(row + clip_.xmin, row + clip_.xmax, background_);
    }
}
