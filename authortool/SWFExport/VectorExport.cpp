// The export driver: one SWF movie of a document from start to end.
#include "SWFExport/VectorExport.h"

#include <unistd.h>

#include <atomic>
#include <memory>
#include <utility>

#include "AppFramework/SketchDoc.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/SRECORD.h"
#include "ksacompiler/messaging/CompilerMessages.h"
#include "ASCompiler/AuthASC.h"
#include "SWFExport/SizeReport.h"
#include "SWFExport/TimelineManager.h"
#include "SWFExport/FrameScriptMap.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"
#include "Utility/StringUtilities.h"
#include "Utility/TraceHost.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

namespace {

// Upper limit on the frames taken from one scene; ExportMovie asks the user before it cuts a
// longer scene to this length.
constexpr int kMaxFramesPerScene = 16000;
// The create flag makes a missing file, so a failed open with these flags that says "not found"
// points at the folder rather than the file.
constexpr unsigned kOpenFlags = CFile::modeCreate | CFile::modeReadWrite;

// A name beside the output for the movie being written.
CString TemporarySibling(const CString& output) {
  // Shared by all exports in the process and atomic, so concurrent calls still get different
  // numbers. Process 412 exporting "a.swf" first gets "a.swf.412-0.part"; the wrapper movie of the
  // same export then asks again and gets a new name. Staying in the output's folder lets the
  // finished file take its place by a rename.
  static std::atomic<unsigned> counter{0};
  CString name;
  name.Format(u"%s.%d-%u.part", output.GetString(), static_cast<int>(getpid()), counter++);
  return name;
}

// Opens a file for the movie; a missing folder is a bad path.
void OpenForWriting(CFile& file, const CString& path) {
  CFileException error;
  if (file.Open(path, kOpenFlags, &error))
    return;
  int cause = error.m_cause;
  // ExportMovie chooses its message by this cause: badPath tells the user that the destination
  // directory does not exist, while other causes get the general file message.
  if (cause == CFileException::fileNotFound)
    cause = CFileException::badPath;
  AfxThrowFileException(cause, error.m_lOsError, path.GetString());
}

void ShowMessage(const char* key) { SketchUtilities::DisplayMessageBox(key, 0, false); }

// The text after a class name's last dot, unless that dot comes first.
CString ShortClassName(const CString& name) {
  const int dot = name.ReverseFind(u'.');
  // "a.b.Main" gives "Main"; "Main" (no dot, -1) and ".Main" (dot at 0) come back whole.
  return dot > 0 ? name.Mid(dot + 1) : name;
}

}  // namespace

void VectorExport::IssueRSLSuppressionWarnings(AuthASC* compiler) const {
  // Each key is a bit of rslSuppressReasons, so several reasons can hold at once. A value of 5 (1
  // + 4) issues two warnings: first the externalPlayer text, then "Export SWC". Bit 1 is handled
  // apart from the table because its text is a setting, not a resource string.
  static const std::pair<uint32_t, const char*> reasons[] = {
      {2, "$$$/IDS_COMPILED_CLIP=Compiled Clip"},
      {4, "$$$/IDS_PP_SWF_EXPORT_SWC=Export SWC"},
      {8, "$$$/IDS_PP_FMT_PROJECTORWIN=Windows Projector"},
      {16, "$$$/IDS_PP_FMT_PROJECTORMAC=Macintosh Projector"},
      {32, "$$$/IDS_EXPORT_QUICKTIME=Exporting QuickTime Movie"},
  };
  if (rslSuppressReasons & 1)
    TimelineManager::IssueRSLPreloaderSuppressedWarning(compiler, externalPlayer);
  for (const auto& [bit, key] : reasons) {
    if (!(rslSuppressReasons & bit))
      continue;
    CStringZ text;
    text.LoadString(key);
    TimelineManager::IssueRSLPreloaderSuppressedWarning(compiler, text);
  }
}

VectorExport::VectorExport() = default;

// Gives back pages still held if an export ended by an exception before its own release.
VectorExport::~VectorExport() { ReleasePages(); }

std::vector<CDocumentPage*> VectorExport::PageList() const {
  std::vector<CDocumentPage*> pages;
  // singlePage wins over the document's scenes. With neither set the list is empty and ExportMovie
  // adds no frames.
  if (singlePage) {
    pages.push_back(singlePage);
  } else if (document) {
    for (CDocumentPage* page = document->GetFirstPage(); page; page = page->GetNextPage())
      pages.push_back(page);
  }
  return pages;
}

