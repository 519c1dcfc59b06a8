/*
 * Turns component parameters, accessibility properties and tab indexes of placed instances into
 * ActionScript text for the timeline's class. The values are read from the document object behind
 * a placement, and the finished text goes to the script exporter base, which decides where it
 * runs. Accessibility and tab indexes only supply a script function to one of the base's generic
 * loops; component parameters walk the chains of keyframes here, because they are compared in one
 * form and written in another. The static factories reach the document classes through hook
 * pointers filled in by a static object at start-up. Document-wide exporters have to be attached
 * before the exporters run.
 */
#include "SWFExport/ScriptExporters.h"

#include "AppFramework/SketchDoc.h"
#include "ASCompiler/AuthASC.h"
#include "Components/ParameterScript.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/PicSymbol.h"
#include "Panels/AccessibleInfo.h"
#include "SWFExport/FrameScriptMap.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/MObject.h"
#include "SWFExport/MotionExporter.h"
#include "Utility/CStringZ.h"
#include "Utility/TraceHost.h"

const char16_t PropertyExporter::DECL_TYPE[] = u"Prop";
const char16_t AccessibilityExporter::DECL_TYPE[] = u"Acc";
const char16_t TabOrderExporter::DECL_TYPE[] = u"Tab";

PropertyExporterFactory PropertyExporterFactory::s_singleton;
AccessibilityExporterFactory AccessibilityExporterFactory::s_singleton;
TabOrderExporterFactory TabOrderExporterFactory::s_singleton;

namespace {

// Null covers a missing placement, a missing source and a source that is no document object; the
// script functions below answer it with an empty script.
CPicObj* DocumentObjectOf(MObject* placement) {
  if (!placement || !placement->source || !placement->source->IsPicObj())
    return nullptr;
  return placement->source->GetCPicObjPtr();
}

// The component parameters of the placement's object, or null.
CPropertyInstance* PropertyInstanceOf(MObject* placement) {
  CPicObj* object = DocumentObjectOf(placement);
  if (!object)
    return nullptr;
  if (object->IsPicSymbol())
    return &static_cast<CPicSymbol*>(object)->GetPropertyInstance();
  if (object->IsPicSwf())
    return &static_cast<CPicSwf*>(object)->GetPropertyInstance();
  return nullptr;
}

// An object without parameters and an object of another type both count 0, so the run splitting
// below treats them alike.
int ParameterCount(MObject* placement) {
  CPropertyInstance* instance = PropertyInstanceOf(placement);
  return instance ? instance->m_instanceProps.GetCount() : 0;
}

// The definition's parameter list with its defaults: the component's own
// definition, else that of the symbol's page.
const CUserProps* DefaultsOf(MObject* placement) {
  CPropertyInstance* instance = PropertyInstanceOf(placement);
  if (!instance)
    return nullptr;
  if (instance->m_definition)
    return &instance->m_definition->m_userProps;
  CPicObj* object = DocumentObjectOf(placement);
  if (object && object->IsPicSymbol()) {
    if (CDocumentPage* page = static_cast<CPicSymbol*>(object)->GetLibraryPage())
      return &page->GetPropertySymbol().m_userProps;
  }
  return nullptr;
}

// Mode 0 is used with an instance name and gives the statements to write; mode 1 is used without
// one and gives a text that serves only to compare keyframes. Without a context the target is
// player 10 and ActionScript 3. When the object has no property instance, `allDefault` is left as
// the caller set it, so callers must initialise it.
CString ActionString(CMovieContext* context, MObject* placement, int mode, const CString* name,
                     const CUserProps* defaults, bool* allDefault) {
  CPropertyInstance* instance = PropertyInstanceOf(placement);
  if (!instance)
    return CString();
  ParameterScriptTarget target;
  target.playerVersion = context ? context->swfVersion : 10;
  target.actionScriptVersion = context ? context->actionScriptVersion : 3;
  if (context) {
    target.outputFolder = context->outputFolder;
    target.warnSetVariable = [context, placement] { context->ShowWarning(18, DocumentObjectOf(placement)); };
  }
  // The test for a dot comes first, so "a.b" is refused here whatever the compiler's own check
  // says about it.
  target.isIdentifier = [](const CString& text) { return text.Find(u'.') < 0 && AuthASC::IsValidIdentifier(text); };
  signed char flag = 0;
  const CString script = instance->m_instanceProps.GetActionString(
      target, static_cast<signed char>(mode), name ? name->GetString() : nullptr, defaults, allDefault ? &flag : nullptr);
  if (allDefault)
    *allDefault = flag != 0;
  return script;
}

// A whole number in decimal, an optional minus sign before it.
bool IsDecimalInteger(const CString& text) {
  // "-12" passes; "", "-", "+5" and " 5" do not. The start index skips the sign, and the length
  // test then catches a text that has no digit after it.
  int i = text.GetLength() > 0 && text[0] == u'-' ? 1 : 0;
  if (i >= text.GetLength())
    return false;
  for (; i < text.GetLength(); ++i) {
    if (text[i] < u'0' || text[i] > u'9')
      return false;
  }
  return true;
}

}  // namespace

