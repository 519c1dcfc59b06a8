// The compression settings of a sound as a compression panel shows them.
//
// A sound's compression is stored as a pair of integers, the compression
// code and the compression parameter, on every sound library item
// (CMediaSound::exportCompression and exportOptions) and twice in the publish
// settings (stream and event sounds). CSoundSettings decodes a pair into the
// seven panel values (stereo to mono, use imported MP3 quality, kind, ADPCM
// bits, sample rate, MP3 bit rate, MP3 quality), decides which of them are
// enabled and changeable for the kind, encodes them back and builds a
// one-line summary such as "MP3, 16 kbps, Mono".
//
// Codes: negative, or a negative parameter, is the default (item mode) or
// ADPCM (publish mode); 0 raw, 2 to 5 ADPCM of 2 to 5 bits, 6 to 17 MP3 at
// the bit rates 8 to 160 kbps, 18 speech, 19 speech at 8 kHz.
// Parameters in item mode: raw, ADPCM and speech hold the SWF format bits
// (rate index x 4 + 2 + stereo); in publish mode the format number plus 1
// (rate index x 2 + 1 + stereo), and 0 with a code up to 5 disables the
// sound. MP3 in both: quality index x 2 + mono.
//
// An object serves one use: the caller sets the mode, the pair (and in item
// mode the default pair and the MP3 flags), runs DummyDoModal or
// InitSoundSetting, and reads the summary, the getters or the pair.
#pragma once

#include <cstdint>

#include "mivrel/String.h"

class CSoundSettings {
public:
    // The seven values, in the order of the value, enabled and changeable
    // arrays.
    enum Value {
        kStereoToMono,
        kDocumentMp3,
        kCompression,
        kAdpcmBits,
        kSampleRate,
        kMp3Rate,
        kMp3Quality,
        kValueCount
    };
    // Kinds (the compression value).
    enum Kind {
        kKindNone = -1,
        kKindDefault = 0, // "Disable" in publish mode
        kKindAdpcm = 1,
        kKindMp3 = 2,
        kKindRaw = 3,
        kKindSpeech = 4,
        kKindSpeech8k = 5
    };
    // Compression codes of the pair.
    static constexpr int32_t kCodeRaw = 0;
    static constexpr int32_t kCodeAdpcm2 = 2;
    static constexpr int32_t kCodeMp3First = 6;
    static constexpr int32_t kCodeMp3Last = 17;
    static constexpr int32_t kCodeSpeech = 18;
    static constexpr int32_t kCodeSpeech8k = 19;

    CSoundSettings();
    virtual ~CSoundSettings();

    // Clears the pairs and flags; every value enabled and changeable.
    virtual void Initialize();
    // Builds the summary `info` from the panel values (first copying them
    // into the accessor values when `copyValues`).
    virtual void UpdateInfo();

    // Decodes the pair into the panel values, then OnSelchangeCompression.
    void InitSoundSetting();
    // The panel's kind changed: the enabled flags, then OnSettingChanges.
    void OnSelchangeCompression();
    // A panel value changed: encodes the pair, then UpdateInfo.
    void OnSettingChanges();
    // Fills the five texts from the panel values.
    void Index2Text();
    // InitSoundSetting, Index2Text and UpdateInfo without a dialog: the pair
    // comes out normalised.
    void DummyDoModal();
    // Encodes the accessor values into the pair, always in the item-mode
    // form; no UpdateInfo.
    void UpdateSettings();

    // Each stores its accessor value and answers true only when that value
    // is enabled and changeable; otherwise false and nothing changes.
    bool setStereoToMono(bool value);
    bool setDocumentMp3(bool value); // also sets useImportedMp3
    bool setCompression(int value);
    bool setAdpcmBits(int value);
    bool setSampleRate(int value);
    bool setMp3Rate(int value);
    bool setMp3Quality(int value);
    // The accessor value when enabled, else -1.
    int getStereoToMono() const;
    int getDocumentMp3() const;
    int getCompression() const;
    int getAdpcmBits() const;
    int getSampleRate() const;
    int getMp3Rate() const;
    int getMp3Quality() const;

    // The texts of the index tables; empty outside a table. The kind 0 text
    // is "Default" in item mode and "Disable" in publish mode; kind 5 has none.
    static CString KindText(int kind, bool publishMode);
    static CString AdpcmBitsText(int index);
    static CString SampleRateText(int index);
    static CString Mp3RateText(int index);
    static CString Mp3QualityText(int index);
    static CString ChannelsText(bool mono);

    int32_t code = 0;
    int32_t param = 0;
    // The pair when editing began (item mode).
    int32_t defaultCode = 0;
    int32_t defaultParam = 0;
    // The sound was imported from an MP3 file.
    bool isMp3Source = false;
    // The item keeps its imported MP3 quality.
    bool useImportedMp3 = false;
    bool publishMode = false;
    // Set by the publish settings' callers; not read here.
    bool publishEvent = false;
    bool publishStream = false;
    // UpdateInfo copies the panel values into the accessor values.
    bool copyValues = false;
    CString info;

    // Read and written by the getters and setters.
    int values[kValueCount] = {};
    // As the panel shows and edits them.
    int panel[kValueCount] = {};
    CString kindText;
    CString mp3RateText;
    CString sampleRateText;
    CString mp3QualityText;
    CString adpcmBitsText;
    bool enabled[kValueCount] = {};
    bool changeable[kValueCount] = {};

private:
    // Steps 2 to 5 of the encoding from `v` (panel or accessor values).
    void EncodePair(int* v, bool publish, bool lockMono);
    bool SetValue(Value which, int value);
    int GetValue(Value which) const;
};
