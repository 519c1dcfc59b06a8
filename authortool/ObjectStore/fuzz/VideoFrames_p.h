// Touches every byte the frame lists of an embedded video item point at, so
// that a node reaching outside its buffer shows under the address sanitizer;
// then rebuilds the item's sound and drops a channel of it.
#pragma once

#include <cstdint>

#include "ObjectStore/MediaVideoStream.h"
#include "playerengine/AuthorSound.h"

inline unsigned TouchVideoFrames(CMediaVideoStream& item)
{
    unsigned sum = 0;
    for (auto list : {CMediaVideoStream::kVideoList, CMediaVideoStream::kAudioList}) {
        const int32_t count = item.CountFrames(list);
        CMediaVideoStream::ListCursor cursor;
        for (int32_t time = 0; time < count && time < 100000; ++time) {
            const uint8_t* data = nullptr;
            int32_t perUnit = 0;
            if (item.LinkTo(list, &data, &perUnit, time, nullptr, cursor) && data)
                for (int32_t i = 0; i < perUnit; ++i)
                    sum += data[i];
        }
    }
    item.InitializeSound();
    if (CAuthorSoundChannel* channel = item.SoundChannel())
        channel->Release();
    return sum;
}
