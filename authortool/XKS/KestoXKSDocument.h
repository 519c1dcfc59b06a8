// What a read asks of the drawing document: its attributes and reserved
// files, its scenes, its swatch lists, printer settings, publish history and
// persistent data, and the making of library symbols and folders. The
// document-level values that the drawing document does not carry yet are
// kept per document here (XKSDocumentState) until it does; the scene list,
// the persistent data and the library are the document's own.
#pragma once

#include "XKS/XKSAttributeRecords.h"
#include "mivrel/String.h"
#include "wadrel/WadrelStorage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CColorList;
class CDocumentPage;
class CLibraryItem;
class CPersistentData;
class CSketchDoc;

namespace wadr {
class CXKSFile;
}

struct XKSPrinterSettings {
    int margins[4] = {};
    int options = 0;
    bool flags[3] = {};
    int32_t scale = 0;
    int layout = 0;
    bool frames = false;
    bool nextFlag = false;
    int smallOption = 0;
    int platform = 0;
    std::string modeData;
    std::string namesData;
};

struct XKSDocumentState {
    XKSDocumentState();
    ~XKSDocumentState();
    uint32_t backgroundColor = 0xFFFFFFFF;
    int32_t stageWidth = 11000;   // twips
    int32_t stageHeight = 8000;
    int32_t frameRate = 0x180000;  // 16.16 frames a second
    int32_t gridSpacingX = 0, gridSpacingY = 0;
    int32_t vanishingX = 0, vanishingY = 0;
    int tabOrderMode = 1;
    int rulerUnits = 0;
    int drawMode = 3;
    int gridSnapAccuracy = 1;
    int guidesSnapAccuracy = 1;
    uint8_t displayFlags = 0;
    bool xksOption76 = false, xksOption78 = false;
    int xksOption77 = 1;
    CString templateName, templateDescription, exportURL;
    CString metadata, publishSettings, mobileSettings;
    unsigned currentPageIndex = 1;
    std::unique_ptr<CColorList> colorList, specialFills;
    std::unique_ptr<XKSPrinterSettings> printer;
    std::vector<std::pair<std::pair<unsigned, unsigned>, bool>> swfHistory;
};

XKSDocumentState* GetXKSDocumentState(CSketchDoc* doc);
const XKSDocumentState* FindXKSDocumentState(const CSketchDoc* doc);
void ForgetXKSDocumentState(CSketchDoc* doc);

namespace xksdoc {

// The document element's attributes; false when the document refuses them
// (a reserved file that cannot be read).
bool ReadAttributes(CSketchDoc* doc, wadr::CXKSFile* file, const wadr::CXKDocumentAttributes& a,
                    const wadr::CXKAccessAttribGroup& access);
void ReadAttributes2(CSketchDoc* doc, const wadr::CXKDocumentAttributes2& a);
// The option value 77: 0 becomes 1, values above 1440 become 1440.
int ClampOption77(int value);
// The three reserved files (metadata, publish settings, mobile settings).
bool ReadReservedFiles(CSketchDoc* doc, wadr::CXKSFile* file);
// The default colour list and an empty special fill list when none was read.
void TestForSwatches(CSketchDoc* doc);
void SetCurrentPageByIndex(CSketchDoc* doc, unsigned index);
bool ReadPrinterSettings(CSketchDoc* doc, wadr::CXKSFile* file, int a1, int a2, int a3, int a4, int a5, bool b1,
                         bool b2, bool b3, double scale, int layout, int frames, bool b4, int i, int platform,
                         const char* modeFile, const char* namesFile);
void SetSWFHistory(CSketchDoc* doc, const std::vector<std::pair<std::pair<unsigned, unsigned>, bool>>& items);
// Replaces the document's persistent data (owned afterwards).
void SetPersistentData(CSketchDoc* doc, CPersistentData* data);
// A new empty colour list (or special fill list) of the document.
CColorList* NewColorList(CSketchDoc* doc, bool specialFills);
CColorList* GetColorList(CSketchDoc* doc, bool specialFills);

// Scenes: `after` null puts the page at the head of the list.
void AddScene(CSketchDoc* doc, CDocumentPage* page, CDocumentPage* after);
CDocumentPage* LastScene(CSketchDoc* doc);

// A symbol page of the library at the library path (kind: the model's
// symbol kind), reusing `page` when given; null when none can be made.
CDocumentPage* MakeSymbol(CSketchDoc* doc, const CString& path, int kind, CDocumentPage* page);
// The folders of a folder path, the missing ones made; the deepest or null.
CLibraryItem* BuildFolders(CSketchDoc* doc, const CString& path);

// Frees the scenes, symbols, folders and read state of a document made by
// a read (tests and failed opens).
void DeleteContents(CSketchDoc* doc);

}  // namespace xksdoc

// The whole of a reserved file of the open document; false when it cannot
// be opened or read, or is larger than kReservedFileLimit.
bool ReadReservedFileFromXKS(wadr::CXKSFile* file, CString& text, wadr::CXKS_Reserved_Files kind);
inline constexpr size_t kReservedFileLimit = 64u * 1024u * 1024u;

// -1, 0 or 1 as the versions compare in hundredths.
int CompareXksVersions(float a, float b);

// "&#N;" references of a file name turned back into characters.
CString DecodeEncodedFilename(const CString& name);
