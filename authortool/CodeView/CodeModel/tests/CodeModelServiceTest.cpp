// The code-model service through JNI, each case with a virtual machine of
// its own (ctest runs every case in its own process): the 21 methods bound
// by name and signature, nothing sent before start, the arguments as they
// cross, the answers handed to the manager (none keeps the result, an
// empty one clears it), a Java exception cleared and reported as no answer,
// and a service class that lacks a method making no connection.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CodeView/CodeModel/CodeModelJNIDozade.h"
#include "CodeView/CodeModel/CodeModelManager.h"
#include "Java/JavaVMSupport.h"
#include "Preferences/KSPreferences.h"
#include "revozodod/UTF.h"

namespace {

using kestoauth::CodeModelJNIDozade;
using kestoauth::CodeModelManager;

JNIEnv* StartMachine(const char* jar)
{
    JNIEnv* env = nullptr;
    const CString classPath(std::u16string(jar, jar + std::char_traits<char>::length(jar)).c_str());
    if (!JavaVMSupport::GetJVM(&env, &classPath))
        return nullptr;
    return env;
}

// The text a static method of the recording service without arguments
// answers, as UTF-16 ("(none)" for none).
std::u16string StaticText(JNIEnv* env, const char* name)
{
    jclass type = env->FindClass(CodeModelJNIDozade::kClassName);
    jmethodID m = type ? env->GetStaticMethodID(type, name, "()Ljava/lang/String;") : nullptr;
    auto s = m ? static_cast<jstring>(env->CallStaticObjectMethod(type, m)) : nullptr;
    if (!s)
        return u"(none)";
    const jchar* chars = env->GetStringChars(s, nullptr);
    std::u16string out(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(env->GetStringLength(s)));
    env->ReleaseStringChars(s, chars);
    return out;
}

// Calls a static method of the recording service.
std::string Static(JNIEnv* env, const char* name, const char* a = nullptr, const char* b = nullptr)
{
    jclass type = env->FindClass(CodeModelJNIDozade::kClassName);
    if (!type)
        return "(no class)";
    std::string out;
    if (std::string(name) == "takeCalls") {
        out = revozodod::utility::UTF16to8(StaticText(env, name));
    } else if (std::string(name) == "answer") {
        jmethodID m = env->GetStaticMethodID(type, name, "(Ljava/lang/String;Ljava/lang/String;)V");
        env->CallStaticVoidMethod(type, m, env->NewStringUTF(a), b ? env->NewStringUTF(b) : nullptr);
    } else {
        jmethodID m = env->GetStaticMethodID(type, name, "(Ljava/lang/String;)V");
        env->CallStaticVoidMethod(type, m, env->NewStringUTF(a));
    }
    return out;
}

std::string Completion()
{
    std::string out;
    CodeModelManager::Instance()->GetCompletionProposals(out);
    return out;
}

TEST(CodeModelService, CallsCrossToTheServiceAndAnswersReachTheManager)
{
    JNIEnv* env = StartMachine(KESTO_CM_RECORDING_JAR);
    ASSERT_TRUE(env);
    JavaVM* vm = nullptr;
    env->GetJavaVM(&vm);
    CodeModelJNIDozade service;
    ASSERT_TRUE(service.Init(vm, env));
    EXPECT_TRUE(service.Init(vm, env)) << "a second Init changes nothing";
    EXPECT_EQ(Static(env, "takeCalls"), "<init>()");

    // Nothing goes before start; start's false result still starts.
    EXPECT_FALSE(service.LoadProject(u"/w/d.ksa", u"lib:/q/;"));
    EXPECT_FALSE(service.LookupCompletionProposals(u"/w/d.ksa.as", "o.", 2, 1));
    EXPECT_FALSE(service.FileCapChanged(5));
    EXPECT_EQ(Static(env, "takeCalls"), "");
    EXPECT_FALSE(service.Start(u"/u/CodeModel/cm-cache", u"/a/CodeModel/", u"", 800));
    EXPECT_TRUE(service.IsStarted());
    EXPECT_TRUE(service.LoadProject(u"/w/d\u00e9.ksa", u"src:/w/src/;lib:/q/;"));
    EXPECT_TRUE(service.OpenFileInProject(u"/w/d.ksa", u"/w/d.ksa.as", 1));
    EXPECT_TRUE(service.OpenFile(u"/w/A.as"));
    EXPECT_TRUE(service.CloseFile(u"/w/A.as"));
    EXPECT_TRUE(service.DiskFileChanged(u"/w/A.as"));
    EXPECT_TRUE(service.ProjectChanged(u"/w/d.ksa", u""));
    EXPECT_TRUE(service.UnloadProject(u"/w/d.ksa"));
    EXPECT_TRUE(service.DeleteProject(u"/w/d.ksa"));
    EXPECT_TRUE(service.FileCapChanged(900));
    EXPECT_EQ(Static(env, "takeCalls"),
              "start(/u/CodeModel/cm-cache,/a/CodeModel/,,800)\n"
              "loadProject(/w/d\u00e9.ksa,src:/w/src/;lib:/q/;)\n"
              "openFileInProject(/w/d.ksa,/w/d.ksa.as,true)\n"
              "openFile(/w/A.as)\ncloseFile(/w/A.as)\ndiskFileChanged(/w/A.as)\n"
              "projectChanged(/w/d.ksa,)\nunloadProject(/w/d.ksa)\ndeleteProject(/w/d.ksa)\nsetFileCap(900)");

    // Answers: handed to the manager by their kind.
    Static(env, "answer", "getCompletionProposals", "b[trace(s) : void]#0|");
    EXPECT_TRUE(service.LookupCompletionProposals(u"/w/d.ksa.as", "s = \"\u00e9\"; o.", 14, 0));
    EXPECT_EQ(Completion(), "b[trace(s) : void]#0|");
    Static(env, "answer", "getContextInformation", nullptr);
    EXPECT_FALSE(service.LookupContextProposals(u"/w/d.ksa.as", "f(", 2, 1));
    EXPECT_EQ(Completion(), "b[trace(s) : void]#0|") << "no answer keeps the result";
    Static(env, "answer", "proposalInserted", "");
    EXPECT_TRUE(service.LookupProposalInserted(u"/w/d.ksa.as", "t", 1, 3));
    EXPECT_EQ(Completion(), "") << "an empty answer clears it";
    Static(env, "answer", "getHelpId", "kesto.display.Sprite");
    EXPECT_TRUE(service.LookupHelpId(u"/w/d.ksa.as", "Sprite", 3, 1));
    std::string help;
    CodeModelManager::Instance()->GetHelpId(help);
    EXPECT_EQ(help, "kesto.display.Sprite");
    Static(env, "answer", "getAutoImportProposal", "0|import a.B;\n");
    EXPECT_TRUE(service.LookupAutoImportProposal(u"/w/d.ksa.as", "B", 1, 2));
    EXPECT_EQ(Completion(), "0|import a.B;\n");
    EXPECT_EQ(Static(env, "takeCalls"),
              "getCompletionProposals(/w/d.ksa.as,s = \"\u00e9\"; o.,14,false)\n"
              "getContextInformation(/w/d.ksa.as,f(,2,true)\n"
              "proposalInserted(/w/d.ksa.as,t,1,3)\n"
              "getHelpId(/w/d.ksa.as,Sprite,3,true)\n"
              "getAutoImportProposal(/w/d.ksa.as,B,1,2)");

    // A method that throws: cleared, reported as nothing.
    Static(env, "throwOn", "openFile");
    Static(env, "throwOn", "getCompletionProposals");
    EXPECT_FALSE(service.OpenFile(u"/w/B.as"));
    EXPECT_FALSE(service.LookupCompletionProposals(u"/w/d.ksa.as", "o.", 2, 0));
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(Completion(), "0|import a.B;\n");
    EXPECT_TRUE(service.Stop());
    CodeModelManager::Terminate();
}

// The editor's text crosses whole as the characters it holds: one beyond
// the basic plane, a zero byte, malformed bytes (each a replacement
// character), where the caret is counted in characters.
TEST(CodeModelService, TheEditorTextCrossesAsItsCharacters)
{
    JNIEnv* env = StartMachine(KESTO_CM_RECORDING_JAR);
    ASSERT_TRUE(env);
    JavaVM* vm = nullptr;
    env->GetJavaVM(&vm);
    CodeModelJNIDozade service;
    ASSERT_TRUE(service.Init(vm, env));
    service.Start(u"", u"", u"", 800);
    const struct {
        std::string text;
        std::u16string crossed;
    } cases[] = {
        {"s = \"\xF0\x9F\x98\x80\"; s.", u"s = \"\U0001F600\"; s."},
        {"s = \"\u00e9\u20ac\"; o.", u"s = \"\u00e9\u20ac\"; o."},
        {"a\U0001D11Eb\U0001F600.", u"a\U0001D11Eb\U0001F600."},
        {std::string("a\0b.", 4), std::u16string(u"a\0b.", 4)},
        {"x\xC3; \xE9t\xC3\xA9.", u"x\uFFFD; \uFFFDt\u00E9."},
        {"", u""},
    };
    for (const auto& c : cases) {
        service.LookupCompletionProposals(u"/w/d.ksa.as", c.text, 0, 0);
        EXPECT_EQ(StaticText(env, "lastText"), c.crossed);
    }
    EXPECT_TRUE(service.Stop());
    CodeModelManager::Terminate();
}

// The manager makes the service and starts it with the file cap; with
// "InitVozod" 0 it makes it without starting it, so nothing reaches it and
// no file is recorded as open.
TEST(CodeModelService, TheManagerStartsTheServiceUnlessTheSettingSaysNot)
{
    JNIEnv* env = StartMachine(KESTO_CM_RECORDING_JAR);
    ASSERT_TRUE(env);
    CodeModelManager::SetServiceFactory(&CodeModelManager::CreateJavaService);
    for (int start : {0, 1}) {
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"InitVozod", start);
        kestoprocore::KSPreferences::WriteProfileInt(u"Application", u"Project File Cap", 640);
        Static(env, "takeCalls");
        CodeModelManager* model = CodeModelManager::Instance();
        ASSERT_TRUE(model->GetConnection()) << start;
        model->OpenFile(u"/w/A.as");
        const std::string calls = Static(env, "takeCalls");
        EXPECT_EQ(calls.rfind("<init>()", 0), 0u) << calls;
        EXPECT_EQ(calls.find("start(") != std::string::npos, start == 1) << calls;
        EXPECT_EQ(calls.find(",640)\n") != std::string::npos, start == 1) << calls;
        EXPECT_EQ(calls.find("openFile(/w/A.as)") != std::string::npos, start == 1) << calls;
        EXPECT_EQ(model->IsFileOpen(u"/w/A.as"), start == 1);
        CodeModelManager::Terminate();
    }
    CodeModelManager::SetServiceFactory(nullptr);
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"InitVozod", 1);
    kestoprocore::KSPreferences::WriteProfileInt(u"Application", u"Project File Cap", 800);
}

TEST(CodeModelService, AServiceThatLacksAMethodMakesNoConnection)
{
    JNIEnv* env = StartMachine(KESTO_CM_MISSING_JAR);
    ASSERT_TRUE(env);
    JavaVM* vm = nullptr;
    env->GetJavaVM(&vm);
    CodeModelJNIDozade service;
    EXPECT_FALSE(service.Init(vm, env));
    EXPECT_FALSE(service.IsInitialized());
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_FALSE(service.LoadProject(u"/w/d.ksa", u""));
    EXPECT_FALSE(service.Init(nullptr, env));
}

} // namespace
