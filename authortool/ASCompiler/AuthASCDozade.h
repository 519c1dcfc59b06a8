// The compile driver's link to the hosted ActionScript 3 compiler.
//
// A dozade is made fresh by the driver for each compile (and for the other
// uses that need the compiler), started with Init and used through the
// ASC_ operations; the compiler answers through the driver's callbacks
// (AuthASC::Handle...) before the operation that started the work returns.
// The operations count the calls into the compiler in progress (the call
// depth) and, while one runs, make the dozade's driver the running driver:
// the one the compiler's callbacks reach.
//
// The compiler itself plugs in through a factory: the hosted compiler in
// the product, a scripted double in tests. Without a factory there is no
// compiler: the driver finds none and compiles nothing, silently.
//
// Every operation answers its failure value (1, the given character id, an
// empty text, false) when the dozade is not initialised; none throws.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ASCompiler/CompileUnits.h"

class AuthASC;

class AuthASCDozade {
 public:
  explicit AuthASCDozade(AuthASC* driver) : m_driver(driver) {}
  virtual ~AuthASCDozade();
  AuthASCDozade(const AuthASCDozade&) = delete;
  AuthASCDozade& operator=(const AuthASCDozade&) = delete;

  AuthASC* Driver() const { return m_driver; }
  // The calls into the compiler in progress (2 inside a callback's own call).
  int CallDepth() const { return m_callDepth; }
  // The driver whose call into the compiler runs now (the innermost), or null.
  static AuthASC* RunningDriver();

  // Makes the dozade usable; true when it is. Once started it stays so.
  bool Init();
  bool IsInitialized() const { return m_initialized; }

  // Turns the main unit and the class units into the compiler's objects
  // for the next compile; 0, or 1 on failure.
  int ASC_BuildPlugLists(AuthCompilerPlug* mainUnit, const std::vector<AuthCompilerPlug*>& units);
  // Compiles the units; `needsRSLPreloader` is the compiler's answer. 0 when
  // the compile ran (whatever it reported), 1 when it could not.
  int ASC_Compile(bool& needsRSLPreloader);
  int ASC_Parse();
  // Adds a unit to the running compile.
  int ASC_AddCompilerPlug(AuthCompilerPlug* unit);
  // Tells the running compile the instances a base class declares; 0 always.
  int ASC_AddBaseClassInstanceNames(const char* className, const InstanceNameMap& instances);
  // The tags of the current frame, or of a class, through the tag callback;
  // the next free character id after them (the given one on failure).
  int ASC_ExportTagsForFrame(int nextCharacterId, bool firstFrameOnly);
  int ASC_ExportTagsForClass(int nextCharacterId, const char* className);
  // Why the last ASC_ExportTagsForClass wrote no tags, as the compiler
  // said; empty when it said nothing.
  const std::string& ExportFailure() const { return m_exportFailure; }
  int ASC_Cleanup();
  std::string ASC_GetInfoForClass(AuthCompilerPlug* mainUnit, const char* className);
  bool ASC_HasSwcDefinition(const char* className);
  int ASC_AddComponentForExport(const char* className, const char* symbolName, const char* catalogNamespace,
                                const char* toolTip, const char* iconFile, const char* livePreviewFile,
                                const char* customUiFile, int value);
  int ASC_ExportSwc(const char* swcPath);
  // The live-preview XML (empty on failure) and the linked movie's bytes.
  std::string ASC_LinkLivePreviewForClassFromSwc(const char* swcKey, const char* className,
                                                 std::vector<uint8_t>& bytes);
  std::string ASC_LinkLivePreviewFromSwf(const uint8_t* swf, long swfLength, std::vector<uint8_t>& bytes);
  std::string ASC_GenerateClassXML(const char* className);
  bool ASC_DumpSwf(const std::string& swfPath, const std::string& dumpPath);

 protected:
  // The compiler's side of each operation, run only on a started dozade
  // (the call depth raised around the calls into the compiler). The base
  // answers as a compiler that cannot do the work.
  virtual bool DoInit() = 0;
  virtual int DoBuildPlugLists(AuthCompilerPlug* mainUnit, const std::vector<AuthCompilerPlug*>& units) = 0;
  virtual int DoCompile(bool& needsRSLPreloader) = 0;
  virtual int DoParse() { return 1; }
  virtual int DoAddCompilerPlug(AuthCompilerPlug*) { return 1; }
  virtual void DoAddBaseClassInstanceNames(const char*, const InstanceNameMap&) {}
  virtual int DoExportTagsForFrame(int nextCharacterId, bool) { return nextCharacterId; }
  virtual int DoExportTagsForClass(int nextCharacterId, const char*) { return nextCharacterId; }
  virtual int DoCleanup() { return 0; }
  virtual std::string DoGetInfoForClass(AuthCompilerPlug*, const char*) { return std::string(); }
  virtual bool DoHasSwcDefinition(const char*) { return false; }
  virtual int DoAddComponentForExport(const char*, const char*, const char*, const char*, const char*, const char*,
                                      const char*, int) {
    return 1;
  }
  virtual int DoExportSwc(const char*) { return 1; }
  virtual std::string DoLinkLivePreviewForClassFromSwc(const char*, const char*, std::vector<uint8_t>&) {
    return std::string();
  }
  virtual std::string DoLinkLivePreviewFromSwf(const uint8_t*, long, std::vector<uint8_t>&) { return std::string(); }
  virtual std::string DoGenerateClassXML(const char*) { return std::string(); }
  virtual bool DoDumpSwf(const std::string&, const std::string&) { return false; }

  void SetExportFailure(std::string why) { m_exportFailure = std::move(why); }

  // One call into the compiler, for as long as it lives: the call depth
  // raised and the dozade's driver the running one.
  class Call {
   public:
    explicit Call(AuthASCDozade& dozade);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

   private:
    AuthASCDozade& m_dozade;
  };

 private:
  AuthASC* m_driver;
  bool m_initialized = false;
  int m_callDepth = 0;
  std::string m_exportFailure;
};

// Makes the dozade of a driver; empty: no compiler.
using AuthASCDozadeFactory = std::function<std::unique_ptr<AuthASCDozade>(AuthASC* driver)>;
// Installs the factory (empty removes it) and returns the one it replaces.
AuthASCDozadeFactory SetAuthASCDozadeFactory(AuthASCDozadeFactory factory);
bool HasAuthASCDozadeFactory();
// A new dozade of the driver from the installed factory; null without one.
std::unique_ptr<AuthASCDozade> MakeAuthASCDozade(AuthASC* driver);
