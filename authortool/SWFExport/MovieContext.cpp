// The movie context: construction and clean-up, the compiler error listener,
// temporary objects, BuildMovie, linkage tags, first-frame definitions and
// event sound records.
#include <algorithm>
#include "Components/UserProps.h"
#include <map>
#include <memory>

#include "Library/LibraryItem.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/MediaElem.h"
#include "AppFramework/SketchDoc.h"
#include "Preferences/KSPreferences.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/ExportFont.h"
#include "SWFExport/SRECORD.h"
#include "SWFExport/SizeReport.h"
#include "SWFExport/SWFBuilder.h"
#include "SwfReader/SwfMovie.h"
#include "ASCompiler/AuthASC.h"
#include "ASCompiler/AuthASCompiler.h"
#include "SWFExport/MovieObjects.h"
#include "AppFramework/DocumentServices.h"
#include "SWFExport/TimelineManager.h"
#include "SWFExport/FrameScriptMap.h"
#include "SWFExport/ScriptExporter.h"
#include "SWFExport/ScriptExporters.h"
#include "mivrel/Exceptions.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"
#include "Utility/TraceHost.h"
#include "mivrel/File.h"

namespace {

// The id of items imported into an ActionScript 3 movie: they need no
// character id of their own.
constexpr int kImportMarker = 0x7FFFFFF;

// Ties the static flag to the scope of BuildMovie, so it is also cleared when a failed build
// leaves by exception.
struct InBuildMovie {
  InBuildMovie() { CMovieContext::s_inBuildMovie = true; }
  ~InBuildMovie() { CMovieContext::s_inBuildMovie = false; }
};

}  // namespace

bool CMovieContext::s_inBuildMovie = false;

// The context is itself the builder of the main timeline, so it is its own context, and child
// builders point back to it. The unnamed bool has no effect. The script compiler is not taken here
// but at the start of BuildMovie.
CMovieContext::CMovieContext(CSketchDoc* doc, bool, bool compilerCreation)
    : document(doc), createsCompiler(compilerCreation) {
  context = this;
  // Collection variables are numbered afresh in each movie.
  CUserProps::ResetCollectionCount();
  ownedSwf = std::make_unique<CSwf>(0);
  ownedSwfBuilder = std::make_unique<CSwfBuilder>(this);
  swf = ownedSwf.get();
  swfBuilder = ownedSwfBuilder.get();
  timelineManager = TimelineManager::GetInstance();
  auto root = std::make_unique<FrameScriptMap>();
  root->m_isMainTimeline = true;
  frameScriptMap = root.get();
  // The timeline manager takes over the root map; frameScriptMap stays a plain pointer, which the
  // destructor clears without deleting.
  timelineManager->Add(root.release());
  ListenTo(ksacompiler::messaging::GetCompilerErrorMessageBroadcaster());
}

// The context owns the lists of fonts and child builders, so each list head moves on before its
// node is deleted. The pointer to the root script map is dropped before the timeline manager that
// took the map is released.
CMovieContext::~CMovieContext() {
  while (MFont* font = fonts) {
    fonts = font->m_next;
    delete font;
  }
  while (CMovieBuilder* child = childBuilders) {
    childBuilders = child->nextChild;
    delete child;
  }
  temporaryObjects.clear();
  AuthASC::ReleaseInstance(compiler);
  compiler = nullptr;
  frameScriptMap = nullptr;
  TimelineManager::ReleaseInstance(timelineManager);
  timelineManager = nullptr;
  StopListening();
  progress.reset();
}

void CMovieContext::TakeActionScript3Compiler() {
  if (!compiler && IsAS3())
    compiler = AuthASC::GetInstance(document, false, true, createsCompiler);
}

// Only errors count, not warnings, and only those for this context's document. The first one is
// enough: it is remembered and listening ends, and from then on BringOutputToFront does nothing.
void CMovieContext::ListenToMessage(const ksacompiler::messaging::CompilerErrorMessage& message) {
  if (message.document != document || message.data.IsWarning())
    return;
  compilerError = true;
  StopListening();
  kestoprocore::trace::TraceHost::Get().BringOutputWinToTopOnNextFlush(false);
}

void CMovieContext::BringOutputToFront() {
  if (!compilerError)
    kestoprocore::trace::TraceHost::Get().BringOutputWinToTopOnNextFlush(true);
}

