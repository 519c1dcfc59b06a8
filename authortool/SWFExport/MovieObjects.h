// What the movie build asks of document objects: symbol, button and movie
// clip instances (CPicSymbol by its kind), compiled clip instances and
// items (CPicSwf, CSwfPage), texts, video instances, the comparison of
// object connections, accessibility records and script exporters, answered
// from the object classes.
//
// Tests and the fuzz target install doubles with InstallMovieObjects.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "ObjectStore/Connection.h"
#include "mivrel/String.h"

class CActionContainer;
class CDocumentPage;
class CKestoObject;
class CMovieContext;
class CPicFrame;
class CPicObj;
class IAccessibilityScriptCompiler;
class IMovieBuilder;
class ScriptRecorder;
struct MObject;

class MovieObjects {
 public:
  virtual ~MovieObjects() = default;

  // The actions of a compiled clip instance, or null.
  virtual CActionContainer* InstanceActions(CPicObj* instance);

  // The precompiled init actions a page stores, and where they were written.
  virtual const std::vector<uint8_t>* StoredInitActions(CDocumentPage* page) { return nullptr; }
  virtual void SetInitActionsPosition(CDocumentPage* page, int position) {}

  // Symbol instances (CPicSymbol, CPicSprite, CPicButton): the library page
  // the instance shows (CPicSymbol::GetLibraryPage).
  virtual CDocumentPage* LibraryPage(CPicObj* instance);
  // Both show the same page with the same track-as-menu flag,
  // export-as-bitmap state and actions; across pages only without
  // scene-relative go-tos.
  virtual bool ButtonsEqualForExport(CPicObj* a, CPicObj* b);
  // Both show the same page with the same export-as-bitmap state.
  virtual bool SpritePagesEqualForExport(CMovieContext* context, CPicObj* a, CPicObj* b);
  // Both show the same page with the same parameter values and actions;
  // across pages only without scene-relative go-tos.
  virtual bool SpriteEqualForExport(CMovieContext* context, CPicObj* a, CPicObj* b);
  // Whether a button tracks as a menu.
  virtual bool TrackAsMenu(CPicObj* button);
  // The sound of a button state (0 up to 3 hit): the first keyframe, over
  // the button page's layers in order, that begins at the state's frame and
  // has a sound; null for none.
  virtual CPicFrame* ButtonSound(CPicObj* button, int state);
  virtual void SynchronizeParameters(CPicObj* instance) {}
  virtual void ClearFoundSceneActions();

  // Compiled clips (CPicSwf, CSwfPage): the instance's item, the page of
  // the symbol the item was converted from, the item's root symbol id and
  // script version, and the instances' export sharing (CPicSwf).
  virtual CKestoObject* SwfItem(CPicObj* instance);
  virtual CDocumentPage* SwfRootPage(CKestoObject* item);
  virtual CString SwfRootSymbolID(CKestoObject* item);
  virtual int SwfActionScriptVersion(CKestoObject* item);
  virtual bool SwfEqualForExport(CMovieContext* context, CPicObj* a, CPicObj* b);
  virtual bool SwfPagesEqualForExport(CMovieContext* context, CPicObj* a, CPicObj* b);
  // A compiled clip instance's component: the item's name, the player
  // version it needs and its class; false for any other object.
  virtual bool ComponentDefinition(CPicObj* instance, CString& name, int& playerVersion, CString& className);

  // Media instances: the video item of a video instance, whether a video item
  // is a device video bundled into the movie.
  virtual CKestoObject* VideoMedia(CPicObj* instance);
  virtual bool IsBundledDeviceVideo(CKestoObject* item);

  // Script-class components (CPicASObj).
  // Empty, false and false for objects of other kinds.
  virtual CString StageClassname(CPicObj* object);
  virtual bool RequiresMotionRuntime(CPicObj* object);
  virtual bool ASObjEqualForExport(CPicObj* a, CPicObj* b);

  // The instance name of a movie clip, button, text or video instance;
  // false for an object that keeps none.
  virtual bool GetInstanceName(CPicObj* object, CString& name);
  virtual bool SetInstanceName(CPicObj* object, const CString& name);

  // Texts (CPicText): dynamic or input, and the variable name.
  virtual bool TextIsEditable(CPicObj* text);
  virtual CString TextVariableName(CPicObj* text);

  // Whether two objects' connections export alike (the connection
  // initiators' comparison, memoised in the pass's `memo`): two targets are
  // alike when they are one object, or when both became placements of one
  // chain (one reachable from the other through the chain's links).
  virtual bool XnsEqualForExport(CPicObj* a, CPicObj* b, const std::map<CKestoObject*, MObject*>& firstObjectOf,
                                 ConnectionInitiator::MatchMemo& memo);

  // The accessibility record of an instance (CAccessibleInfo), published
  // through the movie's compiler interface when it has one.
  virtual void PublishAccessibilityInfo(CPicObj* object, ScriptRecorder* recorder, CMovieContext* context);
  // The script exporters an object needs (CPicObj::AddScriptExporters).
  virtual void AddScriptExporters(CPicObj* object, IMovieBuilder* builder);
};

// The installed answers (the defaults above unless a double is installed).
MovieObjects& GetMovieObjects();
// Not owned; null restores the defaults. Returns the previous double.
MovieObjects* InstallMovieObjects(MovieObjects* objects);

// The compiler that turns accessibility scripts into action bytes (player
// version, action block type): the document-bound compiler unless another
// is installed; with none, the records' tags are written empty.
using AccessibilityCompilerFactory = std::unique_ptr<IAccessibilityScriptCompiler> (*)(int, int);
AccessibilityCompilerFactory GetAccessibilityCompilerFactory();
// Returns the previous factory.
AccessibilityCompilerFactory SetAccessibilityCompilerFactory(AccessibilityCompilerFactory factory);
