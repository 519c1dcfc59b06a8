/*
 * Runs the Java compiler through JNI and passes its native callbacks to the running driver. The
 * first start binds the Java classes and methods and keeps them for later dozades on the same Java
 * VM. Building the lists copies the compile units into Java objects held by global references,
 * which compiling and parsing then hand over, so it has to come first. Java exceptions are logged
 * and cleared close to the call that raised them; the helpers turn them into a Failure, which is
 * caught before it leaves an operation and becomes its failure value.
 */
#include "ASCompiler/AuthASCJNIDozade.h"

#include <iostream>
#include <memory>
#include <utility>

#include "ASCompiler/AuthASC.h"
#include "Java/JavaVMSupport.h"
#include "Utility/MasterHandlers.h"
#include "revozodod/UTF.h"

namespace {

// Field descriptors need the leading L and the closing semicolon, which class names given to
// FindClass go without.
constexpr const char* kStringType = "Ljava/lang/String;";
constexpr const char* kListType = "Lverdallion/asc/util/ObjectList;";

std::u16string Utf16(const std::string& utf8) { return revozodod::utility::UTF8to16(utf8); }

// A text of the throwable by one of its String methods ("toString",
// "getMessage"); empty when it has none or the call fails.
std::string ThrowableText(JNIEnv* env, jthrowable throwable, const char* method) {
  // No exception may be pending on entry, since JNI allows few calls while one is. Whatever the
  // description itself raises is cleared, so asking for a text leaves no new exception behind.
  std::string text;
  jclass type = env->FindClass("java/lang/Throwable");
  jmethodID id = type ? env->GetMethodID(type, method, "()Ljava/lang/String;") : nullptr;
  auto description = id ? static_cast<jstring>(env->CallObjectMethod(throwable, id)) : nullptr;
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
  } else if (description) {
    const jchar* chars = env->GetStringChars(description, nullptr);
    if (chars) {
      // The length is passed along because JNI does not promise a terminating zero after the
      // characters.
      text = revozodod::utility::UTF16to8(
          std::u16string_view(reinterpret_cast<const char16_t*>(chars), env->GetStringLength(description)));
      env->ReleaseStringChars(description, chars);
    }
  }
  // Outside a call from Java no frame frees local references when a function returns, so they are
  // deleted by hand.
  if (description)
    env->DeleteLocalRef(description);
  if (type)
    env->DeleteLocalRef(type);
  return text;
}

// Logs and clears a pending Java exception; the throwable (a new local
// reference) goes to the caller when it asks for it, else it is deleted.
bool LogPendingException(JNIEnv* env, const char* where, jthrowable* keep = nullptr) {
  // On this path `keep` is not written, so callers start it at null.
  if (!env || !env->ExceptionCheck())
    return false;
  jthrowable throwable = env->ExceptionOccurred();
  // Has to come before ThrowableText, which calls Java methods and so needs the exception cleared;
  // `throwable` still refers to it.
  env->ExceptionClear();
  std::string text = throwable ? ThrowableText(env, throwable, "toString") : std::string();
  if (text.empty())
    text = "(no description)";
  std::cerr << "ActionScript 3 compiler: Java exception in " << where << ": " << text << "\n";
  if (keep)
    *keep = throwable;
  else if (throwable)
    env->DeleteLocalRef(throwable);
  return true;
}

// ---- The callbacks ----------------------------------------------------------

// A string argument as UTF-8: empty for null or when it can't be read.
std::string Argument(JNIEnv* env, jstring text) {
  if (!text)
    return std::string();
  const jsize length = env->GetStringLength(text);
  if (LogPendingException(env, "a callback's argument"))
    return std::string();
  // The text is read as UTF-16 and converted here, because JNI's own UTF functions give modified
  // UTF-8, which writes zeros and characters above U+FFFF differently.
  const jchar* chars = env->GetStringChars(text, nullptr);
  if (LogPendingException(env, "a callback's argument") || !chars)
    return std::string();
  std::string utf8 =
      revozodod::utility::UTF16to8(std::u16string_view(reinterpret_cast<const char16_t*>(chars), length));
  env->ReleaseStringChars(text, chars);
  return utf8;
}

// A byte array argument read in place, released when the callback is done.
class BytesArgument {
 public:
  BytesArgument(JNIEnv* env, jbyteArray array) : m_env(env), m_array(array) {
    if (!array)
      return;
    m_length = env->GetArrayLength(array);
    if (LogPendingException(env, "a callback's bytes"))
      m_length = 0;
    m_elements = env->GetByteArrayElements(array, nullptr);
    if (LogPendingException(env, "a callback's bytes"))
      m_elements = nullptr;
    // Keeps pointer and length in agreement: if the elements could not be read, the handler gets
    // null and 0, just as for a null array.
    if (!m_elements)
      m_length = 0;
  }
  ~BytesArgument() {
    // Mode 0 frees the elements and writes a copy back to the array; the bytes are handed out as
    // const, so the array keeps its contents.
    if (m_elements)
      m_env->ReleaseByteArrayElements(m_array, m_elements, 0);
  }
  BytesArgument(const BytesArgument&) = delete;
  BytesArgument& operator=(const BytesArgument&) = delete;

  // Valid only while this object lives, so a handler has to copy the bytes it wants to keep.
  const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(m_elements); }
  int32_t Length() const { return m_length; }

 private:
  JNIEnv* m_env;
  jbyteArray m_array;
  jbyte* m_elements = nullptr;
  jsize m_length = 0;
};

// The Java natives are static and bring only their class, so the driver comes from the stack that
// Call maintains. A callback that arrives with no Call open finds null and answers with nothing,
// false or null.
AuthASC* Running() { return AuthASCDozade::RunningDriver(); }

// The parameters after the class must follow the descriptor in kHandlerNatives in order and type;
// the C++ compiler does not compare the two.
void JNICALL NativeError(JNIEnv* env, jclass, jstring key, jstring file, jboolean keepLocation, jint line,
                         jint column, jstring message, jstring second, jint code, jboolean warning) {
  if (AuthASC* driver = Running())
    driver->HandleError(Argument(env, key), Argument(env, file), keepLocation, line, column, Argument(env, message),
                        Argument(env, second), code, warning);
}

void JNICALL NativeAuthError(JNIEnv* env, jclass, jstring key, jint code, jstring first, jstring second) {
  if (AuthASC* driver = Running())
    driver->HandleAuthError(Argument(env, key), code, Argument(env, first), Argument(env, second));
}

void JNICALL NativeWriteBytes(JNIEnv* env, jclass, jstring className, jstring unitName, jbyteArray bytes,
                              jboolean firstFrame, jboolean preloader) {
  AuthASC* driver = Running();
  // Tested before the arguments are read, so no Java strings or arrays are fetched when nobody
  // will take them.
  if (!driver)
    return;
  const std::string unit = Argument(env, unitName);
  const std::string name = Argument(env, className);
  // Lives until the handler has returned and then gives the array's elements back.
  BytesArgument block(env, bytes);
  driver->HandleWriteBytes(name, unit, block.Bytes(), block.Length(), firstFrame, preloader);
}

void JNICALL NativeFindDefinition(JNIEnv* env, jclass, jstring className) {
  if (AuthASC* driver = Running())
    driver->HandleFindDefinition(Argument(env, className));
}

jboolean JNICALL NativeHasPackage(JNIEnv* env, jclass, jstring packageName) {
  AuthASC* driver = Running();
  // Without a running driver the answer is that the package is not there.
  return driver && driver->HandleHasPackage(Argument(env, packageName)) ? JNI_TRUE : JNI_FALSE;
}

