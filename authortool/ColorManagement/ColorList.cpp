/*
 * Keeps an owned, ordered list of colour definitions together with nested colour sets, and
 * presents them under one running index: own entries first, then the entries of each set in turn.
 * Append takes ownership of each new definition, and the destructor frees definitions and sets
 * alike. Writing either keeps the sets as nested records or flattens them for older document
 * versions; reading checks depth, counts and repeated objects as it goes. Two built-in lists are
 * filled on first use, and a document's swatch list can be sorted by hue.
 */
#include "ColorManagement/ColorList.h"

#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

#include <algorithm>

IMPLEMENT_SERIAL(CColorList, CObList, 0)

namespace {

// Finds the swatch list of a document. Until it is installed, SortColorSwatch does nothing.
ColorSwatchListProc gColorSwatchList = nullptr;

SRGB ColorListOpaque(int r, int g, int b)
{
    SRGB c;
    c.rgb.red = static_cast<uint8_t>(r);
    c.rgb.green = static_cast<uint8_t>(g);
    c.rgb.blue = static_cast<uint8_t>(b);
    c.rgb.alpha = 255;
    return c;
}

} // namespace

CColorList::CColorList() : CObList(10) {}

// A deep copy: definitions and sets are cloned, because each list deletes what it holds. Null sets
// are left out, so `sets` may be shorter in the copy.
CColorList::CColorList(const CColorList& other) : CObList(10), modified(other.modified)
{
    for (int i = 0; i < other.GetOwnCount(); ++i)
        Append(new CColorDef(*other.OwnAt(i)));
    for (const CColorList* set : other.sets) {
        if (set)
            sets.push_back(new CColorList(*set));
    }
}

CColorList::~CColorList()
{
    DeleteAllEntries();
    for (CColorList* set : sets)
        delete set;
}

// Answers null past the end. The position is found by walking the list, so the cost grows with the
// index.
CColorDef* CColorList::OwnAt(int i) const
{
    POSITION pos = FindIndex(i);
    return pos ? static_cast<CColorDef*>(const_cast<CColorList*>(this)->GetAt(pos)) : nullptr;
}

// Takes ownership. The mark is what lets ReadOwnList notice that a stream names a definition some
// list already has, so new entries must come in through here.
void CColorList::Append(CColorDef* def)
{
    def->m_held = true;
    AddTail(def);
}

void CColorList::DeleteAllEntries()
{
    // The base class count is named on purpose: CColorList::GetCount adds the entries of the sets,
    // so with a filled set the loop would go on after the own list is empty.
    while (CObList::GetCount() > 0) {
        delete static_cast<CColorDef*>(GetHead());
        RemoveHead();
    }
}

// Counts nested sets at every depth, and a null set as 0. This total is the size of the running
// index.
int CColorList::GetCount() const
{
    int n = GetOwnCount();
    for (const CColorList* set : sets)
        n += set ? set->GetCount() : 0;
    return n;
}

void CColorList::AddColor(SRGB colour, CHSL hsl)
{
    Append(new CColorDef(colour, hsl));
    modified = 1;
}

// Ownership passes to the list only when the answer is true; after false the definition still
// belongs to the caller. Solid and gradient fills are accepted, and duplicates are not looked for.
bool CColorList::AddColor(CColorDef* def)
{
    if (!def)
        return false;
    if (def->fill.style != SHAPE_FILL::fillSolid && !(def->fill.style & SHAPE_FILL::fillGradientBit))
        return false;
    Append(def);
    modified = 1;
    return true;
}

// Copies the fill, so the caller keeps `f`. Answers the new entry's index, or -1 for a fill that
// is neither solid nor gradient.
int CColorList::AddColor(SHAPE_FILL* f, CHSL hsl)
{
    if (f->style != SHAPE_FILL::fillSolid && !(f->style & SHAPE_FILL::fillGradientBit))
        return -1;
    CColorDef* def = new CColorDef(*f);
    def->hue = hsl.hue;
    def->saturation = hsl.saturation;
    def->lightness = hsl.lightness;
    Append(def);
    modified = 1;
    return GetOwnCount() - 1;
}

