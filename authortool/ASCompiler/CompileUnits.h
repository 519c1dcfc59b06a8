// The records of an ActionScript 3 compile: the functions a generated
// timeline class hands the compiler (with the line records that trace their
// lines back to scenes, layers and frames), the instance declarations of a
// class, the compile units themselves and the bytecode blocks that come
// back. Units mirror the compiler's own objects and carry their field names.
//
// Texts that go to the compiler are UTF-8; the document's texts are UTF-16.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "mivrel/String.h"

class AuthCompilerHandler;
class CDocumentPage;
class CKestoObject;
struct MObject;

// The debugger's record of one frame script (the movie builder's
// CFrameDebugData), owned by its line record and deleted through this base.
class FrameDebugRecord {
 public:
  virtual ~FrameDebugRecord() = default;
};

// Where one line range of a generated function came from. The range covers
// the lines after `startLine` up to `endLine` of the body; both below 0:
// the whole function.
struct LineToNameInfo {
  int startLine = 0;
  int endLine = 0;
  CString location;
  bool generated = false;
  CKestoObject* keyframe = nullptr;  // the keyframe (or object) of the script, not owned
  CDocumentPage* page = nullptr;     // not owned
  std::unique_ptr<FrameDebugRecord> debugData;
};

// A parameter of a generated function.
struct FrameFunctionParameter {
  // Of a built-in type with a default text (default kind 2).
  FrameFunctionParameter(const std::string& name, int type, const std::string& defaultText);
  // Of the named type (type 6) with a default value.
  FrameFunctionParameter(const std::string& name, const std::string& typeName, int defaultKind);

  std::string paramName;
  std::string customTypeName;
  std::string customDefaultValue;
  int type = 0;
  int defaultValue = 0;
};

// One function of a generated class.
struct FrameFunctionInfo {
  std::vector<FrameFunctionParameter> parameters;
  std::vector<std::unique_ptr<LineToNameInfo>> lineInfos;
  std::string name;
  std::string scriptBytes;
  bool hoisting = true;
};

// The functions of one timeline class in the order the compiler gets them,
// the timeline's label for messages and its page (null for none).
struct TimelineInfo {
  std::vector<std::unique_ptr<FrameFunctionInfo>> m_functions;
  CString m_label;
  CDocumentPage* m_page = nullptr;
};

// One instance declaration of a class: a named object on its stage and its
// ActionScript type.
struct InstanceNameScript {
  // A further stage object that uses the same name.
  struct Extra {
    MObject* m_object = nullptr;
    CString m_typeName;
  };

  InstanceNameScript(const CString& name, MObject* object, const CString& typeName = CString())
      : m_name(name), m_typeName(typeName), m_object(object) {}

  CString m_name;
  CString m_typeName;
  MObject* m_object = nullptr;  // not owned
  std::unique_ptr<std::vector<Extra>> m_extras;
  bool m_baseClassConflict = false;
};

// Instance declarations by name, in the order of the names' UTF-16 units.
using InstanceNameMap = std::map<CString, std::unique_ptr<InstanceNameScript>>;
// Instance declarations of user base classes, by base class name.
using BaseClassInstanceMaps = std::map<CString, std::unique_ptr<InstanceNameMap>>;

// A compile unit. The main unit carries the settings of one compile, a
// class unit one class.
class CompilerPlug {
 public:
  CompilerPlug() = default;
  virtual ~CompilerPlug() = default;
  CompilerPlug(const CompilerPlug&) = delete;
  CompilerPlug& operator=(const CompilerPlug&) = delete;

  std::string pathspec;
  std::string scriptname;
  std::string filename;
  std::string classname;
  std::string base_classname;
  std::string expectedBaseClass;
  std::string enabled_file;
  // The functions handed over with the unit: a class unit's belong to its
  // timeline's map; the main unit's are its own (the driver frees them).
  std::vector<FrameFunctionInfo*> includes;
  std::string language;
  AuthCompilerHandler* handler = nullptr;  // not owned
  bool make_movieclip = false;
  bool class_provided = false;
  int32_t flags = 0;
  std::string swcFileName;
};

class AuthCompilerPlug : public CompilerPlug {
 public:
  CString classnameUtf16;
  std::string script;
  std::string initScriptString;
  std::string handlerKey;
  std::string kestoVersion;
  std::string kestoBuild;
  std::string kestoPlatform;
  const std::set<std::string>* swcHashKeys = nullptr;  // the driver's, main unit only
  bool isSwcPlug = false;
  std::string swcPlugSymbolName;
  std::string playerGlobalSwcPath;
  std::string sourcePathStr;
  std::string libPathStr;
  std::string extLibPathStr;
  std::string rslPathsStr;
  std::string configConstStr;
  AuthCompilerPlug* docClassPlug = nullptr;  // not owned
  int32_t swfVersion = 0;
  std::string plyxInfoXMLPath;
  bool exportInFirstFrame = false;
  bool linkedToLibrarySymbol = false;
  bool compiledClipSymbol = false;
  bool onStageBeforeExportFrame = false;
  InstanceNameMap* instanceNameMap = nullptr;  // not owned
};

// One bytecode block returned by the compiler.
struct BytesInfo {
  std::unique_ptr<uint8_t[]> bytes;  // null for an empty block
  int32_t length = 0;
  std::string unitName;
  std::string className;
  bool firstFrame = false;
};

using BytesInfoList = std::vector<std::unique_ptr<BytesInfo>>;