jboolean JNICALL NativeHasDefinition(JNIEnv* env, jclass, jstring className) {
  AuthASC* driver = Running();
  return driver && driver->HandleHasDefinition(Argument(env, className)) ? JNI_TRUE : JNI_FALSE;
}

void JNICALL NativeWriteTags(JNIEnv* env, jclass, jint characterId, jstring className, jbyteArray tags) {
  AuthASC* driver = Running();
  if (!driver)
    return;
  const std::string name = Argument(env, className);
  BytesArgument bytes(env, tags);
  driver->HandleWriteTags(characterId, name, bytes.Bytes(), bytes.Length());
}

void JNICALL NativeAddSizeReportEntry(JNIEnv* env, jclass, jint kind, jstring name, jstring dependency, jint size) {
  if (AuthASC* driver = Running())
    driver->HandleAddSizeReportEntry(kind, Argument(env, name), Argument(env, dependency), size);
}

void JNICALL NativePlyxSDKMetadataWarning(JNIEnv* env, jclass, jstring name) {
  if (AuthASC* driver = Running())
    driver->HandlePlyxSDKMetadataWarning(Argument(env, name));
}

void JNICALL NativeHandleSwfMetadata(JNIEnv* env, jclass, jint width, jint height, jint frameRate,
                                     jint backgroundColor, jint recursionLimit, jint timeLimit, jstring widthPercent,
                                     jstring heightPercent, jstring pageTitle) {
  if (AuthASC* driver = Running())
    driver->HandleSwfMetadata(width, height, frameRate, backgroundColor, recursionLimit, timeLimit,
                              Argument(env, widthPercent), Argument(env, heightPercent), Argument(env, pageTitle));
}

void JNICALL NativeSetRSLPreloaderClassNames(JNIEnv* env, jclass, jstring first, jstring second, jstring third,
                                             jstring files) {
  if (AuthASC* driver = Running())
    driver->SetRSLPreloaderClassNames(Argument(env, first), Argument(env, second), Argument(env, third),
                                      Argument(env, files));
}

void JNICALL NativeSetMissingLibraries(JNIEnv* env, jclass, jstring groups) {
  if (AuthASC* driver = Running())
    driver->SetMissingLibraries(Argument(env, groups));
}

jstring JNICALL NativeSwcCacheGetHashForPath(JNIEnv* env, jclass, jstring swcPath) {
  AuthASC* driver = Running();
  if (!driver)
    return nullptr;
  // An empty hash is sent as an empty Java string; null is returned only without a driver or when
  // the string cannot be made.
  const std::u16string hash = Utf16(driver->SwcCacheGetHashForPath(Argument(env, swcPath)));
  jstring text = env->NewString(reinterpret_cast<const jchar*>(hash.data()), static_cast<jsize>(hash.size()));
  if (LogPendingException(env, "getHashForPath"))
    return nullptr;
  return text;
}

jbyteArray JNICALL NativeSwcCacheGetBytesForHash(JNIEnv* env, jclass, jstring hash) {
  AuthASC* driver = Running();
  if (!driver)
    return nullptr;
  // The driver keeps its vector, and Java gets its own array with a copy of the bytes. A null
  // pointer becomes a Java null, while an empty vector becomes an empty array.
  const std::vector<uint8_t>* bytes = driver->SwcCacheGetBytesForHash(Argument(env, hash));
  if (!bytes)
    return nullptr;
  const auto length = static_cast<jsize>(bytes->size());
  jbyteArray array = env->NewByteArray(length);
  if (LogPendingException(env, "getBytesForHash") || !array)
    return nullptr;
  env->SetByteArrayRegion(array, 0, length, reinterpret_cast<const jbyte*>(bytes->data()));
  // The exception has been cleared by now, so Java sees a null result and not an error thrown out
  // of the native method.
  if (LogPendingException(env, "getBytesForHash")) {
    env->DeleteLocalRef(array);
    return nullptr;
  }
  return array;
}

// The casts are needed because JNINativeMethod has non-const char pointers and a void pointer for
// the function. They also switch off type checking, so a changed callback needs its descriptor
// changed with it.
#define KESTO_NATIVE(name, descriptor, function) \
  JNINativeMethod { const_cast<char*>(name), const_cast<char*>(descriptor), reinterpret_cast<void*>(function) }

