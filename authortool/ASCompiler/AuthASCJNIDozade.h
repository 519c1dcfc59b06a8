// The program's side of the JNI link to the hosted ActionScript 3 compiler
// (our Java classes over the Royale compiler, in "asc_authoring.jar" on the
// Java class path).
//
// Init binds the compiler's classes and methods (26 bindings, each a
// literal the compiler must match) and registers the callbacks through
// which the compiler answers, once for the machine's life: later dozades
// take the kept binding. The callbacks reach the driver whose call into
// the compiler is running (none between compiles: they then do nothing). The ASC_ operations of the base turn the
// compile units into the compiler's Java objects and call it.
//
// Text crosses as UTF-16 (NewString, GetStringChars): the program's UTF-8
// texts, NUL and characters beyond the basic plane included, reach Java
// unchanged and come back unchanged. A Java exception is logged by us (the
// compiler's own streams are silenced) and cleared after every JNI call;
// an out-of-memory error marks the driver (`outOfMemorySeen`). No failure
// leaves an exception, Java or native, to the caller.
//
// Main thread only, with that thread's JNI environment.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

#include "ASCompiler/AuthASCDozade.h"

class AuthASCJNIDozade : public AuthASCDozade {
 public:
  // The largest linked live-preview movie taken from the compiler.
  static constexpr size_t kMaxLivePreviewBytes = 64u << 20;
  explicit AuthASCJNIDozade(AuthASC* driver);
  // Releases the compile's global references (the binding stays).
  ~AuthASCJNIDozade() override;

  // Makes the hosted compiler the dozade of every driver (the product's
  // start-up does it; tests install their own).
  static void Install();

  // ---- Field setters of the compiler's data objects ------------------------
  // Each looks the field up at every write and throws Failure on any
  // failure; an empty text or array writes nothing.
  void AssignStringField(jclass type, jobject object, const char* field, const std::string& text);
  void AssignByteArrayField(jclass type, jobject object, const char* field, const uint8_t* bytes, int32_t length);
  void AssignBooleanField(jclass type, jobject object, const char* field, bool value);
  void AssignIntField(jclass type, jobject object, const char* field, int32_t value);
  // Marks the driver when the throwable is an out-of-memory error.
  void CheckForOutOfMemoryError(jthrowable throwable);

  // ---- Compile units as Java objects (new local references, or null) ---------
  jobject ConvertMainPlug(AuthCompilerPlug* unit);
  jobject ConvertPlug(AuthCompilerPlug* unit);
  jobject ConvertPlugIncludes(const std::vector<FrameFunctionInfo*>& functions);
  // Two new local lists of the names and of the types, in the map's order;
  // throws Failure (both null) on failure.
  void ConvertInstanceNameMap(jobject& names, jobject& types, const InstanceNameMap& instances);

  // A failed JNI step: 1 after a Java exception (logged and cleared), 0 when
  // a class, method or registration is missing.
  struct Failure {
    int value;
  };

  JNIEnv* Environment() const { return m_env; }
  // The compile's main unit and unit list (global references), or null.
  jobject MainUnitObject() const { return m_mainUnit; }
  jobject UnitListObject() const { return m_unitList; }

 protected:
  bool DoInit() override;
  int DoBuildPlugLists(AuthCompilerPlug* mainUnit, const std::vector<AuthCompilerPlug*>& units) override;
  int DoCompile(bool& needsRSLPreloader) override;
  int DoParse() override;
  int DoAddCompilerPlug(AuthCompilerPlug* unit) override;
  void DoAddBaseClassInstanceNames(const char* className, const InstanceNameMap& instances) override;
  int DoExportTagsForFrame(int nextCharacterId, bool firstFrameOnly) override;
  int DoExportTagsForClass(int nextCharacterId, const char* className) override;
  int DoCleanup() override;
  std::string DoGetInfoForClass(AuthCompilerPlug* mainUnit, const char* className) override;
  bool DoHasSwcDefinition(const char* className) override;
  int DoAddComponentForExport(const char* className, const char* symbolName, const char* catalogNamespace,
                              const char* toolTip, const char* iconFile, const char* livePreviewFile,
                              const char* customUiFile, int value) override;
  int DoExportSwc(const char* swcPath) override;
  std::string DoLinkLivePreviewForClassFromSwc(const char* swcKey, const char* className,
                                               std::vector<uint8_t>& bytes) override;
  std::string DoLinkLivePreviewFromSwf(const uint8_t* swf, long swfLength, std::vector<uint8_t>& bytes) override;
  std::string DoGenerateClassXML(const char* className) override;
  bool DoDumpSwf(const std::string& swfPath, const std::string& dumpPath) override;

