/*
 * Turns the settings of placed objects into generated script functions and the calls that run
 * them. AddObject records placements; an export pass then follows each object through time, asks a
 * callback for its script text and passes a range of frames to ApplyScriptToObjectForFrames, which
 * chooses the kind of function and call and stores both in the FrameScriptMap. Processed marks
 * keep an object from being exported once per placement. Calls that need a per-frame handler
 * collect in m_frameConstructedCalls, and the pass ends by building one listener from them.
 */
#include "SWFExport/ScriptExporter.h"

#include <cstdio>

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "Panels/AccessibleInfo.h"
#include "SWFExport/FrameScriptMap.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/MObject.h"
#include "ASCompiler/PlayerClasses.h"
#include "Utility/StringUtilities.h"
#include "revozodod/NumberText.h"

namespace {

// In these formats @0 to @9 are filled by FillTemplate. A marker is a single digit, so one format
// takes at most ten arguments; the longer bodies are split in two, with numbering starting again
// at @0 in the second half.
constexpr char16_t kFnNameFormat[] = u"__set@0_@1_@2_@3_@4";
// The dictionary remembers, per instance, the frame for which settings were last applied. The body
// runs only if that is not this frame, so a repeated call does not overwrite changes made since.
constexpr char16_t kSingleFrameFnBodyFormat[] =
    u"if (__set@0Dict[@1] == undefined || !((int(__set@2Dict[@3]) == @4))) {\n__set@5Dict[@6] = @7;\n@8}\n";
// For a range of frames the body is skipped while the remembered frame lies inside the range. With
// frames 5 to 9, entering at 5 applies the script and records 5, so 6 to 9 skip it; a recorded 20
// lies outside, so arriving at 7 applies it again.
constexpr char16_t kMultiFrameFnBody10Format1[] =
    u"if (@0 != null && curFrame >= @1 && curFrame <= @2 && (__set@3Dict[@4] == undefined || "
    u"!((int(__set@5Dict[@6]) >= @7 && int(__set@8Dict[@9])";
constexpr char16_t kMultiFrameFnBody10Format2[] = u" <= @0)))) {\n__set@1Dict[@2] = curFrame;\n@3}\n";
constexpr char16_t kMultiFrameFnBody9ScenesFormat1[] =
    u"if (__set@0Dict[@1] == undefined || !((int(__set@2Dict[@3]) >= @4 && int(__set@5Dict[@6]) <= @7))) {\n";
constexpr char16_t kMultiFrameFnBody9ScenesFormat2[] = u"__set@0Dict[@1] = (currentFrame + @2);\n@3}\n";
constexpr char16_t kMultiFrameFnBody9NoScenesFormat1[] =
    u"if (__set@0Dict[@1] == undefined || !((int(__set@2Dict[@3]) >= @4 && int(__set@5Dict[@6]) <= @7))) {\n"
    u"__set@8Dict[@9] = currentFrame;\n";
constexpr char16_t kMultiFrameFnBody9NoScenesFormat2[] = u"@0}\n";
constexpr char16_t kDictDeclFormat[] =
    u"import kesto.utils.Dictionary\nvar __set@0Dict:Dictionary = new Dictionary(true);\n";
constexpr char16_t kLastFrameDeclFormat[] = u"var __lastFrame@0:int = -1;\n";
constexpr char16_t kHandlerNameFormat[] = u"__set@0_handler";
// currentFrame counts within a scene, so the lengths of the earlier scenes are added: frame 3 of a
// second scene after one of 10 frames gives 13. The __lastFrame check stops a second run in the
// same frame.
constexpr char16_t kFnBodyScenesFormat[] =
    u"import kesto.events.Event;\nvar curFrame:int = currentFrame;\nfor (var i:int = 0; i < scenes.length - 1; "
    u"i++) {\nif (currentScene.name == scenes[i].name) break;\ncurFrame += scenes[i].numFrames;\n}\nif "
    u"(__lastFrame@0 == curFrame) return\n__lastFrame@1 = curFrame;\n@2";
constexpr char16_t kFnBodyNoScenesFormat[] =
    u"import kesto.events.Event;\nvar curFrame:int = currentFrame;\nif (__lastFrame@0 == curFrame) "
    u"return;\n__lastFrame@1 = curFrame;\n@2";
constexpr char16_t kFrameConstructedFormat[] =
    u"import kesto.events.Event;\naddEventListener(Event.FRAME_CONSTRUCTED, @0, false, 0, true);\n";

CPicObj* ExporterDocumentObject(MObject* placement) {
  if (!placement || !placement->source || !placement->source->IsPicObj())
    return nullptr;
  return placement->source->GetCPicObjPtr();
}

// A placement without a frame gives 0, which is also the index of the first frame.
int ExporterFrameIndex(MObject* placement) { return placement && placement->frame ? placement->frame->frameNumber : 0; }

CString ExporterPageName(MObject* placement) {
  return placement && placement->frame && placement->frame->page ? placement->frame->page->GetName() : CString();
}

// Climbs from the object itself through its parents to the nearest layer; without one the name is
// empty.
CString ExporterLayerName(MObject* placement) {
  for (CPicObj* o = ExporterDocumentObject(placement); o; o = o->GetParent()) {
    if (o->IsPicLayer())
      return o->GetCPicLayerPtr()->GetName();
  }
  return CString();
}

CString ExporterGivenName(MObject* placement) {
  return placement && placement->givenName ? *placement->givenName : CString();
}

}  // namespace

