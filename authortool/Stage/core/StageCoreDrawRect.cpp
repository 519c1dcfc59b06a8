// The paint function of the player library: a rectangle of the drawing
// view painted over what the host's bitmap already holds there (the host
// draws what lies under the stage first and what lies over it after).
#include <algorithm>
#include <cstring>

#include "Stage/core/StageCore.h"

namespace stagecore {

void Player::DrawRect(const SRECT& area)
{
    if (!m_bitmap.bits || m_buffer.width() != m_bitmap.width || m_buffer.height() != m_bitmap.height)
        return;
    SRECT clip;
    const SRECT whole{0, m_bitmap.width, 0, m_bitmap.height};
    if (!RectIntersect(&area, &whole, &clip))
        return;
    Paint(m_buffer, clip);
    // Premultiplied pixels, source over.
    auto* out = static_cast<std::uint8_t*>(m_bitmap.bits);
    for (SCOORD y = clip.ymin; y < clip.ymax; ++y) {
        const std::uint32_t* from = m_buffer.Row(y);
        auto* to = reinterpret_cast<std::uint32_t*>(out + static_cast<std::size_t>(y) *
                                                                static_cast<std::size_t>(m_bitmap.rowBytes));
        for (SCOORD x = clip.xmin; x < clip.xmax; ++x) {
            const std::uint32_t s = from[x];
            const std::uint32_t a = s >> 24;
            if (a == 255) {
                to[x] = s;
                continue;
            }
            if (s == 0)
                continue;
            const std::uint32_t d = to[x];
            std::uint32_t r = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const std::uint32_t c = ((s >> shift) & 0xFF) + (((d >> shift) & 0xFF) * (255 - a) + 127) / 255;
                r |= std::min<std::uint32_t>(c, 255) << shift;
            }
            to[x] = r;
        }
    }
}

void DrawRectSlot(QXP* handle, std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right)
{
    Player* p = Player::Of(handle);
    if (!p || !p->MovieLoaded() || p->Aborted() || right <= left || bottom <= top)
        return;
    p->DrawRect(SRECT{left, right, top, bottom});
}

} // namespace stagecore
