// Reads FLV message files from untrusted bytes: the header, then every
// message as the import walks them (video, audio, others skipped), and
// writes the messages read into a second file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ObjectStore/GorvikFile.h"
#include "testing/FuzzTarget.h"

// Runs the input through a reader and copies the audio and video messages it yields to a writer.
// Both work on real files, so the bytes are first saved to a temporary path. The type peeked at
// each step selects the read call, and the first failure ends the walk.
KESTO_FUZZ_TARGET(kesto_ObjectStore_flv_file_fuzzer)(const uint8_t* data, size_t size)
{
    // The process id keeps fuzzers running in parallel off each other's files.
    static const std::string base = "/tmp/kesto-flv-fuzz-" + std::to_string(getpid());
    const std::string in = base + ".flv";
    const std::string out = base + "-out.flv";
    if (std::FILE* f = std::fopen(in.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    GorvikFile reader;
    GorvikFile writer;
    if (reader.Open(CString::FromUtf8(in).Str().c_str(), false) && writer.Open(CString::FromUtf8(out).Str().c_str(), true)) {
        // The cap bounds the time one input can take, even if the reader stops advancing.
        for (int count = 0; count < 100000; ++count) {
            const int type = reader.PeekMessageType();
            int time = 0;
            int length = 0;
            void* bytes = nullptr;
            // Stays false for a negative type, which no branch handles, so the loop ends there.
            bool ok = false;
            if (type == GorvikFile::kVideoMessage) {
                GorvikFile::flvCodecType codec{};
                GorvikFile::flvFrameType frame{};
                ok = reader.ReadVideoMessage(time, codec, frame, &bytes, length);
                // A message read without a body is not written, but the walk goes on.
                if (ok && bytes)
                    writer.WriteVideoMessage(time, codec, frame, bytes, length);
            } else if (type == GorvikFile::kAudioMessage) {
                unsigned char flags = 0;
                ok = reader.ReadAudioMessage(time, flags, &bytes, length);
                if (ok && bytes)
                    writer.WriteAudioMessage(time, flags, bytes, length);
            } else if (type >= 0) {
                ok = reader.SkipMessage();
            }
            if (!ok)
                break;
        }
    }
    reader.Close();
    writer.Delete();
    std::remove(in.c_str());
    return 0;
}
