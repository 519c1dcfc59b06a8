#include "ObjectStore/SwfPage.h"

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SwcCache.h"
#include "Utility/Localizer.h"
#include "mivrel/Archive.h"

IMPLEMENT_SERIAL(CSwfPage, CMediaElem, 1)

const KsaSchemaTable CSwfPage::verArray = ksaschemas::kSwfPage;

CSwfPage::CSwfPage()
{
    RectSetEmpty(&m_movieRect);
    m_isCompiledClip = true;
}

CSwfPage::~CSwfPage() = default;

void CSwfPage::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCSwfPage(this);
}

void CSwfPage::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCSwfPage(this);
}

void CSwfPage::GetKindForLibrary(CString& kind, bool untranslated)
{
    kind = untranslated ? CString(u"Compiled Clip")
                        : CString(LoadLocalizedText("$$$/IDS_COMPILED_CLIP=Compiled Clip"));
}

int CSwfPage::GetBitmapIndexForLibrary()
{
    return IsSmart() ? m_customIconID + 16 : 13;
}

void CSwfPage::CanWriteModifiedItemToXKS(const unsigned short* documentFolder, std::vector<CString>* readOnlyFiles)
{
    CMediaElem::CanWriteModifiedItemToXKS(documentFolder, readOnlyFiles);
    CPropertySymbol::CanWriteModifiedItemToXKS(reinterpret_cast<const char16_t*>(documentFolder), readOnlyFiles);
}

void CSwfPage::Delete()
{
    CLibraryItem::Delete();
}

void CSwfPage::SetRootSymbolID(const CString& id)
{
    m_rootSymbolId = id;
    SetSwcItemName(id);
}

void CSwfPage::GetBounds(SRECT* bounds)
{
    if (!ProcessDeferredSwcLoadAS3())
        return;
    RectUnion(bounds, &m_movieRect, bounds);
}

void CSwfPage::SetDeferredSwcLoadAS3(const CString& path)
{
    m_swcProcessed = false;
    m_deferredSwcPath = path;
}

bool CSwfPage::ProcessDeferredSwcLoadAS3()
{
    m_swcProcessed = true;
    return true;
}

bool CSwfPage::InitFromAS3XML()
{
    return false;
}

void CSwfPage::Serialize(CArchive& ar)
{
    CMediaElem::Serialize(ar);
}

bool CSwfPage::AllowSerialize(CArchive& ar)
{
    return CKsaVersion::SchemaForStore(verArray, ar) > CKsaVersion::SchemaForVersion(verArray, 6);
}

void CSwfPage::SerializeCString(CArchive& ar, int schema, CString& text)
{
    CKsaVersion::SerializeCString(ar, schema, text, verArray, m_UnicodeKSAVersion);
}

bool CSwfPage::WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file)
{
    return true;
}

bool CSwfPage::ReadXKS(wadr::CXKSFile* file, const wadr::CXKSDOMMediaItem& mediaItem,
                       const wadr::CXKItemPropsAtts& propsAtts, const char* rootSymbolId, int xmin, int ymin,
                       int xmax, int ymax, int minimumPlayerVersion, int actionScriptVersion, const char* swcKey)
{
    return true;
}

bool CSwfPage::ReadXKS2(std::unique_ptr<CSwc> swc, CSketchDoc* doc)
{
    return true;
}

CString CSwfPage::GetXKSHref() const
{
    CString path;
    GetLibraryPath(path);
    if (path.GetLength() < 3 || path.Right(3) != CString(u"xml"))
        path += u".xml";
    return path;
}

bool CSwfPage::EmbedSwcRecord()
{
    return false;
}

CSwfPage* FindSwfPage(CSketchDoc* doc, int number)
{
    for (CMediaElem* media = MediaDocument::GetFirstMedia(doc); media; media = media->nextMedia) {
        CSwfPage* page = media->GetCSwfPagePtr();
        if (page && page->mediaNumber == number && !CSketchDoc::IsInTrash(page))
            return page;
    }
    return nullptr;
}
