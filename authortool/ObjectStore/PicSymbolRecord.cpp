// The two stored forms of a symbol instance: its binary record and its
// element in the document folder.
#include "ObjectStore/PicSymbol.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GeometryArchive.h"
#include "ObjectStore/KsaRecordText.h"
#include "ObjectStore/KsaVersion.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicEffect.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/XKSGraphicEffects.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/standin/XKSUtilities.h"
#include "Utility/Colors.h"
#include "Utility/MultiByteText.h"
#include "Utility/PathUtilities.h"
#include "XKS/XKSConversions.h"
#include "XKS/XKSHandler.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "wadrel/QELTError.h"

namespace {

// Pairs of record schema and document version, in rising order. Several schemas can share one
// version: 15 to 19 all go with version 8. The schema is the first byte of a symbol's own fields,
// and the gates in CPicSymbol::Serialize test it, not the version.
constexpr KsaSchemaVersion kSymbolSchemas[] = {{8, 5},   {9, 6},   {10, 6},  {11, 7}, {12, 7}, {13, 7},
                                               {14, 7},  {15, 8},  {16, 8},  {17, 8}, {18, 8}, {19, 8},
                                               {20, 10}, {21, 10}, {22, 10}, {23, 115}};
// The button and movie clip records of older documents.
constexpr KsaSchemaVersion kButtonSchemas[] = {{5, 5}, {6, 6}, {7, 6}, {8, 6}, {9, 7}, {10, 7}, {11, 7}};
// The three tables number their schemas independently. Schema 8 here adds the component instance
// record, while schema 8 in a symbol record brings the page's component block, so a schema must be
// tested against its own table.
constexpr KsaSchemaVersion kClipSchemas[] = {{3, 5}, {4, 6}, {5, 6}, {6, 6}, {7, 7}, {8, 7}};
// Byte-counted names are read in pieces of this size, so that a damaged
// count ends at the end of the data instead of allocating what it claims.
constexpr size_t kNamePiece = 4096;
// The filters of an element.
constexpr int kXKSPropertyFilters = 15;
// The colour effect of an element.
constexpr int kXKSPropertyColor = 6;
// A component instance's text and its parameter values.
constexpr int kXKSPropertyInstanceText = 8;
constexpr int kXKSPropertyParameters = 27;

CDocumentModel* SketchDocOf(const CArchive& ar)
{
    return DocumentModelOf(ar);
}

// Writes file name, description, parameters and a four-byte flag, in the order ReadComponentBlock
// takes them. A null page still writes the whole block from the empty defaults, so the layout does
// not depend on whether the instance has a page.
void WriteComponentBlock(CArchive& ar, int schema, CDocumentPage* page)
{
    CString fileName, description;
    CUserProps empty;
    CUserProps* props = &empty;
    int32_t flag = 0;
    if (page) {
        fileName = page->GetPropertySymbol().m_customUIMovie.GetFileName();
        description = page->GetComponentText();
        // Works on the local copy, so the page's own text keeps its line feeds. ReadComponentBlock
        // applies the reverse step.
        ReplaceLineFeeds(description);
        props = &page->GetPropertySymbol().m_userProps;
        // The flag is narrowed to a signed byte before it is widened to the stored 32 bits, so 255
        // goes out as -1. The reader narrows it the same way.
        flag = static_cast<int8_t>(page->GetComponentFlag());
    }
    CPicSymbol::SerializeCString(ar, schema, fileName);
    CPicSymbol::SerializeCString(ar, schema, description);
    props->Serialize(ar);
    ar << flag;
}

// Takes the whole block off the archive before looking at the page. A record whose symbol was not
// found therefore still leaves the archive at the field that follows.
void ReadComponentBlock(CArchive& ar, int schema, CDocumentPage* page)
{
    CString fileName, description;
    CPicSymbol::SerializeCString(ar, schema, fileName);
    CPicSymbol::SerializeCString(ar, schema, description);
    CUserProps props;
    props.Serialize(ar);
    int32_t flag = 0;
    ar >> flag;
    if (!page)
        return;
    page->GetPropertySymbol().m_customUIMovie.SetFileName(fileName);
    RebuildLineFeeds(description);
    page->SetComponentText(description);
    // The stored list flag goes with the parameters.
    page->GetPropertySymbol().m_userProps = props;
    // Set by itself after the assignment, so the stored flag holds whatever the assignment does
    // with it. The movie clip lists read further down are handled the same way.
    page->GetPropertySymbol().m_userProps.m_listFlag = props.m_listFlag;
    page->SetComponentFlag(static_cast<int8_t>(flag));
}

// The first symbol page of the document whose number is `id`.
CDocumentPage* FindSymbolPage(CDocumentModel* doc, uint32_t id)
{
    if (!doc)
        return nullptr;
    for (CDocumentPage* page = doc->GetFirstSymbol(); page; page = page->GetNextPage())
        if (page->GetSymbolNumber() == id)
            return page;
    return nullptr;
}

// The kind of a button or movie clip instance, its track-as-menu flag and
// its name travel in the record's text field: the kind digit, the flag digit
// and the name ("20ball"). Graphic instances leave the field empty, as
// records without kinds have it. A movie clip instance that carries
// component data has the flag digit 2 ("22gauge1"): its parameter list,
// Properties panel state and component instance record follow its actions.
// Records without the digit carry none.
CString KindRecordText(int behavior, bool trackAsMenu, bool componentData, const CString& name)
{
    // The empty text fails the length test in ReadKindRecordText, so reading it back changes
    // neither kind nor name.
    if (behavior != 1 && behavior != 2)
        return CString();
    CString text(behavior == 1 ? u"1" : u"2");
    // The second digit depends on the kind: for a button it is the menu flag, for a movie clip the
    // component data mark. A button named "ok" that tracks as a menu gives "11ok".
    text += CString(behavior == 1 ? (trackAsMenu ? u"1" : u"0") : (componentData ? u"2" : u"0"));
    text += name;
    return text;
}

// Whether a movie clip's record carries component data.
bool ReadKindRecordText(const CString& text, int& behavior, bool& trackAsMenu, CString& name)
{
    const std::u16string value(text.GetString());
    // A text that is too short or starts with another character leaves all three outputs as they
    // were.
    if (value.size() < 2 || (value[0] != u'1' && value[0] != u'2'))
        return false;
    // The digit 2 is accepted only after kind 2. "12x" is refused as a whole, while "22x" is a
    // movie clip named "x" with component data.
    if (value[1] != u'0' && value[1] != u'1' && !(value[0] == u'2' && value[1] == u'2'))
        return false;
    behavior = value[0] == u'1' ? 1 : 2;
    trackAsMenu = behavior == 1 && value[1] == u'1';
    name = CString(value.substr(2).c_str());
    // The result is not a success flag. "11ok" fills in all three outputs and still returns false,
    // because only the "22" form announces component data.
    return behavior == 2 && value[1] == u'2';
}

// Whether a movie clip instance has component data worth a record.
bool HasComponentData(const CPropertyInstance& component)
{
    // One of the four being set is enough. When this is false the record gets the digit 0 and no
    // trailing component block.
    return component.m_instanceProps.GetCount() > 0 || component.m_uniqueId != 0 ||
           component.GetComponentPIState() != CPropertyInstance::kPIStateUnset || !component.m_storedText.IsEmpty();
}

// A button's name stored as a byte count and UTF-16 bytes, low byte first;
// with `eitherOrder`, a first byte of 0 marks text stored high byte first.
// The name ends at the first NUL unit, or where the data ends.
CString ReadByteCountedName(CArchive& ar, bool eitherOrder)
{
    // The count is in bytes, not characters, and comes straight from the data, so nothing below
    // allocates by it.
    uint32_t count = 0;
    ar >> count;
    std::vector<uint8_t> bytes;
    size_t left = count;
    // A count of 10000 is read as 4096, 4096 and 1808 bytes. A huge count over 100 remaining bytes
    // grows the buffer by one piece, gets 100 bytes and stops.
    while (left > 0) {
        const size_t piece = std::min(left, kNamePiece);
        const size_t at = bytes.size();
        bytes.resize(at + piece);
        const size_t got = ar.Read(bytes.data() + at, piece);
        // Trims the piece to what really arrived, so the zero bytes added by the resize are not
        // taken for text.
        bytes.resize(at + got);
        if (got < piece)
            break;
        left -= piece;
    }
    const size_t read = bytes.size();
    // Plain Latin text stored high byte first begins with 0: the bytes 00 41 are swapped to 41 00
    // and decode as "A". An unpaired last byte is left in place.
    if (eitherOrder && read > 0 && bytes[0] == 0)
        for (size_t i = 0; i + 1 < read; i += 2)
            std::swap(bytes[i], bytes[i + 1]);
    // A last odd byte is the low byte of a last unit.
    bytes.push_back(0);
    // With an odd length the first added zero completes the last unit and the second is left over:
    // 41 00 42 becomes five bytes and decodes as "AB". With an even length the two zeros form a
    // NUL unit that ends the loop, which also covers an empty name.
    bytes.push_back(0);
    std::u16string name;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0)
            break;
        name.push_back(unit);
    }
    return CString(name.c_str());
}

} // namespace

