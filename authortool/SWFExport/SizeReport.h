// The size report of an export: how many bytes each part of the movie took.
// The writers of frames, scripts, shapes, texts, fonts and media each fill
// one SizeReportEntry and Submit it; the report keeps a copy per kind, in a
// main table and, after SwitchToWrappingSWF, in the table of the preloader
// that wraps the movie. After the movie is written the export driver may
// scale the counts to the compressed file (CompressionAnalyzer), writes the
// text report and builds the XML report. One report per process, main
// thread only.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "mivrel/String.h"

class CPicObj;
class CSketchDoc;

class SizeReportEntry {
 public:
  enum _recType : int32_t {
    kRecFrame = 0,
    kRecActionScript = 1,
    kRecShape = 2,
    kRecMorphShape = 3,
    kRecText = 4,
    kRecFont = 5,
    kRecVideo = 6,
    kRecBitmap = 7,
    kRecSound = 8,
    kRecMetadata = 9,
    kRecBinaryData = 10,
    kRecSymbol = 11,
    kRecMetaValue = 12,
    kRecLinkage = 13,
  };
  static constexpr int kKinds = 14;

  explicit SizeReportEntry(_recType kind) : m_type(kind) {}
  explicit SizeReportEntry(int kind) : m_type(static_cast<_recType>(kind)) {}

  // Adds the frame's bytes to the frame totals (always) and, while the
  // report is on, files a copy of an entry with bytes in the list of its
  // kind. The caller keeps its own entry.
  void Submit() const;
  // Empties every list of both tables.
  static void DeleteAllEntries();

  int64_t m_startOffset = 0;
  uint64_t m_bytes = 0;
  uint64_t m_uncompressedBytes = 0;
  CString m_name;
  CString m_detail;
  int64_t m_value = 0;
  _recType m_type;
  CString m_linkageIdentifier;
  CString m_linkageClass;
  CString m_linkageBaseClass;
};

class SizeReport {
 public:
  static void TurnOn(const CString& movieFileName);
  static void TurnOff();
  static bool IsOn();
  // Entries submitted from now on go to the wrapping table (until the next
  // TurnOn or TurnOff).
  static void SwitchToWrappingSWF();
  static bool ExportingWrappingSWF();
  // Bytes of the first frame with bytes since the last reset, and of the
  // frames after it.
  static uint64_t GetFirstFrameBytes();
  static uint64_t GetOtherFrameBytes();
  static void AddSoundReport(const CString& text);
  static const CString& SoundReport();
  static const CString& FileName();

  // "page:layer:frame" of a frame's script; for an instance's script
  // "page:layer:frame:name(symbol)", or ":name(symbol)" without a parent.
  static CString GetActionsPath(CPicObj* container);

  static void SetEnablePublishSizeReportXML(bool on);
  static bool PublishSizeReportXMLEnabled();

  // One kind's entries of the main or the wrapping table, in submission
  // order (empty for kinds out of range).
  static const std::vector<SizeReportEntry>& List(int kind, bool wrapping = false);
  static std::vector<SizeReportEntry>& MutableList(int kind, bool wrapping = false);

  // The text report, UTF-8 with a byte order mark and line feeds.
  static void WriteTextToFile(std::ostream& stream, CSketchDoc* doc);
  // Creates or truncates the file at path and writes the text report into
  // it; false when the file cannot be written.
  static bool WriteTextToFile(const CString& path, CSketchDoc* doc);
  // The XML report of the main table.
  static void WriteXMLToString(CString& out, CSketchDoc* doc);
};

// Scales the reported byte counts of a compressed movie to the bytes the
// file really takes.
class CompressionAnalyzer {
 public:
  // first against the wrapping table and second against the main table
  // when second is given, else first against the main table. A file that
  // cannot be read throws CFileException; an uncompressed one changes
  // nothing.
  void RevalueCompressed(const CString& first, const CString& second);
};
