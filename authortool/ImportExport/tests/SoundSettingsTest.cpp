/*
 * Checks how CSoundSettings turns a code and parameter pair into a compression kind, control
 * values and summary text, and back into a pair. Tables of pairs go through a shared helper that
 * loads the item's pair and runs DummyDoModal, after which the tests compare the normalised pair,
 * the texts and what the getters answer. Later tests change values through the setters or the
 * panel and encode again with UpdateSettings, OnSettingChanges or OnSelchangeCompression. The last
 * test swaps in another Localizer while the texts are built.
 */
#include "ImportExport/SoundSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "Utility/Localizer.h"

namespace {

// One row: the mode and pair that go in, then the kind, summary and pair expected once they have
// been read. The out pair differs from the input where reading normalises it, as when 7, 2 becomes
// 7, 3.
struct SoundSettingsCase {
    const char* name;
    bool publish;
    int32_t code, param;
    int kind;
    const char* info;
    int32_t outCode, outParam;
};

// A pair read and normalised as a summary or a script reads it: the item's
// pair is also its default pair.
CSoundSettings SoundSettingsOf(bool publish, int32_t code, int32_t param)
{
    CSoundSettings s;
    // The mode has to be set before the pair is read, because the same number means different
    // things in each. ADPCM parameter 7 is 44 kHz mono when publishing, but 11 kHz stereo for an
    // item.
    s.publishMode = publish;
    s.copyValues = true;
    s.code = s.defaultCode = code;
    s.param = s.defaultParam = param;
    s.DummyDoModal();
    return s;
}

TEST(SoundSettings, PairsDecodeToKindSummaryAndNormalisedPair)
{
    // For raw and ADPCM rows an item's parameter is 4 * rate + 2, plus 1 for stereo, and the
    // publish one is 2 * rate + 1, plus 1 for stereo, with rates 0 to 3 for 5, 11, 22 and 44 kHz.
    // So 44 kHz mono is 14 or 7. For MP3 the parameter is 2 * quality, plus 1 for mono: 7, 2 is
    // quality 1 in stereo, and forcing mono makes it 3.
    const SoundSettingsCase cases[] = {
        {"item default", false, -1, -1, 0, "Default", -1, -1},
        {"item default with its own parameter", false, -1, 10, 0, "Default", -1, 10},
        {"item with a negative parameter", false, 6, -1, 0, "Default", 6, -1},
        {"publish default is ADPCM", true, -1, -1, 1, "ADPCM, 22 kHz, 4 bit, Mono", 4, 5},
        {"publish disable", true, 0, 0, 0, "Disable", 0, 0},
        {"item 0, 0 keeps the kind", false, 0, 0, 0, "Default", -1, -1},
        {"16 kbps forces mono", false, 7, 2, 2, "MP3, 16 kbps, Mono", 7, 3},
        {"publish stream default", true, 7, 1, 2, "MP3, 16 kbps, Mono", 7, 1},
        {"MP3 56 kbps best stereo", false, 12, 4, 2, "MP3, 56 kbps, Stereo", 12, 4},
        {"ADPCM item", false, 4, 14, 1, "ADPCM, 44 kHz, 4 bit, Mono", 4, 14},
        {"ADPCM publish", true, 4, 7, 1, "ADPCM, 44 kHz, 4 bit, Mono", 4, 7},
        {"ADPCM 5 bit stereo publish", true, 5, 4, 1, "ADPCM, 11 kHz, 5 bit, Stereo", 5, 4},
        {"raw item stereo", false, 0, 15, 3, "Raw, 44 kHz, Stereo", 0, 15},
        {"raw publish mono", true, 0, 1, 3, "Raw, 5 kHz, Mono", 0, 1},
        {"speech", false, 18, 6, 4, "Speech, 11 kHz, Mono", 18, 6},
        {"speech of a stereo parameter", false, 18, 7, 4, "Speech, 11 kHz, Mono", 18, 6},
        {"speech publish", true, 18, 3, 4, "Speech, 11 kHz, Mono", 18, 3},
        {"speech at 8 kHz has no kind text", false, 19, 2, 5, ", 5 kHz, Mono", 19, 2},
    };
    for (const SoundSettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CSoundSettings s = SoundSettingsOf(c.publish, c.code, c.param);
        // The kind is checked twice, in the panel the dialog code works on and through the getter
        // a script uses, so the two can't drift apart.
        EXPECT_EQ(s.panel[CSoundSettings::kCompression], c.kind);
        EXPECT_EQ(s.info.ToUtf8(), c.info);
        EXPECT_EQ(s.code, c.outCode);
        EXPECT_EQ(s.param, c.outParam);
        EXPECT_EQ(s.getCompression(), c.kind);
    }
}

TEST(SoundSettings, PublishModeEncodesTheFormatNumberPlusOne)
{
    CSoundSettings s = SoundSettingsOf(false, 4, 14);
    EXPECT_EQ(s.kindText.ToUtf8(), "ADPCM");
    EXPECT_EQ(s.sampleRateText.ToUtf8(), "44 kHz");
    EXPECT_EQ(s.adpcmBitsText.ToUtf8(), "4 bit");
    s.publishMode = true;
    // Encodes the current values again in the new mode: rate 3 in mono was 4 * 3 + 2 = 14 and
    // becomes 2 * 3 + 1 = 7.
    s.OnSettingChanges();
    EXPECT_EQ(s.code, 4);
    EXPECT_EQ(s.param, 7);
    // The script's encoding is always the item form.
    s.UpdateSettings();
    EXPECT_EQ(s.code, 4);
    EXPECT_EQ(s.param, 14);
}

// Which controls a kind offers: getters answer -1 for a disabled value and
// setters refuse a disabled or locked one, changing nothing.
TEST(SoundSettings, SettersAndGettersFollowTheEnabledAndChangeableValues)
{
    // The set columns are the results expected from the setters, and the last three are getter
    // answers, where -1 means the value is disabled.
    struct Case {
        const char* name;
        int32_t code, param;
        bool mp3Source, useImported;
        bool setMono, setRate, setMp3Rate, setQuality, setDocumentMp3;
        int mono, documentMp3, mp3Rate;
    };
    const Case cases[] = {
        {"imported MP3 quality kept", 8, 1, true, true, false, false, false, false, true, -1, 1, -1},
        {"MP3 of an MP3 source", 8, 1, true, false, true, false, true, true, true, 1, 0, 2},
        {"MP3 of another source", 8, 0, false, false, true, false, true, true, false, 0, -1, 2},
        {"MP3 at 16 kbps locks mono", 7, 0, false, false, false, false, true, true, false, 1, -1, 1},
        {"speech locks mono", 18, 6, false, false, false, true, false, false, false, 1, -1, -1},
        {"speech at 8 kHz has no rate", 19, 2, false, false, false, false, false, false, false, 1, -1, -1},
        {"default offers nothing", -1, -1, true, true, false, false, false, false, false, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSoundSettings s;
        s.copyValues = true;
        s.code = s.defaultCode = c.code;
        s.param = s.defaultParam = c.param;
        s.isMp3Source = c.mp3Source;
        s.useImportedMp3 = c.useImported;
        s.DummyDoModal();
        EXPECT_EQ(s.getStereoToMono(), c.mono);
        EXPECT_EQ(s.getDocumentMp3(), c.documentMp3);
        EXPECT_EQ(s.getMp3Rate(), c.mp3Rate);
        // The MP3 rows have parameter 0 or 1, which is quality 0 either way, so an enabled getter
        // answers 0.
        EXPECT_EQ(s.getMp3Quality(), c.setQuality ? 0 : -1);
        // Taken from the raw values, because a getter answers -1 for a disabled value and would
        // hide a change to it.
        const int before[] = {s.values[CSoundSettings::kStereoToMono], s.values[CSoundSettings::kSampleRate],
                              s.values[CSoundSettings::kMp3Rate], s.values[CSoundSettings::kMp3Quality]};
        // Passes the opposite of the present value, so a setter that wrongly went through would
        // show. It runs before the rate is raised to 9, since in the 16 kbps row it is the low
        // rate that locks mono.
        EXPECT_EQ(s.setStereoToMono(!s.values[CSoundSettings::kStereoToMono]), c.setMono);
        EXPECT_EQ(s.setSampleRate(3), c.setRate);
        EXPECT_EQ(s.setMp3Rate(9), c.setMp3Rate);
        EXPECT_EQ(s.setMp3Quality(2), c.setQuality);
        // No row is ADPCM, so the bits are refused in each.
        EXPECT_EQ(s.setAdpcmBits(1), false);
        if (!c.setMono) {
            EXPECT_EQ(s.values[CSoundSettings::kStereoToMono], before[0]);
        }
        if (!c.setRate) {
            EXPECT_EQ(s.values[CSoundSettings::kSampleRate], before[1]);
        }
        if (!c.setMp3Rate) {
            EXPECT_EQ(s.values[CSoundSettings::kMp3Rate], before[2]);
        }
        if (!c.setQuality) {
            EXPECT_EQ(s.values[CSoundSettings::kMp3Quality], before[3]);
        }
        const bool imported = s.useImportedMp3;
        EXPECT_EQ(s.setDocumentMp3(!imported), c.setDocumentMp3);
        EXPECT_EQ(s.useImportedMp3, c.setDocumentMp3 ? !imported : imported);
    }
}

TEST(SoundSettings, UpdateSettingsEncodesTheAccessorValues)
{
    // MP3 56 kbps stereo: to 112 kbps best, still stereo.
    CSoundSettings mp3 = SoundSettingsOf(false, 12, 0);
    ASSERT_TRUE(mp3.setMp3Rate(9));
    ASSERT_TRUE(mp3.setMp3Quality(2));
    mp3.UpdateSettings();
    // The MP3 code is 6 plus the rate index, so index 9 gives 15. Quality 2 in stereo gives
    // parameter 4.
    EXPECT_EQ(mp3.code, 15);
    EXPECT_EQ(mp3.param, 4);
    // Down to 8 kbps: mono is forced in the accessor values.
    ASSERT_TRUE(mp3.setMp3Rate(0));
    mp3.UpdateSettings();
    EXPECT_EQ(mp3.code, 6);
    // Quality 2 is kept from the step before: 2 * 2, plus 1 for the forced mono, is 5.
    EXPECT_EQ(mp3.param, 5);
    EXPECT_EQ(mp3.getStereoToMono(), 1);

    // ADPCM 44 kHz mono 4 bit: 11 kHz stereo 2 bit.
    CSoundSettings adpcm = SoundSettingsOf(false, 4, 14);
    ASSERT_TRUE(adpcm.setSampleRate(1));
    ASSERT_TRUE(adpcm.setStereoToMono(false));
    ASSERT_TRUE(adpcm.setAdpcmBits(0));
    adpcm.UpdateSettings();
    // The ADPCM code is 2 plus the bits index, here 0. The parameter is 4 * 1 + 2, plus 1 for
    // stereo, which is 7.
    EXPECT_EQ(adpcm.code, 2);
    EXPECT_EQ(adpcm.param, 7);
    // The script picks Default: the item was not default, so -1, -1.
    ASSERT_TRUE(adpcm.setCompression(0));
    adpcm.UpdateSettings();
    EXPECT_EQ(adpcm.code, -1);
    EXPECT_EQ(adpcm.param, -1);
}

// Back to Default in item mode: an item that was default gets its own pair
// back, another -1, -1.
TEST(SoundSettings, DefaultRestoresTheItemsOwnDefaultPair)
{
    // The default columns hold the pair expected after the return to Default. They are not inputs:
    // the helper makes the item's own pair its default, so 4, 14 starts with that default and
    // still ends as -1, -1.
    struct Case {
        const char* name;
        int32_t code, param;
        int32_t defaultCode, defaultParam;
    };
    const Case cases[] = {
        {"negative code", -1, 10, -1, 10},
        {"negative parameter", 9, -1, 9, -1},
        {"not default before", 4, 14, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSoundSettings s = SoundSettingsOf(false, c.code, c.param);
        // Going through Raw first overwrites the code, so the pair found later must have been
        // restored and can't be a leftover.
        s.panel[CSoundSettings::kCompression] = CSoundSettings::kKindRaw;
        s.OnSelchangeCompression();
        EXPECT_EQ(s.code, 0);
        // Only the kind is compared, as the rate and channels that follow it depend on the row.
        EXPECT_EQ(s.info.ToUtf8().substr(0, 5), "Raw, ");
        s.panel[CSoundSettings::kCompression] = CSoundSettings::kKindDefault;
        s.OnSelchangeCompression();
        EXPECT_EQ(s.code, c.defaultCode);
        EXPECT_EQ(s.param, c.defaultParam);
        EXPECT_EQ(s.info.ToUtf8(), "Default");
        EXPECT_EQ(s.getSampleRate(), -1);
    }
}

TEST(SoundSettings, OutOfTableIndicesKeepTheirValuesAndHaveNoText)
{
    // Code 1 is no kind's code: ADPCM with bits index -1.
    CSoundSettings s = SoundSettingsOf(false, 1, 6);
    // The index is the code minus 2, so code 1 falls just below the table.
    EXPECT_EQ(s.panel[CSoundSettings::kAdpcmBits], -1);
    EXPECT_EQ(s.adpcmBitsText.ToUtf8(), "");
    // An empty text keeps its place between the separators.
    EXPECT_EQ(s.info.ToUtf8(), "ADPCM, 11 kHz, , Mono");
    EXPECT_EQ(s.code, 1);
    // A kind outside the list must leave the pair as it was, here 1, 6.
    s.panel[CSoundSettings::kCompression] = 9;
    s.OnSelchangeCompression();
    EXPECT_EQ(s.code, 1);
    EXPECT_EQ(s.param, 6);
    EXPECT_EQ(CSoundSettings::Mp3RateText(12).ToUtf8(), "");
    EXPECT_EQ(CSoundSettings::KindText(-1, false).ToUtf8(), "");
}

class SoundSettingsLocalizer : public Localizer {
public:
    std::optional<std::u16string> Lookup(std::string_view key) const override
    {
        if (key == "$$$/Compression/Mp3")
            return u"MPEG-3";
        if (key == "$$$/IDS_STEREO")
            return u"Stéréo";
        if (key == "$$$/Mp3Rate/56kbps")
            return u"56 kbit/s";
        // Other keys have no translation here, which leaves the built-in English text, such as
        // "Best" for the quality.
        return std::nullopt;
    }
};

TEST(SoundSettings, TextsAreLocalised)
{
    SoundSettingsLocalizer localizer;
    // The previous localizer is put back before the checks, so a failing one can't leave a pointer
    // to this local object behind. The texts were already built by then and stay translated.
    const Localizer* previous = SetLocalizer(&localizer);
    const CSoundSettings s = SoundSettingsOf(false, 12, 4);
    SetLocalizer(previous);
    EXPECT_EQ(s.info.ToUtf8(), "MPEG-3, 56 kbit/s, Stéréo");
    EXPECT_EQ(s.mp3QualityText.ToUtf8(), "Best");
}

} // namespace