const KsaSchemaTable CPicSymbol::verArray{kSymbolSchemas};
const KsaSchemaTable CPicSymbol::buttonVerArray{kButtonSchemas};
const KsaSchemaTable CPicSymbol::clipVerArray{kClipSchemas};

// Lets an archive that names the class CPicButton create a CPicSymbol instead. The create function
// marks the new object, and Serialize uses that mark to read the button's own fields after the
// common ones.
const CRuntimeClass* CPicSymbol::ButtonRecordClass()
{
    // A function-local static, so the record is built on first use and each call returns the same
    // address.
    static const CRuntimeClass record = {"CPicButton", "10CPicButton", 1, &CPicSymbol::CreateFromButtonRecord,
                                         RUNTIME_CLASS(CPicSymbol)};
    return &record;
}

// The movie clip counterpart of ButtonRecordClass, differing in the stored class name and in the
// mark its create function sets.
const CRuntimeClass* CPicSymbol::ClipRecordClass()
{
    static const CRuntimeClass record = {"CPicSprite", "10CPicSprite", 1, &CPicSymbol::CreateFromClipRecord,
                                         RUNTIME_CLASS(CPicSymbol)};
    return &record;
}

CObject* CPicSymbol::CreateFromButtonRecord()
{
    auto* instance = new CPicSymbol;
    // Serialize takes this mark and resets it to 0 when it reads, so it affects one read. The
    // values 1 and 2 match the behavior numbers for button and movie clip.
    instance->m_classRecord = 1;
    return instance;
}

