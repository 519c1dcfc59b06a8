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
#include "SWFExport/TimelineManager.h"
#include "SWFExport/FrameScriptMap.h"
#include "ObjectStore/SwfPage.h"
#include "ASCompiler/AuthASC.h"
#include "ASCompiler/PlayerClasses.h"
#include "Utility/CStringZ.h"
#include "Utility/StringUtilities.h"
#include "Utility/TraceHost.h"

namespace {

// Numbers of generated class names; they grow for the whole run.
int g_soundClassCounter = 0;
int g_bitmapClassCounter = 0;
int g_fontClassCounter = 0;

// The result is package, dot, identifier, underscore, number. With package `P`, identifier `Door`
// and a counter at 4 it is `P.Door_4`, and the counter is left at 5, so two items of one kind with
// the same library name still get different classes.
CString GeneratedClassName(const CString& package, CLibraryItem* item, const char16_t* fallback, int& counter) {
  CString name;
  item->GetNameForLibrary(name);
  CString identifier = SketchUtilities::ConvertToIdentifier(name);
  // A name may leave no usable identifier at all; the fallback word then stands in, giving for
  // instance `P.Sound_0`.
  if (identifier.IsEmpty())
    identifier = fallback;
  CString number;
  number.Format(u"%i", counter++);
  return package + u"." + identifier + u"_" + number;
}

// What stands for a linked symbol's page in the movie: the page, or for a
// button of the library (which has no instance) an instance made for the
// export and kept in `buttons`.
CKestoObject* LinkedPageObject(CDocumentPage* page, std::vector<std::unique_ptr<CPicSymbol>>& buttons) {
  // Pages of other kinds come back unchanged and add nothing to `buttons`.
  if (page->GetSymbolType() != CDocumentPage::kButton)
    return page;
  // Each call for a button page builds a new instance, also when the page was seen before. Its
  // behavior must not be 0, since MovieObjects gives no actions and no instance name for a symbol
  // with behavior 0.
  auto button = std::make_unique<CPicSymbol>(false);
  button->Attach(page);
  button->SetBehavior(1);
  // The list takes ownership and `button` is null after the move, so the result is read back from
  // the list. The list may grow later without harm to earlier results: only the owning pointers
  // move, not the symbols they point to.
  buttons.push_back(std::move(button));
  return buttons.back().get();
}

}  // namespace

