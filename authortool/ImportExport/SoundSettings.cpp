/*
 * Translates between a stored compression pair and the values of a compression panel. Decoding
 * runs in a chain: InitSoundSetting fills `panel`, OnSelchangeCompression sets the flags for the
 * kind, OnSettingChanges encodes the pair again, and UpdateInfo writes the summary, so merely
 * decoding can rewrite `code` and `param`. The mode, the pair and the MP3 flags must therefore be
 * set before the chain starts. The setters and getters work on the separate `values` array, which
 * reaches the pair only through UpdateSettings and is filled from `panel` only when `copyValues`
 * is set.
 */
#include "ImportExport/SoundSettings.h"

#include <algorithm>
#include <iterator>

#include "Utility/CStringZ.h"

namespace {

// The localised text of a table entry; empty outside the table.
template <size_t N>
CString SoundSettingsTableText(const char* const (&keys)[N], int index)
{
    CStringZ text;
    // The index is tested for being negative before the cast, which would turn -1 into a huge
    // number. A null entry also gives an empty text.
    if (index >= 0 && static_cast<size_t>(index) < N && keys[index])
        text.LoadString(keys[index]);
    return text;
}

// Indexed by Kind, so the order must follow that enum. Entry 0 is null because KindText chooses
// that text by mode.
constexpr const char* kSoundSettingsKindKeys[] = {
    nullptr, "$$$/Compression/Adpcm=ADPCM", "$$$/Compression/Mp3=MP3", "$$$/Compression/Raw=Raw",
    "$$$/Compression/Speech=Speech", nullptr,
};
// Index 0 stands for 2 bits; EncodePair adds kCodeAdpcm2 to the index to get the code.
constexpr const char* kSoundSettingsAdpcmKeys[] = {
    "$$$/AdpcmBits/2bit=2 bit",
    "$$$/AdpcmBits/3bit=3 bit",
    "$$$/AdpcmBits/4bit=4 bit",
    "$$$/AdpcmBits/5bit=5 bit",
};
constexpr const char* kSoundSettingsRateKeys[] = {
    "$$$/SampleRate/5kHz=5 kHz",
    "$$$/SampleRate/11kHz=11 kHz",
    "$$$/SampleRate/22kHz=22 kHz",
    "$$$/SampleRate/44kHz=44 kHz",
};
// The index is the code minus kCodeMp3First, so code 6 is 8 kbps and code 17 is 160 kbps.
// Inserting an entry would shift the meaning of stored codes.
constexpr const char* kSoundSettingsMp3RateKeys[] = {
    "$$$/Mp3Rate/8kbps=8 kbps",     "$$$/Mp3Rate/16kbps=16 kbps",   "$$$/Mp3Rate/20kbps=20 kbps",
    "$$$/Mp3Rate/24kbps=24 kbps",   "$$$/Mp3Rate/32kbps=32 kbps",   "$$$/Mp3Rate/48kbps=48 kbps",
    "$$$/Mp3Rate/56kbps=56 kbps",   "$$$/Mp3Rate/64kbps=64 kbps",   "$$$/Mp3Rate/80kbps=80 kbps",
    "$$$/Mp3Rate/112kbps=112 kbps", "$$$/Mp3Rate/128kbps=128 kbps", "$$$/Mp3Rate/160kbps=160 kbps",
};
constexpr const char* kSoundSettingsQualityKeys[] = {
    "$$$/Mp3Quality/Fast=Fast",
    "$$$/Mp3Quality/Medium=Medium",
    "$$$/Mp3Quality/Best=Best",
};

} // namespace

CSoundSettings::CSoundSettings()
{
    Initialize();
}

CSoundSettings::~CSoundSettings() = default;

// Called from the constructor, where a derived class's override is not reached yet. The panel
// values, accessor values and texts are left as they are.
void CSoundSettings::Initialize()
{
    code = param = defaultCode = defaultParam = 0;
    isMp3Source = useImportedMp3 = publishMode = publishEvent = publishStream = copyValues = false;
    for (int i = 0; i < kValueCount; ++i)
        enabled[i] = changeable[i] = true;
}

