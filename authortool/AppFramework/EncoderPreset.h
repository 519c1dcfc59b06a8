// A video encoder preset handed to the document by scripts: a name, a class
// identifier (a UUID in text form) and whether it is the default one.
#pragma once

#include "mivrel/String.h"

class CEncoderPreset
{
public:
    CEncoderPreset() = default;
    CEncoderPreset(const CEncoderPreset&) = default;
    CEncoderPreset& operator=(const CEncoderPreset&) = default;

    const CString& GetName() const { return m_name; }
    void SetName(const CString& name) { m_name = name; }
    void GetStringCLSID(CString& out) const { out = m_clsid; }
    void SetCLSID(const CString& clsid) { m_clsid = clsid; }
    bool IsDefault() const { return m_default; }
    void SetDefault(bool on) { m_default = on; }
    // The class identifier equals `text`, ignoring letter case.
    bool CompareByStringUUID(const CString& text) const { return m_clsid.CompareNoCase(text.GetString()) == 0; }

private:
    CString m_name;
    CString m_clsid{u"00000000-0000-0000-0000-000000000000"};
    bool m_default = false;
};
