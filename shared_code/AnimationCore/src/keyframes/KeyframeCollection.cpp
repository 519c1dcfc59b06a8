/*
 * Hands out stamps from one shared atomic counter; relaxed order suffices since only uniqueness
 * matters.
 */
#include "AnimationCore/src/keyframes/KeyframeCollection.h"

#include <atomic>

namespace AnimationCore::Keyframe {

std::uint64_t NextKeyframeRevision()
{
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace AnimationCore::Keyframe