namespace {

// The class the ActionScript 3 accessibility scripts make, imported before
// them.
CString WithAccessibilityImport(const CString& script, int version) {
  // An empty script must stay empty: an import on its own would make the callers see code where
  // there is none.
  if (script.IsEmpty() || version < 3)
    return script;
  return PlayerNamesInText(CString(u"import kesto.accessibility.AccessibilityProperties;\n")) + script;
}

}  // namespace

// The name parameter goes unused; it is there because the generic loops call through the
// ScriptFunction signature.
CString GetAccessibilityScript(CMovieContext* context, MObject* placement, CString&) {
  CPicObj* object = DocumentObjectOf(placement);
  CAccessibleInfo* info = object ? object->GetCAccessibleInfo() : nullptr;
  if (!info)
    return CString();
  const int version = context ? context->actionScriptVersion : 3;
  return WithAccessibilityImport(info->GetAccessibilityScript(version), version);
}

CString GetTabOrderScript(CMovieContext*, MObject* placement, CString& instanceName) {
  CPicObj* object = DocumentObjectOf(placement);
  CAccessibleInfo* info = object ? object->GetCAccessibleInfo() : nullptr;
  if (!info)
    return CString();
  const CString index = info->GetAccRelativeTabIndex();
  // No index is the normal case and passes without a warning; only a text that is present but no
  // number is reported.
  if (index.IsEmpty())
    return CString();
  if (!IsDecimalInteger(index)) {
    // Document text never becomes code: anything but a number is left out.
    CStringZ warning;
    warning.ReplaceInString("$$$/IDS_WARN_TABINDEX_NOT_NUMBER=WARNING: The tab index \"@0\" of instance @1 is not a "
                            "whole number; it is not exported.",
                            index, instanceName);
    kestoprocore::trace::TraceHost::Get().AppendLine(warning.Str(), true);
    return CString();
  }
  return instanceName + CString(u".tabIndex = ") + index + CString(u";\n");
}

void AccessibilityExporter::ExportAllScripts(CMovieContext* context) {
  ExportAllScriptsNoCompare(context, &GetAccessibilityScript, DECL_TYPE);
  // The placements are done by now; the rest applies only to an exporter that was also attached to
  // the document, and puts the movie's own properties in the constructor.
  if (!m_document || !m_frameScriptMap)
    return;
  CAccessibleInfo& info = m_document->GetAccessibleInfo();
  if (!info.HasAccessibilityInfo(false))
    return;
  CString text;
  const int version = context ? context->actionScriptVersion : 3;
  info.GetScriptText(nullptr, text, version);
  if (!text.IsEmpty())
    m_frameScriptMap->AddConstructorScript(WithAccessibilityImport(text, version), false);
}

void TabOrderExporter::ExportAllScripts(CMovieContext* context) {
  // With a null compare function the script text itself is the key, so a keyframe whose index is
  // missing or refused gives an empty text and ends the run of a numbered one.
  ExportAllScriptsCompare(context, &GetTabOrderScript, DECL_TYPE, nullptr);
}

