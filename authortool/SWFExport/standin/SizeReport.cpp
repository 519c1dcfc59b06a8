/*
 * Keeps the size report of the running export in file-level state: a switch, two entry lists and
 * the sound text. Each submitted entry is copied into the reported movie's list or the wrapping
 * movie's, depending on g_wrapping. The byte counts and the text report read only the reported
 * movie's list. TurnOn has to come before the first submission, and results have to be read before
 * TurnOff, because both calls empty the lists.
 */
#include "SWFExport/standin/SizeReport.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "revozodod/UTF.h"

namespace {
bool g_on = false;
bool g_wrapping = false;
std::vector<SizeReportEntry> g_entries;
std::vector<SizeReportEntry> g_wrapEntries;
CString g_sound;
}  // namespace

void SizeReportEntry::Submit() const {
  if (g_on)
    (g_wrapping ? g_wrapEntries : g_entries).push_back(*this);
}

void SizeReport::TurnOn(const CString&) {
  g_on = true;
  g_wrapping = false;
  g_entries.clear();
  g_wrapEntries.clear();
  g_sound.Empty();
}

void SizeReport::TurnOff() {
  g_on = false;
  g_wrapping = false;
  g_entries.clear();
  g_wrapEntries.clear();
  g_sound.Empty();
}

bool SizeReport::IsOn() { return g_on; }

void SizeReport::AddSoundReport(const CString& text) {
  if (g_on)
    g_sound = text;
}

// Stays in force until the next TurnOn or TurnOff, both of which reset it.
void SizeReport::SwitchToWrappingSWF() { g_wrapping = true; }

int SizeReport::GetFirstFrameBytes() {
  for (const SizeReportEntry& e : g_entries)
    if (e.kind == 0)
      return e.size;
  return 0;
}

int SizeReport::GetOtherFrameBytes() {
  int total = 0;
  bool first = true;
  for (const SizeReportEntry& e : g_entries) {
    if (e.kind != 0)
      continue;
    // Frames of 100, 40 and 25 bytes give 65; entries of other kinds in between do not count as
    // the first.
    if (!first)
      total += e.size;
    first = false;
  }
  return total;
}

const std::vector<SizeReportEntry>& SizeReport::Entries() { return g_entries; }

const std::vector<SizeReportEntry>& SizeReport::WrappingEntries() { return g_wrapEntries; }

const CString& SizeReport::SoundReport() { return g_sound; }

bool SizeReport::WriteTextToFile(const CString& path, const CString& movieName) {
  std::ofstream out(revozodod::utility::UTF16to8(path.View()), std::ios::binary | std::ios::trunc);
  if (!out)
    return false;
  char line[256];
  out << movieName.ToUtf8() << " Movie Report\n";
  out << "--------------------------------------------\n\n";
  out << "Frame #    Frame Bytes    Total Bytes    Scene\n";
  out << "-------    -----------    -----------    ----------------\n";
  long total = 0;
  for (const SizeReportEntry& e : g_entries) {
    if (e.kind != 0)
      continue;
    // The total includes the current frame, so frames of 100 and 40 bytes show 100 and 140.
    total += e.size;
    std::snprintf(line, sizeof line, "%7s    %11d    %11ld    ", e.name.ToUtf8().c_str(), e.size, total);
    out << line << e.label.ToUtf8() << "\n";
  }
  out << "\nSymbol                    Shape Bytes\n";
  out << "------------------------  -----------\n";
  for (const SizeReportEntry& e : g_entries) {
    if (e.kind != 2)
      continue;
    std::snprintf(line, sizeof line, "%-24s  %11d\n", e.name.ToUtf8().c_str(), e.size);
    out << line;
  }
  return static_cast<bool>(out);
}
