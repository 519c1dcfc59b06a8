// Clipboard documents for the tests of copying and pasting frames and
// layers: the folder-format documents of the document binding, counted,
// and changed on request after a read (fewer layers, or a component no
// document can take). Install() hands them to the page.
#pragma once

#include <cstdint>
#include <vector>

class CDocumentPage;
class CFrameSelection;
class CPicLayer;
class CSketchDoc;

namespace clipboardtest {

// Settings of the test documents.
struct DocumentLog
{
    int writes = 0;
    int reads = 0;
    // The next read answers this many fewer layers than were written.
    int dropLayers = 0;
    // The next read brings a component no document can take.
    bool refusePaste = false;
};
extern DocumentLog g_log;

bool WriteForTest(CSketchDoc* doc, const std::vector<CPicLayer*>& layers, const CFrameSelection* selection,
    const char*& data, uint64_t& length);
bool ReadForTest(int fileType, CSketchDoc* into, const char* data, uint64_t length);
bool WritePageForTest(CSketchDoc* doc, CDocumentPage* page, const char*& data, uint64_t& length);

// Resets the log, installs the documents and empties both clipboards;
// Remove() empties them again and takes the documents away.
void Install();
void Remove();

} // namespace clipboardtest
