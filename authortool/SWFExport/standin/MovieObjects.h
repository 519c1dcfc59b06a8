// Stand-in for what the movie build asks of document objects whose classes
// are not built yet: symbol, button, movie clip and compiled clip instances,
// texts, video instances, script-class components, the action
// containers of instances, stored init actions of pages, the comparison of
// object connections, accessibility records and script exporters.
//
// The answers are those of a document in which no object has any of it.
// The subsystems that build those classes replace the answers with calls of
// their own operations (each below names the one it stands for); tests
// install doubles with InstallMovieObjects.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "mivrel/String.h"

class CActionContainer;
class CDocumentPage;
class CKestoObject;
class CMovieContext;
class CPicObj;
class IMovieBuilder;
class ScriptRecorder;
struct MObject;

class MovieObjects {
 public:
  virtual ~MovieObjects() = default;

  // The actions of a movie clip or compiled clip instance, or null.
  virtual CActionContainer* InstanceActions(CPicObj* instance) { return nullptr; }

  // The precompiled init actions a page stores, and where they were written.
  virtual const std::vector<uint8_t>* StoredInitActions(CDocumentPage* page) { return nullptr; }
  virtual void SetInitActionsPosition(CDocumentPage* page, int position) {}

  // Symbol instances (CPicSymbol, CPicSprite, CPicButton): the library page
  // the instance shows (CPicSymbol::GetLibraryPage).
  virtual CDocumentPage* LibraryPage(CPicObj* instance);
  virtual bool ButtonsEqualForExport(CPicObj* a, CPicObj* b) { return false; }
  virtual bool SpritePagesEqualForExport(CMovieContext* context, CPicObj* a, CPicObj* b) { return false; }
  virtual bool SpriteEqualForExport(CMovieContext* context, CPicObj* a, CPicObj* b) { return true; }
  virtual void SynchronizeParameters(CPicObj* instance) {}
  virtual void ClearFoundSceneActions() {}

  // Compiled clips (CPicSwf, CSwfPage): the instance's item, the item's
  // root page, root symbol id and script version, the instance's component
  // definition.
  virtual CKestoObject* SwfItem(CPicObj* instance) { return nullptr; }
  virtual CDocumentPage* SwfRootPage(CKestoObject* item) { return nullptr; }
  virtual CString SwfRootSymbolID(CKestoObject* item) { return CString(); }
  virtual int SwfActionScriptVersion(CKestoObject* item) { return 0; }
  virtual bool SwfEqualForExport(CMovieContext* context, CPicObj* a, CPicObj* b) { return a == b; }
  virtual bool SwfPagesEqualForExport(CMovieContext* context, CPicObj* a, CPicObj* b) { return false; }
  // The component's name, the player version it needs and its class.
  virtual bool ComponentDefinition(CPicObj* instance, CString& name, int& playerVersion, CString& className)
  {
    return false;
  }

  // Media instances: the video item of a video instance, whether a video item
  // is a device video bundled into the movie.
  virtual CKestoObject* VideoMedia(CPicObj* instance) { return nullptr; }
  virtual bool IsBundledDeviceVideo(CKestoObject* item) { return false; }

  // Script-class components (CPicASObj).
  virtual CString StageClassname(CPicObj* object) { return CString(); }
  virtual bool RequiresMotionRuntime(CPicObj* object) { return false; }
  virtual bool ASObjEqualForExport(CPicObj* a, CPicObj* b) { return false; }

  // The instance name of a movie clip, button, text, video or compiled clip
  // instance; false for an object that keeps none.
  virtual bool GetInstanceName(CPicObj* object, CString& name) { return false; }
  virtual bool SetInstanceName(CPicObj* object, const CString& name) { return false; }

  // Texts (CPicText): dynamic or input, and the variable name.
  virtual bool TextIsEditable(CPicObj* text) { return false; }
  virtual CString TextVariableName(CPicObj* text) { return CString(); }

  // Whether two objects' connections export alike
  // (ConnectionInitiator::XnsEqualForExport).
  virtual bool XnsEqualForExport(CPicObj* a, CPicObj* b, const std::map<CKestoObject*, MObject*>& firstObjectOf)
  {
    return true;
  }

  // The accessibility data of an instance (CAccessibleInfo), written when it
  // has a record.
  virtual void PublishAccessibilityInfo(CPicObj* object, ScriptRecorder* recorder, CMovieContext* context) {}
  // The script exporters an object needs (CPicObj::AddScriptExporters).
  virtual void AddScriptExporters(CPicObj* object, IMovieBuilder* builder);
};

// The installed answers (the defaults above unless a double is installed).
MovieObjects& GetMovieObjects();
// Not owned; null restores the defaults. Returns the previous double.
MovieObjects* InstallMovieObjects(MovieObjects* objects);
