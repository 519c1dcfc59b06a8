#include "Publish/PubFormatsProperties.h"

#include <filesystem>
#include <system_error>

#include "AppFramework/SketchDoc.h"
#include "Preferences/KSPreferences.h"
#include "Publish/SectionFields_p.h"
#include "Utility/FileOperations.h"
#include "Utility/Localizer.h"
#include "Utility/PathUtilities.h"

namespace {

using kestoprocore::KSPreferences;
using F = CPubFormatsProperties;

struct OutputKeys {
    F::Output output;
    const char16_t* enable;
    const char16_t* defaultName;
    const char16_t* fileName;
    const char16_t* extension;  // null: the HTML extension
};

// The outputs in the order of their keys (and of the variables).
const OutputKeys kOutputs[] = {
    {F::kSwf, u"kesto", u"kestoDefaultName", u"kestoFileName", u".swf"},
    {F::kProjectorWin, u"projectorWin", u"projectorWinDefaultName", u"projectorWinFileName", u".exe"},
    {F::kProjectorMac, u"projectorMac", u"projectorMacDefaultName", u"projectorMacFileName", u".app"},
    {F::kHtml, u"html", u"htmlDefaultName", u"htmlFileName", nullptr},
    {F::kGif, u"gif", u"gifDefaultName", u"gifFileName", u".gif"},
    {F::kJpeg, u"jpeg", u"jpegDefaultName", u"jpegFileName", u".jpg"},
    {F::kPng, u"png", u"pngDefaultName", u"pngFileName", u".png"},
    {F::kRnwk, u"rnwk", u"rnwkDefaultName", u"rnwkFileName", u".smil"},
    {F::kSwc, u"swc", u"swcDefaultName", u"swcFileName", u".swc"},
};

// The names the formats section cleans: folder steps are kept, since a
// name may lead out of the document's folder.
void CleanNames(CString (&names)[F::kOutputCount])
{
    for (CString& name : names)
        SketchUtilities::MakeValidFilename(name, false, true);
}

}  // namespace

CPubFormatsProperties::CPubFormatsProperties() = default;

CString CPubFormatsProperties::GetSectionNameID()
{
    return publishsections::SectionName("$$$/private/IDS_PUBLISH_FORMAT_PROPS=PublishFormatProperties");
}

CString CPubFormatsProperties::DefaultExtension(Output output) const
{
    for (const OutputKeys& o : kOutputs)
        if (o.output == output)
            return o.extension ? CString(o.extension) : htmlExtension;
    return CString();
}

CPubFormatsProperties& CPubFormatsProperties::operator=(const CPubFormatsProperties& other)
{
    if (this == &other)
        return *this;
    const bool rnwk = enabled[kRnwk];
    document = other.document;
    defaultNames = other.defaultNames;
    for (int i = 0; i < kOutputCount; ++i) {
        enabled[i] = other.enabled[i];
        defaultName[i] = other.defaultName[i];
        fileName[i] = other.fileName[i];
    }
    enabled[kRnwk] = rnwk;
    htmlExtension = other.htmlExtension;
    return *this;
}

void CPubFormatsProperties::Init(CSketchDoc* doc)
{
    document = doc;
    htmlExtension = CString(LoadLocalizedText("$$$/private/IDS_FILEEXT_HTML=.html"));
    const CString section = GetSectionNameID();
    defaultNames = KSPreferences::GetProfileInt(section, u"defaultNames", defaultNames ? 1 : 0) != 0;
    for (const OutputKeys& o : kOutputs)
        enabled[o.output] = KSPreferences::GetProfileInt(section, o.enable, enabled[o.output] ? 1 : 0) != 0;
    for (const OutputKeys& o : kOutputs)
        defaultName[o.output] =
            KSPreferences::GetProfileInt(section, o.defaultName, defaultName[o.output] ? 1 : 0) != 0;
    for (const OutputKeys& o : kOutputs)
        fileName[o.output] = KSPreferences::GetProfileString(section, o.fileName, fileName[o.output].GetString());
    CleanNames(fileName);
}

