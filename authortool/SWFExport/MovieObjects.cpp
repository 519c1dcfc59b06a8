/*
 * Answers questions about stage objects and library items that reach it as general base pointers.
 * Small helpers narrow the pointer to the concrete class, and the methods then forward to that
 * class or return a neutral value such as null, false, 0 or an empty string. Callers get the
 * object through GetMovieObjects, which prefers an installed replacement to the built-in default.
 * Accessibility data takes a longer path: an adapter wraps the recorder and the movie context, and
 * gets its script compiler from a factory that can also be replaced. Both replacements are shared
 * by the whole program and stay until they are set again.
 */
#include "SWFExport/MovieObjects.h"

#include <memory>

#include "ASCompiler/AuthASCompiler.h"
#include "ObjectStore/Connection.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVideoStream.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/MObject.h"
#include "SWFExport/SRECORD.h"
#include "ObjectStore/SwfPage.h"

namespace {

MovieObjects g_defaults;
// Not owned: whoever installs an object must keep it alive until another one, or null, is
// installed.
MovieObjects* g_installed = nullptr;

// This helper and the similar ones below give null both for a null argument and for an object of
// another kind, so callers need a single test.
CPicSymbol* SymbolOf(CPicObj* object) { return object ? object->GetCPicSymbolPtr() : nullptr; }

CPicSwf* SwfOf(CPicObj* object) { return object ? object->GetCPicSwfPtr() : nullptr; }

CSwfPage* SwfPageOf(CKestoObject* item) { return item ? item->GetCSwfPagePtr() : nullptr; }

CPicASObj* ScriptObjectOf(CPicObj* object) { return mivrel::DynamicDowncast<CPicASObj>(object); }

// The cast is unchecked and relies on IsPicText having been asked first.
CPicText* TextOf(CPicObj* object) { return object && object->IsPicText() ? static_cast<CPicText*>(object) : nullptr; }

// The accessibility record's view of the movie being written.
class AccessibilityOutput : public IAccessibilityMovieOutput {
 public:
  // Both pointers are borrowed and used without a null test. PublishAccessibilityInfo checks them
  // first and keeps the adapter on its stack for the length of one call.
  AccessibilityOutput(ScriptRecorder* recorder, CMovieContext* context) : recorder(recorder), context(context) {}
  int PlayerVersion() const override { return context->swfVersion; }
  int ScriptVersion() const override { return context->actionScriptVersion; }
  void ShowWarning(int code) override { DoShowWarningString(context, code, nullptr, nullptr, CString()); }
  void StartTag(int code, bool longForm) override { recorder->StartTag(code, longForm ? 1 : 0); }
  void PutBytes(const uint8_t* bytes, int count) override { recorder->PutData(bytes, count); }
  void FinishTag() override { recorder->FinishTag(); }
  std::unique_ptr<IAccessibilityScriptCompiler> MakeCompiler(int playerVersion, int actionType) override {
    // The factory is fetched anew for each compiler, so a replacement takes effect from the next
    // request. With no factory the result is null.
    const AccessibilityCompilerFactory factory = GetAccessibilityCompilerFactory();
    return factory ? factory(playerVersion, actionType) : nullptr;
  }

 private:
  ScriptRecorder* recorder;
  CMovieContext* context;
};

// The accessibility script through the document-bound compiler: no page,
// object, builder or document, with a class path manager. A compile with
// errors gives no bytes.
class As2AccessibilityCompiler : public IAccessibilityScriptCompiler {
 public:
  // The interface passes plain integers, which are cast here unchecked; `actionType` must
  // therefore be a valid ACTIONTYPE value.
  As2AccessibilityCompiler(int playerVersion, int actionType)
      : compiler(nullptr, nullptr, nullptr, playerVersion, nullptr, static_cast<ACTIONTYPE>(actionType),
                 kAsCompileAccessibility, 0, true, nullptr) {}
  bool CompileScript(const CString& text, int encoding, bool generate) override {
    // Success is judged by the compiler's error state after the run.
    compiler.CompileScript(text.GetString(), static_cast<ASENCODING>(encoding), generate);
    return !compiler.ErrorsExist();
  }
  int GetLength() const override {
    // A length of -1 marks a failed compile and keeps it apart from 0, a script that compiled to
    // nothing.
    return compiler.ErrorsExist() ? -1 : static_cast<int>(compiler.GetOutputLength());
  }
  const uint8_t* GetBytes() const override { return compiler.GetOutputBytes(); }
  void DumpErrors(const CString& message) override { compiler.DumpErrors(message.GetString(), nullptr); }

