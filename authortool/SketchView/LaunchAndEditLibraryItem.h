// A library media item opened in an application the user chooses: the
// item watches the file it handed out and, when that file changes, the
// stage view reloads the item from it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "SketchView/LaunchAndEditList.h"

class CMediaElem;
class CSketchView;

class CLaunchAndEditLibraryItem : public CLaunchAndEditItem
{
public:
    // `item`'s file is ready for editing (ExtractFileForExternalEditing).
    CLaunchAndEditLibraryItem(CSketchView* view, CMediaElem* item);

    // Asks for the editing application (an Open dialog) and starts it on
    // the file, the file its only argument; false when the choice was
    // cancelled or the application could not start.
    bool OpenWithUserChosenEditor();

    CString GetFilePath() override { return m_path; }
    bool FileModified() override;
    // Reloads the item through the view; false (done) when it could not.
    bool Update() override;
    bool Equals(CLaunchAndEditItem* other) override;
    bool References(void* item) override { return item == m_item; }
    bool IsLibraryItem() override { return true; }

    // Starts `program` on `file` without a shell; replaced in tests.
    using Starter = std::function<bool(const std::u16string& program, const std::u16string& file)>;
    static Starter SetStarter(Starter starter);

    // Opens the file in the desktop's default editor for its type
    // (LaunchAndEdit::GetPrimaryEditorForFile); false when none is named
    // or it could not start.
    bool OpenWithPrimaryEditor();
    // Starts a command line (program first) without a shell; replaced in tests.
    using CommandStarter = std::function<bool(const std::vector<std::string>& command)>;
    static CommandStarter SetCommandStarter(CommandStarter starter);

private:
    int64_t FileTime() const;

    CSketchView* m_view;
    CMediaElem* m_item;
    CString m_path;
    int64_t m_seen = 0;
};