// Decides which pages contribute frames: a page needs content and must not lie in the trash
// folder. ExportMovie uses it both for the frame total and for the collecting loop, so the
// progress fractions match the pages really added. It is asked after the page's AddRef.
bool VectorExport::PageCounts(CDocumentPage* page) {
  return page->GetContent() && !(page->GetParentID() == kTrashFolderID);
}

const CDocumentPage* VectorExport::FindDamagedPage(const std::vector<CDocumentPage*>& pages) const {
  // The exported pages are searched before the symbols, so a damaged scene is the one reported
  // when both kinds exist. Without a document only the given pages are checked.
  for (const CDocumentPage* page : pages)
    if (page->IsContentDamaged())
      return page;
  for (const CDocumentPage* page = document ? document->GetFirstSymbol() : nullptr; page; page = page->GetNextPage())
    if (page->IsContentDamaged())
      return page;
  return nullptr;
}

// Drops one reference for each page recorded in loadedPages. Clearing the list makes a repeated
// call do nothing, which matters because ExportMovie, its error path and the destructor all call
// it.
void VectorExport::ReleasePages() {
  for (CDocumentPage* page : loadedPages)
    page->Release();
  loadedPages.clear();
}

int VectorExport::CompressionKind(bool warnForSwc) const {
  // This tests the swfVersion setting, not the raised MovieSwfVersion: a setting of 5 is written
  // as version 9 but stays uncompressed. From 6 up, type 1 gives LZMA, or zlib when a SWC is
  // exported, and other types give zlib.
  if (!(compressMovie && swfVersion >= 6))
    return kSwfCompressionNone;
  if (compressionType != 1)
    return kSwfCompressionZlib;
  if (!exportSwc)
    return kSwfCompressionLZMA;
  if (warnForSwc) {
    auto& trace = kestoprocore::trace::TraceHost::Get();
    trace.BringOutputWinToTopOnNextFlush(true);
    CStringZ text;
    text.LoadString(
        "$$$/IDS_WARN_SWC_NO_LZMA=WARNING: Publishing as a SWC file changes the compression setting to Deflate.");
    trace.AppendLine(text.Str(), true);
  }
  return kSwfCompressionZlib;
}

void VectorExport::SetUpContext(CMovieContext& context, bool bodyCompressed) const {
  context.swfVersion = MovieSwfVersion();
  // The context is given at least version 3, while the document class test further down reads the
  // unraised setting. A profile set to version 2 therefore builds as 3 but does not take its main
  // class name from documentClass.
  context.actionScriptVersion = actionScriptVersion < 3 ? 3 : actionScriptVersion;
  context.progress = progress;
  context.movieFileName = publishedPath ? *publishedPath : outputPath;
  context.streamSetting = streamFormat;
  context.streamCompression = streamCompress;
  context.eventSetting = eventFormat;
  context.eventCompression = eventCompress;
  context.overrideSounds = overrideSounds;
  context.omitTraceActions = omitTraceActions;
  context.debuggingPermitted = debuggingPermitted;
  context.debuggingPassword = debuggingPassword;
  context.bodyCompressed = bodyCompressed;
  // The settings count frames from 1 and the context from 0, so the default setting of 1 becomes
  // frame 0.
  context.as2ClassExportFrame = packageExportFrame - 1;
  context.as3ClassExportFrame = as3ExportFrame - 1;
  context.as3CompilerFlags = static_cast<int>(as3Flags);
  context.useAS3Namespace = useAS3Namespace;
  // The package comes from the output's bare file name: "/out/Intro.swf" is cut to "Intro.swf",
  // then "Intro", made a valid identifier, and given the suffix "_ksa".
  CString title = outputPath;
  GetBaseFileName(title);
  title = RemoveFileExtension(title);
  context.timelineClassPackage = SketchUtilities::ConvertToIdentifier(title) + u"_ksa";
  // The document class names the main timeline's class (a class file of
  // the source path, or one generated under that name).
  if (actionScriptVersion >= 3 && !exportSwc && AuthASC::IsValidIdentifier(documentClass)) {
    context.className = documentClass;
    context.documentClassFromProfile = !symbolExport;
  }
  context.symbolExport = symbolExport;
  context.scriptTimeout = scriptStuckDelay;
}