CObject* CPicSymbol::CreateFromClipRecord()
{
    auto* instance = new CPicSymbol;
    instance->m_classRecord = 2;
    return instance;
}

// Reads the part that follows the common symbol fields in an old button record. It has its own
// schema byte, tested against buttonVerArray, and is called at the very end of Serialize.
void CPicSymbol::ReadButtonRecord(CArchive& ar)
{
    // The class record decides the kind here, because Serialize does not interpret the kind text
    // of such records.
    m_behavior = 1;
    uint8_t schema = 0;
    ar >> schema;
    CKsaVersion::CheckSchema(buttonVerArray, schema);
    // The actions: one old action (converted with its wait into a mouse
    // handler), an old action list, or the script record.
    if (schema == 2)
        m_actions.SerializeOldAction(ar);
    else if (schema == 3 || schema == 4)
        m_actions.SerializePicActions(ar);
    else if (schema >= 5)
        m_actions.SerializeActions(ar);
    // Schemas 4 and 5 hold this flag but no name; schemas below 4 end after their actions.
    if (schema >= 4) {
        uint8_t flag = 0;
        ar >> flag;
        m_trackAsMenu = flag != 0;
    }
    // The name changed its form twice. Schemas 6 to 8 and 11 use the record string, while 9 and 10
    // use a byte count, and only 9 may hold either byte order. Picking the wrong form would
    // misplace everything read after it.
    if (schema >= 6 && schema <= 8)
        ReadRecordCString(ar, schema, m_instanceName, buttonVerArray, m_buttonUnicodeKSAVersion);
    else if (schema == 9 || schema == 10)
        m_instanceName = ReadByteCountedName(ar, schema == 9);
    else if (schema == 11)
        ReadRecordCString(ar, schema, m_instanceName, buttonVerArray, m_buttonUnicodeKSAVersion);
    // The accessibility data gets a schema number of its own: 8 and 10 pass 0, 9 passes 1 and 11
    // passes 2.
    if (schema >= 8)
        GetCAccessibleInfo()->Serialize(ar, schema == 9 ? 1 : schema == 11 ? 2 : 0);
}

// Reads the part that follows the common symbol fields in an old movie clip record. The fields do
// not lie in the order in which schemas added them: accessibility, new in schema 6, comes before
// the panel state, new in schema 5.
void CPicSymbol::ReadClipRecord(CArchive& ar)
{
    m_behavior = 2;
    uint8_t schema = 0;
    ar >> schema;
    CKsaVersion::CheckSchema(clipVerArray, schema);
    if (schema >= 2)
        m_actions.SerializeActions(ar);
    // Read without a gate: schema 1 has a name too, though it has no actions.
    ReadRecordCString(ar, schema, m_instanceName, clipVerArray, m_clipUnicodeKSAVersion);
    // A movie clip plays its own timeline from its first frame.
    m_loopMode = kSingleFrame;
    // Replaces the first frame that Serialize has already read from the common fields.
    m_firstFrame = 0;
    if (schema >= 3) {
        // The list as stored, its flag included.
        CUserProps list;
        list.Serialize(ar);
        m_propertyInstance.m_instanceProps = list;
        m_propertyInstance.m_instanceProps.m_listFlag = list.m_listFlag;
    }
    // Schema 6 passes 0 and later ones pass 2, a mapping separate from the one used for buttons.
    if (schema >= 6)
        GetCAccessibleInfo()->Serialize(ar, schema == 6 ? 0 : 2);
    if (schema >= 5) {
        int32_t state = 0;
        ar >> state;
        m_propertyInstance.SetComponentPIState(static_cast<CPropertyInstance::ComponentPIState>(state));
    }
    if (schema >= 8)
        m_propertyInstance.Serialize(ar);
}

// Reads or writes one string, depending on the archive's direction, under the symbol record's
// schema table. Strings in old button and movie clip records go through ReadRecordCString with
// their own tables, since the same schema number means something else there.
void CPicSymbol::SerializeCString(CArchive& ar, int schema, CString& text)
{
    SerializeRecordCString(ar, schema, text, verArray, m_UnicodeKSAVersion);
}