CString EscapeScriptString(const CString& text) { return CAccessibleInfo::EscapeForScript(text); }

// Replaces the root of player package names with the runtime root. A match must start at an
// identifier boundary and be followed by a whole name from the list: "kesto.events.Event" changes,
// while "mykesto.events" and "kesto.eventsX" stay as they are.
CString PlayerNamesInText(const CString& text) {
  static const char16_t* const kPackages[] = {u"accessibility", u"display", u"errors", u"events",  u"external",
                                              u"filters",       u"geom",    u"media",  u"net",     u"printing",
                                              u"profiler",      u"sampler", u"system", u"text",    u"ui",
                                              u"utils",         u"xml"};
  const std::u16string root = playerclasses::RuntimeRoot().Str();
  const std::u16string& in = text.Str();
  if (root == u"kesto" || in.find(u"kesto.") == std::u16string::npos)
    return text;
  auto identifier = [](char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$';
  };
  std::u16string out;
  size_t i = 0;
  while (i < in.size()) {
    const size_t at = in.find(u"kesto.", i);
    if (at == std::u16string::npos) {
      out.append(in, i, std::u16string::npos);
      break;
    }
    out.append(in, i, at - i);
    bool matched = false;
    if (at == 0 || !identifier(in[at - 1])) {
      for (const char16_t* package : kPackages) {
        const std::u16string p(package);
        // The 6 is the length of "kesto.". As find has matched those characters, at + 6 is at most
        // the size of the text, so compare cannot throw, and a name cut off by the end simply
        // fails to match.
        const size_t end = at + 6 + p.size();
        if (in.compare(at + 6, p.size(), p) == 0 && (end >= in.size() || !identifier(in[end]))) {
          out += root;
          out += u'.';
          out += p;
          i = end;
          matched = true;
          break;
        }
      }
    }
    if (!matched) {
      // Only the prefix is copied and the search resumes right behind it, so the loop advances
      // even without a match.
      out += u"kesto.";
      i = at + 6;
    }
  }
  return CString(out.c_str());
}

CString ScriptReal(double value) {
  return CString(revozodod::utility::NumberToString(value, 0, 6, 1, 400).c_str());
}

CString ScriptInt(int value) {
  CString out;
  out.Format(u"%i", value);
  return out;
}

