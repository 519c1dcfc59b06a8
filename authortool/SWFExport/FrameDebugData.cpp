/*
 * Links a frame script, reached through its LayerScript, to the keyframe that holds its actions
 * and breakpoints. The constructor copies the breakpoints once, so later changes to the keyframe
 * don't show here, while the accessors look the keyframe up anew at each call. Script and name
 * info are borrowed and must outlive the record.
 */
#include "SWFExport/FrameDebugData.h"

#include "ObjectStore/PicFrame.h"
#include "SWFExport/FrameScriptMap.h"

CFrameDebugData::CFrameDebugData(LayerScript* s, LineToNameInfo* info, int number, const CString& vrex)
    : script(s), nameInfo(info), frameNumber(number), vrexIdentifier(vrex) {
  CPicFrame* frame = GetPicFrame();
  if (!frame)
    return;
  for (int32_t line : frame->Actions().BreakpointLines())
    breakpoints.push_back(static_cast<unsigned>(line));
  const int own = frame->FrameNum() + 1;
  // A script passed in as frame 31 whose keyframe has index 0 becomes frame 1, named "frame1".
  // When the numbers agree, `frameName` stays empty.
  if (frameNumber != own) {
    frameNumber = own;
    renumbered = true;
    frameName.Format(u"frame%i", own);
  }
}

CFrameDebugData::~CFrameDebugData() = default;

CPicFrame* CFrameDebugData::GetPicFrame() const {
  return script && script->m_frame ? script->m_frame->GetCPicFramePtr() : nullptr;
}

CActionContainer* CFrameDebugData::GetActionContainer() const {
  CPicFrame* frame = GetPicFrame();
  return frame ? &frame->Actions() : nullptr;
}

int CFrameDebugData::GetLineOffset() const { return nameInfo ? nameInfo->startLine : 0; }

void CFrameDebugData::GetViewIdentifier(CString& out, bool renumber) const {
  if (nameInfo)
    out = nameInfo->location;
  if (!renumber || !renumbered)
    return;
  // With frame number 1, "Scene 2, Layer 'a', Frame 31" becomes "Scene 2, Layer 'a', Frame 1".
  const int blank = out.ReverseFind(u' ');
  if (blank < 0)
    return;
  const CString word = out.Mid(blank + 1);
  if (word.IsEmpty())
    return;
  CString number;
  number.Format(u"%i", frameNumber);
  // Only the last word: the scene's and layer's names may hold the same text.
  out = out.Left(blank + 1) + number;
}
