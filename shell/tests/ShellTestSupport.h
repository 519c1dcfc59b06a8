// Test support for the shell: a scripted alert double, a scratch folder and
// an initialised application on the headless front.
#pragma once

#include "orrin/AppBase.h"
#include "shell/App.h"
#include "AppDocuments/Documents.h"
#include "Utility/MasterHandlers.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

class CSketchDoc;

namespace kestotest {

// Answers alerts from a script of answers (0, "not shown", once the script
// runs out) and records each text.
class ScriptedAlertHandler : public kestoprocore::alerts::AlertHandler {
public:
    ScriptedAlertHandler();
    ~ScriptedAlertHandler() override;
    std::deque<int> answers;
    std::vector<std::u16string> texts;
    std::vector<unsigned> flags;  // the style of each, as texts
    std::vector<std::u16string> titles;

protected:
    int ShowAlert(const std::u16string& text, const std::u16string& title, unsigned flags) override;

private:
    kestoprocore::alerts::AlertHandler* m_previous;
};

// A fresh scratch folder under KESTO_TEST_ROOT (or the system's temporary folder).
std::filesystem::path ScratchFolder(const std::string& name);
// The path as UTF-16 text.
std::u16string U16(const std::filesystem::path& path);
// Creates a small file and returns its path.
std::filesystem::path MakeFile(const std::filesystem::path& path, const std::string& content = "x");
// Writes a drawing document with one layer holding an oval: a package for
// a ".ksa" path, a document folder for a ".xks" path (the folder around it
// is made). Returns the path.
std::filesystem::path MakeDrawingDocument(const std::filesystem::path& path);
// Puts an oval on a new layer of the document's first scene.
void AddOvalLayer(::CSketchDoc& doc, int size);

// A document with the base's own behaviour (it writes nothing), standing
// for a drawing document in the window-list and close tests.
class FakeDocument : public kestopro::BaseDocument {
public:
    FakeDocument(std::optional<revozodod::filesupport::File> file, std::u16string title)
        : BaseDocument(std::move(file), std::move(title))
    {
    }
    bool IsKsDocument() const override { return true; }
};

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The texts of the Window menu's document items.
    std::vector<std::u16string> WindowListTitles() const;
    bool RunCommand(const char* name);

    orrin::app::HeadlessFront front;
    std::unique_ptr<kestopro::App> app;
    std::ostringstream report;
};

} // namespace kestotest