bool CMovieContext::CancelRequested() { return progress && progress->CheckCancelButton(); }

CPicObj* CMovieContext::FindTempObj(CPicObj* object) {
  auto it = temporaryObjects.find(object);
  return it == temporaryObjects.end() ? nullptr : it->second.get();
}

// Takes ownership of the temporary. A second one for the same object deletes the first, so a
// pointer from FindTempObj must not be kept across such a call.
void CMovieContext::AddTempObj(CPicObj* object, CPicObj* temporary) {
  if (!temporary)
    return;
  temporaryObjects[object].reset(temporary);
}

void CMovieContext::AddScriptExporterForDocument(ScriptExporterFactory* factory) {
  if (!frameScriptMap)
    return;
  if (ScriptExporter* exporter = frameScriptMap->GetScriptExporterForFactory(factory))
    exporter->m_document = document;
}

uint16_t CMovieContext::NextCharacterId() const { return swfBuilder ? swfBuilder->CurrentID() : 0; }

void CMovieContext::SetNextCharacterId(uint16_t id) {
  if (swfBuilder)
    swfBuilder->SetCurrentID(id);
}

// The bytes go into the stream as they are, so the caller must pass whole, well-formed tags.
void CMovieContext::WriteTagBytes(const uint8_t* bytes, int length) {
  if (recorder && bytes && length > 0)
    recorder->PutData(bytes, length);
}

void CMovieContext::AddSymbolClassMapping(int characterId, const CString& className) {
  if (timelineManager)
    timelineManager->AddSymbolClassMapping(characterId, className);
}

bool CMovieContext::HasLinkedLibrarySymbol(const CString& className) const {
  TimelineManager::LinkedLibrarySymbol symbol;
  return timelineManager && timelineManager->LookupLinkedLibrarySymbolForClassName(className, symbol);
}

bool CMovieContext::LinkedLibrarySymbolHasPackage(const CString& package) const {
  return timelineManager && timelineManager->LinkedLibrarySymbolHasPackage(package);
}

void CMovieContext::AddSizeReportEntry(int kind, const CString& text, int32_t size) {
  if (kind < 0 || kind >= SizeReportEntry::kKinds)
    return;
  SizeReportEntry entry(kind);
  entry.m_name += text;
  entry.m_bytes = size > 0 ? static_cast<uint64_t>(size) : 0;
  entry.Submit();
}

void CMovieContext::SetStageAndFrameRate(int32_t widthTwips, int32_t heightTwips, int32_t frameRate16) {
  if (!recorder || widthTwips <= 0 || heightTwips <= 0)
    return;
  // The rectangle lists both x values before both y values. A stage of 550 by 400 pixels is 11000
  // by 8000 twips and gives 0, 11000, 0, 8000.
  const SRECT stage{0, widthTwips, 0, heightTwips};
  recorder->SetHeaderData(&stage, frameRate16);
}

void CMovieContext::SetFrameRate(int32_t frameRate16) {
  if (recorder && frameRate16 > 0)
    recorder->SetHeaderData(nullptr, frameRate16);
}

void CMovieContext::SetBackgroundColor(uint32_t argb) {
  if (!recorder)
    return;
  SRGB color;
  color.all = argb;
  recorder->SetBackgroundColor(color);
}

// Zero and negative values leave the current limit as it is. Large ones are capped because
// BuildMovie writes the limit as a 16-bit word: 70000 becomes 65535.
void CMovieContext::SetScriptTimeLimit(int32_t seconds) {
  if (seconds > 0)
    scriptTimeout = seconds > 0xFFFF ? 0xFFFF : seconds;
}

void CMovieContext::SetScriptRecursionLimit(int32_t depth) {
  if (depth > 0)
    maxRecursionDepth = depth > 0xFFFF ? 0xFFFF : depth;
}

