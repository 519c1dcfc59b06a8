// Reads a filter list from arbitrary bytes (the binary document's form,
// old bevel records included). Whatever reads must write its SWF records,
// preset lines, surface filters and live-stage objects, blend with its
// neutral filters, and store and read back to the same bytes.
#include "Geometry/GraphicEffectList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "mivrel/Archive.h"
#include "mivrel/Collections.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "playerengine/SurfaceFilters.h"
#include "testing/FuzzTarget.h"

namespace {

// Stands in for the script player: conversions return a fixed atom for their kind, and objects are
// numbered from 101 up, so no number is used for two of them.
class NullPlayer : public FilterScriptPlayer
{
public:
    Atom CreateASObject(const char*, long count, long long* arguments) override
    {
        // Slot 0 is skipped and slots 1 to count are summed, so a count larger than the array
        // shows up as a bad read.
        for (long i = 1; i <= count; ++i)
            sink += arguments[i];
        return ++made;
    }
    Atom DoubleToAtom(double) override { return 1; }
    Atom IntToAtom(long) override { return 2; }
    Atom ColorToAtom(SRGB*) override { return 3; }
    Atom TransparencyToAtom(SRGB*) override { return 4; }
    Atom StringToAtom(const char*, bool) override { return 5; }
    Atom TrueAtom() override { return 6; }
    Atom FalseAtom() override { return 7; }
    long long sink = 0;
    Atom made = 100;
};

std::vector<uint8_t> Store(CObList* list)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        SerializeGraphicEffects(ar, list);
        // Closed, and its scope left, before the bytes are taken, so nothing the archive still
        // holds is missing from the copy.
        ar.Close();
    }
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

struct ListDeleter {
    void operator()(CObList* list) const { FreeGraphicEffectsList(list); }
};

} // namespace

KESTO_FUZZ_TARGET(kesto_Geometry_filterlist_fuzz)(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    std::unique_ptr<CObList, ListDeleter> list(new CObList(10));
    // A load that throws does not end the run: the filters already in the list go through the
    // steps below.
    try {
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        SerializeGraphicEffects(ar, list.get());
    } catch (const CException&) {
    }
    NullPlayer player;
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        auto* filter = static_cast<CGraphicEffect*>(list->GetNext(pos));
        SwfFilterBytes swf;
        filter->WriteSWF(&swf);
        (void)filter->GetPresetString();
        // Deleting null is harmless, so a filter may answer with no surface filter.
        delete filter->NewSurfaceFilterFromEffect();
        filter->CreateASFilter(&player);
        std::unique_ptr<CGraphicEffect> neutral(filter->CreateDummyGraphicEffect());
        std::unique_ptr<CGraphicEffect> mid(filter->BlendGraphicEffect(neutral.get(), 0.5f));
        if (!neutral || !mid)
            std::abort();
    }
    std::unique_ptr<CObList, ListDeleter> copy(new CObList(10));
    CopyGraphicEffectList(copy.get(), list.get());
    if (copy->GetCount() != list->GetCount())
        std::abort();
    // The comparison starts from this first store, not from the input, which may be cut short or
    // in an older form.
    const std::vector<uint8_t> stored = Store(list.get());
    std::vector<uint8_t> again = stored;
    std::unique_ptr<CObList, ListDeleter> back(new CObList(10));
    {
        // Unlike the first load, this one has no catch here: bytes the list itself stored must
        // read without an exception.
        CMemFile file(again.data(), again.size());
        CArchive ar(&file, CArchive::load);
        SerializeGraphicEffects(ar, back.get());
    }
    if (Store(back.get()) != stored)
        std::abort();
    return 0;
}