// Works in a single pass and does not scan inserted text again, so an "@1" inside a script
// argument survives. A marker beyond the argument list yields nothing, and an @ without a digit
// after it is copied.
CString FillTemplate(const char16_t* format, std::initializer_list<CString> args) {
  std::vector<const CString*> list;
  // The pointers refer to the caller's argument list, which lives until the call ends, so they
  // must not be kept longer.
  for (const CString& a : args)
    list.push_back(&a);
  std::u16string out;
  for (const char16_t* p = format; *p; ++p) {
    if (p[0] == u'@' && p[1] >= u'0' && p[1] <= u'9') {
      const size_t n = static_cast<size_t>(p[1] - u'0');
      if (n < list.size())
        out.append(list[n]->Str());
      ++p;
      continue;
    }
    out.push_back(*p);
  }
  return CString(out.c_str());
}

// Gives one record per placement; a repeated call returns the first one. m_exportData owns the
// records and the map holds plain pointers, which stay valid when the vector grows because only
// the unique_ptrs move. Scene offset and nesting are copied from the frame script map as it stands
// now, so the call has to come while that map describes the placement's timeline.
ScriptExportData* ScriptExporter::AddObject(MObject* placement) {
  if (auto it = m_exportDataByObject.find(placement); it != m_exportDataByObject.end() && it->second)
    return it->second;
  auto data = std::make_unique<ScriptExportData>();
  data->m_object = placement;
  if (m_frameScriptMap) {
    data->m_sceneFrameOffset = m_frameScriptMap->m_sceneFirstFrame;
    if (!m_frameScriptMap->m_graphicNesting.empty())
      data->m_nesting = std::make_unique<std::vector<std::pair<CPicObj*, int>>>(m_frameScriptMap->m_graphicNesting);
  }
  ScriptExportData* made = data.get();
  m_exportData.push_back(std::move(data));
  m_exportDataByObject[placement] = made;
  return made;
}

ScriptExportData* ScriptExporter::FindData(MObject* placement) const {
  auto it = m_exportDataByObject.find(placement);
  return it == m_exportDataByObject.end() ? nullptr : it->second;
}

// Placements without a record are ignored, and current then keeps its value.
void ScriptExporter::MarkProcessed(MObject* placement, ScriptExportData** current) {
  if (ScriptExportData* d = FindData(placement)) {
    d->m_flags |= ScriptExportData::kProcessed;
    if (current)
      *current = d;
  }
}

// Walks back to the object's earliest placement and marks the records on the way. current moves to
// that placement's record if it has one, otherwise it stays as passed in. start must not be null.
MObject* ScriptExporter::FindOwner(MObject* start, ScriptExportData*& current) {
  MObject* owner = start;
  MarkProcessed(owner);
  while (owner->prevInTime) {
    owner = owner->prevInTime;
    MarkProcessed(owner);
  }
  if (ScriptExportData* d = FindData(owner))
    current = d;
  return owner;
}

// Without a context the version is 0, which leads to the form for players before 10.
int ScriptExporter::TargetPlayerVersion(CMovieContext* context) { return context ? context->swfVersion : 0; }

void ScriptExporter::GetSceneName(CString& out, CPicObj* object, ScriptExportData* data) const {
  out = CString();
  if (!m_frameScriptMap || !m_frameScriptMap->m_isMainTimeline)
    return;
  // For nested content the first nesting entry, not the object itself, decides which page counts.
  if (data && data->m_nesting && !data->m_nesting->empty())
    object = data->m_nesting->front().first;
  CDocumentPage* page = object ? object->OwnerPage() : nullptr;
  if (!page)
    return;
  out = EscapeScriptString(page->GetName());
}

// Counts the siblings before the placement, so the first gets 0; the button code uses the number
// as a getChildAt index.
int ScriptExporter::GetDisplayObjectZIndex(MObject* placement) {
  int n = 0;
  for (MObject* p = placement ? placement->prev : nullptr; p; p = p->prev)
    ++n;
  return n;
}