CString CSoundSettings::KindText(int kind, bool publish)
{
    if (kind == kKindDefault) {
        CStringZ text;
        text.LoadString(publish ? "$$$/Compression/Disable=Disable" : "$$$/Compression/Default=Default");
        return text;
    }
    return SoundSettingsTableText(kSoundSettingsKindKeys, kind);
}

CString CSoundSettings::AdpcmBitsText(int index)
{
    return SoundSettingsTableText(kSoundSettingsAdpcmKeys, index);
}

CString CSoundSettings::SampleRateText(int index)
{
    return SoundSettingsTableText(kSoundSettingsRateKeys, index);
}

CString CSoundSettings::Mp3RateText(int index)
{
    return SoundSettingsTableText(kSoundSettingsMp3RateKeys, index);
}

CString CSoundSettings::Mp3QualityText(int index)
{
    return SoundSettingsTableText(kSoundSettingsQualityKeys, index);
}

CString CSoundSettings::ChannelsText(bool mono)
{
    CStringZ text;
    text.LoadString(mono ? "$$$/IDS_MONO=Mono" : "$$$/IDS_STEREO=Stereo");
    return text;
}

void CSoundSettings::InitSoundSetting()
{
    // Starting values for whatever the pair does not hold: 64 kbps, fast quality, 22 kHz, 4 bit,
    // mono. An MP3 pair, for instance, says nothing of the sample rate.
    panel[kMp3Rate] = 7;
    panel[kMp3Quality] = 0;
    panel[kSampleRate] = 2;
    panel[kAdpcmBits] = 2;
    panel[kStereoToMono] = 1;
    if (code < 0 || param < 0) {
        panel[kCompression] = publishMode ? kKindAdpcm : kKindDefault;
    } else if (publishMode && param == 0 && code <= 5) {
        panel[kCompression] = kKindDefault;
    } else {
        int bits, rate, mono;
        if (publishMode) {
            // Publish parameter 6 gives rate (6 - 1) / 2 = 2 and mono 0, which is 22 kHz stereo.
            // Item parameter 11 (8 + 2 + 1) gives the same: (11 >> 2) & 3 = 2, with the low bit
            // set for stereo. Note that the low bit means mono in publish mode and stereo in item
            // mode.
            bits = code == 0 ? 0 : code - 2;
            rate = (param - 1) / 2;
            mono = param & 1;
        } else {
            bits = code - 2;
            rate = (param >> 2) & 3;
            mono = (param & 1) ? 0 : 1;
        }
        // The codes are tested from the highest down, because the MP3 test has no upper bound and
        // would also take the speech codes.
        if (code >= kCodeSpeech8k) {
            panel[kCompression] = kKindSpeech8k;
            panel[kSampleRate] = rate;
        } else if (code == kCodeSpeech) {
            panel[kCompression] = kKindSpeech;
            panel[kSampleRate] = rate;
        } else if (code >= kCodeMp3First) {
            panel[kCompression] = kKindMp3;
            panel[kMp3Rate] = code - kCodeMp3First;
            // Parameter 5 gives quality 2 (best) and mono 1.
            panel[kMp3Quality] = param >> 1;
            panel[kStereoToMono] = param & 1;
        } else if (param > 0) {
            panel[kCompression] = code == kCodeRaw ? kKindRaw : kKindAdpcm;
            panel[kSampleRate] = rate;
            panel[kStereoToMono] = mono;
            if (code != kCodeRaw)
                panel[kAdpcmBits] = bits;
        }
        // An item's code up to 5 without a parameter leaves the kind as it was.
    }
    OnSelchangeCompression();
}

