/*
 * Reads and writes what remains of a linked video item: loading takes the base record, throws away
 * one byte and leaves a trace note, and the content is a single placeholder byte.
 */
#include "ObjectStore/MediaVideo.h"

#include "Utility/TraceHost.h"
#include "mivrel/Archive.h"

IMPLEMENT_SERIAL(CMediaVideo, CMediaElem, 1)

void CMediaVideo::Serialize(CArchive& ar)
{
    CMediaElem::Serialize(ar);
    if (ar.IsStoring())
        return;
    uint8_t ignored = 0;
    ar >> ignored;
    SketchUtilities::AppendMessageToTrace(
        "$$$/IDS_DEPRECATED_LINKED_VIDEO=Linked Video is not supported in this version of Kesto. All linked video "
        "has been removed from the library and from the stage.");
}

void CMediaVideo::SerializeContent(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint8_t{1};
        return;
    }
    uint8_t ignored = 0;
    ar >> ignored;
}
