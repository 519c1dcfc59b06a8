// The message handler of a compile unit: turns a message of the hosted
// compiler, reported against a generated function and a line of its body,
// into the text and the structured location the Compiler Errors panel
// shows (scene or symbol, layer, frame, line in that frame's script). The
// debugger uses the same line records.
#pragma once

#include <string>

#include "ASCompiler/CompileUnits.h"
#include "mivrel/String.h"

class CSketchDoc;
struct CompilerErrorInfo;

class CompilerHandler {
 public:
  virtual ~CompilerHandler() = default;
};

class AuthCompilerHandler : public CompilerHandler {
 public:
  explicit AuthCompilerHandler(CSketchDoc* doc, TimelineInfo* timeline = nullptr)
      : timelineInfo(timeline), document(doc) {}

  // Formats and broadcasts one message of unit file `file` (a function of
  // the timeline, a class file, or empty for the unit as a whole) at the
  // one-based line and column; `second` is not used.
  void error(const std::string& file, int line, int column, const std::string& message, const std::string& second,
             int code, bool warning);
  // The record of the line: its location text and the line in the script,
  // and, with `info`, the zero-based line, the keyframe and the page.
  // Nothing changes when no record holds the line.
  void MapLineToName(int line, const std::string& file, CString& location, int& lineInScript,
                     CompilerErrorInfo* info) const;
  LineToNameInfo* LookupLineToNameInfo(int line, const std::string& file, int& lineInScript) const;

  // Broadcasts one Compiler Errors panel message; `third` is not used. The
  // listeners have the message only while it is broadcast.
  static void TraceString(CSketchDoc* doc, const CString& location, const CString& description, const CString& third,
                          CompilerErrorInfo* info);

  TimelineInfo* timelineInfo = nullptr;  // not owned
  CSketchDoc* document = nullptr;        // not owned

 private:
  // The function of the timeline named `file`, or null.
  FrameFunctionInfo* FindFunction(const std::string& file) const;
};