// Uses one script for the object's whole life: the text is taken from the earliest placement and
// applied through to the last. Use ExportAllScriptsCompare when the settings can change over time.
void ScriptExporter::ExportAllScriptsNoCompare(CMovieContext* context, ScriptFunction script, const char16_t* tag) {
  for (size_t i = 0; i < m_exportData.size(); ++i) {
    ScriptExportData* current = m_exportData[i].get();
    if (!current->m_object || (current->m_flags & ScriptExportData::kProcessed))
      continue;
    MObject* owner = FindOwner(current->m_object, current);
    bool temporary = false;
    CString name = context ? context->SetTemporaryInstanceName(owner, temporary, false) : ExporterGivenName(owner);
    MObject* last = current->m_object;
    MarkProcessed(last);
    while (last->nextInTime) {
      last = last->nextInTime;
      MarkProcessed(last);
    }
    const CString text = script(context, owner, name);
    // Empty text means there is nothing to set, so a temporary instance name is taken back instead
    // of leaving the object named for no reason.
    if (text.IsEmpty()) {
      if (temporary)
        owner->givenName = nullptr;
      continue;
    }
    if (temporary)
      m_frameScriptMap->AddInstanceName(name, owner, true, nullptr);
    ApplyScriptToObjectForFrames(context, text, current, owner, owner, last, tag);
  }
  ExportFrameConstructedEventListenerIfNecessary(tag);
}

// Splits an object's life into runs of neighbouring placements with equal compare text and exports
// each run by itself. Texts A, A, B give two runs, the first covering two placements. Without a
// compare function the script text itself is compared.
void ScriptExporter::ExportAllScriptsCompare(CMovieContext* context, ScriptFunction script, const char16_t* tag,
                                             ScriptFunction compare) {
  if (!compare)
    compare = script;
  for (size_t i = 0; i < m_exportData.size(); ++i) {
    ScriptExportData* current = m_exportData[i].get();
    if (!current->m_object || (current->m_flags & ScriptExportData::kProcessed))
      continue;
    MObject* owner = FindOwner(current->m_object, current);
    bool temporary = false;
    CString name = context ? context->SetTemporaryInstanceName(owner, temporary, false) : ExporterGivenName(owner);
    bool applied = false;
    CString text;
    MObject* first = owner;
    MObject* last = owner;
    // Captures by reference, so it writes the run described by text, first, last and current at
    // the moment of the call.
    auto writeRun = [&]() {
      if (text.IsEmpty())
        return;
      CString body = text;
      // With a separate compare function its text serves only as a key; the real script is then
      // made from the run's first placement. An empty key still skips the run.
      if (compare != script)
        body = script(context, first, name);
      ApplyScriptToObjectForFrames(context, body, current, owner, first, last, tag);
      applied = true;
    };
    MarkProcessed(first, &current);
    text = compare(context, first, name);
    while (MObject* next = last->nextInTime) {
      MarkProcessed(next);
      const CString nextText = compare(context, next, name);
      if (nextText == text) {
        last = next;
        continue;
      }
      // The finished run has to be written before the variables are reset. Moving current to the
      // next record earlier would give this run the scene offset of the next one.
      writeRun();
      text = nextText;
      first = last = next;
      MarkProcessed(first, &current);
    }
    // The loop writes a run only when a different text follows, so the last one is still open
    // here.
    writeRun();
    if (temporary) {
      if (applied)
        m_frameScriptMap->AddInstanceName(name, owner, true, nullptr);
      else
        owner->givenName = nullptr;
    }
  }
  ExportFrameConstructedEventListenerIfNecessary(tag);
}