void PropertyExporter::ExportAllScripts(CMovieContext* context) {
  // The count is read once, so the loop covers just the records present at the start.
  const size_t count = m_exportData.size();
  for (size_t i = 0; i < count; ++i) {
    ScriptExportData* current = m_exportData[i].get();
    // Several keyframes of one chain can have records. The walk below marks those it passes, so
    // the chain is written once, from whichever record comes first.
    if (!current->m_object || (current->m_flags & ScriptExportData::kProcessed))
      continue;
    MObject* owner = current->m_object;
    while (owner->prevInTime)
      owner = owner->prevInTime;
    bool temporary = false;
    // The owner may have no name of its own; `temporary` then reports that one was made up for the
    // script, and the end of the loop body decides whether it stays.
    CString name = context ? context->SetTemporaryInstanceName(owner, temporary, false)
                           : (owner->givenName ? *owner->givenName : CString());
    bool applied = false;
    CString compareText;
    MObject* first = owner;
    bool firstRun = true;
    auto writeRun = [&](MObject* runFirst, MObject* runLast) {
      const CString script = ActionString(context, runFirst, 0, &name, nullptr, nullptr);
      ApplyScriptToObjectForFrames(context, script, current, owner, runFirst, runLast, DECL_TYPE);
      applied = true;
    };
    // For keyframes with compare texts A, A, B, B the first pass meets B at the third, writes the
    // run 1 to 2 and starts again there with B as the text; the second pass reaches the end and
    // writes 3 to 4. For A, A, A the chain ends while `firstRun` is still set, and the defaults
    // decide.
    for (;;) {
      // The start of a run.
      MarkProcessed(first, &current);
      // The compare text is computed only at the chain's start or after a change of count; after a
      // change of value it already holds the text of the new run.
      const int n = ParameterCount(first);
      if (compareText.IsEmpty() && n > 0)
        compareText = ActionString(context, first, 1, nullptr, nullptr, nullptr);
      MObject* last = first;
      MObject* next = nullptr;
      bool countChanged = false;
      while ((next = last->nextInTime)) {
        MarkProcessed(next, &current);
        // A different number of parameters ends the run without comparing texts. A run with no
        // parameters has nothing to write.
        if (ParameterCount(next) != n) {
          countChanged = true;
          break;
        }
        if (n > 0) {
          const CString nextText = ActionString(context, next, 1, nullptr, nullptr, nullptr);
          if (nextText != compareText) {
            writeRun(first, last);
            compareText = nextText;
            break;
          }
        }
        last = next;
      }
      // `next` is set only when the inner loop was left by a break, that is, when another run
      // follows.
      if (next) {
        if (countChanged) {
          if (n > 0)
            writeRun(first, last);
          compareText = CString();
        }
        first = next;
        firstRun = false;
        continue;
      }
      // The end of the chain.
      if (firstRun && n > 0) {
        // One run spans the whole chain, so the component's defaults may already be right. A chain
        // with an earlier run never comes here, since a value set before has to be set back even
        // if it equals the default.
        if (const CUserProps* defaults = DefaultsOf(first)) {
          bool allDefault = true;
          const CString script = ActionString(context, first, 0, &name, defaults, &allDefault);
          if (!allDefault) {
            ApplyScriptToObjectForFrames(context, script, current, owner, first, last, DECL_TYPE);
            applied = true;
          }
        }
      } else if (n > 0) {
        writeRun(first, last);
      }
      break;
    }
    // A made-up name is registered only if some script uses it; otherwise it is taken off the
    // owner again, so the instance stays nameless.
    if (temporary) {
      if (applied)
        m_frameScriptMap->AddInstanceName(name, owner, true, nullptr);
      else
        owner->givenName = nullptr;
    }
  }
  // This has to follow the loop, because the calls it wraps are gathered while the runs are
  // applied.
  ExportFrameConstructedEventListenerIfNecessary(DECL_TYPE);
}

void AddDocumentScriptExporters(CMovieContext* context) {
  if (!context || !context->document)
    return;
  if (context->document->GetAccessibleInfo().HasAccessibilityInfo(false))
    context->AddScriptExporterForDocument(&AccessibilityExporterFactory::s_singleton);
}

namespace {

// The map is a throwaway that lives just long enough to supply an exporter; the result leaves
// through `script`. The cast relies on the motion factory making a MotionExporter.
bool WriteMotionScriptOfFrame(CPicFrame* frame, CString& script) {
  FrameScriptMap map;
  auto* exporter = static_cast<MotionExporter*>(map.GetScriptExporterForFactory(&MotionExporterFactory::s_singleton));
  if (!exporter)
    return false;
  exporter->GetMotionScript(frame, script);
  return true;
}

// Its constructor runs during static initialisation. Only addresses are stored, so the factories
// need not be constructed yet.
struct FactoryInstaller {
  FactoryInstaller() { InstallScriptExporterFactories(); }
} s_installer;

}  // namespace

void InstallScriptExporterFactories() {
  CAccessibleInfo::s_accessibilityExporterFactory = &AccessibilityExporterFactory::s_singleton;
  CAccessibleInfo::s_tabOrderExporterFactory = &TabOrderExporterFactory::s_singleton;
  CPicSymbol::s_motionExporterFactory = &MotionExporterFactory::s_singleton;
  CPropertyInstance::s_exporterFactory = &PropertyExporterFactory::s_singleton;
  CPicFrame::s_motionScriptWriter = &WriteMotionScriptOfFrame;
}
