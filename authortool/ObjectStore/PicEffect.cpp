/*
 * Reads a timeline effect from an archive into a descriptor that maps parameter names to heap
 * records, and frees those records again. Read collects each value in locals, then hands it to
 * AddParameter, whose new record becomes the owner. The map holds untyped pointers, so replacing
 * or destroying a record means deleting it and its text or list by hand.
 */
#include "ObjectStore/PicEffect.h"

#include <memory>

#include "mivrel/Archive.h"

namespace {

// Nulling the pointers makes a second call on the same range harmless.
void FreeDataRange(tagCPicEffectDataRange& range)
{
    delete range.text;
    range.text = nullptr;
    delete range.list;
    range.list = nullptr;
}

} // namespace

CPicEffectDescriptor::CPicEffectDescriptor()
{
    parameters.InitHashTable(31);
}

CPicEffectDescriptor::~CPicEffectDescriptor()
{
    for (POSITION pos = parameters.GetStartPosition(); pos;) {
        CString name;
        void* record = nullptr;
        parameters.GetNextAssoc(pos, name, record);
        if (auto* p = static_cast<CPicEffectParameter*>(record)) {
            FreeDataRange(p->dataRange);
            delete p;
        }
    }
    parameters.RemoveAll();
}

bool CPicEffectDescriptor::AddParameter(const CString& name, int parmValue, CPicEffectParmType parmType,
                                        CPicEffectStorage storage, tagCPicEffectDataRange dataRange,
                                        const CString& defaultText)
{
    auto* record = new CPicEffectParameter;
    record->parmType = parmType;
    // Copies the range's pointers, not what they point to, so from here the record owns the text
    // or list and the caller must not free them.
    record->dataRange = dataRange;
    record->storage = storage;
    record->defaultText = defaultText;
    record->parmValue = parmValue;
    void* previous = nullptr;
    // SetAt would only overwrite the stored pointer, so the record of a repeated name is freed
    // first.
    if (parameters.Lookup(name, previous) && previous) {
        auto* old = static_cast<CPicEffectParameter*>(previous);
        FreeDataRange(old->dataRange);
        delete old;
    }
    parameters.SetAt(name, record);
    return true;
}

const CPicEffectParameter* CPicEffectDescriptor::GetParameter(const CString& name) const
{
    void* record = nullptr;
    return parameters.Lookup(name, record) ? static_cast<const CPicEffectParameter*>(record) : nullptr;
}

bool CPicEffect::Read(CArchive& ar, int symbolSchema)
{
    uint8_t present = 0;
    ar >> present;
    if (present == 0)
        return false;
    CPicEffectDescriptor& d = descriptor;
    ar >> d.effectText1 >> d.effectText3 >> d.effectText4;
    if (symbolSchema >= 18)
        ar >> d.effectText5;
    // Schema 17 reads neither effectText5 nor effectText2, 18 reads only effectText5, and 19 reads
    // both. Where effectText2 is not stored it takes effectText1, and if it is still empty after
    // that, code.text1.
    if (symbolSchema >= 19)
        ar >> d.effectText2;
    else
        d.effectText2 = d.effectText1;
    ar >> d.code.text1;
    if (d.effectText2.IsEmpty())
        d.effectText2 = d.code.text1;

    int32_t count = 0;
    ar >> count;
    // Every parameter starts with its name, so a damaged count ends at the
    // end of the data.
    for (int32_t i = 0; i < count; ++i) {
        CString name;
        int32_t storedType = 0;
        ar >> name >> storedType;
        tagCPicEffectDataRange range;
        // Owns what the range holds until the descriptor takes it.
        std::unique_ptr<CString> text;
        std::unique_ptr<CStringArray> list;
        CPicEffectParmType type = kEffectParmUnknown;
        switch (storedType) {
        case kEffectParmInt:
            ar >> range.intValue;
            type = kEffectParmInt;
            break;
        case kEffectParmInt2:
            ar >> range.intValue2;
            type = kEffectParmInt2;
            break;
        case kEffectParmDouble:
        case kEffectParmDouble2:
            ar >> range.doubleValue;
            // Both double types share doubleValue, so the stored type is kept to tell them apart.
            type = static_cast<CPicEffectParmType>(storedType);
            break;
        case kEffectParmText:
            text = std::make_unique<CString>();
            ar >> *text;
            type = kEffectParmText;
            break;
        case kEffectParmUnsigned:
            ar >> range.unsignedValue;
            type = kEffectParmUnsigned;
            break;
        case kEffectParmList: {
            int32_t items = 0;
            ar >> items;
            // With a count of 2, two strings are read and then the index; with 0 the list stays
            // null, but the index is still read.
            if (items > 0) {
                list = std::make_unique<CStringArray>();
                for (int32_t k = 0; k < items; ++k) {
                    CString item;
                    ar >> item;
                    list->Add(item);
                }
            }
            ar >> range.listIndex;
            type = kEffectParmList;
            break;
        }
        // A stored type such as 9 reads no value; the parameter is kept as kEffectParmUnknown and
        // reading goes on with the storage fields.
        default:
            break;
        }
        CPicEffectStorage storage;
        CString defaultText;
        int32_t parmValue = 0;
        ar >> storage.value1 >> storage.value2 >> storage.value3 >> defaultText >> parmValue;
        // Released only after the last archive read of this parameter: if a read throws, the smart
        // pointers still free the text and list.
        range.text = text.release();
        range.list = list.release();
        d.AddParameter(name, parmValue, type, storage, range, defaultText);
    }
    return true;
}

void ReadAndDropTimelineEffect(CArchive& ar, int symbolSchema)
{
    // The descriptor's destructor frees the parameters on return, so only the archive's position
    // is left changed.
    CPicEffect effect;
    effect.Read(ar, symbolSchema);
}
