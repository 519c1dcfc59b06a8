// The word lists the code editor colours with: for ActionScript and for
// automation scripts, a keyword list (the lexer's list 0) and an identifier
// list (list 1). Each is the shipped resource of type "txt" followed, for
// every word file in a folder of the user's preference folder, by a line
// feed and that file's bytes:
//
//   list                           resource           folder
//   ActionScript keywords          "ASKeywords"       "ActionscriptKeywords"
//   automation script keywords     "JSKSKeywords"     "JavascriptKeywords"
//   ActionScript identifiers       "ASIdentifiers"    "ActionscriptIdentifiers"
//   automation script identifiers  "JSKSIdentifiers"  "JavascriptIdentifiers"
//
// A word file is a file directly in the folder whose extension is exactly
// ".txt" (case counts) and whose title is not empty; files are taken in
// name order, and only regular files up to 1 MiB are read
// (string_utilities::ReadFile). A list is read on its first request and
// kept for the process; a list that comes out empty is read again on the
// next request.
#pragma once

#include <string>

namespace revozodod::filesupport {
class Dir;
}

namespace kestoauth {

class TextEditorColoringManager {
public:
    static TextEditorColoringManager& Instance();

    std::string GetASKeywords();
    std::string GetJSKSKeywords();
    std::string GetASIdentifiers();
    std::string GetJSKSIdentifiers();

    // The shipped list, then the folder's word files.
    static void ReadWordList(const char* resourceName, const char* resourceType,
                             const revozodod::filesupport::Dir& folder, const char16_t* folderName, std::string& list);
    // The list becomes the resource's bytes (empty without the resource).
    static void ReadDefaultWordList(const char* resourceName, const char* resourceType, std::string& list);
    // Appends a line feed and the bytes of each word file of the folder
    // `folderName` inside `folder`; nothing when it does not exist.
    static void ReadCustomWordList(const revozodod::filesupport::Dir& folder, const char16_t* folderName,
                                   std::string& list);

    // Forgets the lists read (tests).
    void Reset();

private:
    TextEditorColoringManager() = default;
    std::string& Get(std::string& list, const char* resourceName, const char16_t* folderName);

    std::string m_asKeywords;
    std::string m_jsksKeywords;
    std::string m_asIdentifiers;
    std::string m_jsksIdentifiers;
};

} // namespace kestoauth
