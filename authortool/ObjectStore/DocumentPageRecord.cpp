// The document page's content stream and the stream name of its record.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include "Geometry/ShapeMerge.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/KsaVersion.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/ActionContainer.h"
#include "ObjectStore/DocumentModel.h"
#include "Library/LinkageProps.h"
#include "Utility/Localizer.h"
#include "Utility/MultiByteText.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

namespace {

// Stores and loads a page's record as an ordered run of fields whose presence depends on a schema
// byte at its start, and separately the page's content tree. Nothing in the stream names a field,
// so both directions of Serialize have to keep the same order. Storing picks its fields by
// application version through SchemaForVersion, while loading compares raw schema numbers and so
// also takes older records. Storing can change the page and its model: a missing stream name is
// made up then, and the scene counter moves on. SerializeContent reads either a content page or a
// single old shape, which it turns into layers.
constexpr int kMaxStreamName = 31;
constexpr int kUnicodeStreamName = 21;

// The names that Serialize makes, such as "P 3 1700000000", use only these characters, so
// ReadString accepts them again.
bool IsStreamNameCharacter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u' ';
}

// The layer joins the page before it is created. SerializeContent uses the layer's first frame
// right afterwards, so Create has to leave one there.
CPicLayer* NewLayer(CPicPage* page, const char* key)
{
    auto* layer = new CPicLayer;
    layer->SetName(CString(LoadLocalizedText(key)), false);
    page->AddChild(layer, CPicObj::kLast);
    layer->Create();
    return layer;
}

CPicFrame* FirstKeyframe(CPicLayer* layer)
{
    CPicObj* child = layer->GetFirstChild();
    return child ? child->GetCPicFramePtr() : nullptr;
}

} // namespace

// Writes at most 31 characters behind a one-byte count and drops the rest. From schema 21 on the
// count is of 16-bit units. Before that it is of bytes with the terminator, so "P 1 9" goes out as
// the count 6 and six bytes.
void CDocumentPage::WriteString(CArchive& ar, int schema, const CString& name)
{
    const int length = std::min(name.GetLength(), kMaxStreamName);
    if (schema >= kUnicodeStreamName) {
        ar << static_cast<uint8_t>(length);
        for (int i = 0; i < length; ++i)
            ar << static_cast<uint16_t>(name[i]);
        return;
    }
    // The multibyte form counts its terminator.
    std::string bytes;
    // Characters outside ASCII become "?", which keeps one byte per character.
    for (int i = 0; i < length; ++i)
        bytes += static_cast<char>(name[i] < 0x80 ? name[i] : u'?');
    ar << static_cast<uint8_t>(bytes.size() + 1);
    ar.Write(bytes.c_str(), bytes.size() + 1);
}

// Throws an archive exception for a count of 0 or above 31, for text that does not fill its count
// and for a character outside letters, digits and the space. The name is assigned last, so a
// refused one leaves the caller's string as it was.
void CDocumentPage::ReadString(CArchive& ar, int schema, CString& name)
{
    uint8_t count = 0;
    ar >> count;
    if (count == 0 || count > kMaxStreamName)
        AfxThrowArchiveException(3, nullptr);
    std::u16string text;
    if (schema >= kUnicodeStreamName) {
        for (int i = 0; i < count; ++i) {
            uint16_t unit = 0;
            ar >> unit;
            text += static_cast<char16_t>(unit);
        }
    } else {
        char buffer[kMaxStreamName + 2] = {};
        ar.ReadExact(buffer, count);
        const size_t length = strnlen(buffer, count);
        for (size_t i = 0; i < length; ++i)
            text += static_cast<char16_t>(static_cast<unsigned char>(buffer[i]));
        // Takes the terminator out of the count: six bytes holding "P 1 9" and a zero give a text
        // of 5 and a count of 5. Bytes without a terminator already match their count. A zero
        // further forward leaves the two unequal, and the name is refused below.
        if (text.size() + 1 == count)
            --count;
    }
    if (text.size() != count)
        AfxThrowArchiveException(3, nullptr);
    for (char16_t c : text)
        if (!IsStreamNameCharacter(c))
            AfxThrowArchiveException(3, nullptr);
    name = CString(text);
}

// Refuses only a page of type kScreen that goes to a store with a schema below that of version 7.
bool CDocumentPage::AllowSerialize(CArchive& ar)
{
    return !(m_pageType == kScreen &&
             CKsaVersion::SchemaForStore(ksaschemas::kDocumentPage, ar) <
                 CKsaVersion::SchemaForVersion(ksaschemas::kDocumentPage, 7));
}

