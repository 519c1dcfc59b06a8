// The HTML page settings of a publish profile: the template, the movie's
// size and place in the page, the values the page hands the player, and the
// player version check (kept in `detectionSettings`). Section and
// preferences section "PublishHtmlProperties"; the page's file name and
// whether it is the default one come from the formats section, the version
// to check for from the SWF section's "Version".
//
// While "Units" is 0 (match the movie) the size is the stage's, in whole
// pixels, whatever the profile or the user's defaults hold. A document saved
// for a format of 119 or older has no "direct" window mode: it loads as
// "transparent" and is saved as "window".
#pragma once

#include "Publish/BaseProperties.h"
#include "Publish/DetectionSettings.h"

class CPubHtmlProperties : public CBaseProperties {
public:
    static constexpr int kVariableCount = 24;

    CPubHtmlProperties();

    void Init(CSketchDoc* document) override;
    void Load() override;
    void Save() override;
    void SaveDefault() override;
    int SetVariable(const CString& name, const CString& value, const char16_t* extraText, int extraFlag) override;
    void GetVariablesList(std::list<CString>& names) override;
    int GetVariable(const CString& name, CString& value, signed char& markup) override;
    CString GetSectionNameID() override;

    // The template file's extension without its dot; "" when the name has
    // no "." or only a first one.
    CString GetTemplateExtension() const;
    CDetectionSettings GetDetectionSettings() const { return detectionSettings; }
    void SetDetectionSettings(const CDetectionSettings& settings) { detectionSettings = settings; }
    // The check is asked for and the version to check for is above 3.
    bool IsVersionDetectionActive() const;

    CSketchDoc* document = nullptr;
    bool versionDetectionIfAvailable = false;  // "VersionDetectionIfAvailable"
    CDetectionSettings detectionSettings;      // "VersionInfo" and the file names
    int width = 0;                             // "Width"
    int height = 0;                            // "Height"
    int align = 0;                             // "Align": middle, left, right, top, bottom
    int units = 0;                             // "Units": match the movie, pixels, percent
    bool loop = true;                          // "Loop"
    bool startPaused = false;                  // "StartPaused"
    int scale = 0;                             // "Scale": show all, no border, exact fit, no scale
    int horizontalAlignment = 1;               // "HorizontalAlignment": left, centre, right
    int verticalAlignment = 1;                 // "VerticalAlignment": top, centre, bottom
    int quality = 4;                           // "Quality": low, auto-low, auto-high, medium, high, best
    bool deblockingFilter = false;             // "DeblockingFilter"
    int windowMode = 0;                        // "WindowMode": window, opaque, transparent, direct
    bool displayMenu = true;                   // "DisplayMenu"
    bool deviceFont = false;                   // "DeviceFont"
    CString templateFileName;                  // "TemplateFileName"
    bool showTagWarnMsg = true;                // "showTagWarnMsg"

private:
    // The stage size while the units follow the movie; else the stored
    // size (from the profile when `fromProfile`, else from the user's
    // defaults), the stage size where none is stored.
    void TakeSize(bool fromProfile);
};
