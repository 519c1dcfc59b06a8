// Save As names: a typed extension of an offered type chooses that type;
// any other name gets the selected type's extension.
#include "nubraui/dialogs/FileDialogs.h"

#include <gtest/gtest.h>

namespace {

using namespace nubraui::dialogs;

// The backend is replaced by one that answers a fixed path and type index, so what is tested is
// how OS_FileSaveAsDialog treats that answer.
TEST(FileDialogsTest, ATypedExtensionOfAnOfferedTypeChoosesThatType)
{
    struct Case {
        const char16_t* typed;
        int selected;
        const char16_t* path;
        int chosen;
    };
    // Type 0 is ksa and type 1 is xks. "movie1.xks" with 0 selected keeps its path and moves to 1;
    // "movie1.txt" matches neither type and gains ".ksa"; ".xks" counts as a name without an
    // extension.
    const Case cases[] = {
        {u"/d/movie1.xks", 0, u"/d/movie1.xks", 1},
        {u"/d/movie1.ksa", 1, u"/d/movie1.ksa", 0},
        {u"/d/movie1", 0, u"/d/movie1.ksa", 0},
        {u"/d/movie1", 1, u"/d/movie1.xks", 1},
        {u"/d/movie1.txt", 0, u"/d/movie1.txt.ksa", 0},
        {u"/d/.xks", 0, u"/d/.xks.ksa", 0},
    };
    FileDialogRequest request;
    request.filters = {{u"Kesto Document", u"ksa"}, {u"Kesto Uncompressed Document", u"xks"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
        const FileDialogBackend previous = SetFileDialogBackend([&](FileDialogKind, const FileDialogRequest&) {
            FileDialogResult result;
            result.chosen = true;
            result.paths = {c.typed};
            result.filterIndex = c.selected;
            return result;
        });
        const FileDialogResult result = OS_FileSaveAsDialog(request);
        // Restored before the asserts: a failing ASSERT leaves the test, and the backend refers to
        // this loop's locals.
        SetFileDialogBackend(previous);
        ASSERT_TRUE(result.chosen);
        ASSERT_EQ(result.paths.size(), 1u);
        EXPECT_EQ(result.paths[0], c.path);
        EXPECT_EQ(result.filterIndex, c.chosen);
    }
}

} // namespace