// The triple comes from the plain colour even for a gradient, and replaces the one the CColorDef
// constructor takes from the first entry.
int CColorList::AddColor(SHAPE_FILL* f)
{
    CHSL hsl;
    CColorDef::CalcHSL(f->color, &hsl);
    const int r = AddColor(f, hsl);
    modified = 1;
    return r;
}

void CColorList::AddBitmap(SHAPE_FILL* f)
{
    if (!(f->style & SHAPE_FILL::fillBitmapBit))
        return;
    CColorDef* def = new CColorDef;
    // Assigned directly because the constructor that takes a fill would reset the matrix, and a
    // bitmap fill keeps its own here.
    def->fill = *f;
    def->hue = def->saturation = def->lightness = 0;
    Append(def);
    modified = 1;
}

// Stores a copy, so the caller still owns `set` and later changes to it do not show here.
void CColorList::AddColorList(const CColorList* set)
{
    if (!set)
        return;
    sets.push_back(new CColorList(*set));
    modified = 1;
}

// Takes a running index and reaches entries owned by this list or directly by one of its sets.
// With 3 own entries and sets of 2 and 4, index 6 gives j = 3, then 1 after the first set, so the
// second entry of the second set goes.
void CColorList::RemoveAtIndex(int i)
{
    if (i < 0)
        return;
    if (i < GetOwnCount()) {
        POSITION pos = FindIndex(i);
        delete static_cast<CColorDef*>(GetAt(pos));
        RemoveAt(pos);
        modified = 1;
        return;
    }
    int j = i - GetOwnCount();
    for (size_t k = 0; k < sets.size(); ++k) {
        CColorList* set = sets[k];
        const int c = set ? set->GetCount() : 0;
        if (j < c) {
            if (j < set->GetOwnCount()) {
                POSITION pos = set->FindIndex(j);
                delete static_cast<CColorDef*>(set->GetAt(pos));
                set->RemoveAt(pos);
                modified = 1;
            }
            // A set left without entries at any depth is dropped. Erasing inside the loop works
            // because the method returns straight afterwards.
            if (set->GetCount() == 0) {
                delete set;
                sets.erase(sets.begin() + static_cast<long>(k));
            }
            return;
        }
        j -= c;
    }
}

// A negative index means the first own entry. The result still belongs to the list, and is null
// when nothing stands at the index.
CColorDef* CColorList::FindColorAt(int i)
{
    if (i >= GetOwnCount())
        return FindColorInSetsAt(i);
    return OwnAt(i < 0 ? 0 : i);
}

CColorDef* CColorList::FindColorInSetsAt(int i)
{
    int j = i - GetOwnCount();
    if (j < 0)
        return nullptr;
    for (CColorList* set : sets) {
        const int c = set ? set->GetCount() : 0;
        if (j < c) {
            // `j` counts from the start of this set, which is just what the recursive call
            // expects, as it takes off the set's own count itself.
            CColorDef* def = j < set->GetOwnCount() ? set->OwnAt(j) : set->FindColorInSetsAt(j);
            // Looking up a set's first entry also marks it as the start of a set. With 3 own
            // entries and sets of 2 and 4, index 5 ends at j = 0 in the second set and marks that
            // entry.
            if (def && j == 0)
                def->startsSet = 1;
            return def;
        }
        j -= c;
    }
    return nullptr;
}

// Searches the own entries and then those each direct set owns. `index` runs on from one list to
// the next and is -1 when nothing matches; null sets do not advance it.
CColorDef* CColorList::FindColorAndIndex(SHAPE_FILL* f, short& index)
{
    SHAPE_FILL probe = *f;
    // Definitions made from a fill hold an identity matrix, so the probe gets one too and the
    // caller's placement of the fill does not matter.
    probe.matrix = MATRIX{fixed1, 0, 0, fixed1, 0, 0};
    index = 0;
    auto search = [&](CColorList* list) -> CColorDef* {
        for (int i = 0; i < list->GetOwnCount(); ++i) {
            CColorDef* def = list->OwnAt(i);
            if (ShapeFillEqual(&def->fill, &probe))
                return def;
            ++index;
        }
        return nullptr;
    };
    if (CColorDef* d = search(this))
        return d;
    for (CColorList* set : sets) {
        if (!set)
            continue;
        if (CColorDef* d = search(set))
            return d;
    }
    index = -1;
    return nullptr;
}

