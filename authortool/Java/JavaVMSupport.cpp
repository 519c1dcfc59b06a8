/*
 * Builds the option table for the process's Java virtual machine, opens libjvm at run time and
 * starts the machine. GetJVM ties the steps together: BuildOptions supplies the class path with
 * the jvm.ini lines or the defaults, FixedOptions is added, and a machine that already runs is
 * looked for before one is created. The outcome is kept in one static Machine, which GetJVM fills,
 * IsRunning reads and Shutdown empties.
 */
#include "Java/JavaVMSupport.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "Preferences/KSPreferences.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"

namespace {

constexpr const char* kDefaultRuntime = "/usr/lib/jvm/default-java";
constexpr const char* kClassPathOption = "-Djava.class.path=";
constexpr const char16_t* kPrefsSection = u"ActionsInspector";
constexpr const char16_t* kHeapKey = u"JVM Max Heap Size";
constexpr int kDefaultHeap = 128;
// A jvm.ini is a few short lines; anything larger is no such file.
constexpr off_t kMaxIniBytes = 64 * 1024;

// After a successful start both pointers are set, otherwise both are null; GetJVM and IsRunning
// take a null in either as not started.
struct Machine {
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
};

Machine& TheMachine() {
  static Machine machine;
  return machine;
}

using CreateJavaVM = jint (*)(JavaVM**, void**, void*);
using GetCreatedJavaVMs = jint (*)(JavaVM**, jsize, jsize*);

// An entry of the runtime's library; null (with the reason) when the
// library or its entry is missing.
void* LoadEntry(const char* name, std::string& why) {
  const std::string library = JavaVMSupport::RuntimeHome() + "/lib/server/libjvm.so";
  // The handle is not closed, because the entry returned below is only good while the library
  // stays loaded.
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = dlerror();
    why = "cannot load " + library + (error ? std::string(": ") + error : std::string());
    return nullptr;
  }
  void* entry = dlsym(handle, name);
  if (!entry)
    why = library + " has no " + name;
  return entry;
}

CreateJavaVM LoadCreateEntry(std::string& why) {
  return reinterpret_cast<CreateJavaVM>(LoadEntry("JNI_CreateJavaVM", why));
}

// A machine that was forgotten still runs (one cannot be made twice in a
// process, and a second try spoils the runtime's record of the first, so it
// is looked for first): its environment for this thread, or null.
JavaVM* TakeRunningMachine(JNIEnv** env) {
  std::string why;
  auto created = reinterpret_cast<GetCreatedJavaVMs>(LoadEntry("JNI_GetCreatedJavaVMs", why));
  JavaVM* vm = nullptr;
  jsize count = 0;
  // On a first start count comes back as 0, and the null sends GetJVM on to create a machine.
  if (!created || created(&vm, 1, &count) != JNI_OK || count < 1 || !vm)
    return nullptr;
  void* found = nullptr;
  // GetEnv fails on a thread the machine does not know yet, and attaching then supplies the
  // environment. On an attached thread it gives that thread's existing one.
  if (vm->GetEnv(&found, JNI_VERSION_1_6) != JNI_OK && vm->AttachCurrentThread(&found, nullptr) != JNI_OK)
    return nullptr;
  *env = static_cast<JNIEnv*>(found);
  return *env ? vm : nullptr;
}

}  // namespace

std::string JavaVMSupport::RuntimeHome() {
  const char* home = std::getenv("JAVA_HOME");
  // An empty JAVA_HOME counts as unset here, although initJavaEnvValues leaves it in place.
  return home && *home ? std::string(home) : std::string(kDefaultRuntime);
}

void JavaVMSupport::initJavaEnvValues() {
  if (std::getenv("JAVA_HOME"))
    return;
  const std::string home = kDefaultRuntime;
  setenv("JAVA_HOME", home.c_str(), 1);
  const char* path = std::getenv("PATH");
  // The new value is built before setenv replaces the string that path points to. Without a PATH
  // no colon is added, since an empty entry would mean the current folder. "/usr/bin:/bin" becomes
  // "/usr/lib/jvm/default-java/bin:/usr/bin:/bin".
  const std::string tools = home + "/bin" + (path ? std::string(":") + path : std::string());
  setenv("PATH", tools.c_str(), 1);
}