 private:
  CAuthASCompiler compiler;
};

std::unique_ptr<IAccessibilityScriptCompiler> MakeAs2AccessibilityCompiler(int playerVersion, int actionType) {
  return std::make_unique<As2AccessibilityCompiler>(playerVersion, actionType);
}

AccessibilityCompilerFactory g_accessibilityCompiler = MakeAs2AccessibilityCompiler;

}  // namespace

MovieObjects& GetMovieObjects() { return g_installed ? *g_installed : g_defaults; }

// Returns what was installed before, so that a caller can put it back afterwards. Null means that
// the default was in use, and installing null brings the default back; the pair therefore nests
// correctly if undone in reverse order.
MovieObjects* InstallMovieObjects(MovieObjects* objects) {
  MovieObjects* previous = g_installed;
  g_installed = objects;
  return previous;
}

AccessibilityCompilerFactory GetAccessibilityCompilerFactory() { return g_accessibilityCompiler; }

// Null is not a way back to the built-in factory here, as it is for InstallMovieObjects: it leaves
// the movie with no accessibility compiler. To restore the earlier state, pass the returned value
// in again.
AccessibilityCompilerFactory SetAccessibilityCompilerFactory(AccessibilityCompilerFactory factory) {
  AccessibilityCompilerFactory previous = g_accessibilityCompiler;
  g_accessibilityCompiler = factory;
  return previous;
}

// A symbol with behavior 0 is not given its own actions; it goes on to the second test like an
// object that is no symbol.
CActionContainer* MovieObjects::InstanceActions(CPicObj* instance) {
  if (CPicSymbol* symbol = SymbolOf(instance); symbol && symbol->GetBehavior() != 0)
    return &symbol->Actions();
  CPicSwf* swf = SwfOf(instance);
  return swf ? &swf->Actions() : nullptr;
}

CKestoObject* MovieObjects::SwfItem(CPicObj* instance) {
  CPicSwf* swf = SwfOf(instance);
  return swf ? swf->GetSwfPage() : nullptr;
}

CDocumentPage* MovieObjects::SwfRootPage(CKestoObject* item) {
  CSwfPage* page = SwfPageOf(item);
  return page ? page->GetSourceSymbol() : nullptr;
}

CString MovieObjects::SwfRootSymbolID(CKestoObject* item) {
  CSwfPage* page = SwfPageOf(item);
  return page ? page->GetRootSymbolID() : CString();
}

// 0 means that the item is not a SwfPage at all.
int MovieObjects::SwfActionScriptVersion(CKestoObject* item) {
  CSwfPage* page = SwfPageOf(item);
  return page ? page->GetActionScriptVersion() : 0;
}

// Both objects must be swf instances. Two nulls, or two objects of another kind, count as
// different.
bool MovieObjects::SwfEqualForExport(CMovieContext* context, CPicObj* a, CPicObj* b) {
  CPicSwf* x = SwfOf(a);
  CPicSwf* y = SwfOf(b);
  return x && y && CPicSwf::EqualForExport(context, x, y);
}

bool MovieObjects::SwfPagesEqualForExport(CMovieContext* context, CPicObj* a, CPicObj* b) {
  CPicSwf* x = SwfOf(a);
  CPicSwf* y = SwfOf(b);
  return x && y && CPicSwf::PagesEqualForExport(context, x, y);
}

CString MovieObjects::StageClassname(CPicObj* object) {
  CPicASObj* scripted = ScriptObjectOf(object);
  return scripted ? scripted->GetStageClassname() : CString();
}

bool MovieObjects::RequiresMotionRuntime(CPicObj* object) {
  CPicASObj* scripted = ScriptObjectOf(object);
  return scripted && scripted->RequiresMotionRuntime();
}

bool MovieObjects::ASObjEqualForExport(CPicObj* a, CPicObj* b) {
  CPicASObj* first = ScriptObjectOf(a);
  return first && first->EqualForExport(ScriptObjectOf(b));
}

// The three outputs are written only when the result is true; on false they keep the caller's
// values.
bool MovieObjects::ComponentDefinition(CPicObj* instance, CString& name, int& playerVersion, CString& className) {
  CPicSwf* swf = SwfOf(instance);
  CSwfPage* page = swf ? swf->GetSwfPage() : nullptr;
  if (!page)
    return false;
  name = page->GetLabel();
  playerVersion = page->m_minPlayerVersion;
  className = page->m_actionScriptClass;
  return true;
}