void CPubFormatsProperties::Load()
{
    const CString section = GetSectionNameID();
    if (!document || section.IsEmpty())
        return;
    const CPublishProfilesDocument& store = *document;
    auto readFlag = [&](const char16_t* key, bool current) {
        return store.GetPublishProfileInt(section, key, current ? 1 : 0) != 0;
    };
    defaultNames = readFlag(u"defaultNames", defaultNames);
    // The rnwk entry produces nothing: its stored flag is not taken.
    for (const OutputKeys& o : kOutputs)
        if (o.output != kRnwk)
            enabled[o.output] = readFlag(o.enable, enabled[o.output]);
    for (const OutputKeys& o : kOutputs)
        defaultName[o.output] = defaultNames || readFlag(o.defaultName, defaultName[o.output]);

    CString base = document->GetTitle();
    const int dot = base.ReverseFind(u'.');
    if (!base.IsEmpty() && dot > 0)
        base = base.Left(dot);
    for (const OutputKeys& o : kOutputs) {
        CString& name = fileName[o.output];
        if (!defaultName[o.output]) {
            name = store.GetPublishProfileString(section, o.fileName, name.GetString());
        } else if (o.extension) {
            name = base + o.extension;
        } else {
            name = base;
            if (!htmlExtension.IsEmpty() && htmlExtension.GetAt(0) != u'.')
                name += u".";
            name += htmlExtension;
        }
    }
    if (!defaultName[kSwc] && fileName[kSwc].IsEmpty()) {
        fileName[kSwc] = fileName[kSwf];
        fileName[kSwc].Replace(u"swf", u"swc");
    }
    CleanNames(fileName);
}

void CPubFormatsProperties::Save()
{
    const CString section = GetSectionNameID();
    if (!document || section.IsEmpty())
        return;
    CSketchDoc& doc = *document;
    doc.WritePublishProfileInt(section, u"defaultNames", defaultNames ? 1 : 0);
    for (const OutputKeys& o : kOutputs)
        doc.WritePublishProfileInt(section, o.enable, enabled[o.output] ? 1 : 0);
    for (const OutputKeys& o : kOutputs)
        doc.WritePublishProfileInt(section, o.defaultName, defaultName[o.output] ? 1 : 0);
    // The movie, the page and the component are written complete with their
    // extension (trimmed in place).
    AddFileExtension(fileName[kSwf], CString(u".swf"));
    AddFileExtension(fileName[kHtml], htmlExtension);
    AddFileExtension(fileName[kSwc], CString(u".swc"));
    for (const OutputKeys& o : kOutputs)
        doc.WritePublishProfileString(section, o.fileName, fileName[o.output]);
}

void CPubFormatsProperties::SaveDefault(bool withFileNames)
{
    const CString section = GetSectionNameID();
    if (!document || section.IsEmpty())
        return;
    KSPreferences::WriteProfileInt(section, u"defaultNames", defaultNames ? 1 : 0);
    for (const OutputKeys& o : kOutputs)
        KSPreferences::WriteProfileInt(section, o.enable, enabled[o.output] ? 1 : 0);
    for (const OutputKeys& o : kOutputs)
        KSPreferences::WriteProfileInt(section, o.defaultName, defaultName[o.output] ? 1 : 0);
    if (withFileNames)
        for (const OutputKeys& o : kOutputs)
            KSPreferences::WriteProfileString(section, o.fileName, fileName[o.output].GetString());
}