// The order of steps matters: the timeline is calculated, linked library items are added, scripts
// are compiled, and only then are definitions and frames written. Linked items must be in the
// character list before the duplicate check and the first-frame pass walk it. Compile errors end
// the build with CUserException after compileFailed is set.
void CMovieContext::BuildMovie(ScriptRecorder* to, AscDebugRecorder* debug) {
  InBuildMovie building;
  TakeActionScript3Compiler();
  // Any error the compiler or the export reports while the movie is built
  // ends it (a compiled clip defined with the first frame's linked items
  // reports before the frames are written).
  const int errorsBefore = compiler ? compiler->errorCount : 0;
  recorder = to;
  debugRecorder = debug;
  if (recorder) {
    recorder->dumpTarget = swfBuilder;
    recorder->dumpTags = true;
  }
  MovieObjects& objects = GetMovieObjects();
  objects.ClearFoundSceneActions();
  if (IsAS3() && timelineManager)
    timelineManager->ExportSceneFrameLabelTag(recorder);
  // A folder set beforehand wins; otherwise it is derived from the path of the file being written.
  if (outputFolder.IsEmpty() && recorder && recorder->GetFile()) {
    outputFolder = recorder->GetFile()->GetFilePath();
    if (!outputFolder.IsEmpty())
      GetPathFromFileName(outputFolder);
  }

  CalcMovie(false);
  AddLibraryItemsWithLinkage();
  if (IsAS3())
    AddDocumentScriptExporters(this);
  Optimize();
  if (IsAS3() && frameScriptMap && compiler && compiler->IsReady() && timelineManager) {
    timelineManager->GetExportData(this);
    // A movie whose code did not compile is not written.
    if (timelineManager->CompileReportedErrors()) {
      compileFailed = true;
      throw CUserException();
    }
  }

  if (recorder && swfVersion >= 7 && (scriptTimeout != 15 || maxRecursionDepth != 256)) {
    // The tag is written only when a limit differs from 15 seconds or a depth of 256. The depth
    // goes first: a timeout of 30 seconds at the usual depth gives the words 256 and 30.
    recorder->StartTag(65, 1);
    recorder->PutWord(static_cast<unsigned short>(maxRecursionDepth));
    recorder->PutWord(static_cast<unsigned short>(scriptTimeout > 0 ? scriptTimeout : 1));
    recorder->FinishTag();
  }
  // The lowest bit of a SWF sound format means stereo. A negative code, which stands for no
  // format, stays negative after this.
  if (stereoEnvelope)
    eventSoundFormat |= 1;
  if (swfVersion >= 8)
    CheckDuplicateLinkage();
  if (swfVersion < 9 || actionScriptVersion <= 2)
    ExportFirstFrameSymbols();
  // Ending a frame here puts the definitions written so far into a frame of their own, ahead of
  // the page frames.
  if (recorder && document && (document->GetType() == 1 || document->GetType() == 2) && currentPage &&
      currentPage == document->GetFirstPage())
    recorder->ShowFrame();
  {
    kestoprocore::ui::StRelativeProgressScope scope(progress, 0.0, 1.0);
    WriteFrames(false, sizeReport);
  }
  // The count is compared with its value at the start, so errors the same compiler had already
  // counted do not fail this movie.
  if (compiler && compiler->errorCount > errorsBefore) {
    compileFailed = true;
    throw CUserException();
  }
  // Linked library items are not loaded for the movie yet, so there are no
  // loads to balance.
  ReportSounds();
  ReportFonts();
  ReportEnd();
}