void VectorExport::WriteTextReport(const CString& contentPath) const {
  if (reportPath.IsEmpty())
    return;
  // Only a compressed file changes the counts.
  CompressionAnalyzer().RevalueCompressed(outputPath, contentPath);
  if (SizeReport::PublishSizeReportXMLEnabled()) {
    // Submits one setting as a report entry. These entries must be in before WriteXMLToString
    // below, which builds the XML from the report.
    auto value = [](const char16_t* key, int64_t number) {
      SizeReportEntry entry(SizeReportEntry::kRecMetaValue);
      entry.m_detail = key;
      entry.m_value = number;
      entry.m_bytes = static_cast<uint64_t>(number);
      entry.Submit();
    };
    value(u"playerVersion", swfVersion);
    value(u"ASVersion", actionScriptVersion);
    value(u"ASExportFrame", actionScriptVersion >= 3 ? as3ExportFrame : packageExportFrame);
    if (document) {
      CString xml;
      SizeReport::WriteXMLToString(xml, document);
      document->SetSizeReportXML(xml);
    }
  }
  // A report that cannot be written never fails the export.
  try {
    SizeReport::WriteTextToFile(reportPath, document);
  } catch (...) {
  }
}

// Collects frames into the context, builds the movie at temporaryPath and renames it over the
// output, wrapping it first when a preloader is needed. It returns true only when all of that
// succeeded. Cancelling, a damaged page and the handled exceptions return false; other exceptions
// are rethrown after the clean-up. Every early way out runs CleanUp, finish and releaseCompiler,
// and a new one must do the same.
bool VectorExport::ExportMovie(bool showProgress, bool* cancelled) {
  CString contentPath;
  bool cancel = false;
  bool result = false;
  // Becomes true only for a wrapped movie of at least two frames that has its class frame after
  // the first, streamed sound, video, more than one scene, or more bytes in its other frames than
  // in the first. The dialog waits until the files are finished.
  bool streamingWarning = false;
  reportPath.Empty();
  damagedPage = nullptr;
  temporaryPath = TemporarySibling(outputPath);
  // A debug session switches on both flags whatever the script version; debuggingPermitted alone
  // sets debugAS3 only from ActionScript 3 up.
  const bool debugData = debuggingPermitted || debugSession;
  const bool debugAS3 = (actionScriptVersion >= 3 && debuggingPermitted) || debugSession;
  const std::vector<CDocumentPage*> pages = PageList();
  AuthASC* compiler = nullptr;
  bool reportOn = false;

  ksacompiler::messaging::GetPreSWFPublishMessageBroadcaster().BroadcastMessage({});

  std::unique_ptr<CFile> file;
  std::unique_ptr<ScriptRecorder> recorder;
  // A movie written for debugging builds with the debug recorder (its
  // ActionScript 3 is compiled with line records); it outlives the context.
  AscDebugRecorder debugRecorder;
  std::unique_ptr<CMovieContext> context;
  // Tears down in dependency order: the recorder is attached to the file, so the file must go
  // last. The compiler is left alone because the SWC export and the warning dialogs still use it
  // afterwards.
  auto finish = [&] {
    SizeReport::TurnOff();
    context.reset();
    recorder.reset();
    file.reset();
  };
  // Resetting the pointer keeps the reference from being released twice.
  auto releaseCompiler = [&] {
    if (compiler)
      AuthASC::ReleaseInstance(compiler);
    compiler = nullptr;
  };
  // Without a document the rate is 12 << 16 = 786432, which is 12 in 16.16 fixed point.
  const int rate = document ? document->GetFrameRate() : (12 << 16);
  // A movie file begun at the temporary path: header and the movie-level tags.
  auto begin = [&] {
    file = std::make_unique<CFile>();
    OpenForWriting(*file, temporaryPath);
    recorder = std::make_unique<ScriptRecorder>();
    recorder->Attach(file.get());
    const int kind = CompressionKind(true);
    recorder->Create(&exportBounds, rate, static_cast<unsigned char>(MovieSwfVersion() & 0xFF),
                     static_cast<SwfCompressionType>(kind));
    CString metadata;
    unsigned long unused = 0;
    SetupScriptRecorder(recorder.get(), metadata, unused);
  };

  try {
    // Output and header.
    const bool bodyCompressed = compressMovie && swfVersion >= 6;
    begin();
    WriteTelemetry(recorder.get());
    SetupDebug(recorder.get(), nullptr, 0);
    // A caller's indicator is kept. With none given and none wanted the pointer stays null, hence
    // the checks before each use.
    if (!progress && showProgress)
      progress = kestoprocore::ui::GetProgressIndicator("$$$/IDS_EXPORT_VECTOR_MOVIE=Exporting SWF Movie", 87);

    // Compiler.
    if (actionScriptVersion >= 3 && document)
      compiler = AuthASC::GetInstance(document, false, true, true);
    if (compiler) {
      if (exportSwc) {
        compiler->swcFileName = swcPath.IsEmpty() ? SwcPathFor(outputPath) : swcPath;
        // Records the reason and suppresses the preloader, so a movie exported for a SWC is never
        // wrapped.
        rslSuppressReasons |= 4;
        rslSuppressed = true;
      }
      // Follows rslSuppressed rather than exportSwc, so a caller that suppresses the libraries for
      // another reason, such as a projector, sets it too.
      compiler->packageManager.compilingSwc = rslSuppressed;
    }

    // Movie context.
    context = std::make_unique<CMovieContext>(document, debuggingPermitted, true);
    SetUpContext(*context, bodyCompressed);
    // The XML report needs the same collected sizes as the text report, so either one turns
    // collecting on.
    if (generateReport || SizeReport::PublishSizeReportXMLEnabled()) {
      SetupReport(*context);
      reportOn = true;
    }

    // Pages.
    int totalFrames = 0;
    // Cleared first because the loop reads this global after each page: AddRef may report a
    // failure through it as well as by throwing. A code that is already set is kept over the ones
    // in the handlers.
    CDocumentPage::g_lastAddRefErr = 0;
    for (CDocumentPage* page : pages) {
      try {
        page->AddRef();
        // Recorded only after AddRef returned, so ReleasePages never releases a page whose AddRef
        // threw.
        loadedPages.push_back(page);
        if (PageCounts(page))
          totalFrames += page->GetContent()->GetNumFrames(false);
      } catch (const CMemoryException&) {
        if (CDocumentPage::g_lastAddRefErr == 0)
          CDocumentPage::g_lastAddRefErr = 2995;
      } catch (const CException&) {
        if (CDocumentPage::g_lastAddRefErr == 0)
          CDocumentPage::g_lastAddRefErr = 2998;
      }
      if (CDocumentPage::g_lastAddRefErr != 0) {
        // Copied before the pages are released, so the choice of exception rests on the original
        // failure. 2995 becomes a memory exception, which ends in a message and false; other codes
        // become CNotSupportedException, which reaches the caller through the catch-all.
        const int error = CDocumentPage::g_lastAddRefErr;
        ReleasePages();
        ksacompiler::messaging::GetRequestFlushMemoryMessageBroadcaster().BroadcastMessage({});
        if (error == 2995)
          throw CMemoryException();
        throw CNotSupportedException();
      }
    }

    // Frames.
    CDocumentPage* lastAdded = nullptr;
    if (progress)
      progress->SetRelativePos(0.05);
    {
      // Collecting covers 0.05 to 0.50 of the bar and building covers 0.50 to 0.95; closing and
      // renaming take the rest.
      kestoprocore::ui::StRelativeProgressScope collecting(progress, 0.05, 0.45);
      int done = 0;
      for (CDocumentPage* page : pages) {
        if (!PageCounts(page))
          continue;
        int n = page->GetContent()->GetNumFrames(false);
        // Asked separately for each scene that is too long. "No" cancels the whole export;
        // otherwise a scene of 20,000 frames contributes its first 16,000 and the next scene
        // follows.
        if (n > kMaxFramesPerScene) {
          const int answer = SketchUtilities::DisplayMessageBox(
              "$$$/IDS_EXPORT_MAX_FRAME_WARN=Kesto can't publish your entire movie because it contains more than "
              "16,000 frames.^n^nWould you like to publish only part of the movie?",
              alertstyle::kYesNo, false);
          if (answer == alertstyle::kAnswerNo) {
            cancel = true;
            break;
          }
          n = kMaxFramesPerScene;
        }
        {
          // Each scene gets a share of the bar by its frames: with scenes of 30 and 70 frames the
          // second starts at 0.3 and is 0.7 wide. The fallback of 1 prevents a division by zero.
          const double total = totalFrames > 0 ? totalFrames : 1;
          kestoprocore::ui::StRelativeProgressScope scope(progress, done / total, n / total);
          // May set cancel, which is tested right after the progress scope closes.
          context->AddFrames(page, 0, n, false, false, &cancel);
          lastAdded = page;
        }
        if (cancel)
          break;
        done += n;
      }
    }

    if (cancel) {
      if (cancelled)
        *cancelled = true;
      // Nothing has been renamed yet, so only the temporary file is affected. Control then falls
      // through to the common ending with result still false.
      CleanUp(true, nullptr, file.get(), contentPath);
    } else {
      // Build, close, record.
      if (progress)
        progress->SetRelativePos(0.5);
      {
        kestoprocore::ui::StRelativeProgressScope building(progress, 0.5, 0.45);
        context->BuildMovie(recorder.get(), debugData || debugAS3 ? &debugRecorder : nullptr);
        context->CheckMultipleSoundExports();
      }
      if (progress)
        progress->SetRelativePos(0.95);
      recorder->Close();
      // A wrapper is made only when the compiler asks for the preloader and nothing suppresses it.
      // The history entry belongs to the file that ends up at the output path, so a wrapped movie
      // is skipped here and the wrapper is recorded instead, in both cases before the file is
      // closed.
      const bool wraps = compiler && compiler->needsRSLPreloader && !rslSuppressed;
      if (!wraps)
        RecordSWFHistoryEntry(file.get(), debugData, debugAS3);
      file->Close();
      ReleasePages();
      // A scene or symbol that could not be read is missing from the movie:
      // it never takes the output's place (a movie there stays as it was).
      damagedPage = FindDamagedPage(pages);
      if (damagedPage) {
        CleanUp(true, nullptr, nullptr, contentPath);
        finish();
        releaseCompiler();
        return false;
      }

      if (compiler) {
        // The libraries go into the folder of the published path when there is one, since
        // outputPath may then be elsewhere. GetPathFromFileName cuts the string down to its folder
        // in place.
        CString folder = publishedPath ? *publishedPath : outputPath;
        GetPathFromFileName(folder);
        compiler->CopyRSLFiles(folder);
        if (compiler->needsRSLPreloader && rslSuppressed)
          IssueRSLSuppressionWarnings(compiler);
      }
      if (!wraps) {
        CFile::Rename(temporaryPath, outputPath);
      } else {
        // The movie moves aside as the content of a wrapper movie that
        // loads the runtime shared libraries first; the wrapper is written
        // at a new temporary path and takes the output's place.
        contentPath = outputPath + u"_content";
        // A content file left at this name must go before the rename puts the new one there.
        if (SketchUtilities::FileExists(contentPath))
          CFile::Remove(contentPath);
        CFile::Rename(temporaryPath, contentPath);
        temporaryPath = TemporarySibling(outputPath);
        begin();
        SetupDebug(recorder.get(), nullptr, 0);
        SizeReport::SwitchToWrappingSWF();

        CStringZ loaderPath(rslPreloaderSwf);
        if (loaderPath.IsEmpty())
          loaderPath.LoadString(
              "$$$/private/PublishPropererties/SWF/AS3/DefaultRSLLoaderSWFPath=$(AppConfig)/ActionScript "
              "3.0/rsls/loader_animation.swf");
        const CString resolved = SketchUtilities::ResolveConfigPath(loaderPath, document ? document->GetRootPathName() : CString());
        std::unique_ptr<unsigned char[]> loader;
        int loaderLength = 0;
        // Caught here rather than below so that the message names the preloader file; the outer
        // handler would blame the destination. An empty or short file also ends up here.
        try {
          loader.reset(LoadBytesFromFile(resolved, loaderLength));
        } catch (const CFileException&) {
          CleanUp(true, nullptr, file.get(), contentPath);
          CStringZ text;
          text.ReplaceInString(
              "$$$/IDS_EXPORTSWF_PRELOADER_ANIM_ERROR=Error creating SWF movie.^n^nUnable to open preloader SWF "
              "'@0'. Change your publish settings.",
              resolved);
          SketchUtilities::DisplayMessageBox(text.GetString(), 0, false);
          finish();
          releaseCompiler();
          return false;
        }
        // The movie was closed before its rename, so the complete file is read. It stays on disk
        // after this, because the size report still needs it, and is removed at the end.
        int contentLength = 0;
        const std::unique_ptr<unsigned char[]> content(LoadBytesFromFile(contentPath, contentLength));
        TimelineManager::ExportRSLPreloaderWrappingSWF(recorder.get(), compiler, &exportBounds, loader.get(),
                                                       loaderLength, content.get(), contentLength);
        recorder->Close();
        RecordSWFHistoryEntry(file.get(), debugData, debugAS3);
        file->Close();
        CFile::Rename(temporaryPath, outputPath);

        // Why the preloaded movie will not stream.
        if (context->frameCount >= 2)
          streamingWarning = context->as3ClassExportFrame > 0 || context->streamSoundFormat >= 0 ||
                             context->hasVideo ||
                             (lastAdded && (lastAdded->GetNextPage() || lastAdded->GetPrevPage())) ||
                             SizeReport::GetOtherFrameBytes() > SizeReport::GetFirstFrameBytes();
      }
      if (progress)
        progress->SetRelativePos(1.0);
      // Must come before finish, which turns the size report off, and before the content file is
      // removed.
      if (reportOn)
        WriteTextReport(contentPath);
      result = true;
    }
  } catch (const CMemoryException&) {
    CleanUp(true, nullptr, file.get(), contentPath);
    ShowMessage("$$$/IDS_EXPORTSWF_MEMORY_ERROR=Error creating SWF movie. There was not enough memory available.");
    finish();
    releaseCompiler();
    return false;
  } catch (const CFileException& e) {
    CleanUp(true, nullptr, file.get(), contentPath);
    if (e.m_cause == CFileException::badPath)
      ShowMessage(
          "$$$/IDS_EXPORTSWF_BAD_PATH_ERROR=Error creating SWF movie file.^n^nDestination directory does not exist.  "
          "Change your publish settings.");
    else
      ShowMessage(
          "$$$/IDS_EXPORTSWF_FILE_ERROR_MAC=Error creating SWF movie file.^n^nBe sure the destination file is not "
          "locked or on a locked drive. Also, check that the file name is not too long. ");
    finish();
    releaseCompiler();
    return false;
  } catch (const CUserException&) {
    // Ends the export quietly: false is returned and no message is shown.
    CleanUp(true, nullptr, file.get(), contentPath);
    finish();
    releaseCompiler();
    return false;
  } catch (...) {
    // Cleans up for exceptions this function does not handle itself, then passes them on
    // unchanged.
    CleanUp(true, nullptr, file.get(), contentPath);
    finish();
    releaseCompiler();
    throw;
  }

  finish();
  if (result) {
    // The path is set only when the movie was wrapped; its bytes are inside the wrapper by now.
    if (!contentPath.IsEmpty())
      CFile::Remove(contentPath);
    // Tests generateReport, not reportOn, so collecting sizes just for the XML report does not
    // fill the Output panel.
    if (generateReport && !reportPath.IsEmpty()) {
      auto& trace = kestoprocore::trace::TraceHost::Get();
      trace.BringOutputWinToTopOnNextFlush(true);
      trace.AppendFile(reportPath.Str(), true);
    }
    if (compiler) {
      if (exportSwc) {
        // The document class is added as a component before the SWC is written: "a.b.Main" is
        // passed with the short name "Main".
        if (!documentClass.IsEmpty()) {
          const CString shortName = ShortClassName(documentClass);
          compiler->AddComponentForExport(documentClass, shortName, CString(), shortName, CString(), CString(),
                                          CString(), 0);
        }
        // Runs after the rename, when the finished movie is at outputPath.
        compiler->ExportSwc(outputPath);
      }
      compiler->ShowPlyxWarningDialog();
      compiler->ShowMissingLibraryWarningDialogs();
      if (streamingWarning)
        compiler->ShowPreloaderWarningDialog(0);
      if (compiler->outOfMemorySeen)
        AuthASC::ShowOutOfMemoryWarningDialog();
    }
  }
  releaseCompiler();
  return result;
}
