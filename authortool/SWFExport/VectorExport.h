// VectorExport: the SWF exporter of a whole document or of one page.
//
// ExportMovie writes the file header, the movie-level tags of the settings
// (file attributes, background, telemetry, protection, debugging), collects
// the frames of every scene (or of singlePage) into a movie context, builds
// the movie, closes and compresses the file, records it in the document's
// SWF history and writes the size report. ExportImage writes one frame of
// one page.
//
// The movie is written into a temporary file beside the output and renamed
// over it only when the export succeeds: a failed or cancelled export
// leaves whatever was at the output path untouched.
//
// The settings live in the document's current publish profile, section
// "Vector" (LoadProfile, WriteProfile). Passwords reach the movie only as
// an MD5-crypt string (protection, debugging) or a SHA-256 digest
// (telemetry), and never a log or a message.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ImageExport/Exporter.h"
#include "mivrel/String.h"

class AscDebugRecorder;
class AuthASC;
class CDocumentPage;
class CFile;
class CMovieContext;
class ScriptRecorder;

namespace kestoprocore::ui {
class ProgressIndicator;
}

class VectorExport : public CExporter {
 public:
  VectorExport();
  ~VectorExport() override;

  // Settings (ExportSettings.cpp).
  void LoadProfile() override;
  void WriteProfile() override;
  bool EditOptions() override { return true; }

  // The export driver (VectorExport.cpp).
  bool ExportMovie(bool showProgress, bool* cancelled) override;
  // One frame of one page (PageExport.cpp).
  bool ExportImage(CDocumentPage* page, int frame, bool unused) override;

  // Set-up and clean-up (ExportSetup.cpp).
  void SetupScriptRecorder(ScriptRecorder* recorder, CString& metadata, unsigned long& unused);
  void WriteTelemetry(ScriptRecorder* recorder);
  void SetupDebug(ScriptRecorder* recorder, AscDebugRecorder* unused1, signed char unused2);
  CString SetupReport(CMovieContext& context);
  void CleanUp(bool deleteOutput, ScriptRecorder* recorder, CFile* file, const CString& tempPath,
               unsigned char* buffer1 = nullptr, unsigned char* buffer2 = nullptr);
  void RecordSWFHistoryEntry(CFile* file, bool debugData, bool debugAS3);
  // Reads a whole file into a new array (the caller frees it with
  // delete[]); raises the file exception (cause 0) for a file that cannot
  // be opened, is empty or reads short.
  static unsigned char* LoadBytesFromFile(const CString& path, int& length);
  void SetupSWCExport(bool exportSwcFlag, const CString& path);

  // The report path of an output path: its text before the last "." (when
  // that "." is not the first character) followed by " Report.txt".
  static CString ReportPathFor(const CString& output);
  // The SWC path of an output path: a ".swf" ending (exact case) becomes
  // ".swc"; anything else gets ".swc" appended.
  static CString SwcPathFor(const CString& output);
  // The header's compression kind for the settings (0 none, 1 zlib, 2 LZMA).
  int CompressionKind(bool warnForSwc) const;
  // The version the movie is written as: never below 9, since its script
  // is ActionScript 3, which players before 9 never run.
  int MovieSwfVersion() const { return swfVersion < 9 ? 9 : swfVersion; }
  // The ActionScript version a document targets at a SWF version by
  // default: 1 below 7, 2 for 7 and 8, 3 from 9; the smaller of the given
  // version (when above 0) and the document's format version counts.
  int DefaultASVersion(int version) const;

  // ----- Settings, profile section "Vector" (see ExportSettings.cpp)
  bool generateReport = false;
  bool protectMovie = false;
  int swfVersion = 130;
  CString externalPlayer;
  int actionScriptVersion = 2;
  int quality = 50;
  bool deblockingFilter = false;
  int streamFormat = 1;
  int streamCompress = 7;
  int eventFormat = 1;
  int eventCompress = 7;
  bool overrideSounds = false;
  bool omitTraceActions = false;
  bool debuggingPermitted = false;
  CString debuggingPassword;
  bool compressMovie = true;
  int compressionType = 0;
  bool exportInvisibleLayers = true;
  int packageExportFrame = 1;
  CString packagePaths;
  CString as3PackagePaths;
  CString as3LibraryPaths;
  CString as3ExternalLibraryPaths;
  CString as3ConfigConst;
  CString documentClass;
  uint32_t as3Flags = 0;
  CString rslPreloaderSwf;
  bool useAS3Namespace = true;
  int as3ExportFrame = 1;
  bool exportSwc = false;
  int scriptStuckDelay = 15;
  bool useNetwork = false;
  bool includeXmp = false;
  int hardwareAcceleration = 0;
  bool enableTelemetry = false;
  CString telemetryPassword;

  // ----- Run-time fields, set by callers between LoadProfile and ExportMovie
  std::shared_ptr<kestoprocore::ui::ProgressIndicator> progress;
  const CString* publishedPath = nullptr;
  CString swcPath;
  bool rslSuppressed = false;
  uint32_t rslSuppressReasons = 0;
  bool debugSession = false;
  bool vayloLaunch = false;
  bool symbolExport = false;

  // The encoder's outline mode.
  bool exportOutlines = false;
  SRGB exportOutlineColor{};

  // The report path of the last export (empty without a report).
  CString reportPath;
  // The scene or symbol whose stored content could not be read, which
  // stopped the last export before its movie took the output's place (null
  // when none did).
  const CDocumentPage* damagedPage = nullptr;

 private:
  // The pages of the export: singlePage alone, or the scenes in order.
  std::vector<CDocumentPage*> PageList() const;
  static bool PageCounts(CDocumentPage* page);
  // The first exported scene or symbol of the document whose stored content
  // could not be read; null when every one was read.
  const CDocumentPage* FindDamagedPage(const std::vector<CDocumentPage*>& pages) const;
  void ReleasePages();
  // Copies the settings into a movie context made for ExportMovie.
  void SetUpContext(CMovieContext& context, bool bodyCompressed) const;
  // The text report of the size report at the report path.
  // Scales the report to the compressed file(s), builds the XML report on
  // the document when it is asked for and writes the text report. The
  // content path is the preloaded movie's file when a preloader wraps it.
  void WriteTextReport(const CString& contentPath) const;
  // One warning on the Output panel for each reason why no library is
  // linked as a runtime shared library.
  void IssueRSLSuppressionWarnings(AuthASC* compiler) const;

  // The pages loaded by the export in progress.
  std::vector<CDocumentPage*> loadedPages;
  // The temporary file the movie is written to before it replaces the output.
  CString temporaryPath;
};