// Turns the flags gathered during the export into messages, given once after the last frame
// instead of at each occurrence.
void CMovieContext::ReportEnd() {
  auto& trace = kestoprocore::trace::TraceHost::Get();
  if (outlineFailed)
    DisplayMessage(
        "$$$/IDS_MBUILD_OUTLINE_FAILED=Some characters could not be converted to outlines because an appropriate "
        "outline font is not available. These characters will disappear in the SWF Movie file. The characters "
        "that failed will look jagged if you choose Anti-Alias Text in the View menu");
  if (unsupportedFeature) {
    documentservices::PlayerTarget player;
    CStringZ message;
    // The message names the target player when the document has one and falls back to the SWF
    // version number otherwise.
    if (!documentservices::CurrentPlayer(document, player) || player.name.IsEmpty())
      message.ReplaceInString(
          "$$$/IDS_EXPORTSWF_UNSUPPORTED=This movie uses features that are not supported in Kesto Player version "
          "@0. View the Output Panel for details.",
          swfVersion);
    else
      message.ReplaceInString(
          "$$$/IDS_CUSTOM_FEATURE_UNSUPPORTED=This movie uses features that are not supported in the @0 player. "
          "View the Output Panel for details.",
          player.name);
    trace.AppendLine(message.Str(), true);
    BringOutputToFront();
    SketchUtilities::DisplayMessageBox(message.GetString(), 0, false);
  }
  if (needToEmbedWarning)
    WarnNeedToEmbed();
  if (htmlSubSuperWarning) {
    BringOutputToFront();
    CStringZ line;
    line.LoadString(
        "$$$/MBuilder/WarnHTMLSubSuperScript=This file contains static text with the Superscript or Subscript "
        "property applied in combination with HTML text properties that do not support Superscript or Subscript.");
    trace.AppendLine(line.Str(), true);
  }
  if (CAuthASCompiler::gTotalErrors > 0)
    CAuthASCompiler::DumpTotalErrors();
  GetMovieObjects().ClearFoundSceneActions();
  if (kestoprocore::KSPreferences::GetProfileBool(u"Settings", u"exportTimer", false)) {
    const struct {
      int milliseconds;
      const char* key;
    } timers[] = {{textFindTime, "$$$/MBuilder/FindTextTime=Time spent in FindTextCharacter(): @0\n"},
                  {textDefineTime, "$$$/MBuilder/DefineTextTime=Time spent in DefineTextCharacter(): @0\n"}};
    for (const auto& timer : timers) {
      // A negative time is skipped. The others are shown in seconds, so 1500 milliseconds appear
      // as 1.500.
      if (timer.milliseconds < 0)
        continue;
      CString seconds;
      seconds.Format(u"%.3f", timer.milliseconds / 1000.0);
      CStringZ line;
      line.ReplaceInString(timer.key, seconds);
      BringOutputToFront();
      trace.AppendLine(line.Str(), true);
    }
  }
}

// Warns when different library items export under one name, but does not stop the build. The map
// keeps the library path first found with each name. Several characters of one item have the same
// path and raise no warning; a different path under the same name does.
void CMovieContext::CheckDuplicateLinkage() {
  const bool byIdentifier = swfVersion < 9 || actionScriptVersion < 3;
  std::map<CString, CString> seen;
  auto check = [&](CLinkageProps* linkage, const CString& text) {
    if (!linkage || !linkage->IsExported() || text.IsEmpty())
      return false;
    const CString name = byIdentifier ? linkage->GetIdentifier() : linkage->GetClassname();
    if (name.IsEmpty())
      return false;
    auto [it, added] = seen.emplace(name, text);
    if (!added && it->second != text) {
      CStringZ line;
      line.ReplaceInString(
          "$$$/IDS_DUPLICATE_LINKAGE2=**Warning** The linkage identifier '@0' was already assigned to the symbol "
          "'@1', and cannot be assigned to the symbol '@2', since linkage identifiers must be unique.",
          name, it->second, text);
      kestoprocore::trace::TraceHost::Get().AppendLine(line.Str(), true);
      BringOutputToFront();
    }
    return added;
  };
  // Fonts and event sounds come with the text and media items.
  for (MCharacter* c = characters; c; c = c->next) {
    if (!c->linkage || !c->source)
      continue;
    CString text;
    // The source may be a library page, a media item or a button placed on the stage. The placed
    // button is traced to its library page, so that it too gives a library path.
    CLibraryItem* item = nullptr;
    if (CDocumentPage* page = c->source->GetCDocumentPagePtr())
      item = page;
    else if (c->source->IsMediaElem())
      item = static_cast<CLibraryItem*>(c->source->GetCMediaElemPtr());
    else if (CPicObj* stage = c->source->IsPicObj() ? c->source->GetCPicObjPtr() : nullptr; stage && stage->IsPicButton())
      item = GetMovieObjects().LibraryPage(stage);
    if (item)
      item->GetLibraryPath(text);
    check(c->linkage, text);
  }
}

