// The two remaining publish settings sections: the settings of the retired
// rnwk entry of the formats (kept in profiles, preferences and their XML,
// read by no publish step), and a profile's identity (its name and
// version, and while profiles are read from XML whether it is to be made
// current).
#pragma once

#include "Publish/BaseProperties.h"

class CPubRNWKProperties : public CBaseProperties {
public:
    CPubRNWKProperties();
    void Init(CSketchDoc* document) override;
    // The stored bit rate is in hundredths from 100 up (whole units below),
    // and loads clamped to 1.0 to 100.0.
    void Load() override;
    void Save() override;
    void SaveDefault() override;
    // The bit rate travels as "0" and is not read back.
    int SetVariable(const CString& name, const CString& value, const char16_t* extraText, int extraFlag) override;
    void GetVariablesList(std::list<CString>& names) override;
    int GetVariable(const CString& name, CString& value, signed char& markup) override;
    CString GetSectionNameID() override;

    bool exportKesto = true;          // "exportKesto": the SWF track
    float kestoBitRate = 12.0f;       // "kestoBitRate"
    bool showBitrateDlog = true;      // "showBitrateDlog"
    bool exportAudio = true;          // "exportAudio"
    int audioFormat = 0;              // "audioFormat"
    bool singleRateAudio = false;     // "singleRateAudio"
    int realVideoRate = 100000;       // "realVideoRate"
    bool speed28K = true;             // "speed28K"
    bool speed56K = true;             // "speed56K"
    bool speedSingleISDN = false;     // "speedSingleISDN"
    bool speedDualISDN = false;       // "speedDualISDN"
    bool speedCorporateLAN = false;   // "speedCorporateLAN"
    bool speed256K = false;           // "speed256K"
    bool speed384K = false;           // "speed384K"
    bool speed512K = false;           // "speed512K"
    bool exportSMIL = true;           // "exportSMIL"
    CString mediaTitle;               // "mediaTitle"
    CString mediaAuthor;              // "mediaAuthor"
    CString mediaCopyright;           // "mediaCopyright"
    CString mediaKeywords;            // "mediaKeywords"
    CString mediaDescription;         // "mediaDescription"
    CSketchDoc* document = nullptr;
};

class CPubProfileProperties : public CBaseProperties {
public:
    void Init(CSketchDoc* document) override;
    // Without a stored "name" the default profile name, without "version" 1.
    void Load() override;
    void Save() override;
    void SaveDefault() override;
    // "current" is set when the text is "true" in any letter case.
    int SetVariable(const CString& name, const CString& value, const char16_t* extraText, int extraFlag) override;
    void GetVariablesList(std::list<CString>& names) override;
    int GetVariable(const CString& name, CString& value, signed char& markup) override;
    CString GetSectionNameID() override;

    // The name of a profile that has none.
    static CString DefaultName();

    CSketchDoc* document = nullptr;
    CString name;          // "name"
    int version = 0;       // "version"
    bool current = false;  // the variable "current" only
};