CDocumentPage* MovieObjects::LibraryPage(CPicObj* instance) {
  CPicSymbol* symbol = SymbolOf(instance);
  return symbol ? symbol->GetLibraryPage() : nullptr;
}

bool MovieObjects::ButtonsEqualForExport(CPicObj* a, CPicObj* b) {
  // The leading `::` is essential. Without it the name would find this method, whose parameters
  // also accept symbols, and the call would recurse without end. ClearFoundSceneActions below
  // needs it for the same reason.
  return ::ButtonsEqualForExport(SymbolOf(a), SymbolOf(b));
}

void MovieObjects::ClearFoundSceneActions() { ::ClearFoundSceneActions(); }

bool MovieObjects::SpritePagesEqualForExport(CMovieContext*, CPicObj* a, CPicObj* b) {
  CPicSymbol* x = SymbolOf(a);
  CPicSymbol* y = SymbolOf(b);
  // Sharing a library page is what counts, along with the same choice of bitmap export. The null
  // test on the first page keeps two symbols without a page from passing as equal.
  return x && y && x->GetLibraryPage() && x->GetLibraryPage() == y->GetLibraryPage() &&
         x->ExportsAsBitmap() == y->ExportsAsBitmap();
}

bool MovieObjects::SpriteEqualForExport(CMovieContext*, CPicObj* a, CPicObj* b) {
  return SpritesEqualForExport(SymbolOf(a), SymbolOf(b));
}

bool MovieObjects::TrackAsMenu(CPicObj* button) {
  CPicSymbol* symbol = SymbolOf(button);
  return symbol && symbol->IsPicButton() && symbol->GetTrackAsMenu();
}

// Searches the layers of the button's library page in sibling order and returns the first key
// frame with a sound at exactly this state.
CPicFrame* MovieObjects::ButtonSound(CPicObj* button, int state) {
  CDocumentPage* page = LibraryPage(button);
  CPicPage* content = page ? page->GetContent() : nullptr;
  if (!content)
    return nullptr;
  for (CPicObj* row = content->GetFirstChild(); row; row = row->GetNext()) {
    CPicLayer* layer = row->GetCPicLayerPtr();
    if (!layer)
      continue;
    CPicFrame* key = layer->FindFrame(state);
    // FindFrame may hand back a key frame with a different number. If state 2 is asked for and the
    // key found is frame 1, it is rejected, so the sound of one state is not reported for another.
    if (key && key->FrameNum() == state && key->HasSound())
      return key;
  }
  return nullptr;
}

CKestoObject* MovieObjects::VideoMedia(CPicObj* instance) {
  if (!instance || !instance->IsPicVideoStream())
    return nullptr;
  CPicVideoStream* video = instance->GetCPicVideoStreamPtr();
  return video ? video->MediaVideoStream() : nullptr;
}

bool MovieObjects::IsBundledDeviceVideo(CKestoObject* item) {
  CMediaVideoStream* video = item ? item->GetCMediaVideoStreamPtr() : nullptr;
  return video && video->GetIsBundledDeviceVideo();
}

// False means that the object cannot carry a name, and `name` is then left alone. True may still
// come with an empty name.
bool MovieObjects::GetInstanceName(CPicObj* object, CString& name) {
  if (CPicSymbol* symbol = SymbolOf(object)) {
    // Ends the search at once: a symbol with behavior 0 is not tried as text, video or swf.
    if (symbol->GetBehavior() == 0)
      return false;
    name = symbol->GetInstanceName();
    return true;
  }
  if (CPicText* text = TextOf(object)) {
    if (!text->CanHaveInstanceName())
      return false;
    name = text->GetInstanceName();
    return true;
  }
  if (object && object->IsPicVideoStream()) {
    name = object->GetCPicVideoStreamPtr()->InstanceName();
    return true;
  }
  if (CPicSwf* swf = SwfOf(object)) {
    name = swf->GetInstanceName();
    return true;
  }
  return false;
}

