#include "Dialogs/LinkagePropertiesModel.h"

#include "Library/LibraryItem.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MediaVideo.h"
#include "ObjectStore/SwfPage.h"

namespace tarvel::model {

LinkagePropertiesModel::LinkagePropertiesModel(CSketchDoc* document, CSketchView* view, CLibraryItem* item)
    : DialogModel(document, view)
{
    LoadLinkage(item);
}

void LinkagePropertiesModel::LoadLinkage(CLibraryItem* item)
{
    m_item = item;
    itemKind = ItemKindOf(item);
    const CLinkageProps* linkage = item ? item->GetLinkageProps() : nullptr;
    if (!linkage)
        return;
    linkageType = linkage->GetLinkageType();
    identifier = linkage->StoredIdentifier();
    className = linkage->StoredClassname();
    baseClassName = linkage->GetBaseClassname();
    // A shared item's address is the document's.
    url = linkage->GetURL();
    exportFlags = linkage->GetExportType();
    if (auto* page = dynamic_cast<CDocumentPage*>(item)) {
        isPlyxComponent = page->IsPlyxComponent();
        isSpriteSubclass = page->IsSpriteSubclass();
    }
}

unsigned char LinkagePropertiesModel::GetSymbolExportFlags(bool forScript, bool forRuntimeSharing, bool inFirstFrame)
{
    return static_cast<unsigned char>((forScript ? CLinkageProps::kExportForAS : 0) |
                                      (forRuntimeSharing ? CLinkageProps::kExportShared : 0) |
                                      (inFirstFrame ? CLinkageProps::kExportInFirstFrame : 0));
}

int LinkagePropertiesModel::ItemKindOf(CLibraryItem* item)
{
    if (!item)
        return kOtherKind;
    if (auto* page = dynamic_cast<CDocumentPage*>(item))
        return page->GetSymbolType() == CDocumentPage::kButton ? kButtonKind : kClipKind;
    if (dynamic_cast<CSwfPage*>(item))
        return kClipKind;
    if (dynamic_cast<CMediaBits*>(item))
        return kBitmapKind;
    if (dynamic_cast<CMediaSound*>(item))
        return kSoundKind;
    if (dynamic_cast<CMediaVideo*>(item))
        return kVideoKind;
    if (dynamic_cast<CFontElem*>(item))
        return kFontKind;
    return kOtherKind;
}

bool LinkagePropertiesModel::LinkageChanged() const
{
    const CLinkageProps* linkage = m_item ? m_item->GetLinkageProps() : nullptr;
    if (!linkage)
        return false;
    if (linkageType != linkage->GetLinkageType() || !(identifier == linkage->StoredIdentifier()) ||
        !(className == linkage->StoredClassname()) || !(baseClassName == linkage->GetBaseClassname()) ||
        !(url == linkage->GetURL()) || exportFlags != linkage->GetExportType())
        return true;
    if (auto* page = dynamic_cast<CDocumentPage*>(m_item))
        return isPlyxComponent != page->IsPlyxComponent() || isSpriteSubclass != page->IsSpriteSubclass();
    return false;
}

} // namespace tarvel::model