void CSoundSettings::OnSelchangeCompression()
{
    if (!publishMode)
        enabled[kDocumentMp3] = false;
    switch (panel[kCompression]) {
    case kKindNone:
    case kKindDefault:
        for (Value v : {kStereoToMono, kDocumentMp3, kAdpcmBits, kSampleRate, kMp3Rate, kMp3Quality})
            enabled[v] = false;
        break;
    case kKindAdpcm:
        enabled[kSampleRate] = enabled[kAdpcmBits] = enabled[kStereoToMono] = true;
        enabled[kMp3Rate] = enabled[kMp3Quality] = enabled[kDocumentMp3] = false;
        break;
    case kKindMp3: {
        bool controls = true;
        if (publishMode) {
            enabled[kDocumentMp3] = false;
        } else {
            // The imported-quality choice is offered only for a sound that came from an MP3 file.
            // While it is on, bit rate, quality and mono are disabled.
            if (isMp3Source) {
                enabled[kDocumentMp3] = true;
                panel[kDocumentMp3] = useImportedMp3 ? 1 : 0;
            }
            controls = !useImportedMp3;
        }
        enabled[kMp3Rate] = enabled[kMp3Quality] = enabled[kStereoToMono] = controls;
        enabled[kAdpcmBits] = enabled[kSampleRate] = false;
        break;
    }
    case kKindRaw:
        enabled[kSampleRate] = enabled[kStereoToMono] = true;
        enabled[kAdpcmBits] = enabled[kMp3Rate] = enabled[kMp3Quality] = enabled[kDocumentMp3] = false;
        break;
    case kKindSpeech:
    case kKindSpeech8k:
        enabled[kStereoToMono] = true;
        // OnSettingChanges sets this flag back to true and EncodePair then clears it again for
        // speech, so the lock that lasts is the one made there.
        changeable[kStereoToMono] = false;
        panel[kStereoToMono] = 1;
        enabled[kSampleRate] = panel[kCompression] == kKindSpeech;
        enabled[kAdpcmBits] = enabled[kMp3Rate] = enabled[kMp3Quality] = enabled[kDocumentMp3] = false;
        break;
    default:
        break;
    }
    OnSettingChanges();
}

// Writes `code` and `param` from `v`, and may also change `v`, since some kinds force mono.
// `lockMono` decides whether the force also makes that value unchangeable. A kind outside the
// cases leaves the pair alone.
void CSoundSettings::EncodePair(int* v, bool publish, bool lockMono)
{
    const auto forceMono = [&] {
        v[kStereoToMono] = 1;
        if (lockMono)
            changeable[kStereoToMono] = false;
    };
    switch (v[kCompression]) {
    case kKindDefault:
        if (publish) {
            code = param = 0;
        } else if (defaultCode < 0 || defaultParam < 0) {
            code = defaultCode;
            param = defaultParam;
        } else {
            code = param = -1;
        }
        break;
    case kKindAdpcm:
    case kKindRaw: {
        const int stereo = v[kStereoToMono] ? 0 : 1;
        // 22 kHz (index 2) in stereo gives 2 * 2 + 1 + 1 = 6 for publishing and 2 * 4 + 2 + 1 = 11
        // for an item.
        param = publish ? v[kSampleRate] * 2 + 1 + stereo : v[kSampleRate] * 4 + 2 + stereo;
        code = v[kCompression] == kKindAdpcm ? v[kAdpcmBits] + kCodeAdpcm2 : kCodeRaw;
        break;
    }
    case kKindMp3:
        // The bit rates 8 and 16 kbps are mono only. This must come before `param` is built, which
        // reads the mono value: best quality at 8 kbps gives 2 * 2 + 1 = 5 even if stereo was
        // chosen.
        if (v[kMp3Rate] == 0 || v[kMp3Rate] == 1)
            forceMono();
        param = v[kMp3Quality] * 2 + (v[kStereoToMono] ? 1 : 0);
        code = v[kMp3Rate] + kCodeMp3First;
        break;
    case kKindSpeech:
    case kKindSpeech8k:
        param = publish ? v[kSampleRate] * 2 + 1 : v[kSampleRate] * 4 + 2;
        code = v[kCompression] == kKindSpeech ? kCodeSpeech : kCodeSpeech8k;
        forceMono();
        break;
    default:
        break;
    }
}