// Chooses one of five forms: button states, a whole timeline, a single frame, or a range of frames
// for players from 10 on or before. The first two run from the constructor; the others check the
// dictionary before they apply anything.
void ScriptExporter::ApplyScriptToObjectForFrames(CMovieContext* context, const CString& script,
                                                  ScriptExportData* data, MObject* owner, MObject* first,
                                                  MObject* last, const char16_t* tag) {
  FrameScriptMap* map = m_frameScriptMap;
  if (!map || !owner || !first || !last)
    return;
  const CString D(tag);
  const CString I = ExporterGivenName(owner);
  const CString P = ExporterPageName(owner);
  const CString L = ExporterLayerName(owner);
  const int offset = data ? data->m_sceneFrameOffset : 0;
  // S and E count from 0 and include the scene offset, while S1 and E1 are the numbers from 1 used
  // in script text. Offset 10 with frames 4 to 8 gives S 14, E 18 and the texts 15 and 19.
  const int S = ExporterFrameIndex(first) + offset;
  const int E = ExporterFrameIndex(last) + offset;
  const CString S1 = ScriptInt(S + 1);
  const CString E1 = ScriptInt(E + 1);
  // On the main timeline the whole-timeline form is allowed only for a single scene: no offset and
  // no page after this one.
  const bool isSymbol = !map->m_isMainTimeline;
  const bool wholeAllowed =
      !map->m_isMainTimeline || (offset == 0 && !(map->m_page && map->m_page->GetNextPage()));

  CString N = SketchUtilities::ConvertToIdentifier(FillTemplate(kFnNameFormat, {D, I, P, L, ScriptInt(S)}));
  // Different names can end as the same identifier, so a clash gets a numeric suffix, counted up
  // until the name is free. The counter is not reset between objects.
  if (m_functionNames.count(N)) {
    const CString base = N + CString(u"_@0");
    do {
      N = FillTemplate(base.GetString(), {ScriptInt(m_nameCounter)});
      ++m_nameCounter;
    } while (m_functionNames.count(N));
  }
  m_functionNames.insert(N);

  const CString call = N + CString(u"();\n");
  bool guarded = true;
  if (map->m_symbolType == kSymbolTypeButton) {
    // The parameter carries the instance's own name, so script text that uses this name refers to
    // the object passed in for each state.
    const CString paramName = I;
    const CString paramType(u"Object");
    map->AddAutoGenFunction(N, script, S + 1, L, P, isSymbol, &paramName, &paramType);
    CString constructor;
    int state = S;
    for (MObject* p = first; p; p = p->nextInTime, ++state) {
      // The hit area (state 3) is never on the display list: no call.
      if (state >= 0 && state <= 2) {
        static const char16_t* const kStates[] = {u"(upState", u"(overState", u"(downState"};
        const CString stateText(kStates[state]);
        // An object alone in its state is the state's display object itself. With siblings the
        // state is a container and the object is fetched by position: the second one becomes
        // getChildAt(1).
        if (!p->prev && !p->next) {
          constructor += N + stateText + CString(u");\n");
        } else {
          constructor += PlayerNamesInText(CString(u"import kesto.display.DisplayObjectContainer;\n")) + N +
                         CString(u"(DisplayObjectContainer") + stateText + CString(u").getChildAt(") +
                         ScriptInt(GetDisplayObjectZIndex(p)) + CString(u"));\n");
        }
      }
      if (p == last)
        break;
    }
    map->AddConstructorScript(constructor, false);
    // A constructor call happens once per instance, so nothing has to be remembered and no
    // dictionary is needed.
    guarded = false;
  } else if (S == 0 && wholeAllowed && E == map->m_totalFrames - 1) {
    // Covers an object present from the first frame to the last, for example S 0 and E 19 of 20
    // frames, whose settings can be applied once at construction.
    map->AddAutoGenFunction(N, script, 1, L, P, isSymbol);
    map->AddConstructorScript(call, false);
    guarded = false;
  } else if (S == E) {
    const CString body = FillTemplate(kSingleFrameFnBodyFormat, {D, I, D, I, S1, D, I, S1, script});
    map->AddAutoGenFunction(N, body, S + 1, L, P, isSymbol);
    // AddScript takes the frame counted from 0, while AddAutoGenFunction above gets it counted
    // from 1.
    map->AddScript(S, L, call, P, isSymbol, false, nullptr, nullptr);
  } else if (TargetPlayerVersion(context) >= 10) {
    // Players from 10 on have the frame constructed event, so no frame gets a script of its own
    // here. The call is saved for the shared handler, which passes in curFrame.
    const CString body = FillTemplate(kMultiFrameFnBody10Format1, {I, S1, E1, D, I, D, I, S1, D, I}) +
                         FillTemplate(kMultiFrameFnBody10Format2, {E1, D, I, script});
    const CString paramName(u"curFrame");
    const CString paramType(u"int");
    map->AddAutoGenFunction(N, body, S + 1, L, P, isSymbol, &paramName, &paramType);
    m_frameConstructedCalls += N + CString(u"(curFrame);\n");
  } else {
    CString body;
    // The frame added is the record's own scene offset, so that a
    // placement of an earlier scene counts its frames from its own scene.
    if (map->m_sceneFirstFrame > 0)
      body = FillTemplate(kMultiFrameFnBody9ScenesFormat1, {D, I, D, I, S1, D, I, E1}) +
             FillTemplate(kMultiFrameFnBody9ScenesFormat2, {D, I, ScriptInt(offset), script});
    else
      body = FillTemplate(kMultiFrameFnBody9NoScenesFormat1, {D, I, D, I, S1, D, I, E1, D, I}) +
             FillTemplate(kMultiFrameFnBody9NoScenesFormat2, {script});
    map->AddAutoGenFunction(N, body, S + 1, L, P, isSymbol);
    // Each frame of the range gets the call, so a jump into its middle still applies the settings;
    // frames 15 to 19 get five calls. The dictionary check turns the repeated ones into no-ops.
    for (int f = S; f <= E; ++f)
      map->AddScript(f, L, call, P, isSymbol, false, nullptr, nullptr);
  }
  // Declared with the first function that checks the dictionary; objects set up wholly in the
  // constructor do not cause a declaration.
  if (guarded && !m_dictionaryDeclared) {
    map->m_initScript += PlayerNamesInText(FillTemplate(kDictDeclFormat, {D}));
    m_dictionaryDeclared = true;
  }
}