// Records the name with its id, which DefineCharacter looks up to reuse the id. From SWF 8 on, a
// repeated name gives 0 and no second tag, while earlier versions accept it each time. A result of
// 1 does not prove that a tag was written: a script-3 item that is not shared is only recorded.
int CMovieContext::GenerateExportTag(CLinkageProps* linkage, int id) {
  if (!linkage || !linkage->IsExported())
    return 0;
  const bool byIdentifier = swfVersion < 9 || actionScriptVersion < 3;
  const CString name = byIdentifier ? linkage->GetIdentifier() : linkage->GetClassname();
  const bool isNew = exportedNames.emplace(name, id).second;
  const bool result = swfVersion < 8 || isNew;
  // Script-3 classes are bound by their symbol-class tags; an item exported
  // for runtime sharing is also named in an asset list, under its class, so
  // that the movies importing from this library find it.
  const bool listed = byIdentifier || (linkage->IsExportedAndShared() && !name.IsEmpty());
  if (result && listed && recorder) {
    recorder->StartTag(56, 1);
    recorder->PutWord(1);
    recorder->PutWord(static_cast<unsigned short>(id));
    recorder->PutString(name.GetString());
    recorder->FinishTag();
  }
  return result ? 1 : 0;
}

// With identifiers, each call takes an id and writes a tag naming one symbol. A script-3 movie
// gets one tag per library URL with an empty list, and its items share the marker, which is too
// large to meet a real 16-bit id. A result of 0 leaves the character undefined, so a later
// DefineCharacter tries again.
int CMovieContext::GenerateImportTag(CLinkageProps* linkage) {
  if (!linkage || !linkage->IsImported() || !recorder)
    return 0;
  const bool byIdentifier = swfVersion < 9 || actionScriptVersion < 3;
  const CString url = linkage->GetURL();
  int id = kImportMarker;
  if (byIdentifier)
    id = swfBuilder->NextId();
  else if (!importedLibraries.insert(url).second)
    return kImportMarker;
  linkage->SetDocument(document);
  recorder->StartTag(swfVersion < 8 ? 57 : 71, 1);
  recorder->PutString(url.GetString());
  // The import tag used from SWF 8 on has two reserved bytes after the URL, which must be 1 and 0.
  if (swfVersion >= 8) {
    recorder->PutByte(1);
    recorder->PutByte(0);
  }
  if (byIdentifier) {
    recorder->PutWord(1);
    recorder->PutWord(static_cast<unsigned short>(id));
    recorder->PutString(linkage->GetIdentifier().GetString());
  } else {
    recorder->PutWord(0);
  }
  recorder->FinishTag();
  return id;
}

// Fonts go out first, then sounds and characters, so that texts among the characters find their
// fonts already defined. Only items marked for the first frame, by their own flag or by their
// linkage, are written.
void CMovieContext::ExportFirstFrameSymbols() {
  for (MFont* f = fonts; f; f = f->m_next) {
    if (!f->m_defineInFirstFrame && !(f->m_linkage && f->m_linkage->IsExportedInFirstFrame()))
      continue;
    const bool hasCodes = !f->m_codes.empty();
    // The compact format has separate player features for fonts without codes, used for device
    // text, and for fonts with embedded codes. The feature that fits this font decides.
    if (f->m_isDefineFont4 && ((!hasCodes && IsFeatureSupported(kFeatureDefineFont4ForDeviceText)) ||
                               (hasCodes && IsFeatureSupported(kFeatureDefineFont4ForEmbeddedFonts))))
      DefineFont4(f);
    else {
      // A compact-format font the player cannot take is written as
      // DefineFont2 or DefineFont3, on their EM square.
      if (f->m_isDefineFont4 && f->m_id == 0)
        f->m_style.size = static_cast<uint16_t>(swfVersion < 8 ? 1024 : 20480);
      // A compact font with no id yet was given an EM of 1024 units before SWF 8, or 20 times
      // that, 20480, from SWF 8 on. One that already has an id keeps its size.
      DefineFont2_3(f, false);
    }
  }
  for (MSound* s = sounds; s; s = s->next)
    if (s->defineInFirstFrame || (s->linkage && s->linkage->IsExportedInFirstFrame()))
      DefineSound(s);
  // Items that hold a SWF page wait for the second pass, after the other first-frame characters.
  // For them swfPage is true and matches only pass 1; for the rest it is false and matches only
  // pass 0.
  for (int pass = 0; pass < 2; ++pass) {
    for (MCharacter* c = characters; c; c = c->next) {
      if (!c->defineInFirstFrame && !(c->linkage && c->linkage->IsExportedInFirstFrame()))
        continue;
      const bool swfPage = c->source && c->source->GetCSwfPagePtr();
      if (swfPage == (pass == 1))
        DefineCharacter(c, false);
    }
  }
}
