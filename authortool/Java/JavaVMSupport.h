// The one Java virtual machine of the process, shared by every service the
// program hosts in Java (the ActionScript 3 compiler first).
//
// The machine is loaded at run time: libjvm is never linked, but opened
// from the runtime's home folder ($JAVA_HOME, else the system's default
// runtime) and started through its JNI_CreateJavaVM entry with JNI 1.6.
// Without a runtime the program runs as before: GetJVM answers null and the
// services report that Java could not start.
//
// The options come from the user's "jvm.ini" (one option a line, in the
// user configuration's "ActionScript 3.0" folder) or, when it gives none,
// from defaults: headless, and the heap of the preference "JVM Max Heap
// Size" ("ActionsInspector"; 128 MB when none is set, none when negative).
// The file runs options inside the program, so only a regular file of the
// user's own that nobody else may write is read, and at most 19 lines of
// it. The machine always gets two options of the program's besides: file
// texts in UTF-8 (the program never changes its locale while threads run)
// and the process's signals left to the program (-Xrs).
//
// Main thread only; the environment handle handed out is that thread's.
#pragma once

#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mivrel/String.h"

class JavaVMSupport {
 public:
  // The most options the machine starts with: the class path and at most
  // this many less one lines of jvm.ini.
  static constexpr int kMaxOptions = 20;

  // Points JAVA_HOME at the runtime and puts its tools first on PATH, unless
  // the user set JAVA_HOME (even empty). Called at start-up before any
  // thread runs: changing the environment beside running threads is a race.
  static void initJavaEnvValues();
  // The machine, started on first use with the class path (UTF-16, ":"
  // separated; none: just the prefix); null when it can't be started. The
  // environment handle goes to `env` when one is given (null on failure).
  // Once started, later calls return it as it is.
  static JavaVM* GetJVM(JNIEnv** env, const CString* classPath);
  // The machine has been started (and not forgotten).
  static bool IsRunning();
  // Forgets the machine (it lives until the process ends: a later GetJVM
  // takes it again, with the options it was started with).
  static void Shutdown();
  // A global reference to the class of the internal name, or null (a
  // pending exception of the look-up is left to the caller).
  static jclass GetGlobalClassRef(JNIEnv* env, const char* className);
  // Hands the bytes of a Java byte array to `use` and lets them go unchanged;
  // false (and `use` not called) for a null array or when reading it raised
  // an exception, which is described and cleared, as is one raised after.
  static bool ReadBytes(JNIEnv* env, jbyteArray array,
                        const std::function<void(const unsigned char* bytes, size_t length)>& use);

  // ---- The pieces, for tests ---------------------------------------------
  // The runtime's home folder: $JAVA_HOME when set and not empty, else the
  // system's default runtime.
  static std::string RuntimeHome();
  // The option table for the class path: the class path option, then the
  // lines of jvm.ini, or the defaults when it gives none (the heap
  // preference is read, and 128 written when it is 0).
  static std::vector<std::string> BuildOptions(const CString* classPath);
  // The options of a jvm.ini text: a UTF-8 byte order mark dropped, every
  // run of characters other than CR and LF one option, at most
  // kMaxOptions - 1 of them.
  static std::vector<std::string> SplitIniLines(const uint8_t* bytes, size_t length);
  // Reads the file's options; false when it is absent, unreadable, not a
  // regular file of the user's own, writable by others, or too large.
  static bool ReadIni(const std::string& path, std::vector<std::string>& options, std::string* why = nullptr);
  // The path of the user's jvm.ini (empty when the folder is unknown).
  static std::string IniPath();
  // The options the program adds to every start, after the class path.
  static std::vector<std::string> FixedOptions();
};

namespace SketchUtilities {
// The process's Java virtual machine, started on first use with the
// program's Java class path; null when it can't be started.
JavaVM* GetJVM(JNIEnv** env);
// The program's Java class path: the "bin" folder of the application's
// "ActionScript 3.0" configuration folder and its archives, then the code
// model's archives, joined with ":".
CString GetJavaClassPath();
}  // namespace SketchUtilities
