// The code editor's custom word lists, from untrusted bytes: files the user
// put in one of the word list folders of the preference folder, read as the
// editor reads them (word files by name, in name order, up to their size
// limit) and given to a script editor as its keyword and identifier lists,
// which then colours a text made of those words. Byte 0 chooses the folder
// (its remainder by 4); then up to eight files, each a name byte (its
// remainder by the names below), a 16-bit little-endian length and the
// file's bytes. The list holds no more than a line feed and the bytes of
// each file; nothing may crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ActionscriptEditor/TextEditorColoringManager.h"
#include "nubraui/QtFront.h"
#include "nubraui/texteditor/QtTextEditor.h"
#include "nubraui/texteditor/ScintillaMessages.h"
#include "nubraui/texteditor/TextEditor.h"
#include "revozodod/FileSupport.h"
#include "revozodod/UTF.h"
#include "testing/FuzzScratch.h"
#include "testing/FuzzTarget.h"

namespace wordlistsfuzz {

const char16_t* const kFolders[] = {u"ActionscriptKeywords", u"JavascriptKeywords", u"ActionscriptIdentifiers",
                                    u"JavascriptIdentifiers"};
const char* const kNames[] = {"a.txt", "b.txt", "Words.txt", ".txt", "c.TXT", "d.txt.bak", "e", "f.txt"};

// One toolkit (offscreen) with the editing component, for the process.
struct Toolkit {
    Toolkit()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        toolkit = std::make_unique<nubraui::Toolkit>(argc, argv);
        nubratexteditor::InstallQtTextEditor();
    }
    int argc = 1;
    char name[32] = "kesto_CodeEditor_wordlists";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<nubraui::Toolkit> toolkit;
};

} // namespace wordlistsfuzz

KESTO_FUZZ_TARGET(kesto_CodeEditor_wordlists_fuzzer)(const uint8_t* data, size_t size)
{
    using namespace wordlistsfuzz;
    namespace fs = std::filesystem;
    static Toolkit* toolkit = new Toolkit;
    (void)toolkit;
    if (size == 0 || size > (1u << 20))
        return 0;
    const fs::path root = kesto::fuzz::ScratchFolder("code-editor-wordlists") / "prefs";
    const char16_t* folderName = kFolders[data[0] % 4];
    const fs::path folder = root / revozodod::utility::UTF16to8(folderName);
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(folder, ec);
    size_t at = 1, written = 0;
    for (int n = 0; n < 8 && at + 3 <= size; ++n) {
        const char* name = kNames[data[at] % 8];
        const size_t length = std::min<size_t>(data[at + 1] | (size_t{data[at + 2]} << 8), size - at - 3);
        std::ofstream(folder / name, std::ios::binary | std::ios::app)
            .write(reinterpret_cast<const char*>(data + at + 3), static_cast<std::streamsize>(length));
        written += length + 1;
        at += 3 + length;
    }
    std::string list;
    kestoauth::TextEditorColoringManager::ReadCustomWordList(
        revozodod::filesupport::Dir(revozodod::utility::UTF8to16(root.string())), folderName, list);
    if (list.size() > written)
        std::abort();
    {
        nubratexteditor::UI_TextEditor editor;
        if (editor.HasEngine()) {
            editor.SetLexer(nubratexteditor::kLexerScript);
            editor.SetKeywords(0, list);
            editor.SetKeywords(1, list);
            editor.SetText("function f() { " + list.substr(0, 4096) + " }\n// " + list.substr(0, 64));
            editor.Send(nubratexteditor::sci::SCI_COLOURISE, 0, -1);
        }
    }
    fs::remove_all(root, ec);
    return 0;
}
