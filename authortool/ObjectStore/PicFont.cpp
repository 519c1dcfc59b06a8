/*
 * Ties a placement to a font item and carries that link through binary archives, XKS output and
 * pastes. SetFont stores the item with its document; GetFont checks that the item is still listed
 * there, so a stale pointer reads as unbound. In the archive, the kind byte and theClipContext
 * together select a whole item, the paste context's record or a font id, and storing and loading
 * must make the same choice. XKS output and the rebinding in ReadXKS and SwapMedia happen only
 * while theClipContext is set.
 */
#include "ObjectStore/PicFont.h"

#include <string>

#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/FontElem.h"
#include "XKS/XKSHandler.h"
#include "mivrel/Archive.h"

IMPLEMENT_SERIAL(CPicFont, CPicObj, 1)

namespace {

// Documents of this version and below keep font placements as prototype
// elements.
constexpr int kLastVersionWithFontPrototype = 114;

}  // namespace

CPicFont::CPicFont() = default;

CPicFont::CPicFont(CFontElem* font)
{
    SetFont(font);
}

CPicFont::~CPicFont()
{
    CleanUpInStagePlayerForDestructor();
}

void CPicFont::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCPicFont(this);
}

void CPicFont::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCPicFont(this);
}

void CPicFont::SetFont(CFontElem* font)
{
    m_font = font;
    // Taken now, while the font can be followed; GetFont later needs the document without touching
    // the font.
    m_fontDoc = font ? font->GetDocModel() : nullptr;
}

CFontElem* CPicFont::GetFont() const
{
    if (!m_font)
        return nullptr;
    // A destroyed item is gone from its document's list: the pointer is
    // only compared, never followed, until it is found there.
    if (m_fontDoc) {
        CFontElem* item = m_fontDoc->GetFirstFont();
        while (item && item != m_font)
            item = item->GetNextFont();
        if (!item)
            return nullptr;
    }
    return m_font->IsDeleted() ? nullptr : m_font;
}

void CPicFont::Serialize(CArchive& ar)
{
    CPicObj::Serialize(ar);
    CDocumentModel* doc = DocumentModelOf(ar);
    if (ar.IsStoring()) {
        const uint8_t kind = CKsaVersion::SchemaForStore(ksaschemas::kPicFont, ar);
        ar << kind;
        CFontElem* font = GetFont();
        if (kind == 0) {
            if (font) {
                font->Serialize(ar);
            } else {
                // Loading kind 0 reads a whole font item unconditionally, so an unbound placement
                // stores an empty one to keep the record's layout.
                CFontElem empty;
                empty.Serialize(ar);
            }
        } else if (theClipContext) {
            theClipContext->WriteFont(ar, font);
        } else {
            ar << (font ? font->GetFontID() : uint16_t{0});
        }
        return;
    }
    uint8_t kind = 0;
    ar >> kind;
    CKsaVersion::CheckSchema(ksaschemas::kPicFont, kind);
    // Unbinding first means that a zero id, an id with no match or a failed read below leaves the
    // placement unbound, not on its former font.
    SetFont(nullptr);
    if (kind == 0) {
        auto* font = new CFontElem;
        font->Create(doc, true);
        try {
            font->Serialize(ar);
        } catch (...) {
            // SetFont has not run yet, so the placement holds no pointer to the half-read item
            // when it is deleted and the exception goes on.
            font->Orphan();
            delete font;
            throw;
        }
        SetFont(font);
        return;
    }
    if (theClipContext) {
        SetFont(theClipContext->ReadFont(ar));
        return;
    }
    uint16_t id = 0;
    ar >> id;
    if (!doc || id == 0)
        return;
    // The first live item with the id is bound; deleted items are passed over even when their id
    // matches.
    for (CFontElem* item = doc->GetFirstFont(); item; item = item->GetNextFont())
        if (!item->IsDeleted() && item->GetFontID() == id) {
            item->AddRef();
            SetFont(item);
            return;
        }
}

void CPicFont::WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile*, int)
{
    WriteXKSInstance(handler);
}

bool CPicFont::WriteXKSInstance(wadr::IXKSHandler* handler)
{
    if (!theClipContext)
        return true;
    CString path;
    CFontElem* font = GetFont();
    if (!font || !font->GetLibraryPath(path) || path.IsEmpty())
        return false;
    try {
        const std::string name = path.ToUtf8();
        CDocumentModel* doc = CDocumentModel::GetActiveModelForXKS();
        // Version 115 writes the font instance directly, while 114 writes the prototype element.
        // With no active model the prototype form is used too.
        if (doc && doc->GetKsaVersionForSaveAs() > kLastVersionWithFontPrototype) {
            CheckXKSResult(handler->addDOMFontInstance(name.c_str()));
        } else {
            wadr::CWDPrivAttrs attributes;
            attributes.setValue("libraryItemName", name.c_str());
            CheckXKSResult(handler->startPrototypeElement("DOMFontInstance", &attributes, nullptr, nullptr));
            CheckXKSResult(handler->endPrototypeElement("DOMFontInstance", nullptr, nullptr));
        }
    } catch (...) {
        return false;
    }
    return true;
}

bool CPicFont::ReadXKS(CFontElem* item)
{
    if (theClipContext)
        SetFont(item);
    return true;
}

bool CPicFont::SwapMedia(CDocumentModel* doc, bool flag)
{
    // An unbound or deleted font is left alone; otherwise the placement takes whatever ReadFont
    // returns, and a null result unbinds it.
    if (doc && theClipContext)
        if (CFontElem* font = GetFont())
            SetFont(theClipContext->ReadFont(font));
    return CPicObj::SwapMedia(doc, flag);
}

CLibraryItem* CPicFont::FindInLibrary()
{
    return GetFont();
}