// Builds one handler that runs the collected calls and registers it from the constructor. It must
// follow the loop over the objects, since calls added later would not be in the handler's body;
// without calls nothing is added.
void ScriptExporter::ExportFrameConstructedEventListenerIfNecessary(const char16_t* tag) {
  FrameScriptMap* map = m_frameScriptMap;
  if (m_frameConstructedCalls.IsEmpty() || !map)
    return;
  const CString D(tag);
  // The scene lengths need adding up only on a main timeline that lies beyond the first scene or
  // has another page after it.
  const bool scenes =
      map->m_isMainTimeline && (map->m_sceneFirstFrame > 0 || (map->m_page && map->m_page->GetNextPage()));
  map->m_initScript += FillTemplate(kLastFrameDeclFormat, {D});
  const CString H = FillTemplate(kHandlerNameFormat, {D});
  // Package names are replaced in the format before it is filled, so the inserted calls are not
  // rewritten.
  const CString body = PlayerNamesInText(CString(scenes ? kFnBodyScenesFormat : kFnBodyNoScenesFormat));
  const CString filled = FillTemplate(body.GetString(), {D, D, m_frameConstructedCalls});
  const CString paramName(u"e");
  const CString paramType(u"Object");
  map->AddAutoGenFunction(H, filled, 1, CString(), CString(), !map->m_isMainTimeline, &paramName, &paramType);
  map->AddConstructorScript(PlayerNamesInText(FillTemplate(kFrameConstructedFormat, {H})), false);
}
