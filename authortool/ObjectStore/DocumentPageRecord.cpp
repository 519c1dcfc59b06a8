// The document page's content stream and the stream name of its record.
#include <algorithm>
#include <cstring>
#include <string>

#include "Geometry/ShapeMerge.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/KsaVersion.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/standin/SketchDoc.h"
#include "Utility/Localizer.h"
#include "Utility/MultiByteText.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

namespace {

constexpr int kMaxStreamName = 31;
constexpr int kUnicodeStreamName = 21;

bool IsStreamNameCharacter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u' ';
}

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
    for (int i = 0; i < length; ++i)
        bytes += static_cast<char>(name[i] < 0x80 ? name[i] : u'?');
    ar << static_cast<uint8_t>(bytes.size() + 1);
    ar.Write(bytes.c_str(), bytes.size() + 1);
}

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

bool CDocumentPage::AllowSerialize(CArchive& ar) const
{
    return !(m_pageType == kScreen &&
             CKsaVersion::SchemaForStore(ksaschemas::kDocumentPage, ar) <
                 CKsaVersion::SchemaForVersion(ksaschemas::kDocumentPage, 7));
}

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
            next = child->GetNext();
            child->Orphan();
            if (child->GetStateBits() & CPicObj::kSecondaryLock) {
                if (!background) {
                    CPicLayer* layer = NewLayer(content, "$$$/IDS_BACKGROUNDLAYER=Background");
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
        old->Clear();
    }
    SetContent(content);
    content->Resolve();
    if (!m_doc || m_doc->WantsImmediateUpdates())
        content->CalcUpdate(nullptr);
    else
        m_needsUpdate = true;
}