// A leading byte tells two forms apart: nonzero announces a content page, zero a single old shape
// with child objects. Storing uses the first form only.
void CDocumentPage::SerializeContent(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint8_t{1};
        ar.WriteObject(m_content);
        return;
    }
    uint8_t flag = 0;
    ar >> flag;
    CPicPage* content = nullptr;
    if (flag != 0) {
        ar >> content;
        if (!content)
            AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
    } else {
        CPicShape* old = nullptr;
        ar >> old;
        if (!old) {
            const CString path = ar.GetFile() ? ar.GetFile()->GetFilePath() : CString();
            AfxThrowArchiveException(CArchiveException::genericException, path.GetString());
        }
        content = new CPicPage;
        CPicLayer* normal = NewLayer(content, "$$$/IDS_NORMALLAYER=Normal");
        CPicFrame* frame = FirstKeyframe(normal);
        ShapeMerge(&old->shape, &frame->shape, 3);
        CPicFrame* background = nullptr;
        CPicObj* next = nullptr;
        for (CPicObj* child = old->GetFirstChild(); child; child = next) {
            // The sibling is fetched before the child moves to its new parent, because the child's
            // own link no longer leads through the old list after that.
            next = child->GetNext();
            child->Orphan();
            // The lock bit decides the layer: children that have it go to a background layer, made
            // when the first one turns up, and the others to the normal layer. Appending keeps the
            // order within each group.
            if (child->GetStateBits() & CPicObj::kSecondaryLock) {
                if (!background) {
                    CPicLayer* layer = NewLayer(content, "$$$/IDS_BACKGROUNDLAYER=Background");
                    // NewLayer appends the layer as the last child, so it is taken out and put in
                    // again as the first, ahead of the normal layer.
                    layer->Orphan();
                    content->AddChild(layer, CPicObj::kFirst);
                    background = FirstKeyframe(layer);
                }
                child->Lock(false, false);
                background->AddChild(child, CPicObj::kLast);
            } else {
                frame->AddChild(child, CPicObj::kLast);
            }
        }
        // Clearing waits until the shape has been merged and the children have moved, so nothing
        // still needed is left in the old object.
        old->Clear();
    }
    SetContent(content);
    content->Resolve();
    if (!m_model || m_model->WantsImmediateUpdates())
        content->CalcUpdate(nullptr);
    else
        m_needsUpdate = true;
}

// ---------------------------------------------------------------------------
// Page record

namespace {

constexpr KsaSchemaTable kPageSchemas = ksaschemas::kDocumentPage;

// Works on a copy, so storing does not alter the page's own text. Loading reverses the encoding
// with RebuildLineFeeds.
CString EncodedLineFeeds(const CString& text)
{
    CString copy = text;
    ReplaceLineFeeds(copy);
    return copy;
}

} // namespace

void CDocumentPage::SerializeCString(CArchive& ar, int schema, CString& text)
{
    CKsaVersion::SerializeCString(ar, schema, text, kPageSchemas, ksaschemas::kDocumentPageUnicode);
}