// Works in three passes, over symbols, media and fonts, and ends by placing the script that the
// font pass has gathered. Besides creating characters, the passes register class names with the
// timeline manager, and GetPlugsForLinkedLibrarySymbol later looks them up there.
void CMovieContext::AddLibraryItemsWithLinkage() {
  if (!document)
    return;
  const bool as3 = IsAS3();
  // Before AS3 the answer is true for each item; in AS3 it is true just for those exported in the
  // first frame. A linked item that was held back here can still be asked for by class name, when
  // GetPlugsForLinkedLibrarySymbol passes true instead.
  auto create = [as3](CLinkageProps* linkage) { return as3 ? linkage->IsExportedInFirstFrame() : true; };
  // Leaves the last parameter of AddClassRecord at its default. The font pass needs to set that
  // parameter and so calls AddClassRecord directly.
  auto classRecord = [this](const CString& className, CLinkageProps* linkage, bool beforeClassFrame, int type,
                            int width, int height) {
    return AddClassRecord(className, linkage->GetBaseClassname(), linkage->IsExportedInFirstFrame(),
                          beforeClassFrame, type, width, height);
  };
  // Library objects linked to classes, for the compiler to find by name.
  auto linked = [this, as3](CLinkageProps* linkage) {
    // The test for the timeline manager belongs here because the callers use the pointer without a
    // further check once this returns true. Items with an empty class name are not registered,
    // even if a name is generated for them further down.
    return as3 && timelineManager && linkage->IsExportedForAS() && !linkage->GetClassname().IsEmpty();
  };

  // The XML size report lists the linkage of every exported item.
  auto report = [](const CLibraryItem* item, CLinkageProps* linkage) {
    if (!SizeReport::PublishSizeReportXMLEnabled())
      return;
    SizeReportEntry entry(SizeReportEntry::kRecLinkage);
    item->GetLibraryPath(entry.m_name);
    // The byte count is a fixed 1 and not a measured size; the entry is there for its names.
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
    // Reported before the character is looked up, so the item is listed even if FindCharacter
    // returns null.
    report(page, linkage);
    // The page itself is registered and not the button instance, because
    // GetPlugsForLinkedLibrarySymbol casts the stored pointer back to a page.
    if (linked(linkage))
      timelineManager->AddDocumentPage(linkage->GetClassname(), page);
    CKestoObject* object = LinkedPageObject(page, exportButtons);
    if (MCharacter* c = FindCharacter(object, create(linkage), false, false))
      c->linkage = linkage;
  }

  for (CMediaElem* item = document->MediaState().firstMedia; item; item = item->nextMedia) {
    auto* library = static_cast<CLibraryItem*>(item);
    CLinkageProps* linkage = library->GetLinkageProps();
    if (!linkage || linkage->IsNoLinkage() || CSketchDoc::IsInTrash(library))
      continue;
    report(library, linkage);
    // The kinds are tried in turn and one branch at most runs. An item of some other kind has been
    // reported by now but gets no character.
    if (CMediaSound* sound = item->GetCMediaSoundPtr()) {
      if (linked(linkage))
        timelineManager->AddMediaSound(linkage->GetClassname(), sound);
      // The duration is capped before it is narrowed to int: 3000000000 becomes 2147483647 instead
      // of turning negative. The range from 0 to `whole` then covers the entire sound.
      const int whole = static_cast<int>(std::min<uint64_t>(sound->sound.GetDuration44(), INT32_MAX));
      MSound* s = UseSound(sound, 0, whole, linkage->IsExportedInFirstFrame());
      if (!s)
        continue;
      s->linkage = linkage;
      if (as3 && linkage->IsExportedForAS()) {
        CString className = linkage->GetClassname();
        if (className.IsEmpty())
          className = GeneratedClassName(timelineClassPackage, library, u"Sound", g_soundClassCounter);
        // The symbol type 4 must agree with the sound case of GetPlugsForLinkedLibrarySymbol,
        // which makes the same record when this one was not made. Sounds have no extent, hence the
        // zeros.
        s->classMap = classRecord(className, linkage, s->beforeClassFrame, 4, 0, 0);
      }
    } else if (CMediaBits* bits = item->GetCMediaBitsPtr()) {
      if (linked(linkage))
        timelineManager->AddMediaBits(linkage->GetClassname(), bits);
      MCharacter* c = FindCharacter(bits, create(linkage), false, false);
      if (!c)
        continue;
      c->linkage = linkage;
      if (as3 && linkage->IsExportedForAS()) {
        CString className = linkage->GetClassname();
        if (className.IsEmpty())
          className = GeneratedClassName(timelineClassPackage, library, u"Image", g_bitmapClassCounter);
        // Width and height are differences of opposite edges, so an origin other than zero does no
        // harm: {10, 20, 110, 70} gives 100 by 50.
        int32_t bounds[4] = {0, 0, 0, 0};
        bits->GetXKSBounds(bounds);
        c->frameScriptMap =
            classRecord(className, linkage, c->beforeClassFrame, 3, bounds[2] - bounds[0], bounds[3] - bounds[1]);
      }
    } else if (CSwfPage* swf = item->GetCSwfPagePtr()) {
      // A linked movie clip file also hands its SWC key to the compiler, if there is one. Unlike
      // sounds and bitmaps it gets no class record here.
      if (linked(linkage)) {
        timelineManager->AddSwfPage(linkage->GetClassname(), swf);
        if (compiler)
          compiler->AddSwcToCompile(library->GetSwcKey());
      }
      if (MCharacter* c = FindCharacter(swf, create(linkage), false, false))
        c->linkage = linkage;
    } else if (CMediaVideoStream* video = item->GetCMediaVideoStreamPtr()) {
      // Other videos are passed over at this point, although the size report already has their
      // linkage.
      if (!video->GetIsBundledDeviceVideo())
        continue;
      if (MCharacter* c = FindCharacter(video, create(linkage), false, false))
        c->linkage = linkage;
    }
  }

  // Compact-format fonts exported for scripts register themselves with the
  // player's font list when the main timeline's class starts.
  CString registration;
  const CString fontClass = playerclasses::Runtime(u"text.Font");
  for (CFontElem* item = document->GetFirstFont(); item; item = item->GetNextFont()) {
    CLinkageProps* linkage = item->GetLinkageProps();
    if (!linkage || linkage->IsNoLinkage() || CSketchDoc::IsInTrash(item))
      continue;
    // Several library items may lead to the same MFont, which is why the flags below are only ever
    // raised and never cleared.
    MFont* font = FindMFontSymbol(item);
    if (!font)
      continue;
    // AddMFont is reached only for linked items. When it refuses, the item is dropped before it
    // can touch the shared font, which keeps the linkage and class record it has.
    if (linked(linkage) && !timelineManager->AddMFont(linkage->GetClassname(), font)) {
      CStringZ line;
      line.ReplaceInString(
          "$$$/IDS_FONT_SYMBOL_MERGE_WARNING=Warning: Font symbols targeting the same font are merged so only one "
          "class will be exported. Class @0 is not exported.",
          linkage->GetClassname());
      kestoprocore::trace::TraceHost::Get().AppendLine(line.Str(), true);
      continue;
    }
    // An exported item embeds its font whole, with the layout block, even
    // when another item of the same font is not exported.
    if (linkage->IsExported())
      font->m_embedAll = true;
    font->m_linkage = linkage;
    if (linkage->IsExportedInFirstFrame())
      font->m_defineInFirstFrame = true;
    // A font gets its class record by first-frame export alone. Whether it is exported for scripts
    // does not decide this, but is passed on as the last argument.
    if (as3 && linkage->IsExportedInFirstFrame()) {
      CString className = linkage->GetClassname();
      if (className.IsEmpty())
        className = GeneratedClassName(timelineClassPackage, item, u"Font", g_fontClassCounter);
      font->m_classMap = AddClassRecord(className, linkage->GetBaseClassname(), linkage->IsExportedInFirstFrame(), false,
                                        6, 0, 0, linkage->IsExportedForAS());
      if (linkage->IsExportedForAS() && item->IsDefineFont4Symbol()) {
        // Empty text marks the first font, so the import of the font class is written once. For
        // font class `F` and item class `P.Body_0` the script reads `import F;`, `import
        // P.Body_0;`, `F.registerFont(P.Body_0);`, and each further font adds two lines like the
        // last two.
        if (registration.IsEmpty())
          registration = CString(u"import ") + fontClass + u";\n";
        registration += CString(u"import ") + className + u";\n" + fontClass + u".registerFont(" + className + u");\n";
      }
    }
  }

  if (!registration.IsEmpty() && frameScriptMap) {
    // Export frame 0 puts the text in the constructor; any other value, say 10, makes it a script
    // of that frame.
    if (as3ClassExportFrame == 0)
      frameScriptMap->AddConstructorScript(registration, true);
    else
      frameScriptMap->AddScript(as3ClassExportFrame, CString(), registration, CString(), false, true, nullptr,
                                nullptr);
  }
}

