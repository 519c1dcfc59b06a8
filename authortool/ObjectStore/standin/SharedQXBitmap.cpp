#include "ObjectStore/standin/SharedQXBitmap.h"

#include "ObjectStore/MediaBits.h"

void SharedQXBitmap::Unlock()
{
    if (m_locks <= 0 || --m_locks > 0)
        return;
    if (CMediaBits* owner = m_owner) {
        // The owner's release clears the owner and unlocks again: no lock
        // is left, so that unlock does nothing.
        m_owner = nullptr;
        if (owner->sharedBitmap == this)
            owner->ReleaseSharedBitmap();
    }
    delete this;
}
