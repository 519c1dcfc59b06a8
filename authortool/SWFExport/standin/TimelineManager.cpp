/*
 * Stores the names given for a timeline and holds the one shared manager, which GetInstance and
 * ReleaseInstance have to use in pairs.
 */
#include "SWFExport/standin/TimelineManager.h"

namespace {
TimelineManager* g_manager = nullptr;
}  // namespace

void FrameScriptMap::SetNames(const CString& cls, const CString& base, CDocumentPage* p, const CString& display,
                              AuthASC*, int, bool isExplicit, bool firstFrame, bool beforeClass, int type, int, int) {
  namesSet = true;
  className = cls;
  baseClassName = base;
  page = p;
  displayName = display;
  explicitClass = isExplicit;
  exportedInFirstFrame = firstFrame;
  beforeClassFrame = beforeClass;
  symbolType = type;
}

TimelineManager* TimelineManager::GetInstance() {
  if (!g_manager)
    g_manager = new TimelineManager;
  ++g_manager->references;
  return g_manager;
}

void TimelineManager::ReleaseInstance(TimelineManager* manager) {
  // The pointer is compared before the count is touched. After two GetInstance calls the first
  // release leaves 1 and returns; the second reaches 0 and deletes.
  if (!manager || manager != g_manager || --manager->references > 0)
    return;
  delete g_manager;
  g_manager = nullptr;
}

void TimelineManager::AddSymbolClassMapping(int id, const CString& className) {
  // The first name for an id wins.
  for (const auto& entry : symbolClasses)
    if (entry.first == id)
      return;
  symbolClasses.emplace_back(id, className);
}
