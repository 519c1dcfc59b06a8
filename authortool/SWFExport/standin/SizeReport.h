// Stand-in for the size report of an export as the movie build uses it: a
// switch, the entries submitted while it is on (none while it is off) and
// the sound lines. The report's files are not written here. The size report
// of the SWF encoding subsystem replaces this header's content; callers keep
// including it.
#pragma once

#include <vector>

#include "mivrel/String.h"

class CActionContainer;

class SizeReportEntry {
 public:
  // Kinds: 0 frame, 1 actions, 2 shape, 3 morph shape, 4 text, 5 font,
  // 6 video, 7 bitmap, 8 event sound, 12 named number, 13 linked item.
  explicit SizeReportEntry(int entryKind) : kind(entryKind) {}
  // Adds a copy of the entry to the report while it is on.
  void Submit() const;

  int kind;
  CString name;
  CString label;
  int start = 0;
  int size = 0;
  CString details;
  bool linked = false;
  CString identifier;
  CString className;
  CString baseClassName;
};

class SizeReport {
 public:
  static void TurnOn(const CString& reportName);
  static void TurnOff();
  static bool IsOn();
  static bool PublishSizeReportXMLEnabled() { return false; }
  static void AddSoundReport(const CString& text);
  // The path naming an action container in the report.
  static CString GetActionsPath(CActionContainer* actions) { return CString(); }

  // The text report of the entries: one line per frame (bytes and running
  // total), then the bytes of each shape. False when the file cannot be
  // written.
  static bool WriteTextToFile(const CString& path, const CString& movieName);

  // Entries submitted from now on belong to the movie that wraps the
  // movie reported so far (until TurnOff).
  static void SwitchToWrappingSWF();
  // Bytes of the reported movie's first frame, and of its other frames.
  static int GetFirstFrameBytes();
  static int GetOtherFrameBytes();

  // The reported movie's entries, and the wrapping movie's.
  static const std::vector<SizeReportEntry>& Entries();
  static const std::vector<SizeReportEntry>& WrappingEntries();
  static const CString& SoundReport();
};
