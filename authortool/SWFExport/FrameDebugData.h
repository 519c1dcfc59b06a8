// The record that ties a generated frame script to the debugger: the
// script, where it lies in its generated class, the frame it belongs to
// (renumbered when the frame moved) and the frame's breakpoints.
#pragma once

#include <vector>

#include "ASCompiler/CompileUnits.h"
#include "mivrel/String.h"

class CActionContainer;
class CPicFrame;
struct LayerScript;

class CFrameDebugData : public FrameDebugRecord {
 public:
  // `frameNumber` is 1-based.
  CFrameDebugData(LayerScript* script, LineToNameInfo* nameInfo, int frameNumber, const CString& vrexIdentifier);
  ~CFrameDebugData() override;
  CFrameDebugData(const CFrameDebugData&) = delete;
  CFrameDebugData& operator=(const CFrameDebugData&) = delete;

  // The name views show: the view name, its last word replaced by the
  // frame's number when asked and the frame was renumbered.
  void GetViewIdentifier(CString& out, bool renumber) const;
  void GetVREXIdentifier(CString& out) const { out = vrexIdentifier; }
  CActionContainer* GetActionContainer() const;
  CPicFrame* GetPicFrame() const;
  int GetLineOffset() const;

  LayerScript* script;
  LineToNameInfo* nameInfo;
  int frameNumber;
  CString frameName;
  CString vrexIdentifier;
  std::vector<unsigned> breakpoints;
  bool renumbered = false;
};
