// An ordered list of colour definitions with further lists attached as
// colour sets. Index i runs over the own definitions first, then over each
// attached set in order, each taking GetCount() places (recursively).
//
// Binary record: the own definitions in object-list form, schema u8, and
// (schema 1) a count u8 with that many set records. A list with more than
// 255 sets is written with the sets from the 255th on nested inside a
// 255th set without own definitions, which keeps every colour and the
// order of the index space. Reading nests at most maxSetDepth lists deep.
#pragma once

#include "ColorManagement/ColorDef.h"
#include "mivrel/Collections.h"

#include <vector>

class CColorList : public CObList {
    DECLARE_SERIAL(CColorList)
public:
    static constexpr uint8_t newestSchema = 1;
    static constexpr int maxSetsPerRecord = 255;
    static constexpr int maxSetDepth = 256;

    CColorList();
    CColorList(const CColorList& other);
    CColorList& operator=(const CColorList&) = delete;
    ~CColorList() override;

    void DeleteAllEntries();
    int GetCount() const;
    int GetOwnCount() const { return CObList::GetCount(); }

    void AddColor(SRGB colour, CHSL hsl);
    // Takes over def when it is solid or a gradient; otherwise the caller keeps it.
    bool AddColor(CColorDef* def);
    // The new list position, or -1 for a kind that lists do not hold.
    int AddColor(SHAPE_FILL* f, CHSL hsl);
    int AddColor(SHAPE_FILL* f);
    void AddBitmap(SHAPE_FILL* f);
    void AddColorList(const CColorList* set);

    void RemoveAtIndex(int i);
    CColorDef* FindColorAt(int i);
    CColorDef* FindColorInSetsAt(int i);
    CColorDef* FindColorAndIndex(SHAPE_FILL* f, short& index);
    CColorDef* FindColor(SRGB colour);
    CColorDef* FindColor(SHAPE_FILL* f);

    static CColorList* DefaultColorList();
    static CColorList* DefaultSpecialFillList();

    void Serialize(CArchive& ar) override;
    // Property 35 (the swatches) or, with isSpecialFills, 12 (the special
    // fills), holding the list and its directly attached sets as colour sets.
    bool WriteXKS(wadr::IXKSHandler* writer, CSketchDoc* doc, signed char isSpecialFills);
    bool WriteXKSColorSet(wadr::IXKSHandler* writer, CSketchDoc* doc);
    int GetSerializeWarning(int version, CStringArray& warnings);

    CColorDef* OwnAt(int i) const;

    // While one lives, the lists read hold at most maxEntries own entries
    // each and colour sets at most maxDepth deep (the reading fails with an
    // archive exception otherwise): the limits of files from outside.
    class ReadLimits {
    public:
        ReadLimits(int maxEntries, int maxDepth);
        ~ReadLimits();
        ReadLimits(const ReadLimits&) = delete;
        ReadLimits& operator=(const ReadLimits&) = delete;
        const int maxEntries;
        const int maxDepth;

    private:
        const ReadLimits* m_previous;
    };

    std::vector<CColorList*> sets;
    uint8_t modified = 0;

private:
    void Append(CColorDef* def);
    void WriteRecord(CArchive& ar, uint8_t schema, int depth) const;
    void ReadRecord(CArchive& ar, int depth);
    void WriteOwnList(CArchive& ar, bool withDirectSets) const;
    void ReadOwnList(CArchive& ar);
};

// Registers CColorDef and CColorList for reading by class name (once; the
// list's own reading does it too).
void ColorManagementRegisterClasses();

// Chromatic colours first by hue, then greys from black to white.
int CompareHue(SRGB* a, SRGB* b);

// The swatch list of a document; the document model installs it. Without
// it (or when it answers null) a document has no swatches to sort.
using ColorSwatchListProc = CColorList* (*)(CSketchDoc* doc);
void ColorSetSwatchListProc(ColorSwatchListProc proc);

// Sorts the own definitions of the document's swatch list by the colour
// word of each fill in the order of CompareHue (attached sets keep their
// order). Nothing without a document. The second argument is not used.
void SortColorSwatch(CSketchDoc* doc, int);
