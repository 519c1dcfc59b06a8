/*
 * Turns one message about generated code into a location the author knows and broadcasts it.
 * error() first maps the line through the records of timelineInfo, then falls back to the timeline
 * itself, then to the file name, and sends the result through TraceString. Lines and columns are
 * one-based in the text and zero-based in CompilerErrorInfo, where a line of -1 means none. The
 * handler owns neither the timeline nor the document, so both must outlive its calls.
 */
#include "ASCompiler/AuthCompilerHandler.h"

#include "ksacompiler/messaging/CompilerErrorData.h"
#include "Utility/CStringZ.h"
#include "ksacompiler/messaging/CompilerMessages.h"

FrameFunctionInfo* AuthCompilerHandler::FindFunction(const std::string& file) const {
  if (!timelineInfo)
    return nullptr;
  for (const auto& function : timelineInfo->m_functions)
    if (function && function->name == file)
      return function.get();
  return nullptr;
}

LineToNameInfo* AuthCompilerHandler::LookupLineToNameInfo(int line, const std::string& file,
                                                          int& lineInScript) const {
  FrameFunctionInfo* function = FindFunction(file);
  if (!function)
    return nullptr;
  const size_t count = function->lineInfos.size();
  for (size_t j = 0; j < count; ++j) {
    LineToNameInfo* record = function->lineInfos[j].get();
    if (!record)
      continue;
    const bool whole = record->startLine < 0 && record->endLine < 0;
    const bool inside = record->startLine < line && line <= record->endLine;
    // The line after the body's last line feed belongs to the last script.
    const bool justAfterLast = j + 1 == count && line == record->endLine + 1;
    if (!whole && !inside && !justAfterLast)
      continue;
    lineInScript = record->startLine < 0 || line == record->endLine + 1 ? 0 : line - record->startLine;
    return record;
  }
  return nullptr;
}

void AuthCompilerHandler::MapLineToName(int line, const std::string& file, CString& location, int& lineInScript,
                                        CompilerErrorInfo* info) const {
  int inScript = 0;
  LineToNameInfo* record = LookupLineToNameInfo(line, file, inScript);
  if (!record)
    return;
  location = record->location;
  lineInScript = inScript;
  if (info) {
    info->line = inScript - 1;
    info->object = record->keyframe;
    info->page = record->page;
    info->filePath.clear();
  }
}

void AuthCompilerHandler::error(const std::string& file, int line, int column, const std::string& message,
                                const std::string&, int code, bool warning) {
  CString location;
  CompilerErrorInfo info;
  // The message names the unit as a whole: the timeline itself, with its
  // first script written by the author.
  auto onTimeline = [&] {
    location = timelineInfo->m_label;
    info.line = -1;
    info.column = -1;
    info.page = timelineInfo->m_page;
    info.filePath.clear();
    info.object = nullptr;
    for (const auto& function : timelineInfo->m_functions) {
      if (!function)
        continue;
      for (const auto& record : function->lineInfos)
        if (record && !record->generated) {
          info.object = record->keyframe;
          break;
        }
      // The inner break leaves one function's records; a null keyframe lets the search go on with
      // the next function.
      if (info.object)
        break;
    }
  };
  if (timelineInfo) {
    if (line < 0 && column < 0 && file.empty()) {
      onTimeline();
    } else {
      // The line goes in by value and comes back as the line in the script; the column stays as
      // reported.
      MapLineToName(line, file, location, line, &info);
      // A line of a generated function outside every record of its scripts
      // is the class's own, not the author's: it is placed on the timeline.
      if (location.IsEmpty() && FindFunction(file)) {
        onTimeline();
        // Keeps the step below from adding a line and column to a location that names the whole
        // timeline.
        line = -1;
        column = -1;
      }
    }
  }
  if (location.IsEmpty()) {
    location = CString::FromUtf8(file);
    if (location.Find(u'.') >= 0) {
      info.line = line - 1;
      info.column = column - 1;
      info.filePath = location.Str();
      info.object = nullptr;
      info.page = nullptr;
    }
  }
  CString text = CString::FromUtf8(message);
  if (code > 0) {
    CStringZ coded;
    CString number;
    number.Format(u"%i", code);
    coded.ReplaceInString("$$$/IDS_CODE_AND_MESSAGE=@0: @1", number, text);
    text = coded;
  }
  if (line > 0) {
    info.line = line - 1;
    info.column = column - 1;
    CString lineText, columnText;
    lineText.Format(u"%i", line);
    columnText.Format(u"%i", column);
    CStringZ at;
    at.ReplaceInString("$$$/IDS_LOCATION_LINE_COL_FORMAT=@0, Line @1, Column @2", location, lineText, columnText);
    location = at;
  }
  // Tested before the prefix goes on, which would make an empty warning look like text.
  if (text.IsEmpty())
    return;
  if (warning) {
    text = CString(u"Warning: ") + text;
    info.isWarning = true;
  }
  TraceString(document, location, text, CString(), &info);
}

void AuthCompilerHandler::TraceString(CSketchDoc* doc, const CString& location, const CString& description,
                                      const CString&, CompilerErrorInfo* info) {
  ksacompiler::messaging::CompilerErrorMessage message;
  message.document = doc;
  message.data.SetErrorDescription(description.Str());
  message.data.SetErrorLocation(location.Str());
  message.data.SetErrorInfo(info);
  ksacompiler::messaging::GetCompilerErrorMessageBroadcaster().BroadcastMessage(message);
}