std::vector<std::string> JavaVMSupport::SplitIniLines(const uint8_t* bytes, size_t length) {
  std::vector<std::string> lines;
  if (!bytes)
    return lines;
  // The length is capped at 2^30 so that it fits an int, and the mark's size is then held to the
  // length so that i starts inside the text.
  const size_t bom = static_cast<size_t>(
      SketchUtilities::GetBOMSize(bytes, static_cast<int>(std::min<size_t>(length, 1u << 30))));
  size_t i = std::min(bom, length);
  while (i < length) {
    while (i < length && (bytes[i] == '\r' || bytes[i] == '\n'))
      ++i;
    const size_t start = i;
    while (i < length && bytes[i] != '\r' && bytes[i] != '\n')
      ++i;
    if (i == start)
      continue;
    // One place of the 20 is kept for the class path, so the check trips when a further option
    // turns up after 19 are stored. Blank lines never get this far and use up no place.
    if (lines.size() + 1 >= static_cast<size_t>(kMaxOptions)) {
      std::cerr << "jvm.ini: only the first " << (kMaxOptions - 1) << " options are used\n";
      break;
    }
    lines.emplace_back(reinterpret_cast<const char*>(bytes + start), i - start);
  }
  return lines;
}

bool JavaVMSupport::ReadIni(const std::string& path, std::vector<std::string>& options, std::string* why) {
  options.clear();
  auto fail = [&](const std::string& reason) {
    if (why)
      *why = reason;
    return false;
  };
  if (path.empty())
    return fail("no configuration folder");
  // O_NOFOLLOW: a link is no file of the user's own; O_NONBLOCK: opening a
  // pipe placed there must not wait. What was opened is then checked.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return fail(errno == ENOENT ? "absent" : std::string("cannot open: ") + std::strerror(errno));
  struct stat info = {};
  bool ok = fstat(fd, &info) == 0;
  std::string reason;
  if (!ok)
    reason = "cannot read its status";
  else if (!S_ISREG(info.st_mode))
    reason = "not a regular file", ok = false;
  else if (info.st_uid != geteuid())
    reason = "not the user's own file", ok = false;
  else if (info.st_mode & (S_IWGRP | S_IWOTH))
    reason = "writable by others", ok = false;
  else if (info.st_size > kMaxIniBytes)
    reason = "too large", ok = false;
  std::string bytes;
  if (ok) {
    // The size was checked above, so at most 65536 bytes are allocated. A file that shrinks
    // meanwhile makes read return 0 early, and the count below then rejects it.
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        break;
      got += static_cast<size_t>(n);
    }
    // A file that can't be read whole counts as absent.
    if (got != bytes.size())
      reason = "cannot be read whole", ok = false;
  }
  close(fd);
  if (!ok) {
    std::cerr << "jvm.ini is not used (" << reason << "): " << path << "\n";
    return fail(reason);
  }
  options = SplitIniLines(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return true;
}

std::string JavaVMSupport::IniPath() {
  const CString folder = SketchUtilities::GetConfigurationPath("$$$/private/IDS_ACTIONSCRIPT3_DIR=ActionScript 3.0",
                                                               false, SketchUtilities::kUserConfig);
  if (folder.IsEmpty())
    return std::string();
  std::string path = folder.ToUtf8();
  if (path.back() != '/')
    path += '/';
  return path + "jvm.ini";
}

std::vector<std::string> JavaVMSupport::BuildOptions(const CString* classPath) {
  std::vector<std::string> options;
  options.push_back(std::string(kClassPathOption) + (classPath ? classPath->ToUtf8() : std::string()));
  std::vector<std::string> lines;
  // A file that is read but holds only line breaks gives true with no lines, hence the second
  // test. A single line is enough to drop the defaults below, headless included.
  if (ReadIni(IniPath(), lines) && !lines.empty()) {
    options.insert(options.end(), lines.begin(), lines.end());
    return options;
  }
  options.push_back("-Djava.awt.headless=true");
  int heap = kestoprocore::KSPreferences::GetProfileInt(kPrefsSection, kHeapKey, 0);
  // 0 stands for no stored value, and writing 128 back makes the default visible in the
  // preferences. A stored 300 gives -Xmx300m; a negative value leaves the heap to the runtime.
  if (heap == 0) {
    kestoprocore::KSPreferences::WriteProfileInt(kPrefsSection, kHeapKey, kDefaultHeap);
    heap = kDefaultHeap;
  }
  if (heap > 0)
    options.push_back("-Xmx" + std::to_string(heap) + "m");
  return options;
}

std::vector<std::string> JavaVMSupport::FixedOptions() {
  return {"-Dfile.encoding=UTF-8", "-Dsun.jnu.encoding=UTF-8", "-Xrs"};
}

