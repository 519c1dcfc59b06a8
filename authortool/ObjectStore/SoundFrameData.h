// The sound a keyframe starts: the sound item, how it synchronises with the
// timeline, its volume envelope, the played part, the loop count and the
// preset effect. Settings may exist without a sound item (made by the sync,
// loop or effect setters); they count as no sound.
#pragma once

#include <cstdint>

#include "playerengine/Sound.h"

class CMediaSound;

class CSoundFrameData
{
public:
    static constexpr int32_t kLoopForever = 32767;
    static constexpr int32_t kWholeSound = 0x3FFFFFFF;
    enum SyncMode : int32_t { kEvent = 0, kStart = 1, kStop = 2, kStream = 3 };

    // Defaults; the sync mode from the "Settings"/"SoundSync" preference.
    CSoundFrameData();
    // A copy of another's settings without its sound reference (undo
    // snapshots): id, envelope, loops, sync mode, effect, in and out point.
    static CSoundFrameData SnapshotOf(const CSoundFrameData& other);
    // The preference that new settings start from.
    static int PreferredSyncMode();

    uint16_t m_soundId = 0;
    CMediaSound* m_sound = nullptr;  // referenced while held
    SoundEnvelope m_envelope;
    int32_t m_loops = 1;
    int32_t m_syncMode = 0;
    int32_t m_inPoint44 = 0;
    int32_t m_outPoint44 = kWholeSound;
    int32_t m_zoomLevel = -1;
    int32_t m_effect = 0;
};