// Stores or loads the instance. Loading accepts more schemas than storing produces, so the two
// halves have different gates, but a field must keep the same place in both.
void CPicSymbol::Serialize(CArchive& ar)
{
    // The base object's data comes first in both directions, ahead of the schema byte.
    CPicObj::Serialize(ar);
    if (ar.IsStoring()) {
        const int schema = CKsaVersion::SchemaForStore(verArray, ar);
        ar << static_cast<uint8_t>(schema) << m_matrix;
        // Both values are stored in 16 bits and read back unsigned, so a frame number above 65535
        // wraps: 70000 is stored as 4464.
        ar << static_cast<uint16_t>(m_firstFrame) << static_cast<uint16_t>(m_loopMode);
        // The fields up to the kind text need no gates here. The lowest schema in the table is 8,
        // and the reader expects the loop mode from 2, the kind text from 6 and this form of the
        // colour effect from 7.
        ColorEffectForReading().Serialize(ar);
        // Decided once and used twice, for the digit in the kind text and for the block at the end
        // of the record. The reader knows of that block only through the digit, so the two must
        // agree.
        const bool componentData = GetBehavior() == 2 && HasComponentData(m_propertyInstance);
        CString kindText = KindRecordText(GetBehavior(), m_trackAsMenu, componentData, m_instanceName);
        SerializeCString(ar, schema, kindText);
        // A paste context keeps its own record of the page, which is empty.
        if (!theClipContext)
            ar << m_pageId;
        if (schema <= 9)
            WriteComponentBlock(ar, schema, m_page);
        // The gates from here on write in one go what the reader takes in steps. This block covers
        // its steps at 11, 12 and 14, the one at 19 covers 15 to 17, and the one at 22 covers 20
        // to 22.
        if (schema >= 14) {
            // Holds the place of the timeline effect, which the reader passes over with
            // ReadAndDropTimelineEffect from schema 11 on.
            ar << uint8_t{0};
            ar << static_cast<uint8_t>(m_persistentData ? 1 : 0);
            if (m_persistentData)
                m_persistentData->Serialize(ar);
            ar << static_cast<uint8_t>(m_doubleClickEdit ? 1 : 0);
        }
        if (schema >= 19) {
            const CObList* filters = GetFilters();
            ar << static_cast<uint8_t>(filters ? 1 : 0);
            if (filters)
                SerializeGraphicEffects(ar, const_cast<CObList*>(filters));
            ar << static_cast<uint8_t>(GetBlendMode()) << m_effectWord;
        }
        if (schema >= 22) {
            ar << m_matrix3D << m_rotation[0] << m_rotation[1] << m_rotation[2] << m_center3D;
            ar << static_cast<uint16_t>(m_symModes.size());
            for (size_t i = 0; i < m_symModes.size() && i < 0xFFFF; ++i)
                ar << static_cast<uint16_t>(m_symModes[i].first) << static_cast<uint16_t>(m_symModes[i].second);
        }
        if (schema >= 23) {
            ar << static_cast<uint16_t>(GetBitmapMode()) << static_cast<int32_t>(Get32BitsFlag() ? 1 : 0);
            // A named copy is needed because SerializeColor is used for both directions and takes
            // the colour by reference.
            SRGB matte = GetMatteColor();
            SketchUtilities::SerializeColor(ar, matte);
            ar << static_cast<int32_t>(GetVisible() ? 1 : 0);
        }
        // A button or movie clip instance's actions close its record; a
        // movie clip's component data follows them.
        if (GetBehavior() != 0)
            m_actions.SerializeActions(ar);
        // Parameter list, panel state, then component instance record; the reading half takes them
        // in the same order.
        if (componentData) {
            m_propertyInstance.m_instanceProps.Serialize(ar);
            ar << static_cast<int32_t>(m_propertyInstance.GetComponentPIState());
            m_propertyInstance.Serialize(ar);
        }
        return;
    }

    // Read under an older document's button or movie clip class record:
    // the kind's own record follows.
    const uint8_t classRecord = std::exchange(m_classRecord, uint8_t{0});
    uint8_t schema = 0;
    bool componentData = false;
    ar >> schema;
    // Matrix and first frame are read without a gate, being present in the lowest schemas too.
    ar >> m_matrix;
    uint16_t first = 0;
    ar >> first;
    m_firstFrame = first;
    if (schema >= 2) {
        uint16_t loop = 0;
        ar >> loop;
        m_loopMode = loop;
        // Checked here because the colour layouts below depend on the schema.
        CKsaVersion::CheckSchema(verArray, schema);
        if (schema >= 7) {
            ColorEffectForReading().Serialize(ar);
        } else if (schema >= 3) {
            // The older colour layout: six 16-bit values as multiplier and offset pairs for red,
            // green and blue, preceded by an alpha pair from schema 5 on.
            ColorTransformExtended& c = ColorEffectForReading();
            int16_t v[6] = {};
            // These alpha values stand for schemas 3 and 4, which store no alpha pair.
            c.aa = 256;
            c.ab = 0;
            if (schema >= 5)
                ar >> c.aa >> c.ab;
            for (int16_t& x : v)
                ar >> x;
            c.ra = v[0];
            c.rb = v[1];
            c.ga = v[2];
            c.gb = v[3];
            c.ba = v[4];
            c.bb = v[5];
            // Called once all eight coefficients are in place, whichever of them came from the
            // record.
            c.CalcFlags();
            if (schema >= 4) {
                uint16_t kind = 0;
                int16_t percent = 0;
                ar >> kind >> percent;
                c.m_kind = kind;
                c.m_percent = percent;
                SketchUtilities::SerializeColor(ar, c.m_color);
            }
        }
        if (schema >= 6) {
            // Read even under an old class record, where its content is ignored, because the bytes
            // must be consumed to reach the page number.
            CString kindText;
            SerializeCString(ar, schema, kindText);
            // Those records leave the field as their instance records had
            // it, naming no kind.
            if (classRecord == 0)
                componentData = ReadKindRecordText(kindText, m_behavior, m_trackAsMenu, m_instanceName);
        }
    }
    // Schemas below 2 skip the block above, so this is the first check they meet.
    CKsaVersion::CheckSchema(verArray, schema);

    if (theClipContext) {
        // The paste context reads its own (empty) record and answers no page.
    } else {
        uint32_t id = 0;
        ar >> id;
        // The page must be attached before the component block is read, since that block is stored
        // into m_page. An unknown number leaves the instance as it was and reading goes on.
        if (CDocumentPage* page = FindSymbolPage(SketchDocOf(ar), id))
            Attach(page);
    }

    // The block occurs in schemas 8 and 9 only. Schema 9 adds one more string after it, which is
    // consumed even when there is no page to receive it.
    if (schema <= 9) {
        if (schema >= 8)
            ReadComponentBlock(ar, schema, m_page);
        if (schema == 9) {
            CString livePreview;
            SerializeCString(ar, schema, livePreview);
            if (m_page)
                m_page->SetLivePreviewFileName(livePreview);
        }
    }
    // The timeline effect of older documents is read and dropped.
    if (schema >= 11)
        ReadAndDropTimelineEffect(ar, schema);
    if (schema >= 12) {
        uint8_t present = 0;
        ar >> present;
        if (present) {
            // Existing data is reused and read into; a presence byte of 0 leaves m_persistentData
            // untouched.
            if (!m_persistentData)
                m_persistentData = std::make_unique<CPersistentData>();
            m_persistentData->Serialize(ar);
        }
    }
    if (schema >= 14) {
        uint8_t flag = 0;
        ar >> flag;
        m_doubleClickEdit = flag != 0;
    }
    if (schema >= 15) {
        uint8_t filters = 0;
        ar >> filters;
        if (filters) {
            // The list is passed on through get(), so the local owner keeps its hold on it until
            // the block ends.
            OwnedGraphicEffectList list(new CObList(10));
            SerializeGraphicEffects(ar, list.get());
            SetGraphicEffectList(list.get(), -1, -1, false, 0);
        }
    }
    if (schema >= 16) {
        uint8_t blend = 0;
        ar >> blend;
        SetBlendMode(blend);
    }
    if (schema >= 17)
        ar >> m_effectWord;
    if (schema >= 20)
        ar >> m_matrix3D >> m_rotation[0] >> m_rotation[1] >> m_rotation[2];
    if (schema >= 21)
        ar >> m_center3D;
    if (schema >= 22) {
        // Cleared first, so the stored pairs replace those already held instead of being appended.
        m_symModes.clear();
        uint16_t count = 0;
        ar >> count;
        for (uint16_t i = 0; i < count; ++i) {
            uint16_t a = 0, b = 0;
            ar >> a >> b;
            m_symModes.push_back(CGraphicSymMode{a, b});
        }
    }
    if (schema >= 23) {
        uint16_t mode = 0;
        int32_t bits32 = 0, visible = 0;
        ar >> mode >> bits32;
        SetBitmapMode(mode);
        Set32BitsFlag(bits32 != 0);
        SRGB matte{};
        SketchUtilities::SerializeColor(ar, matte);
        SetMatteColor(matte);
        ar >> visible;
        SetVisible(visible != 0);
    }
    // The actions of a button or movie clip instance (only from the
    // records that name the kind).
    if (GetBehavior() != 0 && schema >= 6)
        m_actions.SerializeActions(ar);
    // Set only by a "22" kind text, which old class records do not interpret. Those get their
    // component data from ReadClipRecord instead.
    if (componentData) {
        // The list as stored, its flag included.
        CUserProps list;
        list.Serialize(ar);
        m_propertyInstance.m_instanceProps = list;
        m_propertyInstance.m_instanceProps.m_listFlag = list.m_listFlag;
        int32_t state = 0;
        ar >> state;
        m_propertyInstance.SetComponentPIState(static_cast<CPropertyInstance::ComponentPIState>(state));
        m_propertyInstance.Serialize(ar);
    }
    // Comes last, as the class's own fields follow the common ones. These calls set the behavior
    // only now, after the test on the actions above has already looked at it.
    if (classRecord == 1)
        ReadButtonRecord(ar);
    else if (classRecord == 2)
        ReadClipRecord(ar);
    m_perspectiveKeyValid = false;
}