JavaVM* JavaVMSupport::GetJVM(JNIEnv** env, const CString* classPath) {
  Machine& machine = TheMachine();
  if (machine.vm && machine.env) {
    if (env)
      *env = machine.env;
    return machine.vm;
  }
  // The options of the table, then the program's own, which a line of the
  // user's file may still override (a later option wins).
  std::vector<std::string> options = BuildOptions(classPath);
  const std::vector<std::string> fixed = FixedOptions();
  // BuildOptions puts the class path first in every case, so begin() + 1 exists. With 19 lines in
  // jvm.ini the table comes to 1 + 3 + 19 = 23 entries, as kMaxOptions does not count these three.
  options.insert(options.begin() + 1, fixed.begin(), fixed.end());
  std::vector<JavaVMOption> table(options.size());
  for (size_t i = 0; i < options.size(); ++i) {
    // The table borrows the strings' own buffers, so options must not change or go away before the
    // create call returns.
    table[i].optionString = options[i].data();
    table[i].extraInfo = nullptr;
  }
  JavaVMInitArgs arguments = {};
  arguments.version = JNI_VERSION_1_6;
  arguments.nOptions = static_cast<jint>(table.size());
  arguments.options = table.data();
  arguments.ignoreUnrecognized = JNI_TRUE;

  std::string why;
  jint result = -1;
  JavaVM* vm = nullptr;
  JNIEnv* created = nullptr;
  // This comes after BuildOptions, so the file is read and the heap preference may be written even
  // when a running machine is taken, whose options stay as they were.
  vm = TakeRunningMachine(&created);
  if (vm) {
    result = JNI_OK;
  } else {
    if (CreateJavaVM create = LoadCreateEntry(why))
      result = create(&vm, reinterpret_cast<void**>(&created), &arguments);
  }
  // A library or entry that is missing leaves result at -1 with the reason in why; a failed create
  // leaves why empty, so its code is reported.
  if (result < 0) {
    if (why.empty())
      why = "the runtime could not start (" + std::to_string(result) + ")";
    std::cerr << "Java virtual machine: " << why << "\n";
    vm = nullptr;
    created = nullptr;
  }
  // A failure stores nulls, so the next GetJVM goes through the whole start again and picks up a
  // changed jvm.ini or JAVA_HOME.
  machine.vm = vm;
  machine.env = created;
  if (env)
    *env = created;
  return vm;
}

bool JavaVMSupport::IsRunning() {
  const Machine& machine = TheMachine();
  return machine.vm && machine.env;
}

// DestroyJavaVM is not called, so global references already handed out stay valid.
void JavaVMSupport::Shutdown() { TheMachine() = Machine(); }

// The local reference is dropped at once, as native code that never returns to Java would keep it.
// The caller owns the global one and ends it with DeleteGlobalRef.
jclass JavaVMSupport::GetGlobalClassRef(JNIEnv* env, const char* className) {
  if (!env || !className)
    return nullptr;
  jclass local = env->FindClass(className);
  if (!local)
    return nullptr;
  auto global = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  return global;
}

bool JavaVMSupport::ReadBytes(JNIEnv* env, jbyteArray array,
                              const std::function<void(const unsigned char* bytes, size_t length)>& use) {
  if (!env || !array)
    return false;
  const auto cleared = [env] {
    if (!env->ExceptionCheck())
      return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
  };
  const jsize length = env->GetArrayLength(array);
  if (cleared() || length < 0)
    return false;
  jbyte* bytes = env->GetByteArrayElements(array, nullptr);
  if (cleared() || !bytes)
    return false;
  use(reinterpret_cast<const unsigned char*>(bytes), static_cast<size_t>(length));
  // JNI_ABORT frees the buffer without copying it back, so the Java array stays as it was. The
  // pointer given to use is invalid from here on.
  env->ReleaseByteArrayElements(array, bytes, JNI_ABORT);
  cleared();
  return true;
}

namespace SketchUtilities {

CString GetJavaClassPath() {
  const CString as3 =
      GetConfigurationPath("$$$/private/IDS_ACTIONSCRIPT3_DIR=ActionScript 3.0", false, kAppConfig);
  const CString codeModel = GetConfigurationPath("$$$/private/IDS_CODEMODEL=CodeModel", false, kAppConfig);
  std::vector<CString> entries;
  if (!as3.IsEmpty()) {
    // Names are appended directly, so the folder has to arrive with its trailing slash. The
    // archives are listed besides bin itself because a folder on a class path covers loose
    // classes, not the jars in it.
    const CString bin = as3 + u"bin/";
    entries.push_back(bin);
    entries.push_back(bin + u"asc_authoring.jar");
    entries.push_back(bin + u"vrex_authoring.jar");
  }
  if (!codeModel.IsEmpty())
    for (const char16_t* jar : {u"commands.jar", u"org.apache.vozod.framework-1.8.1.jar", u"codemodel_host.jar"})
      entries.push_back(codeModel + jar);
  CString path;
  for (const CString& entry : entries) {
    if (!path.IsEmpty())
      path += u":";
    path += entry;
  }
  return path;
}

JavaVM* GetJVM(JNIEnv** env) {
  // The null class path does no harm here: with a running machine GetJVM returns before it builds
  // options.
  if (JavaVMSupport::IsRunning())
    return JavaVMSupport::GetJVM(env, nullptr);
  const CString classPath = GetJavaClassPath();
  return JavaVMSupport::GetJVM(env, &classPath);
}

}  // namespace SketchUtilities
