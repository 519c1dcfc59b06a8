// The exporters of component parameters, accessibility properties and tab
// indexes: each writes, through the script exporter base, the statements
// that set its values on the instances of a timeline.
#pragma once

#include "SWFExport/ScriptExporter.h"

// Component parameters: one guarded function per run of keyframes with
// equal values; nothing for an instance that never changes and keeps its
// component's defaults.
class PropertyExporter : public ScriptExporter {
 public:
  static const char16_t DECL_TYPE[];
  using ScriptExporter::ScriptExporter;
  void ExportAllScripts(CMovieContext* context) override;
};

class PropertyExporterFactory : public ScriptExporterFactory {
 public:
  static PropertyExporterFactory s_singleton;
  ScriptExporter* AllocScriptExporter(FrameScriptMap* map) override { return new PropertyExporter(map); }
};

// The accessibility properties of each chain's first keyframe, over the
// whole chain; the movie's own in the main timeline's constructor.
class AccessibilityExporter : public ScriptExporter {
 public:
  static const char16_t DECL_TYPE[];
  using ScriptExporter::ScriptExporter;
  void ExportAllScripts(CMovieContext* context) override;
};

class AccessibilityExporterFactory : public ScriptExporterFactory {
 public:
  static AccessibilityExporterFactory s_singleton;
  ScriptExporter* AllocScriptExporter(FrameScriptMap* map) override { return new AccessibilityExporter(map); }
};

// Tab indexes: anew wherever the index changes from keyframe to keyframe.
class TabOrderExporter : public ScriptExporter {
 public:
  static const char16_t DECL_TYPE[];
  using ScriptExporter::ScriptExporter;
  void ExportAllScripts(CMovieContext* context) override;
};

class TabOrderExporterFactory : public ScriptExporterFactory {
 public:
  static TabOrderExporterFactory s_singleton;
  ScriptExporter* AllocScriptExporter(FrameScriptMap* map) override { return new TabOrderExporter(map); }
};

// The script functions: the object's accessibility script (its own
// instance name; empty without one), and "<name>.tabIndex = <n>;\n" for a
// tab index that is a decimal integer (another text writes nothing and
// warns in the Output panel).
CString GetAccessibilityScript(CMovieContext* context, MObject* placement, CString& instanceName);
CString GetTabOrderScript(CMovieContext* context, MObject* placement, CString& instanceName);

// The document's own exporters: the movie's accessibility settings attach
// the document to the main timeline's accessibility exporter. Runs after
// the frames are built, before the exporters run.
void AddDocumentScriptExporters(CMovieContext* context);
