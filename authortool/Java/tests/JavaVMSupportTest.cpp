/*
 * Exercises the option table, the rules for reading jvm.ini, the environment set-up and a real
 * start of the runtime. WriteIni writes to the path that BuildOptions reads and StoredHeap reads
 * the preference it writes, so the tests work on the configuration folder and preferences
 * themselves. File, heap and environment variables outlast a test within a process, and several
 * expectations count on no other test's heap being stored. Only the test that starts the machine
 * needs an installed runtime.
 */
#include "Java/JavaVMSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Preferences/KSPreferences.h"
#include "testing/Sanitizers.h"

namespace {

namespace fs = std::filesystem;
using kestoprocore::KSPreferences;
using Options = std::vector<std::string>;

const CString kClassPath(u"/opt/a.jar:/opt/b.jar");
const std::string kClassPathOption = "-Djava.class.path=/opt/a.jar:/opt/b.jar";

using kestotest::UnderSanitizer;

// Replaces whatever stands at the path. Removing it first matters when that is a link, which would
// be written through, or a pipe, on which opening for writing would wait.
void WriteIni(const std::string& bytes, fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
  const fs::path path = JavaVMSupport::IniPath();
  fs::create_directories(path.parent_path());
  fs::remove(path);
  std::ofstream(path, std::ios::binary) << bytes;
  // The mode is set explicitly because the umask shapes the one given at creation: a umask of 002
  // would leave the file writable by its group, and ReadIni would refuse it.
  fs::permissions(path, perms);
}

// 0 is the fallback for a missing value, so it reads the same as a stored 0; BuildOptions treats
// the two alike as well.
int StoredHeap() { return KSPreferences::GetProfileInt(u"ActionsInspector", u"JVM Max Heap Size", 0); }

TEST(JavaVMSupport, TheUsersLinesAloneFollowTheClassPath) {
  // The line asks for the same 128 MB as the default, so the absent headless option and the
  // untouched preference are what show that the file was used.
  WriteIni("-Xmx128m");
  EXPECT_EQ(JavaVMSupport::BuildOptions(&kClassPath), (Options{kClassPathOption, "-Xmx128m"}));
  EXPECT_EQ(StoredHeap(), 0) << "the preference is not touched when the file gives options";
}

TEST(JavaVMSupport, WithoutLinesTheDefaultsAreHeadlessAndTheStoredHeap) {
  struct Case {
    const char* name;
    bool file;
    std::string text;
    int stored;  // 0: none stored
    Options expected;
    int storedAfter;
  };
  // The four line-break bytes of the second case make a readable file with no options, which has
  // to end in the defaults just like no file. With -1 stored, neither -Xmx is added nor the
  // preference rewritten.
  const Case cases[] = {
      {"no file", false, "", 0, {kClassPathOption, "-Djava.awt.headless=true", "-Xmx128m"}, 128},
      {"blank lines", true, "\r\n\n\r", 0, {kClassPathOption, "-Djava.awt.headless=true", "-Xmx128m"}, 128},
      {"a heap of 300", true, "", 300, {kClassPathOption, "-Djava.awt.headless=true", "-Xmx300m"}, 300},
      {"no heap option", true, "", -1, {kClassPathOption, "-Djava.awt.headless=true"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's file, so that a case without one really has none.
    fs::remove(JavaVMSupport::IniPath());
    if (c.file)
      WriteIni(c.text);
    KSPreferences::WriteProfileInt(u"ActionsInspector", u"JVM Max Heap Size", c.stored);
    EXPECT_EQ(JavaVMSupport::BuildOptions(&kClassPath), c.expected);
    EXPECT_EQ(StoredHeap(), c.storedAfter);
  }
  fs::remove(JavaVMSupport::IniPath());
  EXPECT_EQ(JavaVMSupport::BuildOptions(nullptr)[0], "-Djava.class.path=") << "just the prefix without a class path";
}

TEST(JavaVMSupport, LineEndsOfEveryKindAndAByteOrderMarkGiveTheSameOptions) {
  const Options expected = {"-Xmx64m", "-Dkesto.a=b c", "-verbose:gc"};
  // CR LF counts as one break and the blank line in the third text adds nothing, because a run of
  // line-break characters is skipped as a whole.
  for (const std::string& text : {std::string("-Xmx64m\r\n-Dkesto.a=b c\r\n-verbose:gc\r\n"),
                                  std::string("-Xmx64m\r-Dkesto.a=b c\r-verbose:gc"),
                                  std::string("-Xmx64m\n\n-Dkesto.a=b c\n-verbose:gc\n"),
                                  std::string("\xEF\xBB\xBF-Xmx64m\n-Dkesto.a=b c\n-verbose:gc")}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(JavaVMSupport::SplitIniLines(reinterpret_cast<const uint8_t*>(text.data()), text.size()), expected);
  }
  // Bytes pass as they are: no trimming, no comments.
  const std::string raw = " -Xss1m \n# not a comment\n";
  EXPECT_EQ(JavaVMSupport::SplitIniLines(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()),
            (Options{" -Xss1m ", "# not a comment"}));
  EXPECT_TRUE(JavaVMSupport::SplitIniLines(nullptr, 4).empty());
}

TEST(JavaVMSupport, AtMostNineteenLinesOfTheFileAreUsed) {
  std::string text;
  for (int i = 0; i < 25; ++i)
    text += "-Dkesto.line" + std::to_string(i) + "=1\n";
  WriteIni(text);
  const Options options = JavaVMSupport::BuildOptions(&kClassPath);
  // Of line0 to line24 the first 19 are kept, and the class path in front makes 20, so index 19
  // holds line18. The three fixed options are missing here because GetJVM adds them, not
  // BuildOptions.
  ASSERT_EQ(options.size(), 20u);
  EXPECT_EQ(options[19], "-Dkesto.line18=1");
}

// The file runs options inside the program: only the user's own regular
// file that nobody else may write counts; any other gives the defaults.
TEST(JavaVMSupport, AFileOthersMayWriteOrThatIsNoPlainFileOfTheUsersIsNotRead) {
  const Options defaults = {kClassPathOption, "-Djava.awt.headless=true", "-Xmx128m"};
  const fs::path path = JavaVMSupport::IniPath();
  std::string why;
  Options lines;

  // The file holds a line that would show up in the options if it were read, so getting the
  // defaults proves the refusal.
  WriteIni("-Xmx1m", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write);
  EXPECT_EQ(JavaVMSupport::BuildOptions(&kClassPath), defaults);
  EXPECT_FALSE(JavaVMSupport::ReadIni(path, lines, &why));
  EXPECT_EQ(why, "writable by others");

  WriteIni("-Xmx1m", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_write);
  EXPECT_EQ(JavaVMSupport::BuildOptions(&kClassPath), defaults);

  // A link to a file of the user's own is still no file of its own there.
  const fs::path target = path.parent_path() / "elsewhere.ini";
  std::ofstream(target) << "-Xmx1m";
  // The target would pass the checks on type, owner and mode by itself, so only the refusal to
  // follow links keeps it out.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  fs::remove(path);
  fs::create_symlink(target, path);
  EXPECT_EQ(JavaVMSupport::BuildOptions(&kClassPath), defaults);

  // A pipe does not make the start wait.
  fs::remove(path);
  // Nothing has the pipe open for writing, so a plain open for reading would block here; with
  // O_NONBLOCK it succeeds and the type check gives the reason.
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_FALSE(JavaVMSupport::ReadIni(path, lines, &why));
  EXPECT_EQ(why, "not a regular file");

  fs::remove(path);
  // A folder can be opened for reading too, so it is again the type check that turns it down.
  fs::create_directories(path);
  EXPECT_EQ(JavaVMSupport::BuildOptions(&kClassPath), defaults);
  fs::remove(path);

  // Giving a file to another user takes root. Root can still open it, so ReadIni gets as far as
  // comparing the owner.
  if (geteuid() == 0) {
    WriteIni("-Xmx1m");
    ASSERT_EQ(chown(path.c_str(), 4242, 4242), 0);
    EXPECT_FALSE(JavaVMSupport::ReadIni(path, lines, &why));
    EXPECT_EQ(why, "not the user's own file");
  }
  // 70 * 1024 is 71680 bytes, above the limit of 65536.
  WriteIni(std::string(70 * 1024, 'x'));
  EXPECT_FALSE(JavaVMSupport::ReadIni(path, lines, &why));
  EXPECT_EQ(why, "too large");
}

TEST(JavaVMSupport, TheUsersJavaHomeIsKeptOtherwiseTheRuntimeComesFirst) {
  setenv("PATH", "/usr/bin:/bin", 1);
  setenv("JAVA_HOME", "/opt/my-java", 1);
  JavaVMSupport::initJavaEnvValues();
  EXPECT_STREQ(getenv("JAVA_HOME"), "/opt/my-java");
  EXPECT_STREQ(getenv("PATH"), "/usr/bin:/bin");
  EXPECT_EQ(JavaVMSupport::RuntimeHome(), "/opt/my-java");

  setenv("JAVA_HOME", "", 1);
  JavaVMSupport::initJavaEnvValues();
  EXPECT_STREQ(getenv("JAVA_HOME"), "") << "set, even empty, it stays";
  EXPECT_EQ(JavaVMSupport::RuntimeHome(), "/usr/lib/jvm/default-java");

  unsetenv("JAVA_HOME");
  JavaVMSupport::initJavaEnvValues();
  EXPECT_STREQ(getenv("JAVA_HOME"), "/usr/lib/jvm/default-java");
  // The two earlier calls left PATH alone, so the tools' folder stands in front of the value set
  // at the top.
  EXPECT_STREQ(getenv("PATH"), "/usr/lib/jvm/default-java/bin:/usr/bin:/bin");
}

TEST(JavaVMSupport, AMissingRuntimeStartsNothingAndALaterTryReadsTheFileAgain) {
  setenv("JAVA_HOME", "/nonexistent/java", 1);
  // A non-null start value, never dereferenced, so that the null below shows GetJVM wrote to it.
  JNIEnv* env = reinterpret_cast<JNIEnv*>(1);
  EXPECT_EQ(JavaVMSupport::GetJVM(&env, &kClassPath), nullptr);
  EXPECT_EQ(env, nullptr);
  EXPECT_FALSE(JavaVMSupport::IsRunning());
  // The options are built before the library is opened, so the default heap is stored even though
  // nothing starts.
  EXPECT_EQ(StoredHeap(), 128) << "the defaults were taken";
  WriteIni("-Xmx32m");
  EXPECT_EQ(JavaVMSupport::GetJVM(&env, &kClassPath), nullptr);
  // The failed start stored no machine, so the second GetJVM built its options anew; this shows
  // what they are with the file now in place.
  EXPECT_EQ(JavaVMSupport::BuildOptions(&kClassPath), (Options{kClassPathOption, "-Xmx32m"}));
}

// One machine per process: this test starts the real runtime.
TEST(JavaVMSupport, TheRuntimeStartsOnceAndLaterCallsShareIt) {
  if (UnderSanitizer())
    GTEST_SKIP() << "the runtime's signal handling and the sanitizers do not mix";
  unsetenv("JAVA_HOME");
  // C3 A9 is the UTF-8 form of U+00E9, so the property read back below matches only if the runtime
  // decoded the option as UTF-8.
  WriteIni("-Xmx64m\n-Dkesto.test=\xC3\xA9t\xC3\xA9\n");
  JNIEnv* env = nullptr;
  JavaVM* vm = JavaVMSupport::GetJVM(&env, &kClassPath);
  ASSERT_NE(vm, nullptr);
  ASSERT_NE(env, nullptr);
  EXPECT_TRUE(JavaVMSupport::IsRunning());
  // The user's line reached the machine, in UTF-8.
  jclass system = env->FindClass("java/lang/System");
  ASSERT_NE(system, nullptr);
  jmethodID getProperty = env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
  auto property = [&](const char* name) {
    jstring key = env->NewStringUTF(name);
    auto value = static_cast<jstring>(env->CallStaticObjectMethod(system, getProperty, key));
    std::u16string text;
    // A property that is not set comes back as null and leaves the text empty, which the headless
    // check below relies on.
    if (value) {
      const jchar* chars = env->GetStringChars(value, nullptr);
      text.assign(reinterpret_cast<const char16_t*>(chars), env->GetStringLength(value));
      env->ReleaseStringChars(value, chars);
    }
    return text;
  };
  EXPECT_EQ(property("kesto.test"), u"\u00e9t\u00e9");
  EXPECT_EQ(property("java.class.path"), u"/opt/a.jar:/opt/b.jar");
  EXPECT_EQ(property("file.encoding"), u"UTF-8");
  EXPECT_EQ(property("java.awt.headless"), u"") << "the file's lines replace the defaults";

  // A second call changes nothing: the file is not read again.
  fs::remove(JavaVMSupport::IniPath());
  JNIEnv* again = nullptr;
  // The null class path and the removed file would give a different table, but GetJVM returns the
  // stored pair before building one.
  EXPECT_EQ(JavaVMSupport::GetJVM(&again, nullptr), vm);
  EXPECT_EQ(again, env);
  EXPECT_EQ(SketchUtilities::GetJVM(&again), vm);

  jclass global = JavaVMSupport::GetGlobalClassRef(env, "java/lang/String");
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(env->GetObjectRefType(global), JNIGlobalRefType);
  EXPECT_EQ(JavaVMSupport::GetGlobalClassRef(env, "no/such/Class"), nullptr);
  EXPECT_TRUE(env->ExceptionCheck()) << "the look-up's exception is left to the caller";
  // The exception has to go before the test makes further JNI calls, most of which are not allowed
  // while one is pending.
  env->ExceptionClear();
  EXPECT_EQ(JavaVMSupport::GetGlobalClassRef(nullptr, "java/lang/String"), nullptr);
  env->DeleteGlobalRef(global);

  JavaVMSupport::Shutdown();
  EXPECT_FALSE(JavaVMSupport::IsRunning());
  // The forgotten machine still runs; it is taken again.
  JNIEnv* later = nullptr;
  EXPECT_EQ(JavaVMSupport::GetJVM(&later, &kClassPath), vm);
  // The thread is still attached, so GetEnv finds the same environment and no second attachment is
  // made.
  EXPECT_EQ(later, env);
  EXPECT_TRUE(JavaVMSupport::IsRunning());
  JavaVMSupport::Shutdown();
}

TEST(JavaVMSupport, TheClassPathNamesTheArchivesOfTheConfigurationFolders) {
  const std::string path = SketchUtilities::GetJavaClassPath().ToUtf8();
  const std::string as3 = "/Common/Configuration/ActionScript 3.0/bin/";
  // The colon right after the slash shows that the bin folder is an entry of its own, not just the
  // start of the archives' paths.
  EXPECT_NE(path.find(as3 + ":"), std::string::npos) << path;
  EXPECT_NE(path.find(as3 + "asc_authoring.jar:"), std::string::npos) << path;
  EXPECT_NE(path.find(as3 + "vrex_authoring.jar:"), std::string::npos) << path;
  // No colon is expected here, as this archive is the last entry.
  EXPECT_NE(path.find("/Common/Configuration/CodeModel/codemodel_host.jar"), std::string::npos) << path;
}

}  // namespace
