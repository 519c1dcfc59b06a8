// Stand-in for the HTML page settings of a publish profile until HTML
// publishing lands: the section's 24 variables, in the order of the profile
// XML, each kept as the text it travels as, under the same names in
// "PublishHtmlProperties" of the profile and of the user's defaults. Only
// "Width" and "Height" have a meaning here: while "Units" is "0" they are
// the stage's size in pixels. Nothing reads the values yet.
#pragma once

#include "Publish/BaseProperties.h"

class CPubHtmlProperties : public CBaseProperties {
public:
    static constexpr int kVariableCount = 24;

    CPubHtmlProperties();

    void Init(CSketchDoc* document) override;
    void Load() override;
    void Save() override;
    void SaveDefault() override;
    // Any of the 24 names takes the text as it is.
    int SetVariable(const CString& name, const CString& value, const char16_t* extraText, int extraFlag) override;
    void GetVariablesList(std::list<CString>& names) override;
    int GetVariable(const CString& name, CString& value, signed char& markup) override;
    CString GetSectionNameID() override;

    // The text of a variable; empty for a name the section does not know.
    CString Value(const CString& name) const;

    CSketchDoc* document = nullptr;
    CString values[kVariableCount];

private:
    // The stage size while the size units follow the movie.
    void FollowStage();
};