void CPubFormatsProperties::GetDocumentFolder(const CSketchDoc& doc, CString& documentPath, CString& folder)
{
    documentPath = doc.GetPathName();
    folder = documentPath;
    GetPathFromFileName(folder);
    if (doc.IsOpenedAsXKSFolder() && !documentPath.IsEmpty()) {
        if (folder.GetLength() > 1 && folder.Right(1) == GetPathDivider())
            folder = folder.Left(folder.GetLength() - 1);
        GetPathFromFileName(folder);
        GetPathFromFileName(documentPath);
    }
    if (documentPath.IsEmpty()) {
        std::error_code error;
        const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
        folder = CString::FromUtf8((error ? std::filesystem::path("/tmp") : temporary).string());
        if (folder.IsEmpty() || folder.Right(1) != GetPathDivider())
            folder += GetPathDivider();
        documentPath = folder + doc.GetTitle();
    }
}

void CPubFormatsProperties::BuildCompleteFileNames()
{
    if (!document)
        return;
    CString documentPath, folder;
    GetDocumentFolder(*document, documentPath, folder);
    if (folder.IsEmpty())
        return;
    for (int i = 0; i < kOutputCount; ++i)
        BuildOneCompleteFileName(documentPath, folder, fileName[i], defaultName[i]);
}

void CPubFormatsProperties::BuildOneCompleteFileName(const CString& documentPath, const CString& folder,
                                                     CString& name, bool defaultNameFlag)
{
    if (defaultNameFlag) {
        name = folder + name;
        return;
    }
    if (IsRelativePath(name.GetString()) || IsCurrentDirPath(name.GetString())) {
        const CString relative = name;
        CreateFullPath(&name, documentPath, relative);
        // More steps up than the document's path has folders: no name (a
        // path that climbed past the root would be taken relative to
        // wherever the program runs).
        if (IsAbsolutePath(documentPath) && !IsAbsolutePath(name))
            name.Empty();
        return;
    }
    if (name.Find(u':') >= 0)
        name = MacToUnix(name.GetString());
    if (!IsAbsolutePath(name))
        name = folder + name;
}

bool CPubFormatsProperties::ValidFilePath(const CString& name)
{
    CString folder = name;
    GetPathFromFileName(folder);
    return SketchUtilities::FileExists(folder);
}

bool CPubFormatsProperties::InvalidFilePathExists() const
{
    for (Output output : {kSwf, kHtml, kGif, kJpeg, kPng, kProjectorWin, kProjectorMac, kSwc})
        if (enabled[output] && !ValidFilePath(fileName[output]))
            return true;
    return false;
}

void CPubFormatsProperties::GetVariablesList(std::list<CString>& names)
{
    names.emplace_back(u"defaultNames");
    for (const OutputKeys& o : kOutputs)
        names.emplace_back(o.enable);
    for (const OutputKeys& o : kOutputs)
        names.emplace_back(o.defaultName);
    for (const OutputKeys& o : kOutputs)
        names.emplace_back(o.fileName);
}

int CPubFormatsProperties::GetVariable(const CString& name, CString& value, signed char& markup)
{
    value.Empty();
    markup = 0;
    if (name == u"defaultNames") {
        ConvertIntegerToString(defaultNames ? 1 : 0, value);
        return 1;
    }
    for (const OutputKeys& o : kOutputs) {
        if (name == o.enable || name == o.defaultName) {
            ConvertIntegerToString((name == o.enable ? enabled : defaultName)[o.output] ? 1 : 0, value);
            return 1;
        }
        if (name == o.fileName) {
            value = fileName[o.output];
            return 1;
        }
    }
    return 0;
}

int CPubFormatsProperties::SetVariable(const CString& name, const CString& value, const char16_t*, int)
{
    if (name == u"defaultNames") {
        defaultNames = VariableInt(value) != 0;
        return 1;
    }
    for (const OutputKeys& o : kOutputs) {
        if (name == o.enable || name == o.defaultName) {
            (name == o.enable ? enabled : defaultName)[o.output] = VariableInt(value) != 0;
            return 1;
        }
        if (name == o.fileName) {
            fileName[o.output] = value;
            return 1;
        }
    }
    return 0;
}