CColorDef* CColorList::FindColor(SRGB colour)
{
    SHAPE_FILL f{};
    f.color = colour;
    short index;
    return FindColorAndIndex(&f, index);
}

CColorDef* CColorList::FindColor(SHAPE_FILL* f)
{
    short index;
    return FindColorAndIndex(f, index);
}

// Builds 12 rows of 21 colours, 252 in all: black, a grey or pure colour, black, then 18 steps of
// a colour cube. The list is static, so callers share it and must not delete it; it is filled
// again if found empty.
CColorList* CColorList::DefaultColorList()
{
    static CColorList list;
    if (list.GetOwnCount() == 0) {
        static const int greys[6] = {0x00, 0x33, 0x66, 0x99, 0xCC, 0xFF};
        static const int columns[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
        auto add = [](int r, int g, int b) { list.AddColor(ColorListOpaque(r, g, b), RGB_TO_HSL_240(r, g, b)); };
        for (int row = 0; row < 12; ++row) {
            add(0, 0, 0);
            if (row < 6)
                add(greys[row], greys[row], greys[row]);
            else
                add(columns[row - 6][0], columns[row - 6][1], columns[row - 6][2]);
            add(0, 0, 0);
            const int blue = 51 * (row < 6 ? row : row - 6);
            const int redBase = row < 6 ? 0 : 3;
            for (int r = 0; r < 3; ++r) {
                for (int g = 0; g < 6; ++g)
                    add(51 * (redBase + r), 51 * g, blue);
            }
        }
    }
    return &list;
}

// Shared and filled on first use like the default colour list, here with seven gradients.
CColorList* CColorList::DefaultSpecialFillList()
{
    static CColorList list;
    if (list.GetOwnCount() == 0) {
        struct Entry { int ratio; uint32_t rgb; };
        struct Grad { uint8_t style; std::vector<Entry> entries; };
        const Grad grads[7] = {
            {0x10, {{0, 0xFFFFFF}, {255, 0x000000}}},
            {0x12, {{0, 0xFFFFFF}, {255, 0x000000}}},
            {0x12, {{0, 0xFF0000}, {255, 0x000000}}},
            {0x12, {{0, 0x00FF00}, {255, 0x000000}}},
            {0x12, {{0, 0x0000FF}, {255, 0x000000}}},
            {0x10, {{0, 0x0066FD}, {96, 0xFFFFFF}, {122, 0xFFFFFF}, {128, 0x996600}, {170, 0xFFCC00}, {255, 0xFFFFFF}}},
            {0x10, {{0, 0xFF0000}, {42, 0xFFFF00}, {93, 0x00FF00}, {127, 0x00FFFF}, {170, 0x0000FF}, {212, 0xFF00FF}, {255, 0xFF0000}}},
        };
        for (const Grad& g : grads) {
            SHAPE_FILL f{};
            f.style = g.style;
            f.color.all = 0xff000000;
            f.matrix = MATRIX{fixed1, 0, 0, fixed1, 0, 0};
            for (const Entry& e : g.entries) {
                // gradCount serves as the write position and must start at 0, which the empty
                // initialiser of `f` provides.
                f.posArray[f.gradCount] = static_cast<uint8_t>(e.ratio);
                f.colorArray[f.gradCount].all = 0xff000000 | e.rgb;
                ++f.gradCount;
            }
            // The colour and its hue, saturation and lightness are those of
            // the last entry, as the folder reader gives a gradient swatch:
            // a built-in list reads back the same from every document form.
            f.color = f.colorArray[f.gradCount - 1];
            list.AddColor(&f);
        }
        list.modified = 1;
    }
    return &list;
}

int CColorList::GetSerializeWarning(int, CStringArray&)
{
    return 0;
}

// With `withDirectSets` the entries of the direct sets follow the own ones as one flat list. The
// count is written first, so both passes must visit the same entries.
void CColorList::WriteOwnList(CArchive& ar, bool withDirectSets) const
{
    size_t n = static_cast<size_t>(GetOwnCount());
    if (withDirectSets) {
        for (const CColorList* set : sets)
            n += set ? static_cast<size_t>(set->GetOwnCount()) : 0;
    }
    ar.WriteCount(n);
    for (int i = 0; i < GetOwnCount(); ++i)
        ar.WriteObject(OwnAt(i));
    if (withDirectSets) {
        for (const CColorList* set : sets) {
            for (int i = 0; set && i < set->GetOwnCount(); ++i)
                ar.WriteObject(set->OwnAt(i));
        }
    }
}

namespace {

// One per thread, so limits set for a read on one thread do not touch reads on another. Null means
// no extra limits.
thread_local const CColorList::ReadLimits* tReadLimits = nullptr;

} // namespace

// Puts these limits in force until the object is destroyed, then the previous ones return. Nested
// limits must end in reverse order, which local variables do by themselves.
CColorList::ReadLimits::ReadLimits(int entries, int depth)
    : maxEntries(entries), maxDepth(depth), m_previous(tReadLimits)
{
    tReadLimits = this;
}

CColorList::ReadLimits::~ReadLimits()
{
    tReadLimits = m_previous;
}

void CColorList::ReadOwnList(CArchive& ar)
{
    size_t count = ar.ReadCount();
    // Checked before the first object is read, so an oversized count costs nothing. The limit
    // holds for each list by itself, not for the total over nested sets.
    if (tReadLimits && count > static_cast<size_t>(tReadLimits->maxEntries))
        AfxThrowArchiveException(CArchiveException::badIndex, nullptr);
    while (count-- > 0) {
        // Null objects are skipped, so the list can end up shorter than the stored count.
        CObject* object = ar.ReadObject(RUNTIME_CLASS(CColorDef));
        if (!object)
            continue;
        auto* def = static_cast<CColorDef*>(object);
        // A stream that names one definition twice would hand it to two owners.
        if (def->m_held)
            AfxThrowArchiveException(CArchiveException::badIndex, nullptr);
        Append(def);
    }
}

// Schema 0 writes one flat list and a zero byte. Otherwise the own entries come first, then the
// schema byte, the number of sets and each set as a record of the same form.
void CColorList::WriteRecord(CArchive& ar, uint8_t schema, int depth) const
{
    if (schema == 0) {
        WriteOwnList(ar, !sets.empty());
        ar << static_cast<uint8_t>(0);
        return;
    }
    // The writer stops one level before ReadRecord would refuse, so the nesting it produces passes
    // the reader's fixed depth check.
    if (depth >= maxSetDepth)
        AfxThrowArchiveException(CArchiveException::bufferFull, nullptr);
    WriteOwnList(ar, false);
    ar << static_cast<uint8_t>(1);
    std::vector<const CColorList*> present;
    for (const CColorList* set : sets) {
        if (set)
            present.push_back(set);
    }
    if (present.size() <= static_cast<size_t>(maxSetsPerRecord)) {
        ar << static_cast<uint8_t>(present.size());
        for (const CColorList* set : present)
            set->WriteRecord(ar, 1, depth + 1);
        return;
    }
    // More sets than the count byte holds: the 255th record is a set without
    // own definitions that carries the rest, so the index space stays whole.
    ar << static_cast<uint8_t>(maxSetsPerRecord);
    for (int k = 0; k < maxSetsPerRecord - 1; ++k)
        present[static_cast<size_t>(k)]->WriteRecord(ar, 1, depth + 1);
    CColorList rest;
    // With 300 sets, the first 254 are written directly and the carrier takes the other 46, one
    // level deeper.
    for (size_t k = maxSetsPerRecord - 1; k < present.size(); ++k)
        rest.sets.push_back(const_cast<CColorList*>(present[k]));
    try {
        rest.WriteRecord(ar, 1, depth + 1);
    } catch (...) {
        // The carrier only borrows these sets, but its destructor deletes whatever `sets` holds.
        // It must be emptied on the failure path as well, or the real owner would be left with
        // freed sets.
        rest.sets.clear();
        throw;
    }
    rest.sets.clear();   // borrowed
}

void CColorList::ReadRecord(CArchive& ar, int depth)
{
    if (depth > maxSetDepth || (tReadLimits && depth > tReadLimits->maxDepth))
        AfxThrowArchiveException(CArchiveException::tooDeep, nullptr);
    ReadOwnList(ar);
    uint8_t s;
    ar >> s;
    if (s > newestSchema)
        AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
    if (s == 1) {
        uint8_t n;
        ar >> n;
        for (int k = 0; k < n; ++k) {
            auto* set = new CColorList;
            // The new set is stored before it is read, so if reading throws, this list already
            // owns it and frees it.
            sets.push_back(set);
            set->ReadRecord(ar, depth + 1);
        }
    }
}

// Makes both classes known to the archive code. Serialize calls it first, before objects are
// written or read.
void ColorManagementRegisterClasses()
{
    AfxClassInit(RUNTIME_CLASS(CColorDef));
    AfxClassInit(RUNTIME_CLASS(CColorList));
}

void CColorList::Serialize(CArchive& ar)
{
    ColorManagementRegisterClasses();
    if (ar.IsStoring()) {
        const int v = ColorSaveAsVersion(ar);
        // Versions 5 to 9 get the flat form; version 10, or -1 for none, gets nested sets. The
        // definitions choose their own schema by other bounds, so version 8 combines a flat list
        // with the newest colour record.
        const uint8_t schema = (v >= 5 && v < 10) ? 0 : newestSchema;
        WriteRecord(ar, schema, 0);
    } else {
        ReadRecord(ar, 0);
    }
}

// Negative when `a` comes first. Colours with saturation come before greys and are ordered by hue,
// then lightness; greys go by lightness alone, so black comes before white. Alpha is ignored.
int CompareHue(SRGB* a, SRGB* b)
{
    const CHSL ha = RGB_TO_HSL_240(a->rgb.red, a->rgb.green, a->rgb.blue);
    const CHSL hb = RGB_TO_HSL_240(b->rgb.red, b->rgb.green, b->rgb.blue);
    if (ha.saturation == 0 && hb.saturation != 0)
        return 1;
    if (hb.saturation == 0 && ha.saturation != 0)
        return -1;
    if (ha.saturation == 0)
        return ha.lightness - hb.lightness;
    if (ha.hue != hb.hue)
        return ha.hue - hb.hue;
    return ha.lightness - hb.lightness;
}

void ColorSetSwatchListProc(ColorSwatchListProc proc)
{
    gColorSwatchList = proc;
}

// Sorts the list's own entries and leaves its sets as they are.
void SortColorSwatch(CSketchDoc* doc, int)
{
    if (!doc || !gColorSwatchList)
        return;
    CColorList* list = gColorSwatchList(doc);
    if (!list)
        return;
    // A selection sort: each place takes the first of the strictly smallest
    // colours after it.
    const int n = list->GetOwnCount();
    for (int p = 0; p < n; ++p) {
        POSITION at = list->FindIndex(p);
        POSITION least = at;
        auto* min = static_cast<CColorDef*>(list->GetAt(least));
        POSITION walk = at;
        list->GetNext(walk);
        while (walk) {
            // GetNext moves `walk` on while it returns the current entry, so the position has to
            // be saved first.
            const POSITION here = walk;
            auto* def = static_cast<CColorDef*>(list->GetNext(walk));
            // Gradients are placed by their plain colour, not by their first entry.
            if (CompareHue(&def->fill.color, &min->fill.color) < 0) {
                least = here;
                min = def;
            }
        }
        if (least != at) {
            // Exchanges the two pointers in place, so no definition is freed or copied and the
            // positions stay valid. Equal colours may change order: B1, B2, A becomes A, B2, B1.
            list->SetAt(least, list->GetAt(at));
            list->SetAt(at, min);
            list->modified = 1;
        }
    }
}