// The three results are computed before they are combined. Chaining the calls directly with ||
// would stop at the first true one and lose the warnings the others add to the list.
bool CPicSymbol::GetSerializeWarning(int version, CStringArray& warnings)
{
    const bool object = CPicObj::GetSerializeWarning(version, warnings);
    const bool effects = GraphicEffectInstance::GetSerializeWarning(version, warnings);
    const bool actions = GetBehavior() != 0 && m_actions.GetSerializeWarning(version, warnings);
    return object || effects || actions;
}

// ---------------------------------------------------------------------------
// Document folder

namespace {

// The two numberings swap the first kinds: graphic 0 becomes 1 and button 1 becomes 0. Movie clip
// 2 stays 2 through the default, which also takes unknown values.
wadr::CXKSymbolType XKSSymbolType(int behavior)
{
    switch (behavior) {
    case 0:
        return wadr::CXKSymbolType(1);
    case 1:
        return wadr::CXKSymbolType(0);
    case 3:
        return wadr::CXKSymbolType(3);
    default:
        return wadr::CXKSymbolType(2);
    }
}

// ReadXKS maps 3 and 2 back and takes other values as looping, so both 0 and 1 read back as kLoop.
int XKSLoop(int mode)
{
    switch (mode) {
    case CPicSymbol::kLoop:
        return 1;
    case CPicSymbol::kPlayOnce:
        return 2;
    case CPicSymbol::kSingleFrame:
        return 3;
    default:
        return 0;
    }
}

// Prefers the model that owns the instance and falls back to the one holding its library page. The
// result may be null, in which case the writer uses the older element form.
CDocumentModel* WritingDoc(CPicSymbol* symbol)
{
    if (CDocumentModel* doc = symbol->OwnerModel())
        return doc;
    CDocumentPage* page = symbol->GetLibraryPage();
    return page ? page->GetDocModel() : nullptr;
}

// One property holding `text` (UTF-8) as one character data section with
// its line endings normalised; nothing for an empty text.
void WriteXKSCDATAProperty(wadr::IXKSHandler* handler, int kind, const std::string& text)
{
    if (text.empty())
        return;
    const auto property = static_cast<wadr::CXKSPropertyType>(kind);
    // Each handler call is checked on its own, and the property is closed with the same kind that
    // opened it.
    CPicObj::CheckXKSResult(handler->startProperty(property));
    const std::string normalised = XKSUtilities::NormalizeCDATASection(text);
    CPicObj::CheckXKSResult(handler->appendCDATASection(normalised.c_str(), -1));
    CPicObj::CheckXKSResult(handler->endProperty(property));
}

// Splits the pairs into one list per call: the pairs (1,5) and (2,6) give the text of 1 and 2 when
// `first` is true, and of 5 and 6 otherwise.
std::string IntsText(const std::vector<CGraphicSymMode>& modes, bool first)
{
    std::vector<int32_t> values;
    for (const CGraphicSymMode& m : modes)
        values.push_back(first ? m.first : m.second);
    return XKSUtilities::IntArrayToString(values);
}

} // namespace

