// CMediaVideo: the linked video item of old binary documents. It is read
// only to be dropped: reading it notes in the Output panel that linked video
// is gone, and it reports itself deprecated so that the loaders delete it.
#pragma once

#include "ObjectStore/MediaElem.h"

class CMediaVideo : public CMediaElem
{
    DECLARE_SERIAL(CMediaVideo)
public:
    // The base record; on reading, one byte more and the Output note.
    void Serialize(CArchive& ar) override;
    // One byte, written as 1 and ignored on reading.
    void SerializeContent(CArchive& ar) override;
    bool IsDeprecatedObject() const override { return true; }
};