// Runs through the same kinds in the same order as GetInstanceName, with the same refusals. A
// change to one needs the matching change in the other, or names could be read that cannot be set.
bool MovieObjects::SetInstanceName(CPicObj* object, const CString& name) {
  if (CPicSymbol* symbol = SymbolOf(object)) {
    if (symbol->GetBehavior() == 0)
      return false;
    symbol->SetInstanceName(name);
    return true;
  }
  if (CPicText* text = TextOf(object)) {
    if (!text->CanHaveInstanceName())
      return false;
    text->SetInstanceName(name);
    return true;
  }
  if (object && object->IsPicVideoStream()) {
    object->GetCPicVideoStreamPtr()->SetInstanceName(name.GetString());
    return true;
  }
  if (CPicSwf* swf = SwfOf(object)) {
    swf->SetName(name);
    return true;
  }
  return false;
}

bool MovieObjects::TextIsEditable(CPicObj* object) {
  CPicText* text = TextOf(object);
  return text && text->IsEditable();
}

// An empty result stands both for an object that is not text and for text without a variable.
CString MovieObjects::TextVariableName(CPicObj* object) {
  CPicText* text = TextOf(object);
  return text ? text->GetVariable() : CString();
}

// Two objects match if their connections do, where the ends of a connection may be different
// acceptors as long as their owners are placements in one time chain.
bool MovieObjects::XnsEqualForExport(CPicObj* a, CPicObj* b,
                                     const std::map<CKestoObject*, MObject*>& firstObjectOf,
                                     ConnectionInitiator::MatchMemo& memo) {
  ConnectionInitiator* x = a ? a->GetConnectionInitiator() : nullptr;
  ConnectionInitiator* y = b ? b->GetConnectionInitiator() : nullptr;
  // A missing initiator counts as one with no connections, so null against an empty list gives 0
  // and 0, which is equal. Past the two tests below the count is above 0, and so neither `x` nor
  // `y` can be null.
  const size_t count = x ? x->Connections().size() : 0;
  if (count != (y ? y->Connections().size() : 0))
    return false;
  if (count == 0)
    return true;
  // Goes from acceptor to owner to the owner's entry in the map. A null acceptor, a missing owner
  // and an owner without an entry all give null.
  auto placementOf = [&firstObjectOf](ConnectionAcceptor* acceptor) -> MObject* {
    CPicObj* owner = acceptor ? acceptor->GetOwner() : nullptr;
    auto it = owner ? firstObjectOf.find(owner) : firstObjectOf.end();
    return it == firstObjectOf.end() ? nullptr : it->second;
  };
  // `p` may sit anywhere in its chain, so both directions are walked. In the chain A, B, C with
  // `p` at C and `q` at A, the forward walk ends at C and the backward walk finds A.
  auto inOneChain = [](MObject* p, MObject* q) {
    for (MObject* m = p; m; m = m->nextInTime)
      if (m == q)
        return true;
    for (MObject* m = p; m; m = m->prevInTime)
      if (m == q)
        return true;
    return false;
  };
  return x->XnsEqualForExport(y, memo, [&](ConnectionAcceptor* p, ConnectionAcceptor* q) {
    if (p == q)
      return true;
    MObject* mp = placementOf(p);
    MObject* mq = placementOf(q);
    // An end with no placement matches nothing but itself, which the identity test above has
    // already covered.
    return mp && mq && inOneChain(mp, mq);
  });
}

// The object is tried as swf, then symbol, then text, and the first match alone writes its data.
// For other kinds nothing is written.
void MovieObjects::PublishAccessibilityInfo(CPicObj* object, ScriptRecorder* recorder, CMovieContext* context) {
  if (!recorder || !context)
    return;
  if (CPicSwf* swf = SwfOf(object)) {
    AccessibilityOutput output(recorder, context);
    swf->PublishAccessibilityInfo(&output);
    return;
  }
  if (CPicSymbol* symbol = SymbolOf(object)) {
    AccessibilityOutput output(recorder, context);
    symbol->PublishAccessibilityInfo(&output);
    return;
  }
  CPicText* text = TextOf(object);
  if (!text)
    return;
  AccessibilityOutput output(recorder, context);
  text->PublishAccessibilityInfo(&output);
}

void MovieObjects::AddScriptExporters(CPicObj* object, IMovieBuilder* builder) {
  if (!object)
    return;
  // Text has two sets of exporters. The qualified call goes straight to the CAccessibleInfo
  // version, bypassing virtual dispatch, and runs before the object's own exporters are added.
  if (CPicText* text = TextOf(object))
    text->CAccessibleInfo::AddScriptExporters(builder);
  object->AddScriptExporters(builder);
}