void CSoundSettings::OnSettingChanges()
{
    // Lifts the lock left by an earlier kind or bit rate; EncodePair sets it again where it still
    // applies.
    changeable[kStereoToMono] = true;
    EncodePair(panel, publishMode, true);
    UpdateInfo();
}

void CSoundSettings::UpdateSettings()
{
    EncodePair(values, false, false);
}

void CSoundSettings::Index2Text()
{
    kindText = KindText(panel[kCompression], publishMode);
    mp3RateText = Mp3RateText(panel[kMp3Rate]);
    sampleRateText = SampleRateText(panel[kSampleRate]);
    mp3QualityText = Mp3QualityText(panel[kMp3Quality]);
    adpcmBitsText = AdpcmBitsText(panel[kAdpcmBits]);
}

void CSoundSettings::UpdateInfo()
{
    // Done before the early return, so the accessor values follow the panel even when there is no
    // kind to describe.
    if (copyValues)
        std::copy(std::begin(panel), std::end(panel), std::begin(values));
    info = CString();
    const int kind = panel[kCompression];
    if (kind < 0)
        return;
    // The texts of the current values, even where Index2Text has not run yet.
    CString line = KindText(kind, publishMode);
    if (kind == kKindDefault) {
        info = line;
        return;
    }
    line += u", ";
    if (kind == kKindMp3) {
        line += Mp3RateText(panel[kMp3Rate]);
        line += u", ";
    } else {
        line += SampleRateText(panel[kSampleRate]);
        line += u", ";
        if (kind == kKindAdpcm) {
            line += AdpcmBitsText(panel[kAdpcmBits]);
            line += u", ";
        }
    }
    // A finished ADPCM line reads "ADPCM, 22 kHz, 4 bit, Mono".
    line += ChannelsText(panel[kStereoToMono] != 0);
    info = line;
}

void CSoundSettings::DummyDoModal()
{
    InitSoundSetting();
    Index2Text();
    UpdateInfo();
}

bool CSoundSettings::SetValue(Value which, int value)
{
    // The flags come from the panel's kind, not from `values`. Setting another compression here
    // does not change which values may be set next.
    if (!enabled[which] || !changeable[which])
        return false;
    values[which] = value;
    return true;
}

int CSoundSettings::GetValue(Value which) const
{
    return enabled[which] ? values[which] : -1;
}

bool CSoundSettings::setStereoToMono(bool value)
{
    return SetValue(kStereoToMono, value ? 1 : 0);
}

bool CSoundSettings::setDocumentMp3(bool value)
{
    if (!SetValue(kDocumentMp3, value ? 1 : 0))
        return false;
    // Only the flag changes here; the MP3 controls follow it the next time OnSelchangeCompression
    // runs.
    useImportedMp3 = value;
    return true;
}

bool CSoundSettings::setCompression(int value)
{
    return SetValue(kCompression, value);
}

bool CSoundSettings::setAdpcmBits(int value)
{
    return SetValue(kAdpcmBits, value);
}

bool CSoundSettings::setSampleRate(int value)
{
    return SetValue(kSampleRate, value);
}

bool CSoundSettings::setMp3Rate(int value)
{
    return SetValue(kMp3Rate, value);
}

bool CSoundSettings::setMp3Quality(int value)
{
    return SetValue(kMp3Quality, value);
}

int CSoundSettings::getStereoToMono() const
{
    return GetValue(kStereoToMono);
}

int CSoundSettings::getDocumentMp3() const
{
    return GetValue(kDocumentMp3);
}

int CSoundSettings::getCompression() const
{
    return GetValue(kCompression);
}

int CSoundSettings::getAdpcmBits() const
{
    return GetValue(kAdpcmBits);
}

int CSoundSettings::getSampleRate() const
{
    return GetValue(kSampleRate);
}

int CSoundSettings::getMp3Rate() const
{
    return GetValue(kMp3Rate);
}

int CSoundSettings::getMp3Quality() const
{
    return GetValue(kMp3Quality);
}
