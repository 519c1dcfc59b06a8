#include "SWFExport/standin/SizeReport.h"

namespace {
bool g_on = false;
std::vector<SizeReportEntry> g_entries;
CString g_sound;
}  // namespace

void SizeReportEntry::Submit() const {
  if (g_on)
    g_entries.push_back(*this);
}

void SizeReport::TurnOn(const CString&) {
  g_on = true;
  g_entries.clear();
  g_sound.Empty();
}

void SizeReport::TurnOff() {
  g_on = false;
  g_entries.clear();
  g_sound.Empty();
}

bool SizeReport::IsOn() { return g_on; }

void SizeReport::AddSoundReport(const CString& text) {
  if (g_on)
    g_sound = text;
}

const std::vector<SizeReportEntry>& SizeReport::Entries() { return g_entries; }

const CString& SizeReport::SoundReport() { return g_sound; }
