/*
 * Checks that a null output pulls the frames its clock calls for, and that OpenOutput falls back
 * to a null output when no device starts. Both tests read a global clock set by hand, so they need
 * neither audio hardware nor waiting. The source numbers its frames, which lets the first test
 * check their order as well as their count.
 */
#include "nubraui/audio/Audio.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int64_t gAudioTestNowMs = 0;

// Counts what it renders: frame n holds n in both channels.
class CountingAudioSource : public nubraui::audio::Source {
public:
    void Render(int16_t* out, int frames) override
    {
        for (int i = 0; i < frames; ++i, ++rendered) {
            out[2 * i] = static_cast<int16_t>(rendered);
            out[2 * i + 1] = static_cast<int16_t>(rendered);
        }
    }
    int64_t rendered = 0;
};

} // namespace

TEST(AudioOutputTest, NullOutputPullsAtTheClocksPace)
{
    // Starting away from zero shows that the time counts from Start.
    gAudioTestNowMs = 500;
    CountingAudioSource source;
    nubraui::audio::NullOutput output([] { return gAudioTestNowMs; });
    std::vector<int16_t> seen;
    output.observer = [&](const int16_t* samples, int frames) { seen.insert(seen.end(), samples, samples + 2 * frames); };
    ASSERT_TRUE(output.Start(&source));
    EXPECT_EQ(output.ElapsedMs(), 0);
    // The rows build on each other and hold totals since Start. After the step back to 505 the
    // clock counts on from there: 1505 adds 1000 ms, not 995, and 1010 ms at 44.1 frames are
    // 44541.
    struct Step {
        int64_t now, elapsed, frames;
    } steps[] = {
        {501, 1, 44},        // 44.1 frames: the tenth waits
        {510, 10, 441},      // exact again
        {505, 10, 441},      // a clock going back pulls nothing
        {1505, 1010, 44541}, // a whole second more
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.now);
        gAudioTestNowMs = step.now;
        EXPECT_EQ(output.ElapsedMs(), step.elapsed);
        EXPECT_EQ(source.rendered, step.frames);
    }
    ASSERT_EQ(seen.size(), static_cast<size_t>(2 * source.rendered));
    // Two samples make a frame, hence i / 2. The odd stride visits both channels, and the cast
    // wraps past 32767 just as the source's does.
    for (size_t i = 0; i < seen.size(); i += 997)
        EXPECT_EQ(seen[i], static_cast<int16_t>(i / 2));
    output.Stop();
    gAudioTestNowMs = 9000;
    output.Pump();
    EXPECT_EQ(source.rendered, 44541);
}

TEST(AudioOutputTest, OpenOutputFallsBackToTheNullOutput)
{
    CountingAudioSource source;
    struct Case {
        const char* name;
        bool factory, starts, expectNull;
    } cases[] = {{"no device", false, false, true}, {"fails to open", true, false, true}, {"device", true, true, false}};
    // Keeps the default IsNull, which is how the test tells it from the null output.
    struct FakeDevice : nubraui::audio::Output {
        explicit FakeDevice(bool starts) : starts(starts) {}
        bool Start(nubraui::audio::Source*) override { return starts; }
        void Stop() override {}
        int64_t ElapsedMs() override { return 7; }
        bool starts;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.factory) {
            const bool starts = c.starts;
            nubraui::audio::SetOutputFactory([starts] { return std::make_unique<FakeDevice>(starts); });
        } else {
            nubraui::audio::SetOutputFactory({});
        }
        auto output = nubraui::audio::OpenOutput(&source, [] { return gAudioTestNowMs; });
        ASSERT_TRUE(output);
        EXPECT_EQ(output->IsNull(), c.expectNull);
    }
    // The factory is global: clearing it leaves no fake device to later tests.
    nubraui::audio::SetOutputFactory({});
}
