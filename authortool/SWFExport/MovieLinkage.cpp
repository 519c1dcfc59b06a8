// Linked library items: every symbol, sound, bitmap and bundled video with
// linkage joins the movie before its frames are written, so that scripts
// and other movies find them under their names.
#include <memory>

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "Library/LibraryItem.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FontElem.h"
#include "SWFExport/ExportFont.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicSymbol.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/SizeReport.h"
#include "SWFExport/standin/TimelineManager.h"
#include "Utility/StringUtilities.h"

namespace {

// Numbers of generated class names; they grow for the whole run.
int g_soundClassCounter = 0;
int g_bitmapClassCounter = 0;
int g_fontClassCounter = 0;

CString GeneratedClassName(const CString& package, CLibraryItem* item, const char16_t* fallback, int& counter) {
  CString name;
  item->GetNameForLibrary(name);
  CString identifier = SketchUtilities::ConvertToIdentifier(name);
  if (identifier.IsEmpty())
    identifier = fallback;
  CString number;
  number.Format(u"%i", counter++);
  return package + u"." + identifier + u"_" + number;
}

}  // namespace

void CMovieContext::AddLibraryItemsWithLinkage() {
  if (!document)
    return;
  const bool as3 = IsAS3();
  auto create = [as3](CLinkageProps* linkage) { return as3 ? linkage->IsExportedInFirstFrame() : true; };
  auto classRecord = [this](const CString& className, CLinkageProps* linkage, bool beforeClassFrame, int type,
                            int width, int height) {
    auto map = std::make_unique<FrameScriptMap>();
    map->SetNames(className, linkage->GetBaseClassname(), nullptr, CString(), compiler, 0, true,
                  linkage->IsExportedInFirstFrame(), beforeClassFrame, type, width, height);
    map->wantsSymbolClass = true;
    FrameScriptMap* record = map.get();
    if (timelineManager)
      timelineManager->Add(map.release());
    else
      ownedClassRecords.push_back(std::move(map));
    return record;
  };

  // The XML size report lists the linkage of every exported item.
  auto report = [](const CLibraryItem* item, CLinkageProps* linkage) {
    if (!SizeReport::PublishSizeReportXMLEnabled())
      return;
    SizeReportEntry entry(SizeReportEntry::kRecLinkage);
    item->GetLibraryPath(entry.m_name);
    entry.m_bytes = 1;
    entry.m_linkageIdentifier = linkage->GetIdentifier();
    entry.m_linkageClass = linkage->GetClassname();
    entry.m_linkageBaseClass = linkage->GetBaseClassname();
    entry.Submit();
  };

  for (CDocumentPage* page = document->GetFirstSymbol(); page; page = page->GetNextPage()) {
    CLinkageProps* linkage = page->GetLinkageProps();
    if (!linkage || linkage->IsNoLinkage() || CSketchDoc::IsInTrash(page))
      continue;
    report(page, linkage);
    CKestoObject* object = page;
    if (page->GetSymbolType() == CDocumentPage::kButton) {
      // A button of the library without an instance: an instance made for
      // the export shows it.
      auto button = std::make_unique<CPicSymbol>(false);
      button->Attach(page);
      button->SetBehavior(1);
      object = button.get();
      exportButtons.push_back(std::move(button));
    }
    if (MCharacter* c = FindCharacter(object, create(linkage), false, false))
      c->linkage = linkage;
  }

  for (CMediaElem* item = document->MediaState().firstMedia; item; item = item->nextMedia) {
    auto* library = static_cast<CLibraryItem*>(item);
    CLinkageProps* linkage = library->GetLinkageProps();
    if (!linkage || linkage->IsNoLinkage() || CSketchDoc::IsInTrash(library))
      continue;
    report(library, linkage);
    if (CMediaSound* sound = item->GetCMediaSoundPtr()) {
      const int whole = static_cast<int>(std::min<uint64_t>(sound->sound.GetDuration44(), INT32_MAX));
      MSound* s = UseSound(sound, 0, whole, linkage->IsExportedInFirstFrame());
      if (!s)
        continue;
      s->linkage = linkage;
      if (as3 && linkage->IsExportedForAS()) {
        CString className = linkage->GetClassname();
        if (className.IsEmpty())
          className = GeneratedClassName(timelineClassPackage, library, u"Sound", g_soundClassCounter);
        s->classMap = classRecord(className, linkage, s->beforeClassFrame, 4, 0, 0);
      }
    } else if (CMediaBits* bits = item->GetCMediaBitsPtr()) {
      MCharacter* c = FindCharacter(bits, create(linkage), false, false);
      if (!c)
        continue;
      c->linkage = linkage;
      if (as3 && linkage->IsExportedForAS()) {
        CString className = linkage->GetClassname();
        if (className.IsEmpty())
          className = GeneratedClassName(timelineClassPackage, library, u"Image", g_bitmapClassCounter);
        c->frameScriptMap = classRecord(className, linkage, c->beforeClassFrame, 3, 0, 0);
      }
    } else if (CMediaVideoStream* video = item->GetCMediaVideoStreamPtr()) {
      if (!video->GetIsBundledDeviceVideo())
        continue;
      if (MCharacter* c = FindCharacter(video, create(linkage), false, false))
        c->linkage = linkage;
    }
  }

  for (CFontElem* item = document->GetFirstFont(); item; item = item->GetNextFont()) {
    CLinkageProps* linkage = item->GetLinkageProps();
    if (!linkage || linkage->IsNoLinkage() || CSketchDoc::IsInTrash(item))
      continue;
    MFont* font = FindMFontSymbol(item);
    if (!font)
      continue;
    font->m_linkage = linkage;
    if (linkage->IsExportedInFirstFrame())
      font->m_defineInFirstFrame = true;
    if (as3 && linkage->IsExportedInFirstFrame()) {
      CString className = linkage->GetClassname();
      if (className.IsEmpty())
        className = GeneratedClassName(timelineClassPackage, item, u"Font", g_fontClassCounter);
      font->m_classMap = classRecord(className, linkage, false, 6, 0, 0);
    }
  }
}