// Loading reads retired fields into scratch variables instead of skipping them, since an unread
// field would shift all that follow it.
void CDocumentPage::Serialize(CArchive& ar)
{
    auto atLeast = [&](int version) { return CKsaVersion::SchemaForVersion(kPageSchemas, version); };
    if (ar.IsStoring()) {
        const uint8_t t = CKsaVersion::SchemaForStore(kPageSchemas, ar);
        ar << t;
        // The name is made from the scene counter and the current time. With the counter at 3, an
        // unnamed page also gets the display name "Scene 3" in the default text. The counter then
        // advances, so the next page gets another number.
        if (m_streamName.IsEmpty() && m_model) {
            const unsigned number = m_model->NextSceneNumber();
            CString name;
            name.Format(u"P %u %u", number, static_cast<unsigned>(std::time(nullptr)));
            m_streamName = name;
            if (m_name.IsEmpty()) {
                CString value;
                value.Format(u"%u", number);
                const std::u16string text = value.Str();
                const std::u16string* values[10] = {&text};
                m_name = CString(ReplacePlaceholders(LoadLocalizedText("$$$/IDS_DOC_PAGE_S55=Scene @0"), values));
            }
            ++m_model->NextSceneNumber();
        }
        WriteString(ar, t, m_streamName);
        SerializeCString(ar, t, m_name);
        ar << m_symbolNumber << m_pageType;
        // This empty string, the constant 1 and the empty linkage further down hold the places of
        // fields that loading reads and drops.
        CString retired;
        SerializeCString(ar, t, retired);
        ar << int32_t{1};
        CLibraryItem::Serialize(ar);
        ar << static_cast<uint32_t>(m_modTime);
        SerializeCString(ar, t, m_livePreviewFileName);
        CString encoded = EncodedLineFeeds(m_componentText);
        SerializeCString(ar, t, encoded);
        m_propertySymbol.m_userProps.Serialize(ar);
        ar << int32_t{m_componentFlag};
        CLinkageProps retiredLinkage;
        retiredLinkage.Serialize(ar);
        // An equality, not a minimum: these fields belong to one schema, and from version 7 on the
        // property symbol is stored as a whole instead.
        if (t == atLeast(6)) {
            SerializeCString(ar, t, retired);
            m_oldMovies[0].Serialize(ar);
            m_oldMovies[1].Serialize(ar);
            ar << m_componentMode << m_propertySymbol.m_visibleAsComponent;
            CString tooltip = EncodedLineFeeds(m_propertySymbol.m_componentToolTip);
            SerializeCString(ar, t, tooltip);
            ar << m_propertySymbol.m_customIconID;
        }
        if (t >= atLeast(7)) {
            m_propertySymbol.Serialize(ar);
            SerializeCString(ar, t, m_templateName);
            SerializeCString(ar, t, m_templateVersion);
            ar << m_lastUniqueId;
            ar << CString();
        }
        if (t >= atLeast(8)) {
            ar << m_scale9;
            // The maximum goes before the minimum on each axis, and the loading side reads the
            // same order.
            const SRECT& r = m_scale9Rect;
            ar << r.xmax << r.xmin << r.ymax << r.ymin;
        }
        if (t >= atLeast(9))
            ar << m_hasXformPoint << m_xformPoint.x << m_xformPoint.y;
        if (t >= atLeast(10))
            ar << static_cast<uint8_t>(m_plyxComponent) << static_cast<uint8_t>(m_spriteSubclass);
        return;
    }

    uint8_t s = 0;
    ar >> s;
    ReadString(ar, s, m_streamName);
    SerializeCString(ar, s, m_name);
    if (s >= 2)
        ar >> m_symbolNumber;
    // Schema 3 stores a button flag where later ones store the page type. Below 3 nothing is read
    // and the type stays as it was.
    if (s == 3) {
        uint8_t button = 0;
        ar >> button;
        m_pageType = button ? kButton : kGraphic;
    }
    if (s >= 4) {
        ar >> m_pageType;
        if (s >= 6) {
            CString retired;
            SerializeCString(ar, s, retired);
        }
        if (s >= 7) {
            int32_t retired = 0;
            ar >> retired;
        }
        if (s >= 5) {
            CLibraryItem::Serialize(ar);
            if (m_pageType == 5) {
                m_linkage.SetExportType(0);
                m_linkage.SetIdentifier(CString());
                m_linkage.SetClassname(CString());
                m_linkage.SetBaseClassname(CString());
            }
        }
    }
    SyncLibraryKind();
    if (s >= 8) {
        int32_t time = 0;
        ar >> time;
        m_modTime = time;
    }
    // Schema 9 alone carries four sets of actions; they are read only to move the stream past
    // them.
    if (s == 9) {
        CActionContainer scratch;
        for (int i = 0; i < 4; ++i)
            scratch.SerializePicActions(ar);
    }
    if (s >= 10) {
        SerializeCString(ar, s, m_livePreviewFileName);
        SerializeCString(ar, s, m_componentText);
        RebuildLineFeeds(m_componentText);
        m_propertySymbol.m_userProps.Serialize(ar);
    }
    if (s >= 11) {
        int32_t flag = 0;
        ar >> flag;
        m_componentFlag = static_cast<int8_t>(flag);
    }
    if (s >= 12) {
        CLinkageProps scratch;
        scratch.Serialize(ar);
    }
    CKsaVersion::CheckSchema(kPageSchemas, s);
    if (s >= 14 && s <= 17) {
        CString retired;
        SerializeCString(ar, s, retired);
    }
    if (s >= 15 && s <= 17) {
        m_oldMovies[0].Serialize(ar);
        m_oldMovies[1].Serialize(ar);
    }
    // For schemas that store no mode it follows from the component text, 0 when that is empty and
    // 2 otherwise, so the text has to be read first.
    if (s >= 16 && s <= 17)
        ar >> m_componentMode;
    else
        m_componentMode = m_componentText.IsEmpty() ? 0 : 2;
    if (s == 17) {
        ar >> m_propertySymbol.m_visibleAsComponent;
        SerializeCString(ar, s, m_propertySymbol.m_componentToolTip);
        RebuildLineFeeds(m_propertySymbol.m_componentToolTip);
        uint32_t icon = 0;
        ar >> icon;
        // The number is read as unsigned, so a stored negative value also counts as above 35 and
        // becomes 0.
        m_propertySymbol.m_customIconID = icon > 35 ? 0 : static_cast<int32_t>(icon);
    }
    if (s >= 18)
        m_propertySymbol.Serialize(ar);
    if (s >= 20) {
        SerializeCString(ar, s, m_templateName);
        SerializeCString(ar, s, m_templateVersion);
    }
    if (s >= 22) {
        ar >> m_lastUniqueId;
        CString bindings;
        ar >> bindings;
    }
    CKsaVersion::CheckSchema(kPageSchemas, s);
    if (s >= 23) {
        ar >> m_scale9;
        ar >> m_scale9Rect.xmax >> m_scale9Rect.xmin >> m_scale9Rect.ymax >> m_scale9Rect.ymin;
    } else {
        m_scale9Rect = SRECT{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    }
    if (s >= 24)
        ar >> m_hasXformPoint >> m_xformPoint.x >> m_xformPoint.y;
    if (s >= 25) {
        uint8_t plyx = 0;
        uint8_t sprite = 0;
        ar >> plyx >> sprite;
        m_plyxComponent = plyx != 0;
        m_spriteSubclass = sprite != 0;
    }
    if (CDocumentModel* doc = DocumentModelOf(ar); doc && doc != m_model)
        SetDocument(doc);
}
