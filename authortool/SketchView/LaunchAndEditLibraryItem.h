// A library media item opened in another application: the item watches the
// file it handed out (and the response file of an editor that reports
// back) and, when that file changes, the stage view reloads the item from
// it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "SketchView/LaunchAndEdit.h"
#include "SketchView/LaunchAndEditList.h"

class CMediaElem;
class CSketchView;

class CLaunchAndEditLibraryItem : public CLaunchAndEditItem
{
public:
    // `item`'s file is ready for editing (ExtractFileForExternalEditing).
    CLaunchAndEditLibraryItem(CSketchView* view, CMediaElem* item);

    // The primary editor, or an editor the user chooses when there is none
    // (LaunchAndEdit::OpenMediaWithPrimaryEditor); an editor the user
    // chooses; the audio editor (nothing is started). True when it opened.
    bool OpenWithPrimaryEditor() override;
    bool OpenWithUserChosenEditor() override;
    bool OpenWithKalloway() override;

    CString GetFilePath() override { return m_path; }
    // The response file's time when there is one, else the file's.
    bool FileModified() override;
    // Follows the response file's state, reloads the item when its file
    // changed; false (done) when the editor finished or failed or the
    // reload failed.
    bool Update() override;
    bool Equals(CLaunchAndEditItem* other) override;
    // `item` is the library-item part of the watched item.
    bool References(void* item) override;
    bool IsLibraryItem() override { return true; }
    // A bitmap exported to a temporary PNG file for editing forgets it and
    // the file goes.
    void RemoveTempImageLink() override;

    // Starts a command line (program first) without a shell; replaced in tests.
    using CommandStarter = LaunchAndEdit::CommandStarter;
    static CommandStarter SetCommandStarter(CommandStarter starter);

private:
    int64_t FileTime() const;

    CSketchView* m_view;
    CMediaElem* m_item;
    CString m_path;
    int64_t m_seen = 0;
};
