// A compiler double for tests: while a ScriptedCompiler lives, every
// driver's dozade is a scripted one that answers from the scenario table
// and calls the running driver back the way the hosted compiler does
// (messages, bytecode blocks, definitions asked for, tags of frames and
// classes), and records what it was given.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ASCompiler/AuthASCDozade.h"

class AuthASC;

namespace asctest {

struct CompileScenario {
  // A bytecode block written by each compile.
  struct Block {
    std::string className;
    std::string unitName;
    std::vector<uint8_t> bytes;
    bool firstFrame = false;
    bool preloader = false;
  };
  // A message reported by each compile (HandleError).
  struct Message {
    std::string handlerKey;
    std::string file;
    int line = -1;
    int column = -1;
    std::string text;
    int code = 0;
    bool warning = false;
    bool keepLocation = false;
  };
  // A message of the program's own table (HandleAuthError).
  struct AuthMessage {
    std::string handlerKey;
    int code = 0;
    std::string first;
    std::string second;
  };
  // A size-report entry (HandleAddSizeReportEntry).
  struct SizeEntry {
    int kind = 0;
    std::string name;
    std::string dependency;
    int size = 0;
  };
  // Tags written by a tag export: bound to the character id it was given
  // plus `idOffset`.
  struct Tags {
    std::string className;
    std::vector<uint8_t> bytes;
    int idOffset = 0;
  };

  bool startFails = false;
  int compileResult = 0;
  bool needsRSLPreloader = false;
  std::vector<Message> messages;
  std::vector<AuthMessage> authMessages;
  std::vector<SizeEntry> sizeEntries;
  // Classes the compiler asks for while it compiles, in order.
  std::vector<std::string> definitionsAsked;
  std::vector<Block> blocks;
  // Written by every frame's tag export.
  std::vector<Tags> frameTags;
  // Written by the tag export of a class.
  std::map<std::string, Tags> classTags;
  // Classes whose tag export fails, saying why (as the compiler throws).
  std::map<std::string, std::string> classTagFailures;
  // The id a tag export answers: the given one plus this (0: plus the
  // number of tags written).
  int nextIdAdvance = 0;
  // Class descriptions by class name (ASC_GetInfoForClass), classes a SWC
  // of the running compile defines, the class XML answered.
  std::map<std::string, std::string> classInfo;
  std::vector<std::string> swcDefinitions;
  std::string classXML;
  // What a SWC export answers (0 written), and a live-preview link: its
  // description (empty: failed) and movie.
  int exportSwcResult = 0;
  // A SWC export writes a package of the components added and the movie
  // (class names as given) at the driver's swcFileName.
  bool writeSwc = false;
  std::string livePreviewXml;
  std::vector<uint8_t> livePreviewMovie;
  // Told by each compile: SWF metadata (width, height, rate, colour,
  // recursion, time; percent texts, title), the preloader names and the
  // missing-library groups (empty: not told).
  std::vector<int32_t> swfMetadata;
  std::vector<std::string> swfMetadataTexts;
  std::vector<std::string> preloaderNames;
  std::string missingLibraryGroups;
};

// What the scripted compilers saw.
struct CompileRecord {
  struct Unit {
    std::string classname;
    std::string base_classname;
    std::string scriptname;
    std::string handlerKey;
    bool class_provided = false;
    std::vector<std::string> functions;
    // The body of each function, in the same order.
    std::vector<std::string> bodies;
    std::vector<std::string> instances;  // "name:type"
  };
  int dozadesMade = 0;
  int compiles = 0;
  int parses = 0;
  int32_t mainFlags = 0;
  std::string mainPathspec;
  std::string docClass;
  std::vector<Unit> units;       // of the last compile
  std::vector<Unit> addedUnits;  // added while compiling
  std::vector<std::string> calls;
  // The call depth and running driver seen inside the compile.
  int depthInCompile = 0;
  AuthASC* runningInCompile = nullptr;
  // Class descriptions asked for, with the main unit's flags then.
  std::vector<std::string> infoAsked;
  int32_t infoFlags = 0;
  std::vector<std::string> includesAtInfo;
};

class ScriptedCompiler {
 public:
  explicit ScriptedCompiler(CompileScenario scenario = {});
  ~ScriptedCompiler();
  ScriptedCompiler(const ScriptedCompiler&) = delete;
  ScriptedCompiler& operator=(const ScriptedCompiler&) = delete;

  CompileScenario scenario;
  CompileRecord record;

  // What the dozades made here reach; null once the compiler is gone, after
  // which a driver that outlives it finds its dozade doing nothing.
  struct Link {
    ScriptedCompiler* owner = nullptr;
  };

 private:
  std::shared_ptr<Link> link;
  AuthASCDozadeFactory previous;
};

}  // namespace asctest