void CPicSymbol::WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int frame)
{
    WriteXKSInstance(handler, file, frame);
}

// Writes the instance as one element with its child properties. It returns true wherever it
// returns; failures of its own checks leave as a thrown int.
bool CPicSymbol::WriteXKSInstance(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int)
{
    // Without a library page there is no name to refer to, so nothing is written and the call
    // still succeeds.
    if (!m_page)
        return true;
    // A movie clip instance of a component symbol is a component instance.
    const bool component = IsComponent();
    CString path;
    if (!m_page->GetLibraryPath(path))
        throw 1;
    if (!SketchUtilities::MakeValidFilename(path, true))
        throw 1;
    const std::string name = path.ToUtf8();
    CDocumentModel* doc = WritingDoc(this);
    // The dependency cache is left alone while a paste context is active.
    if (!theClipContext && doc)
        doc->AddSymbolReferenceToSymDependCache(m_page);

    wadr::CXKAccessAttribGroup access;
    if (m_accessibility && GetBehavior() != 0)
        m_accessibility->WriteXKS(&access);
    wadr::CXKElementAttrs attrs;
    // Kept in a local because attrs is given a pointer into it, which must stay valid through the
    // start call. Graphic instances are written without a name.
    const std::string instanceName = GetBehavior() != 0 ? m_instanceName.ToUtf8() : std::string();
    attrs.m_name = instanceName.c_str();
    attrs.m_locked = (GetStateBits() & kLocked) != 0;
    attrs.m_selected = IsSelected();
    attrs.m_secondLock = (GetStateBits() & kSecondaryLock) != 0;
    attrs.m_cacheAsBitmap = GetCacheAsBitmap();
    const std::string uid = GetUID();
    if (!uid.empty())
        attrs.m_uniqueId = uid.c_str();

    const wadr::CXKSymbolType type = XKSSymbolType(GetBehavior());
    const auto blend = wadr::CKSBlendMode(ConvertToXKSBlendMode(GetBlendMode()));
    const std::string firsts = IntsText(m_symModes, true);
    const std::string seconds = IntsText(m_symModes, false);
    // Without pairs the handler gets null pointers, not empty texts.
    const char* firstsText = m_symModes.empty() ? nullptr : firsts.c_str();
    const char* secondsText = m_symModes.empty() ? nullptr : seconds.c_str();

    wadr::CKSMatrix3D matrix3D;
    const wadr::CKSMatrix3D* matrix3DPtr = nullptr;
    // The pointer stays null when there is no 3D matrix.
    if (HasMatrix3D()) {
        for (int i = 0; i < 16; ++i)
            matrix3D.m_values[i] = m_matrix3D.m[i];
        matrix3DPtr = &matrix3D;
    }
    const wadr::CKSReal rotX(m_rotation[0]), rotY(m_rotation[1]), rotZ(m_rotation[2]);
    // The centre is held in twips and written in pixels, so x = 250 gives 12.5. An unset centre is
    // written as three zeros, which ReadXKS turns back into the unset value.
    const bool centreSet = HasCenter3D();
    const wadr::CKSReal cx(centreSet ? m_center3D.x / 20.0 : 0.0), cy(centreSet ? m_center3D.y / 20.0 : 0.0),
        cz(centreSet ? m_center3D.z / 20.0 : 0.0);
    const bool graphic = GetBehavior() == 0;
    const auto loop = wadr::CXKSymbolInstance_loop(graphic ? XKSLoop(m_loopMode) : 0);
    // Negative frames are raised to 0 before the conversion; otherwise -1 would become 4294967295.
    const unsigned firstFrame = graphic ? static_cast<unsigned>(std::max(0, m_firstFrame)) : 0u;
    const bool trackAsMenu = GetBehavior() == 1 && m_trackAsMenu;
    // Selects the newer element forms, for target versions from 115 up. This one value picks the
    // start call, the matte handling and the end call, so a start and its end stay matched.
    const bool later = doc && doc->GetKsaVersionForSaveAs() > 114;

    if (component) {
        const int uniqueId = static_cast<int>(m_propertyInstance.GetUniqueId());
        if (later)
            CheckXKSResult(handler->startDOMComponentInstance2(
                name.c_str(), access, attrs, type, blend, matrix3DPtr, rotX, rotY, rotZ, cx, cy, cz, loop, firstFrame,
                trackAsMenu, m_doubleClickEdit, firstsText, secondsText, uniqueId, ExportsAsBitmap(), Get32BitsFlag(),
                GetVisible()));
        else
            CheckXKSResult(handler->startDOMComponentInstance(name.c_str(), access, attrs, type, blend, matrix3DPtr,
                                                              rotX, rotY, rotZ, cx, cy, cz, loop, firstFrame,
                                                              trackAsMenu, m_doubleClickEdit, firstsText, secondsText,
                                                              uniqueId));
    } else if (later) {
        // The newer form takes three more values: bitmap export, the 32-bit flag and visibility.
        CheckXKSResult(handler->startDOMSymbolInstance2(name.c_str(), access, attrs, type, blend, matrix3DPtr, rotX,
                                                        rotY, rotZ, cx, cy, cz, loop, firstFrame, trackAsMenu,
                                                        m_doubleClickEdit, firstsText, secondsText,
                                                        ExportsAsBitmap(), Get32BitsFlag(), GetVisible()));
    } else {
        CheckXKSResult(handler->startDOMSymbolInstance(name.c_str(), access, attrs, type, blend, matrix3DPtr, rotX,
                                                       rotY, rotZ, cx, cy, cz, loop, firstFrame, trackAsMenu,
                                                       m_doubleClickEdit, firstsText, secondsText));
    }

    WriteXKSMatrix(handler);
    WriteXKSTransformationPoint(handler);
    if (GetBehavior() != 0)
        m_actions.WriteXKSActionscript(handler, file);
    // A false result becomes an exception, as this function does not report failure through its
    // return value.
    if (m_persistentData && !m_persistentData->WriteXKS(handler))
        throw 1;

    // The matte colour is held back for component instances, which write it themselves after their
    // text and parameters.
    WriteXKSInstanceEffects(*this, handler, *this, kXKSPropertyFilters, kXKSPropertyColor,
                            /*skipAbsentFilters=*/false, /*writeMatte=*/later && !component);
    if (component) {
        // The component instance's text (8) and parameter values (27).
        WriteXKSCDATAProperty(handler, kXKSPropertyInstanceText, m_propertyInstance.GetInstanceText());
        WriteXKSCDATAProperty(handler, kXKSPropertyParameters, m_propertyInstance.m_instanceProps.Get(true));
        if (later)
            WriteXKSMatteColor(handler, *this);
        CheckXKSResult(later ? handler->endDOMComponentInstance2() : handler->endDOMComponentInstance());
        return true;
    }
    if (later)
        CheckXKSResult(handler->endDOMSymbolInstance2());
    else
        CheckXKSResult(handler->endDOMSymbolInstance());
    return true;
}