const JNINativeMethod kHandlerNatives[] = {
    KESTO_NATIVE("nativeError", "(Ljava/lang/String;Ljava/lang/String;ZIILjava/lang/String;Ljava/lang/String;IZ)V",
                 NativeError),
    KESTO_NATIVE("nativeAuthError", "(Ljava/lang/String;ILjava/lang/String;Ljava/lang/String;)V", NativeAuthError),
    KESTO_NATIVE("nativeWriteBytes", "(Ljava/lang/String;Ljava/lang/String;[BZZ)V", NativeWriteBytes),
    KESTO_NATIVE("nativeFindDefinition", "(Ljava/lang/String;)V", NativeFindDefinition),
    KESTO_NATIVE("nativeHasPackage", "(Ljava/lang/String;)Z", NativeHasPackage),
    KESTO_NATIVE("nativeHasDefinition", "(Ljava/lang/String;)Z", NativeHasDefinition),
    KESTO_NATIVE("writeTags", "(ILjava/lang/String;[B)V", NativeWriteTags),
    KESTO_NATIVE("addSizeReportEntry", "(ILjava/lang/String;Ljava/lang/String;I)V", NativeAddSizeReportEntry),
    KESTO_NATIVE("plyxSDKMetadataWarning", "(Ljava/lang/String;)V", NativePlyxSDKMetadataWarning),
    KESTO_NATIVE("handleSwfMetadata", "(IIIIIILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                 NativeHandleSwfMetadata),
    KESTO_NATIVE("setRSLPreloaderClassNames",
                 "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                 NativeSetRSLPreloaderClassNames),
    KESTO_NATIVE("setMissingLibraries", "(Ljava/lang/String;)V", NativeSetMissingLibraries),
};

const JNINativeMethod kSwcCacheNatives[] = {
    KESTO_NATIVE("getHashForPath", "(Ljava/lang/String;)Ljava/lang/String;", NativeSwcCacheGetHashForPath),
    KESTO_NATIVE("getBytesForHash", "(Ljava/lang/String;)[B", NativeSwcCacheGetBytesForHash),
};

#undef KESTO_NATIVE

}  // namespace

// A local reference, deleted when it goes (with the check that prints and
// clears).
class AuthASCJNIDozade::Local {
 public:
  // Takes over the reference, which may be null. It can be built while an exception is pending, so
  // a call's result may be wrapped first and checked after.
  Local(AuthASCJNIDozade& dozade, jobject object = nullptr) : m_dozade(dozade), m_object(object) {}
  // Release logs and clears an exception that is still pending. The check after a Java call must
  // therefore run before any Local ends, or the failure would go unnoticed by the caller.
  ~Local() { m_dozade.Release(m_object); }
  Local(const Local&) = delete;
  Local& operator=(const Local&) = delete;

  jobject Get() const { return m_object; }
  // Hands the reference to the caller.
  jobject Take() { return std::exchange(m_object, nullptr); }
  explicit operator bool() const { return m_object != nullptr; }
  // Frees the held reference early, before the end of the scope, and can take over another.
  void Reset(jobject object = nullptr) {
    m_dozade.Release(m_object);
    m_object = object;
  }

 private:
  AuthASCJNIDozade& m_dozade;
  jobject m_object;
};

AuthASCJNIDozade::AuthASCJNIDozade(AuthASC* driver) : AuthASCDozade(driver) {}

void AuthASCJNIDozade::Install() {
  // From here on MakeAuthASCDozade builds this kind; the factory it replaces is dropped.
  SetAuthASCDozadeFactory([](AuthASC* driver) { return std::make_unique<AuthASCJNIDozade>(driver); });
}

AuthASCJNIDozade::~AuthASCJNIDozade() {
  // m_env is null until a start has obtained it, and then there are no global references to free.
  // A JNIEnv belongs to one thread, so the dozade must be destroyed on the thread that started it.
  // The bound classes stay, because other dozades share them through Kept.
  if (!m_env)
    return;
  DeleteGlobal(m_mainUnit);
  DeleteGlobal(m_unitList);
}

AuthASCJNIDozade::Binding& AuthASCJNIDozade::Kept() {
  // One binding for the whole process; its `vm` tells DoInit which Java VM the classes and methods
  // belong to.
  static Binding binding;
  return binding;
}

void AuthASCJNIDozade::Unbind(Binding& binding) {
  // Has to happen while the handler's class reference still exists, so before the loop that
  // deletes the references.
  if (binding.registered && binding.compilerHandler) {
    m_env->UnregisterNatives(binding.compilerHandler);
    ExceptionRaised("unregistering the callbacks", false);
  }
  for (jclass* type : {&binding.authCompilerPlug, &binding.mainCompilerPlug, &binding.objectList,
                       &binding.batchCompiler, &binding.livePreviewLinker, &binding.abcEvaluator, &binding.includeInfo,
                       &binding.parameterInfo, &binding.swcCache, &binding.compilerHandler}) {
    // DeleteGlobal sets just this copy to null; the fields themselves are reset by the assignment
    // after the loop.
    jobject reference = *type;
    DeleteGlobal(reference);
  }
  // Drops the method ids and the `registered` flag too, since the ids are tied to the classes just
  // released.
  binding = Binding();
}

// ---- Checks and references -------------------------------------------------

bool AuthASCJNIDozade::ExceptionRaised(const char* where, bool examine, std::string* message) {
  // Returns false, with `message` untouched, when nothing was pending. Otherwise the exception is
  // logged and cleared, and the throwable is kept long enough to read its message and, when
  // `examine` is set, to look for a memory failure.
  jthrowable throwable = nullptr;
  if (!LogPendingException(m_env, where, &throwable))
    return false;
  if (message && throwable) {
    *message = ThrowableText(m_env, throwable, "getMessage");
    // An exception may carry no message; its toString text, which at least names the class, is
    // used then.
    if (message->empty())
      *message = ThrowableText(m_env, throwable, "toString");
  }
  AuthASC* driver = Driver();
  // Examining calls into Java again, so it stops once the driver has recorded a memory failure.
  // CheckForOutOfMemoryError logs through LogPendingException and not through this method, so the
  // two cannot call each other without end.
  if (examine && throwable && driver && !driver->outOfMemorySeen)
    CheckForOutOfMemoryError(throwable);
  if (throwable)
    m_env->DeleteLocalRef(throwable);
  return true;
}

void AuthASCJNIDozade::Check(const char* where, bool examine) {
  // Leaves the current helper by a C++ exception, so the Locals on the way out free their
  // references. The operation that began the work catches it.
  if (ExceptionRaised(where, examine))
    throw Failure{1};
}

void AuthASCJNIDozade::Release(jobject reference) {
  // Accepts null, which lets a Local hold the result of a call that gave nothing.
  if (!reference || !m_env)
    return;
  m_env->DeleteLocalRef(reference);
  ExceptionRaised("releasing a reference", false);
}

void AuthASCJNIDozade::DeleteGlobal(jobject& reference) {
  if (!reference)
    return;
  m_env->DeleteGlobalRef(reference);
  ExceptionRaised("releasing a reference", false);
  // The caller's variable is cleared, so deleting it a second time does nothing.
  reference = nullptr;
}

// Expects the exception to be cleared already, with `throwable` still referring to it. The class
// name is compared exactly, so a subclass of OutOfMemoryError would not count.
void AuthASCJNIDozade::CheckForOutOfMemoryError(jthrowable throwable) {
  if (!throwable || !m_env)
    return;
  JNIEnv* env = m_env;
  jclass type = env->GetObjectClass(throwable);
  jclass classType = env->FindClass("java/lang/Class");
  jmethodID getName = classType ? env->GetMethodID(classType, "getName", "()Ljava/lang/String;") : nullptr;
  jstring name = nullptr;
  // If a lookup has failed, its exception is pending and getName must not be called; the branch
  // below clears it.
  if (type && getName && !env->ExceptionCheck()) {
    // getName is Java code, so it counts as a call into the compiler like the others.
    Call call(*this);
    name = static_cast<jstring>(env->CallObjectMethod(type, getName));
  }
  if (env->ExceptionCheck()) {
    LogPendingException(env, "examining an exception");
  } else if (name && TextOf(name) == "java.lang.OutOfMemoryError") {
    if (AuthASC* driver = Driver())
      driver->outOfMemorySeen = true;
  }
  for (jobject local : {static_cast<jobject>(name), static_cast<jobject>(classType), static_cast<jobject>(type)})
    if (local)
      env->DeleteLocalRef(local);
  LogPendingException(env, "examining an exception");
}

// Returns a new local reference that the caller owns, usually through a Local. Failure is thrown,
// so callers need no null check.
jstring AuthASCJNIDozade::NewText(const std::string& utf8) {
  const std::u16string text = Utf16(utf8);
  jstring string = m_env->NewString(reinterpret_cast<const jchar*>(text.data()), static_cast<jsize>(text.size()));
  Check("making a string");
  if (!string)
    throw Failure{1};
  return string;
}

std::string AuthASCJNIDozade::TextOf(jstring text) {
  // Null and unreadable texts both come back empty. The reference stays with the caller.
  if (!text)
    return std::string();
  const jsize length = m_env->GetStringLength(text);
  const jchar* chars = m_env->GetStringChars(text, nullptr);
  if (LogPendingException(m_env, "reading a text") || !chars)
    return std::string();
  std::string utf8 =
      revozodod::utility::UTF16to8(std::u16string_view(reinterpret_cast<const char16_t*>(chars), length));
  m_env->ReleaseStringChars(text, chars);
  if (LogPendingException(m_env, "reading a text"))
    return std::string();
  return utf8;
}

jobject AuthASCJNIDozade::NewObject(jclass type, jmethodID constructor, const char* what) {
  // Runs the constructor without arguments; `what` only labels the log line. The new local
  // reference belongs to the caller.
  jobject object = m_env->NewObject(type, constructor);
  Check(what);
  if (!object)
    throw Failure{1};
  return object;
}

void AuthASCJNIDozade::PushBack(jobject list, jobject element) {
  {
    // The braces end this Call before Check runs, as Check may open one of its own to examine an
    // exception. The Java list refers to the element itself, so the caller may delete its local
    // reference afterwards.
    Call call(*this);
    m_env->CallVoidMethod(list, m_bind.objectListPushBack, element);
  }
  Check("adding to a list");
}

// ---- Start -------------------------------------------------------------------

jclass AuthASCJNIDozade::BindClass(const char* name) {
  // The reference has to be a global one: the binding outlives this call, and Unbind frees it with
  // DeleteGlobalRef.
  jclass type = JavaVMSupport::GetGlobalClassRef(m_env, name);
  if (!type) {
    LogPendingException(m_env, name);
    std::cerr << "ActionScript 3 compiler: no class " << name << "\n";
    throw Failure{0};
  }
  return type;
}

jmethodID AuthASCJNIDozade::BindMethod(jclass type, const char* name, const char* descriptor, bool isStatic) {
  // The descriptor must match the Java method exactly, return type included. Static and instance
  // methods are looked up by different functions, and neither finds the other kind.
  jmethodID method = isStatic ? m_env->GetStaticMethodID(type, name, descriptor)
                              : m_env->GetMethodID(type, name, descriptor);
  // A method that does not exist normally shows up here, since JNI raises NoSuchMethodError for
  // it; the null test below covers a lookup that fails without an exception.
  if (LogPendingException(m_env, name))
    throw Failure{1};
  if (!method) {
    std::cerr << "ActionScript 3 compiler: no method " << name << descriptor << "\n";
    throw Failure{0};
  }
  return method;
}

void AuthASCJNIDozade::RegisterNatives(jclass type, const JNINativeMethod* methods, int count) {
  // 0x10006 is JNI version 1.6.
  if (m_env->GetVersion() >= 0x10006) {
    // Prepares the class before its natives are registered.
    jclass classType = m_env->GetObjectClass(type);
    // `type` is itself a Java object of class java.lang.Class, so getConstructors is looked up on
    // that class and called on `type`.
    jmethodID getConstructors =
        classType ? m_env->GetMethodID(classType, "getConstructors", "()[Ljava/lang/reflect/Constructor;") : nullptr;
    if (classType)
      m_env->DeleteLocalRef(classType);
    if (LogPendingException(m_env, "getConstructors") || !getConstructors)
      throw Failure{0};
    jobject constructors = m_env->CallObjectMethod(type, getConstructors);
    if (LogPendingException(m_env, "getConstructors") || !constructors)
      throw Failure{0};
    // Only the effect of the call is wanted, so the array of constructors is thrown away.
    m_env->DeleteLocalRef(constructors);
  }
  // JNI raises NoSuchMethodError if the class has no native method with a given name and
  // descriptor, so a table entry that does not fit stops the start.
  const jint result = m_env->RegisterNatives(type, methods, count);
  if (LogPendingException(m_env, "registering the callbacks"))
    throw Failure{1};
  if (result < 0)
    throw Failure{0};
}

void AuthASCJNIDozade::InitDozade() {
  const char* plugInit = "()V";
  const char* setHandlerKey = "(Ljava/lang/String;)V";
  // From here on a missing class or method throws Failure and ends the start half way; DoInit then
  // releases what has been bound.
  m_bind.authCompilerPlug = BindClass("corvane/asc/authoring/AuthCompilerPlug");
  m_bind.authCompilerPlugInit = BindMethod(m_bind.authCompilerPlug, "<init>", plugInit, false);
  m_bind.authCompilerPlugSetHandlerKey = BindMethod(m_bind.authCompilerPlug, "setHandlerKey", setHandlerKey, false);
  m_bind.mainCompilerPlug = BindClass("corvane/asc/authoring/MainCompilerPlug");
  m_bind.mainCompilerPlugInit = BindMethod(m_bind.mainCompilerPlug, "<init>", plugInit, false);
  // Looked up again for the main unit's class although name and descriptor are the same, as a
  // method id is used with the class it was found in.
  m_bind.mainCompilerPlugSetHandlerKey = BindMethod(m_bind.mainCompilerPlug, "setHandlerKey", setHandlerKey, false);
  m_bind.objectList = BindClass("verdallion/asc/util/ObjectList");
  m_bind.objectListInit = BindMethod(m_bind.objectList, "<init>", "()V", false);
  m_bind.objectListPushBack = BindMethod(m_bind.objectList, "push_back", "(Ljava/lang/Object;)V", false);
  m_bind.includeInfo = BindClass("corvane/asc/authoring/AuthIncludeInfo");
  m_bind.includeInfoInit = BindMethod(m_bind.includeInfo, "<init>", "()V", false);
  m_bind.parameterInfo = BindClass("corvane/asc/authoring/ParameterInfo");
  m_bind.parameterInfoInit = BindMethod(m_bind.parameterInfo, "<init>", "()V", false);
  m_bind.compilerHandler = BindClass("corvane/asc/authoring/AuthCompilerHandler");
  RegisterNatives(m_bind.compilerHandler, kHandlerNatives, static_cast<int>(std::size(kHandlerNatives)));
  // Set only once the registration has worked, because Unbind unregisters the callbacks on the
  // strength of it.
  m_bind.registered = true;

  m_bind.batchCompiler = BindClass("corvane/asc/authoring/AuthBatchCompiler");
  // The compiler's own output streams are silenced once; a compiler without
  // the method keeps them.
  if (jmethodID redirect = m_env->GetStaticMethodID(m_bind.batchCompiler, "redirectStdErrAndOutToDevNull", "()V")) {
    Call call(*this);
    m_env->CallStaticVoidMethod(m_bind.batchCompiler, redirect);
  }
  // Clears the NoSuchMethodError a missing method leaves pending, or the next BindMethod would
  // take it for its own failure.
  LogPendingException(m_env, "redirectStdErrAndOutToDevNull");
  m_bind.doCompile = BindMethod(m_bind.batchCompiler, "doCompile",
                                "(Lcorvane/asc/authoring/MainCompilerPlug;Lverdallion/asc/util/ObjectList;)Z", true);
  m_bind.addCompilerPlug =
      BindMethod(m_bind.batchCompiler, "addCompilerPlug", "(Lcorvane/asc/authoring/AuthCompilerPlug;)V", true);
  m_bind.cleanup = BindMethod(m_bind.batchCompiler, "cleanup", "()V", true);
  m_bind.doParse = BindMethod(m_bind.batchCompiler, "doParse",
                              "(Lcorvane/asc/authoring/MainCompilerPlug;Lverdallion/asc/util/ObjectList;)V", true);
  m_bind.exportTagsForFrame = BindMethod(m_bind.batchCompiler, "exportTagsForFrame", "(IZ)I", true);
  m_bind.exportTagsForClass = BindMethod(m_bind.batchCompiler, "exportTagsForClass", "(ILjava/lang/String;)I", true);
  m_bind.addBaseClassInstanceNames =
      BindMethod(m_bind.batchCompiler, "addBaseClassInstanceNames",
                 "(Ljava/lang/String;Lverdallion/asc/util/ObjectList;Lverdallion/asc/util/ObjectList;)V", true);
  m_bind.addComponentForExport = BindMethod(m_bind.batchCompiler, "addComponentForExport",
                                            "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
                                            "Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
                                            true);
  m_bind.exportSwc = BindMethod(m_bind.batchCompiler, "exportSwc", "(Ljava/lang/String;)V", true);
  m_bind.getInfoForClass =
      BindMethod(m_bind.batchCompiler, "getInfoForClass",
                 "(Lcorvane/asc/authoring/MainCompilerPlug;Ljava/lang/String;)Ljava/lang/String;", true);
  m_bind.searchForSwcDefinition =
      BindMethod(m_bind.batchCompiler, "searchForSwcDefinition", "(Ljava/lang/String;)Z", true);
  m_bind.livePreviewLinker = BindClass("corvane/abc/authoring/LivePreviewLinker");
  m_bind.getLivePreviewXml = BindMethod(m_bind.livePreviewLinker, "getLivePreviewXml", "()Ljava/lang/String;", true);
  m_bind.linkForClassFromSwc =
      BindMethod(m_bind.livePreviewLinker, "linkForClassFromSwc", "(Ljava/lang/String;Ljava/lang/String;)[B", true);
  // Both link methods return a byte array, so FinishLink can complete either; the XML is fetched
  // by getLivePreviewXml.
  m_bind.linkFromSwf = BindMethod(m_bind.livePreviewLinker, "linkFromSwf", "([B)[B", true);
  m_bind.abcEvaluator = BindClass("corvane/abc/authoring/ABCEvaluator");
  m_bind.generateClassXML =
      BindMethod(m_bind.abcEvaluator, "generateClassXML", "(Ljava/lang/String;)Ljava/lang/String;", true);
  m_bind.swcCache = BindClass("plyx2/compiler/swc/AuthSwcCache");
  RegisterNatives(m_bind.swcCache, kSwcCacheNatives, static_cast<int>(std::size(kSwcCacheNatives)));
}

bool AuthASCJNIDozade::DoInit() {
  // The environment is fetched for the calling thread at each start, while the classes and method
  // ids in the binding hold for the whole Java VM.
  m_vm = SketchUtilities::GetJVM(&m_env);
  bool bound = false;
  if (m_vm && m_env) {
    Binding& kept = Kept();
    // A second dozade on the same VM copies the kept binding, so classes are not looked up and
    // callbacks not registered again.
    if (kept.vm == m_vm) {
      m_bind = kept;
      bound = true;
    } else {
      try {
        InitDozade();
        m_bind.vm = m_vm;
        // Stored only after everything has been bound, so a start that breaks off never leaves a
        // partial binding for later dozades.
        kept = m_bind;
        bound = true;
      } catch (const Failure&) {
        Unbind(m_bind);
      }
    }
  }
  // Shown for a missing Java VM as well as for a missing class or method. Init tries again after a
  // failure, so each further attempt brings the message back.
  if (!bound) {
    SketchUtilities::DisplayMessageBox(
        "$$$/IDS_JVM_INIT_FAILURE_MESSAGE=Error initializing Java Runtime Environment.  You may need to reinstall "
        "Kesto.",
        48, false);
  }
  return bound;
}

// ---- Field setters ------------------------------------------------------------

void AuthASCJNIDozade::AssignStringField(jclass type, jobject object, const char* field, const std::string& text) {
  if (!m_env || !type || !object)
    throw Failure{1};
  // An empty text leaves the field as the Java constructor set it, so this cannot be used to blank
  // a field that already has a value.
  if (text.empty())
    return;
  // The descriptor fits String fields only. The field's name also serves as the label in the log.
  jfieldID id = m_env->GetFieldID(type, field, kStringType);
  Check(field);
  if (!id)
    throw Failure{1};
  jstring value = NewText(text);
  m_env->SetObjectField(object, id, value);
  // The object's field now refers to the string, so the local reference can go. JNI allows this
  // delete while an exception is pending, and Check looks for one right after.
  m_env->DeleteLocalRef(value);
  Check(field);
}

void AuthASCJNIDozade::AssignByteArrayField(jclass type, jobject object, const char* field, const uint8_t* bytes,
                                            int32_t length) {
  if (!m_env || !type || !object)
    throw Failure{1};
  // As with texts, no bytes means the field keeps the value from the constructor, not an empty
  // array.
  if (length <= 0 || !bytes)
    return;
  jfieldID id = m_env->GetFieldID(type, field, "[B");
  Check(field);
  if (!id)
    throw Failure{1};
  jbyteArray array = m_env->NewByteArray(length);
  Check(field);
  if (!array)
    throw Failure{1};
  m_env->SetByteArrayRegion(array, 0, length, reinterpret_cast<const jbyte*>(bytes));
  // Asked with ExceptionRaised and not Check, so that the array can be deleted before the throw;
  // it is not held by a Local here.
  if (ExceptionRaised(field)) {
    m_env->DeleteLocalRef(array);
    throw Failure{1};
  }
  m_env->SetObjectField(object, id, array);
  m_env->DeleteLocalRef(array);
  Check(field);
}

void AuthASCJNIDozade::AssignBooleanField(jclass type, jobject object, const char* field, bool value) {
  if (!m_env || !type || !object)
    throw Failure{1};
  jfieldID id = m_env->GetFieldID(type, field, "Z");
  Check(field);
  if (!id)
    throw Failure{1};
  // Unlike empty texts, false is written too, so the Java side gets the unit's value whatever its
  // constructor chose.
  m_env->SetBooleanField(object, id, value ? JNI_TRUE : JNI_FALSE);
  Check(field);
}

void AuthASCJNIDozade::AssignIntField(jclass type, jobject object, const char* field, int32_t value) {
  if (!m_env || !type || !object)
    throw Failure{1};
  jfieldID id = m_env->GetFieldID(type, field, "I");
  Check(field);
  if (!id)
    throw Failure{1};
  // Zero is written as well; there is no value that means unset.
  m_env->SetIntField(object, id, value);
  Check(field);
}

// ---- Compile units as Java objects -----------------------------------------

jobject AuthASCJNIDozade::ConvertPlugIncludes(const std::vector<FrameFunctionInfo*>& functions) {
  // Null is returned for an empty list and for a failed conversion alike, and both callers then
  // leave the `includes` field alone. A list that is returned is a local reference the caller
  // owns.
  if (functions.empty() || !m_env)
    return nullptr;
  try {
    Local list(*this, NewObject(m_bind.objectList, m_bind.objectListInit, "a list of functions"));
    for (const FrameFunctionInfo* function : functions) {
      if (!function)
        continue;
      // Held per round of the loop, so its reference is freed before the next function; otherwise
      // the number of local references would grow with the number of functions.
      Local include(*this, NewObject(m_bind.includeInfo, m_bind.includeInfoInit, "a function"));
      // The script travels as raw bytes and not as a Java string, so no conversion touches it on
      // the way.
      AssignByteArrayField(m_bind.includeInfo, include.Get(), "scriptBytes",
                           reinterpret_cast<const uint8_t*>(function->scriptBytes.data()),
                           static_cast<int32_t>(function->scriptBytes.size()));
      AssignStringField(m_bind.includeInfo, include.Get(), "name", function->name);
      AssignBooleanField(m_bind.includeInfo, include.Get(), "hoisting", function->hoisting);
      // A function without parameters gets no list, so its field stays as the constructor left it.
      if (!function->parameters.empty()) {
        Local parameters(*this, NewObject(m_bind.objectList, m_bind.objectListInit, "a list of parameters"));
        for (const FrameFunctionParameter& parameter : function->parameters) {
          Local info(*this, NewObject(m_bind.parameterInfo, m_bind.parameterInfoInit, "a parameter"));
          AssignStringField(m_bind.parameterInfo, info.Get(), "paramName", parameter.paramName);
          AssignStringField(m_bind.parameterInfo, info.Get(), "customTypeName", parameter.customTypeName);
          AssignStringField(m_bind.parameterInfo, info.Get(), "customDefaultValue", parameter.customDefaultValue);
          AssignIntField(m_bind.parameterInfo, info.Get(), "type", parameter.type);
          AssignIntField(m_bind.parameterInfo, info.Get(), "defaultValue", parameter.defaultValue);
          // The list keeps the parameter object alive after `info` releases its reference at the
          // end of the round.
          PushBack(parameters.Get(), info.Get());
        }
        jfieldID field = m_env->GetFieldID(m_bind.includeInfo, "parameters", kListType);
        Check("parameters");
        if (!field)
          throw Failure{1};
        m_env->SetObjectField(include.Get(), field, parameters.Get());
        Check("parameters");
      }
      PushBack(list.Get(), include.Get());
    }
    // Take empties the Local, whose destructor would otherwise free the list being returned.
    return list.Take();
  } catch (const Failure&) {
    return nullptr;
  }
}

void AuthASCJNIDozade::ConvertInstanceNameMap(jobject& names, jobject& types, const InstanceNameMap& instances) {
  // Makes two lists that belong together by position. Records of a Button named a, a null one and
  // a Clip named b give the names a, b and the types Button, Clip. Unlike the unit converters it
  // lets Failure through, so it must be called inside a try block.
  names = nullptr;
  types = nullptr;
  Local nameList(*this, NewObject(m_bind.objectList, m_bind.objectListInit, "a list of instance names"));
  Local typeList(*this, NewObject(m_bind.objectList, m_bind.objectListInit, "a list of instance types"));
  for (const auto& [name, record] : instances) {
    // Skipped before either list is touched, which keeps their positions in step. The name sent is
    // the record's own, not the key of the map.
    if (!record)
      continue;
    Local nameText(*this, NewText(record->m_name.ToUtf8()));
    PushBack(nameList.Get(), nameText.Get());
    Local typeText(*this, NewText(record->m_typeName.ToUtf8()));
    PushBack(typeList.Get(), typeText.Get());
  }
  // Handed out only when both lists are complete; a Failure before this frees them and leaves both
  // outputs null.
  names = nameList.Take();
  types = typeList.Take();
}

jobject AuthASCJNIDozade::ConvertMainPlug(AuthCompilerPlug* unit) {
  // Each call makes a new Java object, and the caller owns the local reference. Null stands for a
  // missing unit, a dozade that is not bound or any failure on the way.
  if (!unit || !m_env || !m_bind.mainCompilerPlug)
    return nullptr;
  try {
    const jclass type = m_bind.mainCompilerPlug;
    Local object(*this, NewObject(type, m_bind.mainCompilerPlugInit, "the main unit"));
    jobject main = object.Get();
    AssignStringField(type, main, "pathspec", unit->pathspec);
    // The driver adds an implicit-imports function for every compile of its
    // life, and only the last is this compile's: the earlier ones stay
    // here, or each compile would carry all that came before it.
    std::vector<FrameFunctionInfo*> functions;
    const FrameFunctionInfo* lastImports = nullptr;
    // The first pass finds the last such function and the second drops the others:
    // implicitImports, A, implicitImports becomes A and the second implicitImports. The remaining
    // order is unchanged, and null entries are left for ConvertPlugIncludes to skip.
    for (FrameFunctionInfo* function : unit->includes)
      if (function && function->name == "implicitImports")
        lastImports = function;
    for (FrameFunctionInfo* function : unit->includes)
      if (!function || function->name != "implicitImports" || function == lastImports)
        functions.push_back(function);
    if (!functions.empty()) {
      Local includes(*this, ConvertPlugIncludes(functions));
      if (includes) {
        jfieldID field = m_env->GetFieldID(type, "includes", kListType);
        Check("includes");
        if (!field)
          throw Failure{1};
        m_env->SetObjectField(main, field, includes.Get());
        Check("includes");
      }
    }
    AssignStringField(type, main, "language", unit->language);
    {
      // The key goes through a Java method and not a field, and it is sent even when empty.
      // Callbacks pass a key of this kind back as their first argument in the error handlers.
      Local key(*this, NewText(unit->handlerKey));
      {
        Call call(*this);
        m_env->CallVoidMethod(main, m_bind.mainCompilerPlugSetHandlerKey, key.Get());
      }
      Check("setHandlerKey");
    }
    AssignStringField(type, main, "enabled_file", unit->enabled_file);
    AssignIntField(type, main, "flags", unit->flags);
    AssignStringField(type, main, "kestoVersion", unit->kestoVersion);
    AssignStringField(type, main, "kestoBuild", unit->kestoBuild);
    AssignStringField(type, main, "kestoPlatform", unit->kestoPlatform);
    AssignStringField(type, main, "swcFileName", unit->swcFileName);
    if (unit->swcHashKeys && !unit->swcHashKeys->empty()) {
      std::string keys;
      // Every key gets a comma after it, the last one included: the keys a and b give "a,b,".
      for (const std::string& key : *unit->swcHashKeys)
        keys += key + ",";
      AssignStringField(type, main, "swcHashKeys", keys);
    }
    AssignStringField(type, main, "playerGlobalSwcPath", unit->playerGlobalSwcPath);
    AssignStringField(type, main, "sourcePathStr", unit->sourcePathStr);
    AssignStringField(type, main, "libPathStr", unit->libPathStr);
    AssignStringField(type, main, "extLibPathStr", unit->extLibPathStr);
    AssignStringField(type, main, "rslPathsStr", unit->rslPathsStr);
    AssignStringField(type, main, "configConstStr", unit->configConstStr);
    AssignIntField(type, main, "swfVersion", unit->swfVersion);
    AssignStringField(type, main, "plyxInfoXMLPath", unit->plyxInfoXMLPath);
    return object.Take();
  } catch (const Failure&) {
    return nullptr;
  }
}

jobject AuthASCJNIDozade::ConvertPlug(AuthCompilerPlug* unit) {
  // A null unit gives null, which makes DoBuildPlugLists and DoAddCompilerPlug fail instead of
  // passing a null on to the compiler.
  if (!unit || !m_env || !m_bind.authCompilerPlug)
    return nullptr;
  try {
    const jclass type = m_bind.authCompilerPlug;
    Local object(*this, NewObject(type, m_bind.authCompilerPlugInit, "a class unit"));
    jobject plug = object.Get();
    AssignStringField(type, plug, "script", unit->script);
    AssignStringField(type, plug, "pathspec", unit->pathspec);
    AssignStringField(type, plug, "scriptname", unit->scriptname);
    AssignStringField(type, plug, "filename", unit->filename);
    AssignStringField(type, plug, "classname", unit->classname);
    AssignStringField(type, plug, "base_classname", unit->base_classname);
    AssignStringField(type, plug, "expectedBaseClass", unit->expectedBaseClass);
    // Stores a list in a field of this unit. Its Failure is caught by the surrounding try, so one
    // field that cannot be set gives up the whole unit.
    auto setList = [&](const char* name, jobject list) {
      jfieldID field = m_env->GetFieldID(type, name, kListType);
      Check(name);
      if (!field)
        throw Failure{1};
      m_env->SetObjectField(plug, field, list);
      Check(name);
    };
    if (!unit->includes.empty()) {
      Local includes(*this, ConvertPlugIncludes(unit->includes));
      if (includes)
        setList("includes", includes.Get());
    }
    if (unit->instanceNameMap && !unit->instanceNameMap->empty()) {
      jobject names = nullptr;
      jobject types = nullptr;
      // If this throws, both variables are still null and nothing needs freeing; if it returns,
      // the two Locals below take over the lists at once.
      ConvertInstanceNameMap(names, types, *unit->instanceNameMap);
      Local nameList(*this, names);
      Local typeList(*this, types);
      setList("instanceNameNames", nameList.Get());
      // The unit's field keeps the list alive, so the local reference can go before the next one
      // is set.
      nameList.Reset();
      setList("instanceNameTypes", typeList.Get());
    }
    AssignStringField(type, plug, "initScriptString", unit->initScriptString);
    {
      Local key(*this, NewText(unit->handlerKey));
      {
        Call call(*this);
        m_env->CallVoidMethod(plug, m_bind.authCompilerPlugSetHandlerKey, key.Get());
      }
      Check("setHandlerKey");
    }
    AssignBooleanField(type, plug, "make_movieclip", unit->make_movieclip);
    AssignBooleanField(type, plug, "class_provided", unit->class_provided);
    AssignBooleanField(type, plug, "isSwcPlug", unit->isSwcPlug);
    AssignStringField(type, plug, "swcPlugSymbolName", unit->swcPlugSymbolName);
    AssignBooleanField(type, plug, "exportInFirstFrame", unit->exportInFirstFrame);
    AssignBooleanField(type, plug, "linkedToLibrarySymbol", unit->linkedToLibrarySymbol);
    AssignBooleanField(type, plug, "compiledClipSymbol", unit->compiledClipSymbol);
    AssignBooleanField(type, plug, "onStageBeforeExportFrame", unit->onStageBeforeExportFrame);
    return object.Take();
  } catch (const Failure&) {
    return nullptr;
  }
}

int AuthASCJNIDozade::DoBuildPlugLists(AuthCompilerPlug* mainUnit, const std::vector<AuthCompilerPlug*>& units) {
  // Replaces the Java objects of the previous build. DoCompile and DoParse use whatever the last
  // build left, so a failed build must not be followed by a compile.
  if (!m_env)
    return 1;
  try {
    {
      Local main(*this, ConvertMainPlug(mainUnit));
      if (!main)
        return 1;
      // The previous main unit is let go only after the new one has been converted, so a failed
      // conversion leaves the old reference in place.
      DeleteGlobal(m_mainUnit);
      // A global reference is needed because the object is used again by a later operation, after
      // `main` has freed its local one.
      m_mainUnit = m_env->NewGlobalRef(main.Get());
      Check("the main unit");
    }
    {
      // Starts empty for each build, so units of an earlier compile do not carry over.
      Local list(*this, NewObject(m_bind.objectList, m_bind.objectListInit, "the list of units"));
      DeleteGlobal(m_unitList);
      m_unitList = m_env->NewGlobalRef(list.Get());
      Check("the list of units");
    }
    auto setDocumentClass = [&](jobject plug) {
      jfieldID field =
          m_env->GetFieldID(m_bind.mainCompilerPlug, "docClassPlug", "Lcorvane/asc/authoring/AuthCompilerPlug;");
      Check("docClassPlug");
      if (!field)
        throw Failure{1};
      m_env->SetObjectField(m_mainUnit, field, plug);
      Check("docClassPlug");
    };
    bool documentClassSent = false;
    for (AuthCompilerPlug* unit : units) {
      Local plug(*this, ConvertPlug(unit));
      if (!plug)
        return 1;
      // Units enter the Java list in the order given, and one that cannot be converted fails the
      // whole build.
      PushBack(m_unitList, plug.Get());
      // The document class is recognised by its pointer. The same Java object then stands in the
      // list and in docClassPlug, so the compiler sees one unit and not two copies.
      if (unit && unit == mainUnit->docClassPlug) {
        setDocumentClass(plug.Get());
        documentClassSent = true;
      }
    }
    // A document class outside `units` is converted on its own and set on the main unit, without
    // joining the list.
    if (!documentClassSent && mainUnit->docClassPlug) {
      Local plug(*this, ConvertPlug(mainUnit->docClassPlug));
      if (!plug)
        return 1;
      setDocumentClass(plug.Get());
    }
    return 0;
  } catch (const Failure&) {
    return 1;
  }
}

// ---- Compile, parse and tag export ---------------------------------------------

int AuthASCJNIDozade::DoCompile(bool& needsRSLPreloader) {
  needsRSLPreloader = false;
  // Both objects come from DoBuildPlugLists, so a compile without a build answers 1.
  if (!m_env || !m_mainUnit || !m_unitList)
    return 1;
  // ASC_Compile already holds a Call, so the callbacks that arrive during this line find the
  // driver.
  const jboolean needs = m_env->CallStaticBooleanMethod(m_bind.batchCompiler, m_bind.doCompile, m_mainUnit, m_unitList);
  // The returned value means nothing while an exception is pending, so it is used only after this
  // test.
  if (ExceptionRaised("doCompile"))
    return 1;
  needsRSLPreloader = needs == JNI_TRUE;
  // Means that doCompile came back without an exception. Errors in the compiled code reach the
  // driver through NativeError and do not change this result.
  return 0;
}

int AuthASCJNIDozade::DoParse() {
  if (!m_env || !m_mainUnit || !m_unitList)
    return 1;
  m_env->CallStaticVoidMethod(m_bind.batchCompiler, m_bind.doParse, m_mainUnit, m_unitList);
  // Like the compile, this reports only whether Java threw.
  return ExceptionRaised("doParse") ? 1 : 0;
}

int AuthASCJNIDozade::DoAddCompilerPlug(AuthCompilerPlug* unit) {
  // No try is needed: ConvertPlug catches its own Failure and answers null.
  Local plug(*this, ConvertPlug(unit));
  if (!plug)
    return 1;
  m_env->CallStaticVoidMethod(m_bind.batchCompiler, m_bind.addCompilerPlug, plug.Get());
  return ExceptionRaised("addCompilerPlug") ? 1 : 0;
}

void AuthASCJNIDozade::DoAddBaseClassInstanceNames(const char* className, const InstanceNameMap& instances) {
  try {
    // ASC_AddBaseClassInstanceNames has refused a null name already; one would not survive the
    // conversion to std::string.
    Local name(*this, NewText(className));
    jobject names = nullptr;
    jobject types = nullptr;
    ConvertInstanceNameMap(names, types, instances);
    Local nameList(*this, names);
    Local typeList(*this, types);
    m_env->CallStaticVoidMethod(m_bind.batchCompiler, m_bind.addBaseClassInstanceNames, name.Get(), nameList.Get(),
                                typeList.Get());
    Check("addBaseClassInstanceNames");
  } catch (const Failure&) {
    // Nothing was sent; the exception has been logged.
  }
}

int AuthASCJNIDozade::DoExportTagsForFrame(int nextCharacterId, bool firstFrameOnly) {
  const jint next = m_env->CallStaticIntMethod(m_bind.batchCompiler, m_bind.exportTagsForFrame, nextCharacterId,
                                               firstFrameOnly ? JNI_TRUE : JNI_FALSE);
  // After an exception the given id is returned, so numbering goes on from the same place: a start
  // at 12 that fails answers 12.
  return ExceptionRaised("exportTagsForFrame") ? nextCharacterId : next;
}

int AuthASCJNIDozade::DoExportTagsForClass(int nextCharacterId, const char* className) {
  try {
    Local name(*this, NewText(className));
    const jint next =
        m_env->CallStaticIntMethod(m_bind.batchCompiler, m_bind.exportTagsForClass, nextCharacterId, name.Get());
    // The compiler throws when the class's tags cannot go into the movie;
    // its message says why.
    std::string why;
    // The default label check would only log; passing `why` also brings back the message, and
    // `true` has a memory failure recorded on the driver.
    if (!ExceptionRaised("exportTagsForClass", true, &why))
      return next;
    // ASC_ExportTagsForClass emptied the text before this call, so what ExportFailure returns
    // belongs to this class. A failure to make the name string leaves it empty.
    SetExportFailure(why);
    return nextCharacterId;
  } catch (const Failure&) {
    return nextCharacterId;
  }
}

int AuthASCJNIDozade::DoCleanup() {
  m_env->CallStaticVoidMethod(m_bind.batchCompiler, m_bind.cleanup);
  // `examine` is false, so a memory failure during cleanup is logged but not recorded on the
  // driver.
  return ExceptionRaised("cleanup", false) ? 1 : 0;
}

std::string AuthASCJNIDozade::DoGetInfoForClass(AuthCompilerPlug* mainUnit, const char* className) {
  try {
    // Converts the given unit afresh and leaves m_mainUnit alone, so this works without a build
    // and does not disturb one.
    Local main(*this, ConvertMainPlug(mainUnit));
    if (!main)
      return std::string();
    Local name(*this, NewText(className));
    Local info(*this,
               m_env->CallStaticObjectMethod(m_bind.batchCompiler, m_bind.getInfoForClass, main.Get(), name.Get()));
    Check("getInfoForClass");
    // A Java null with no exception is answered with the same empty text as a failure.
    if (!info)
      return std::string();
    return TextOf(static_cast<jstring>(info.Get()));
  } catch (const Failure&) {
    return std::string();
  }
}

bool AuthASCJNIDozade::DoHasSwcDefinition(const char* className) {
  try {
    Local name(*this, NewText(className));
    const jboolean found =
        m_env->CallStaticBooleanMethod(m_bind.batchCompiler, m_bind.searchForSwcDefinition, name.Get());
    // An exception counts as not found, whatever value the call returned.
    return !ExceptionRaised("searchForSwcDefinition") && found == JNI_TRUE;
  } catch (const Failure&) {
    return false;
  }
}

// ---- Components, live previews, class XML and SWF dumps ---------------------------

int AuthASCJNIDozade::DoAddComponentForExport(const char* className, const char* symbolName,
                                              const char* catalogNamespace, const char* toolTip, const char* iconFile,
                                              const char* livePreviewFile, const char* customUiFile, int value) {
  try {
    // Empty texts are sent as empty strings.
    Local a(*this, NewText(className)), b(*this, NewText(symbolName)), c(*this, NewText(catalogNamespace)),
        d(*this, NewText(toolTip)), e(*this, NewText(iconFile)), f(*this, NewText(livePreviewFile)),
        g(*this, NewText(customUiFile));
    // JNI takes these arguments through an ellipsis, so their number and types are not checked:
    // they must be seven strings and one int, as in the bound descriptor. That is why Get is
    // called on each Local and the value is cast to jint.
    m_env->CallStaticVoidMethod(m_bind.batchCompiler, m_bind.addComponentForExport, a.Get(), b.Get(), c.Get(), d.Get(),
                                e.Get(), f.Get(), g.Get(), static_cast<jint>(value));
    return ExceptionRaised("addComponentForExport") ? 1 : 0;
  } catch (const Failure&) {
    return 1;
  }
}

int AuthASCJNIDozade::DoExportSwc(const char* swcPath) {
  try {
    Local path(*this, NewText(swcPath));
    m_env->CallStaticVoidMethod(m_bind.batchCompiler, m_bind.exportSwc, path.Get());
    // Tested while `path` still lives, as its release would clear the exception.
    return ExceptionRaised("exportSwc") ? 1 : 0;
  } catch (const Failure&) {
    return 1;
  }
}

std::string AuthASCJNIDozade::FinishLink(jbyteArray linked, std::vector<uint8_t>& bytes) {
  bytes.clear();
  // Takes over `linked`, so the callers must not delete it. It is to be called right after the
  // link, whose exception may still be pending: the Check below is the first to look for it.
  Local array(*this, linked);
  Check("linking a live preview");
  // No array and no exception gives an empty answer without a Failure, and `bytes` stays empty.
  if (!array)
    return std::string();
  const jsize length = m_env->GetArrayLength(linked);
  ExceptionRaised("linking a live preview", false);
  // The length is bounded before anything is copied, so an oversized movie costs no memory on this
  // side.
  if (length < 0 || static_cast<size_t>(length) > kMaxLivePreviewBytes)
    throw Failure{1};
  jbyte* elements = m_env->GetByteArrayElements(linked, nullptr);
  if (ExceptionRaised("linking a live preview", false) || !elements)
    throw Failure{1};
  // Copied into the caller's vector, so the Java array can be released straight away.
  bytes.assign(reinterpret_cast<const uint8_t*>(elements), reinterpret_cast<const uint8_t*>(elements) + length);
  m_env->ReleaseByteArrayElements(linked, elements, 0);
  ExceptionRaised("linking a live preview", false);
  jobject xml = nullptr;
  {
    Call call(*this);
    // The method takes no arguments, so its answer can only rest on what the link just made left
    // in the Java class; it must follow that link directly.
    xml = m_env->CallStaticObjectMethod(m_bind.livePreviewLinker, m_bind.getLivePreviewXml);
  }
  Local text(*this, xml);
  Check("getLivePreviewXml");
  if (!text)
    throw Failure{1};
  return TextOf(static_cast<jstring>(text.Get()));
}

std::string AuthASCJNIDozade::DoLinkLivePreviewForClassFromSwc(const char* swcKey, const char* className,
                                                              std::vector<uint8_t>& bytes) {
  try {
    Local key(*this, NewText(swcKey));
    Local name(*this, NewText(className));
    // The exception is not tested here, because FinishLink does it first. `key` and `name` stay
    // alive until then, so their release cannot clear it.
    auto linked = static_cast<jbyteArray>(
        m_env->CallStaticObjectMethod(m_bind.livePreviewLinker, m_bind.linkForClassFromSwc, key.Get(), name.Get()));
    return FinishLink(linked, bytes);
  } catch (const Failure&) {
    // FinishLink may fail after it has copied the movie, for instance when the XML cannot be
    // fetched; clearing here avoids returning bytes without their XML.
    bytes.clear();
    return std::string();
  }
}

std::string AuthASCJNIDozade::DoLinkLivePreviewFromSwf(const uint8_t* swf, long swfLength,
                                                      std::vector<uint8_t>& bytes) {
  try {
    // A Java array's length is a signed 32-bit number. Where long has 64 bits, a longer movie is
    // refused here instead of being cut short by the cast.
    if (swfLength > 0x7FFFFFFF)
      return std::string();
    const auto length = static_cast<jsize>(swfLength);
    Local input(*this, m_env->NewByteArray(length));
    Check("a live preview's movie");
    if (!input)
      return std::string();
    // An empty movie is sent as an array of length 0; `swf` may be null then, so nothing is
    // copied.
    if (length > 0)
      m_env->SetByteArrayRegion(static_cast<jbyteArray>(input.Get()), 0, length, reinterpret_cast<const jbyte*>(swf));
    Check("a live preview's movie");
    auto linked = static_cast<jbyteArray>(
        m_env->CallStaticObjectMethod(m_bind.livePreviewLinker, m_bind.linkFromSwf, input.Get()));
    return FinishLink(linked, bytes);
  } catch (const Failure&) {
    bytes.clear();
    return std::string();
  }
}

std::string AuthASCJNIDozade::DoGenerateClassXML(const char* className) {
  try {
    Local name(*this, NewText(className));
    Local xml(*this, m_env->CallStaticObjectMethod(m_bind.abcEvaluator, m_bind.generateClassXML, name.Get()));
    // Run before `xml` is read, since its value cannot be relied on after an exception.
    Check("generateClassXML");
    return xml ? TextOf(static_cast<jstring>(xml.Get())) : std::string();
  } catch (const Failure&) {
    return std::string();
  }
}

bool AuthASCJNIDozade::DoDumpSwf(const std::string& swfPath, const std::string& dumpPath) {
  // Looked up at each call and not while binding, so a compiler without this method still starts
  // and only the dump answers false.
  jmethodID dump = m_env->GetStaticMethodID(m_bind.batchCompiler, "dumpSwf", "(Ljava/lang/String;Ljava/lang/String;)V");
  if (ExceptionRaised("dumpSwf", false) || !dump)
    return false;
  const std::u16string from = Utf16(swfPath);
  const std::u16string to = Utf16(dumpPath);
  // Made by hand and not with NewText, which would throw Failure; this method has no try block and
  // answers false itself.
  Local source(*this, m_env->NewString(reinterpret_cast<const jchar*>(from.data()), static_cast<jsize>(from.size())));
  if (ExceptionRaised("dumpSwf", false) || !source)
    return false;
  Local target(*this, m_env->NewString(reinterpret_cast<const jchar*>(to.data()), static_cast<jsize>(to.size())));
  if (ExceptionRaised("dumpSwf", false) || !target)
    return false;
  m_env->CallStaticVoidMethod(m_bind.batchCompiler, dump, source.Get(), target.Get());
  // True says only that Java threw nothing. An exception is logged, without the check for a memory
  // failure.
  return !ExceptionRaised("dumpSwf", false);
}
