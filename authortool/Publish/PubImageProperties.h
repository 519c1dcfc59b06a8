// The image publish settings: GIF (optionally an animation of the movie),
// JPEG and PNG. Each keeps its image size, which follows the stage
// (in whole pixels, truncated) while "MatchMovieDim" is set, whatever the
// profile stores.
#pragma once

#include "Publish/BaseProperties.h"

// What the three sections share: the document and the image size.
class CPubImageProperties : public CBaseProperties {
public:
    // The stage size in pixels (twips / 20, truncated); 0 x 0 without a document.
    static void GetStageSize(const CSketchDoc* document, int& width, int& height);

    CSketchDoc* document = nullptr;
    bool matchMovieDim = true;  // "MatchMovieDim"
    int width = 0;              // "Width", pixels
    int height = 0;             // "Height", pixels

protected:
    // Init's size: the stage's when matching it, else the preferences' with
    // the stage's as default.
    void InitSize(const CString& section);
    // Load's size: the stage's when matching it, else the profile's with the
    // current size as default.
    void LoadSize(const CString& section);
};

class CPubPNGProperties : public CPubImageProperties {
public:
    CPubPNGProperties();
    void Init(CSketchDoc* document) override;
    void Load() override;
    void Save() override;
    void SaveDefault() override;
    int SetVariable(const CString& name, const CString& value, const char16_t* extraText, int extraFlag) override;
    void GetVariablesList(std::list<CString>& names) override;
    int GetVariable(const CString& name, CString& value, signed char& markup) override;
    CString GetSectionNameID() override;

    // 0 for the 8-bit label, 1 for the 24-bit one, 2 for any other text
    // (compared exactly, as the labels read in the interface language).
    int GetBitDepth() const;
    // 0, 1 and 2 set the label; any other number changes nothing.
    void SetBitDepth(int depth);

    bool smooth = true;   // "Smooth"
    CString bitDepth;     // "BitDepth": the label of the chosen depth
    CString maxColors;    // "MaxColors"
    // The labels, empty until Init.
    CString label8;
    CString label24;
    CString label24Alpha;
};

class CPubGifProperties : public CPubImageProperties {
public:
    CPubGifProperties();
    void Init(CSketchDoc* document) override;
    void Load() override;
    void Save() override;
    void SaveDefault() override;
    int SetVariable(const CString& name, const CString& value, const char16_t* extraText, int extraFlag) override;
    void GetVariablesList(std::list<CString>& names) override;
    int GetVariable(const CString& name, CString& value, signed char& markup) override;
    CString GetSectionNameID() override;

    // The palette size: "MaxColors" when it reads as 2 to 255, else 255.
    int GetMaxColors() const;

    bool animated = false;  // "Animated"
    bool loop = true;       // "Loop": without end
    CString loopCount;      // "LoopCount": repetitions while "Loop" is off
    bool smooth = true;     // "Smooth"
    CString maxColors;      // "MaxColors"
};

class CPubJpegProperties : public CPubImageProperties {
public:
    CPubJpegProperties();
    void Init(CSketchDoc* document) override;
    void Load() override;
    void Save() override;
    void SaveDefault() override;
    int SetVariable(const CString& name, const CString& value, const char16_t* extraText, int extraFlag) override;
    void GetVariablesList(std::list<CString>& names) override;
    int GetVariable(const CString& name, CString& value, signed char& markup) override;
    CString GetSectionNameID() override;

    bool progressive = false;  // "Progressive"
    int dpi = 0x480000;        // "DPI": 16.16 dots per inch (72)
    int size = 0;              // "Size": the JPEG exporter's size option
    CString quality;           // "Quality": read as an integer by the publish
};
