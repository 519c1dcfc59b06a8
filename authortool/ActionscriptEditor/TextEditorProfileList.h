// Editor presets: named sets of text styles for the code editor, read once
// at start-up from the shipped presets (the resource "editorpresetsdefault"
// of type "xml", the preset with the empty name) and from the user's preset
// files (".xml" files directly in the folder "EditorPresets" of the user's
// preference folder, in name order, each named by its file's title).
//
// Presets file: every element named "style", wherever it stands, in
// document order, is one style; its attributes "name", "fore", "back",
// "size", "font", "bold" and "italic" are kept as written (missing ones
// stay empty). A style with a non-empty "os" other than exactly "mac" is
// skipped. A file that is no well-formed XML adds no preset; user files are
// outside input (string_utilities::ReadFile: regular files up to 1 MiB).
//
// The current preset is the first user preset when there is one, else the
// shipped one.
#pragma once

#include <string>
#include <vector>

namespace kestoauth {

struct ProfileStyle {
    std::u16string name;
    std::u16string fore;
    std::u16string back;
    std::u16string size;
    std::u16string font;
    std::u16string bold;
    std::u16string italic;
};

class TextEditorProfile {
public:
    // Parses a presets text (UTF-8): false when it is no well-formed XML;
    // else the styles are appended and the result is true, also without
    // any style.
    bool Read(const std::string& utf8);

    std::u16string m_name;
    std::vector<ProfileStyle> m_styles;
};

class TextEditorProfileList {
public:
    // The list; its first call empties the current name.
    static TextEditorProfileList& GetInstance();
    // Reads the shipped presets, then the user's; answers whether the
    // shipped ones parsed.
    bool ReadProfiles();

    static std::vector<TextEditorProfile> m_profiles;
    static std::u16string m_currentProfileName;

private:
    TextEditorProfileList() = default;
};

} // namespace kestoauth