 private:
  class Local;

  // Makes the bindings, in order; throws Failure.
  void InitDozade();
  // A Java exception pending: logged, cleared and (with `examine`, unless the
  // driver has seen one) examined for running out of memory; true when one was.
  // `message`, when given, receives the exception's message.
  bool ExceptionRaised(const char* where, bool examine = true, std::string* message = nullptr);
  // Throws Failure{1} when a Java exception is pending (see ExceptionRaised).
  void Check(const char* where, bool examine = true);
  jclass BindClass(const char* name);
  jmethodID BindMethod(jclass type, const char* name, const char* descriptor, bool isStatic);
  void RegisterNatives(jclass type, const JNINativeMethod* methods, int count);
  jstring NewText(const std::string& utf8);
  std::string TextOf(jstring text);
  // Appends an element to a list with its push_back.
  void PushBack(jobject list, jobject element);
  jobject NewObject(jclass type, jmethodID constructor, const char* what);
  void DeleteGlobal(jobject& reference);
  void Release(jobject reference);
  // The linked movie's bytes and the linker's XML after a link call.
  std::string FinishLink(jbyteArray linked, std::vector<uint8_t>& bytes);


  JavaVM* m_vm = nullptr;
  JNIEnv* m_env = nullptr;

  // The compiler's classes (global references) and methods, bound once for
  // the machine's life and shared by every dozade; registering the
  // callbacks belongs to the binding.
  struct Binding {
    JavaVM* vm = nullptr;
    // The callbacks of the compiler's handler class are registered.
    bool registered = false;
    jclass authCompilerPlug = nullptr;
    jmethodID authCompilerPlugInit = nullptr;
    jmethodID authCompilerPlugSetHandlerKey = nullptr;
    jclass mainCompilerPlug = nullptr;
    jmethodID mainCompilerPlugInit = nullptr;
    jmethodID mainCompilerPlugSetHandlerKey = nullptr;
    jclass objectList = nullptr;
    jmethodID objectListInit = nullptr;
    jmethodID objectListPushBack = nullptr;
    jclass batchCompiler = nullptr;
    jmethodID doCompile = nullptr;
    jmethodID addCompilerPlug = nullptr;
    jmethodID cleanup = nullptr;
    jmethodID doParse = nullptr;
    jmethodID exportTagsForFrame = nullptr;
    jmethodID exportTagsForClass = nullptr;
    jmethodID addBaseClassInstanceNames = nullptr;
    jmethodID addComponentForExport = nullptr;
    jmethodID exportSwc = nullptr;
    jmethodID getInfoForClass = nullptr;
    jmethodID searchForSwcDefinition = nullptr;
    jclass livePreviewLinker = nullptr;
    jmethodID getLivePreviewXml = nullptr;
    jmethodID linkForClassFromSwc = nullptr;
    jmethodID linkFromSwf = nullptr;
    jclass abcEvaluator = nullptr;
    jmethodID generateClassXML = nullptr;
    jclass includeInfo = nullptr;
    jmethodID includeInfoInit = nullptr;
    jclass parameterInfo = nullptr;
    jmethodID parameterInfoInit = nullptr;
    jclass swcCache = nullptr;
    jclass compilerHandler = nullptr;
  };
  // The machine's binding, made by the first dozade that binds; a failed
  // binding is not kept (the next dozade tries again).
  static Binding& Kept();
  // Gives back the global references of a binding that failed part way.
  void Unbind(Binding& binding);

  Binding m_bind;

  jobject m_mainUnit = nullptr;
  jobject m_unitList = nullptr;
};
