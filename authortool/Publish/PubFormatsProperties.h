// The formats section of a publish profile: which outputs a publish
// produces (the SWF movie, an HTML page, GIF, JPEG and PNG images, the
// Windows and Mac projectors, a SWC component, and the retired rnwk entry,
// which produces nothing), what each output file is called, and how a
// stored name becomes a complete path for the document.
//
// Calling order: construct, Init, (set the HTML extension from the HTML
// section's template), Load, BuildCompleteFileNames, then read the flags and
// complete names; where outputs are about to be written, check the folders
// (InvalidFilePathExists, ValidFilePath). Complete names must not be saved
// back. A name may point anywhere the profile says: writers add the
// output's extension before writing (AddFileExtension).
#pragma once

#include "Publish/BaseProperties.h"

class CPubFormatsProperties : public CBaseProperties {
public:
    // The outputs, in the order of the members' arrays.
    enum Output { kSwf, kProjectorWin, kProjectorMac, kHtml, kGif, kPng, kJpeg, kRnwk, kSwc, kOutputCount };

    CPubFormatsProperties();

    void Init(CSketchDoc* document) override;
    void Load() override;
    void Save() override;
    void SaveDefault() override { SaveDefault(true); }
    // The user's defaults; the file names only with `withFileNames`.
    void SaveDefault(bool withFileNames);
    int SetVariable(const CString& name, const CString& value, const char16_t* extraText, int extraFlag) override;
    void GetVariablesList(std::list<CString>& names) override;
    int GetVariable(const CString& name, CString& value, signed char& markup) override;
    CString GetSectionNameID() override;

    // Copies everything but the rnwk enable flag.
    CPubFormatsProperties& operator=(const CPubFormatsProperties& other);
    CPubFormatsProperties(const CPubFormatsProperties& other) = default;

    // Turns every name into a complete path for the document.
    void BuildCompleteFileNames();
    // The document path and the folder default names go to: the document's
    // folder (for a document folder the folder that holds it, the document
    // path being the document folder); for a document never saved the
    // temporary folder, the document path naming the title there.
    static void GetDocumentFolder(const CSketchDoc& document, CString& documentPath, CString& folder);
    // Completes one name: a default name goes into the folder; a name that
    // begins with a parent or current folder reference is resolved against
    // the document path (a name stepping up past the root becomes empty);
    // any other relative name (a classic colon path
    // converted first) goes into the folder; an absolute one stays.
    static void BuildOneCompleteFileName(const CString& documentPath, const CString& folder, CString& name,
                                         bool defaultName);
    // Whether the folder of the name exists.
    static bool ValidFilePath(const CString& name);
    // Whether an enabled output (the rnwk entry aside) names a missing folder.
    bool InvalidFilePathExists() const;

    // The default extension of an output (the HTML extension for HTML).
    CString DefaultExtension(Output output) const;

    bool defaultNames = true;
    bool enabled[kOutputCount] = {true, false, false, true, false, false, false, false, false};
    bool defaultName[kOutputCount] = {};
    CString fileName[kOutputCount];
    CString htmlExtension;
    CSketchDoc* document = nullptr;
};