// Fills the instance from the values of its element. It does not set the behavior but branches on
// it, so the kind must be known before the call. The unnamed bool, where ReadXKSForComponent
// passes trackAsMenu, is ignored.
void CPicSymbol::ReadXKS(bool objectFlagBit1, int blendMode, bool cacheAsBitmap, const wadr::CKSMatrix3D* matrix3D,
                         const wadr::CKSReal& rotX, const wadr::CKSReal& rotY, const wadr::CKSReal& rotZ,
                         const wadr::CKSReal& centreX, const wadr::CKSReal& centreY, const wadr::CKSReal& centreZ,
                         const wadr::CXKAccessAttribGroup* accessibility, int loop, unsigned firstFrame, bool,
                         bool doubleClickEdit, const char* firstValues, const char* secondValues, bool selected,
                         bool objectFlagBit2, const char* connectionId)
{
    if (accessibility && accessibility->m_present && GetBehavior() != 0)
        GetCAccessibleInfo()->ReadXKS(accessibility);
    SetBlendMode(ConvertFromXKSBlendMode(blendMode));
    SetCacheAsBitmap(cacheAsBitmap);
    m_doubleClickEdit = doubleClickEdit;
    SetSelected(selected);
    // The bit is cleared as well as set, so a value from before does not survive. The kLocked bit
    // is handled the same way further down.
    m_stateBits = static_cast<uint8_t>(objectFlagBit2 ? (m_stateBits | kSecondaryLock) : (m_stateBits & ~kSecondaryLock));
    // Both lists are needed; if either is missing or empty, the pairs already held stay.
    if (firstValues && *firstValues && secondValues && *secondValues) {
        const std::vector<int32_t> a = XKSUtilities::StringToIntArray(firstValues);
        const std::vector<int32_t> b = XKSUtilities::StringToIntArray(secondValues);
        m_symModes.clear();
        // Pairs are made up to the shorter list, so three values against two give two pairs. The
        // cap of 65535 is the most that the 16-bit count of the binary record can hold.
        for (size_t i = 0; i < a.size() && i < b.size() && i < 0xFFFF; ++i)
            m_symModes.push_back(CGraphicSymMode{a[i], b[i]});
    }
    // An identifier of another length is ignored and the present one kept. Registration with a
    // page takes place only while one is being serialized.
    if (connectionId && std::strlen(connectionId) == static_cast<size_t>(kUIDLength)) {
        SetUID(connectionId);
        if (*connectionId && CPicPage::s_currentlySerializingPicPage)
            CPicPage::s_currentlySerializingPicPage->AddUIDForConnectionAcceptor(this, 0);
    }
    // Loop mode and first frame are applied to graphic instances only; other kinds keep what they
    // have.
    if (GetBehavior() == 0) {
        // A first frame beyond the signed range (damaged input) is held at
        // its end; the frame rule never counts from below 0.
        SetFrameOffset(static_cast<int>(std::min<unsigned>(firstFrame, INT32_MAX)));
        SetSymMode(loop == 3 ? kSingleFrame : loop == 2 ? kPlayOnce : kLoop);
    }
    m_stateBits = static_cast<uint8_t>(objectFlagBit1 ? (m_stateBits | kLocked) : (m_stateBits & ~kLocked));
    if (matrix3D)
        SetMatrix3DArray(matrix3D->toDoubleArrayPtr(), 16);
    m_rotation[0] = rotX.toDouble();
    m_rotation[1] = rotY.toDouble();
    m_rotation[2] = rotZ.toDouble();
    // Three zeros mean that no centre was given, the counterpart of what WriteXKSInstance writes.
    // Other values go from pixels back to rounded twips, so 12.5 gives 250.
    if (centreX.toDouble() == 0.0 && centreY.toDouble() == 0.0 && centreZ.toDouble() == 0.0)
        m_center3D = SPOINT3D{rectEmptyValue, rectEmptyValue, 0};
    else
        m_center3D = SPOINT3D{XKSUtilities::PixelToTwipsRounded(centreX.toDouble()),
                            XKSUtilities::PixelToTwipsRounded(centreY.toDouble()),
                            XKSUtilities::PixelToTwipsRounded(centreZ.toDouble())};
    // Cleared once matrix, rotation and centre have been replaced, as at the end of the binary
    // read.
    m_perspectiveKeyValid = false;
}

