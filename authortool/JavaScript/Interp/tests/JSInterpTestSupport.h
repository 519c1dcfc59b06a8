// A script host for tests: the engine's scope factory installed, the host
// made, the message boxes recorded and answered, the Output panel
// recorded, and a clock the scripts advance.
#pragma once

#include "SketchView/SketchView.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <jsapi.h>

#include "AppFramework/SketchDoc.h"
#include "AppMessages/testsupport/FakeApplicationViews.h"
#include "JavaScript/Interp/JSInterp.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"

// Texts print as UTF-8 in failure messages.
inline void PrintTo(const CString& text, std::ostream* out)
{
    *out << '"' << text.ToUtf8() << '"';
}

namespace jstest {

struct Box {
    std::u16string text;
    unsigned flags = 0;
};

class RecordingAlerts : public kestoprocore::alerts::AlertHandler {
public:
    RecordingAlerts();
    ~RecordingAlerts() override;
    std::vector<Box> boxes;
    // The answers, in order; afterwards `answer`.
    std::vector<int> answers;
    int answer = 0;

protected:
    int ShowAlert(const std::u16string& text, const std::u16string& title, unsigned flags) override;

private:
    kestoprocore::alerts::AlertHandler* m_previous = nullptr;
};

class RecordingOutput : public kestoprocore::trace::TraceHandler {
public:
    RecordingOutput();
    ~RecordingOutput() override;
    void HandleAppendString(const std::u16string& text) override { text_ += text; }
    std::u16string text_;

private:
    kestoprocore::trace::TraceHandler* m_previous = nullptr;
};

// The clock the host reads in tests.
uint32_t& HostTestClock();

class HostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    JSInterp& Host() { return *JSInterp::GetInstance(); }
    // Runs the text in the host's first scope; the result text.
    CString Eval(const std::u16string& script, int* outcome = nullptr);
    // Writes a file into the test's folder; its full path.
    CString WriteFile(const std::string& name, const std::string& bytes);
    // Defines "advance(ms)" (moves the clock on) on a scope's window.
    void DefineAdvance(JsksDoc* scope);

    friend uint32_t& HostTestClock();
    static uint32_t s_now;
    std::filesystem::path m_folder;
    RecordingAlerts m_alerts;
    RecordingOutput m_output;
    // The stage views the scripts find, while a fixture sets them.
    std::optional<applicationviews::testsupport::FakeApplicationViews<>> fakeViews;
};

// A host with one new drawing document (its history empty); the document's
// scope goes before the document.
class DocumentHostTest : public HostTest {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<CSketchDoc> doc;
};

// The text as a single-quoted script string.
std::u16string Quoted(const std::u16string& script);

// A run of a script by `run` with or without a class-name index scope of
// the document, in one undo step of its own when `oneStep` (the history
// emptied first): the script's outcome, `state()` after it, the undo steps
// (edit type and names, newest first) and, for one step, `state()` after
// its Undo and after its Redo.
std::string RunWithOrWithoutIndexScope(CSketchDoc& doc, bool scoped, bool oneStep, const std::function<CString()>& run,
                                       const std::function<std::string()>& state);

// A stage view of 800 by 600 pixels.
class TestStageView : public CSketchView {
public:
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
};

// A document host test whose document shows in a stage view, the view
// the scripts find for it; scripts run in the document's scope.
class StageDocumentTest : public DocumentHostTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs the text in the document's scope as the file `file`; the result
    // text, the run's outcome in `outcome`.
    CString RunScript(const std::u16string& script, const char16_t* file, int* outcome = nullptr);
    TestStageView view;
};

// A host test entered into the first scope's realm, with the value of a
// script expression at hand.
class RealmTest : public HostTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // False (and a test failure) when the expression does not evaluate.
    bool Evaluate(const std::u16string& expression, JS::MutableHandleValue value);

    JSContext* cx = nullptr;
    std::optional<JS::RootedObject> window;
    std::optional<JSAutoRealm> realm;
};

}  // namespace jstest
