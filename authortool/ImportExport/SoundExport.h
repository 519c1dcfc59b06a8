// The exporters of sound library items: WAVExport writes the item's PCM
// samples as a RIFF WAVE file, MP3Export an MP3 file, either the item's
// stored MP3 data unchanged or its samples encoded to one channel. Both
// work in ExportFromLibrary on the sound object the item makes. A file is
// written whole under a temporary name and then takes the output path's
// place, so a failed export leaves whatever was there.
#pragma once

#include <cstdint>
#include <vector>

#include "ImageExport/Exporter.h"

class CAuthorSound;

class WAVExport : public CExporter {
public:
    WAVExport() = default;
    void LoadProfile() override {}
    void WriteProfile() override {}
    bool EditOptions() override { return false; }
    bool ExportMovie(bool showProgress, bool* cancelled) override { return false; }
    bool ExportImage(CDocumentPage* page, int frame, bool flag) override { return WAVExport::ExportMovie(true, nullptr); }
    // False for a null or non-sound object, an item without samples or one
    // holding compressed data.
    bool ExportFromLibrary(CPicObj* object) override;
    bool SetOptionsFromFile(const CString& path, int width, int height) override { return true; }

    // The WAVE file of a PCM record: a format chunk (PCM, the record's
    // rate, channels and bits) and a data chunk of its sample bytes.
    static std::vector<uint8_t> WaveBytes(const CAuthorSound& sound);
};

class MP3Export : public CExporter {
public:
    MP3Export() = default;
    // False for a null or non-sound object or an item without samples;
    // the compressor's cancel reaches the caller.
    bool ExportFromLibrary(CPicObj* object) override;
    bool SetOptionsFromFile(const CString& path, int width, int height) override { return true; }

    // The compressor's bit-rate index for a stream compression code: the
    // MP3 codes 6 to 17 give 0 to 11; any other code gives 1 (16 kbit/s).
    static int BitRateIndexForCode(int code);
};

// Writes the bytes to a temporary file beside `path` and moves it into
// place; false (and nothing changed at `path`) when any step fails.
bool WriteSoundFileWhole(const CString& path, const std::vector<uint8_t>& bytes);