// The returned pointer does not own the record. The timeline manager takes it over if there is
// one, otherwise the context keeps it in `ownedClassRecords`.
FrameScriptMap* CMovieContext::AddClassRecord(const CString& className, const CString& baseClass,
                                              bool exportInFirstFrame, bool beforeClassFrame, int symbolType,
                                              int width, int height, bool linkedToClass) {
  auto map = std::make_unique<FrameScriptMap>();
  map->SetNames(className, baseClass, nullptr, CString(), compiler, false, linkedToClass, exportInFirstFrame,
                beforeClassFrame, symbolType, width, height);
  // Taken before the hand-over, since `map` is empty after release or move.
  FrameScriptMap* record = map.get();
  if (timelineManager)
    timelineManager->Add(map.release());
  else
    ownedClassRecords.push_back(std::move(map));
  return record;
}

// Brings in an item the moment its class name is asked for, and forces it into the first frame
// whatever its linkage says. An unknown name, or an item that yields no character, leaves `units`
// as it was.
void CMovieContext::GetPlugsForLinkedLibrarySymbol(const CString& className, std::vector<AuthCompilerPlug*>& units) {
  TimelineManager::LinkedLibrarySymbol symbol;
  if (!timelineManager || !timelineManager->LookupLinkedLibrarySymbolForClassName(className, symbol))
    return;
  // The registered objects are the document's own items of these kinds.
  auto* item = const_cast<void*>(symbol.m_item);
  // The kind is the only clue to what the untyped pointer refers to. Each case must cast to
  // exactly the type that was registered, and only then to CLibraryItem, as a direct cast to the
  // base could give a wrong address.
  switch (symbol.m_kind) {
    case 0: {
      auto* page = static_cast<CDocumentPage*>(item);
      CLinkageProps* linkage = page->GetLinkageProps();
      MCharacter* c = FindCharacter(LinkedPageObject(page, exportButtons), true, true, false);
      if (!c)
        return;
      c->linkage = linkage;
      c->defineInFirstFrame = true;
      break;
    }
    case 1: {
      auto* sound = static_cast<CMediaSound*>(item);
      CLinkageProps* linkage = static_cast<CLibraryItem*>(sound)->GetLinkageProps();
      const int whole = static_cast<int>(std::min<uint64_t>(sound->sound.GetDuration44(), INT32_MAX));
      MSound* s = UseSound(sound, 0, whole, true);
      if (!s)
        return;
      s->linkage = linkage;
      s->defineInFirstFrame = true;
      // A record made by AddLibraryItemsWithLinkage is kept; making another would register the
      // class twice.
      if (!s->classMap)
        s->classMap = AddClassRecord(className, linkage->GetBaseClassname(), true, s->beforeClassFrame, 4, 0, 0);
      break;
    }
    case 2: {
      auto* bits = static_cast<CMediaBits*>(item);
      CLinkageProps* linkage = static_cast<CLibraryItem*>(bits)->GetLinkageProps();
      MCharacter* c = FindCharacter(bits, true, true, false);
      if (!c)
        return;
      c->linkage = linkage;
      c->defineInFirstFrame = true;
      if (!c->frameScriptMap) {
        int32_t bounds[4] = {0, 0, 0, 0};
        bits->GetXKSBounds(bounds);
        c->frameScriptMap = AddClassRecord(className, linkage->GetBaseClassname(), true, c->beforeClassFrame, 3,
                                           bounds[2] - bounds[0], bounds[3] - bounds[1]);
      }
      break;
    }
    case 3: {
      auto* swf = static_cast<CSwfPage*>(item);
      MCharacter* c = FindCharacter(swf, true, true, false);
      if (!c)
        return;
      c->linkage = static_cast<CLibraryItem*>(swf)->GetLinkageProps();
      c->defineInFirstFrame = true;
      break;
    }
    // Here the stored object is the MFont and not the library item, so no character lookup is
    // needed. Without linkage the font is just embedded whole.
    case 4: {
      auto* font = static_cast<MFont*>(item);
      font->m_embedAll = true;
      if (font->m_linkage) {
        font->m_defineInFirstFrame = true;
        if (!font->m_classMap)
          font->m_classMap =
              AddClassRecord(className, font->m_linkage->GetBaseClassname(), true, false, 6, 0, 0);
      }
      break;
    }
    default:
      return;
  }
  // Reached only when a case has run to its end. The pointer was checked at the top.
  timelineManager->GetAdditionalExportData(this, units);
}
