// Linked into a test program, this forgets the compiler's message table
// after every case. The table is read once per process: every case starts
// as the first of a process does, with no table read and no file named for
// it, whatever catalogue the cases before it loaded.
#include <gtest/gtest.h>

#include "ASCompilerShared/AsMsgsInternal.h"

namespace {

class NoMessagesBeforeEachCase : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // Naming a file that is there makes a table that was read forget
        // what it read; naming none then leaves it without a file.
        AsMsgsInternal::SetErrorFilePath(CString(u"/proc/self/exe"));
        AsMsgsInternal::SetErrorFilePath(CString());
    }
};

[[maybe_unused]] const bool gInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new NoMessagesBeforeEachCase);
    return true;
}();

} // namespace