void CPicSymbol::ReadXKSForComponent(bool objectFlagBit1, int blendMode, bool cacheAsBitmap,
                                     const wadr::CKSMatrix3D* matrix3D, const wadr::CKSReal& rotX,
                                     const wadr::CKSReal& rotY, const wadr::CKSReal& rotZ,
                                     const wadr::CKSReal& centreX, const wadr::CKSReal& centreY,
                                     const wadr::CKSReal& centreZ, const wadr::CXKAccessAttribGroup* accessibility,
                                     int loop, unsigned firstFrame, bool trackAsMenu, bool doubleClickEdit,
                                     const char* firstValues, const char* secondValues, bool selected,
                                     bool objectFlagBit2, const char* connectionId, int uniqueId)
{
    ReadXKS(objectFlagBit1, blendMode, cacheAsBitmap, matrix3D, rotX, rotY, rotZ, centreX, centreY, centreZ,
            accessibility, loop, firstFrame, trackAsMenu, doubleClickEdit, firstValues, secondValues, selected,
            objectFlagBit2, connectionId);
    // The identifier is kept for movie clip instances only, as component instances are of that
    // kind.
    if (GetBehavior() == 2)
        SetComponentUniqueId(uniqueId);
}

// Takes the two texts that WriteXKSInstance writes as properties 8 and 27.
bool CPicSymbol::ReadXKSComponentParameters(const std::string& instanceText, const std::string& parametersXml)
{
    // Other kinds hold no component data; the texts are dropped and this counts as success.
    if (GetBehavior() != 2)
        return true;
    // Stored before the parameters are parsed, so the text is kept even when Set reports failure.
    m_propertyInstance.SetInstanceText(instanceText);
    // In the order stored (the definition's order), commas escaped.
    return m_propertyInstance.m_instanceProps.Set(parametersXml, true, false);
}
