// The application object's package file methods: a folder packed into a
// package, a package unpacked into a folder, one entry written to a file and
// the list of a package's entries.
//
// Unpacking goes through the packaging code's own checks (no entry name
// that could leave the target folder, no link followed out of it); packing
// takes the plain files below the folder and no link, and a source folder
// is deleted only after a complete package was made.
#include <algorithm>
#include <filesystem>

#include "JavaScript/Interp/JSObjKestoNatives.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Utility/FileOperations.h"
#include "Utility/URI.h"
#include "XmlCodeView/UCFPackagingUtils.h"

namespace JSObjKesto {

namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

// Converts both URIs by their must-exist flags; reports the one that fails
// (the second when both do).
bool ConvertURIs(ScriptCall& call, const CString& first, bool firstMustExist, CString& firstPath,
                 const CString* second, bool secondMustExist, CString* secondPath)
{
    const CString* bad = nullptr;
    if (!SketchUtilities::ConvertURIToFilepath(first, firstPath, firstMustExist))
        bad = &first;
    if (second && !SketchUtilities::ConvertURIToFilepath(*second, *secondPath, secondMustExist))
        bad = second;
    if (!bad)
        return true;
    return ReportInvalidURIText(call.cx, *bad);
}

// The plain files below the folder (links, to files or folders, are not
// followed or packed), each with its name relative to the folder, sorted.
bool PlainFilesBelow(const CString& folderPath, std::vector<CString>& files, std::vector<CString>& names)
{
    namespace fs = std::filesystem;
    const fs::path folder(folderPath.ToUtf8());
    std::error_code ec;
    std::vector<fs::path> found;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end; !ec && it != end;
         it.increment(ec)) {
        const fs::file_status status = it->symlink_status(ec);
        if (ec)
            break;
        if (fs::is_regular_file(status))
            found.push_back(it->path());
    }
    if (ec)
        return false;
    std::sort(found.begin(), found.end());
    for (const fs::path& path : found) {
        files.push_back(CString::FromUtf8(path.string()));
        names.push_back(CString::FromUtf8(path.lexically_relative(folder).generic_string()));
    }
    return true;
}

}  // namespace

bool createUCFPackage(ScriptCall& call)
{
    CString packageURI, folderURI;
    bool deleteSource = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%S%*B", packageURI, folderURI, opt(deleteSource)))
        return false;
    CString packagePath, folderPath;
    if (!ConvertURIs(call, packageURI, false, packagePath, &folderURI, true, &folderPath))
        return false;
    std::vector<CString> files, names;
    bool made = false;
    std::error_code ec;
    if (std::filesystem::is_directory(std::filesystem::path(folderPath.ToUtf8()), ec) &&
        PlainFilesBelow(folderPath, files, names) && !files.empty())
        made = UCFPackagingUtils::createUCFPackage(packagePath, files, names);
    // The source goes only once the whole package is written; the deep
    // delete follows no link.
    if (made && deleteSource)
        SketchUtilities::DeleteDeep(folderPath);
    call.args.rval().setBoolean(made);
    return true;
}

bool extractUCFPackage(ScriptCall& call)
{
    CString packageURI, folderURI;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%S", packageURI, folderURI))
        return false;
    CString packagePath, folderPath;
    if (!ConvertURIs(call, packageURI, false, packagePath, &folderURI, true, &folderPath))
        return false;
    bool done = false;
    try {
        done = UCFPackagingUtils::ExtractPackageFile(packagePath, folderPath);
    } catch (const std::exception&) {
        done = false;
    }
    call.args.rval().setBoolean(done);
    return true;
}

bool extractFileFromUCFPackage(ScriptCall& call)
{
    CString packageURI, entry, targetURI;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%S%S", packageURI, entry, targetURI))
        return false;
    CString packagePath, targetPath;
    if (!ConvertURIs(call, packageURI, true, packagePath, &targetURI, false, &targetPath))
        return false;
    bool done = false;
    try {
        done = UCFPackagingUtils::ExtractSingleFileFromPackage(packagePath, entry, targetPath);
    } catch (const std::exception&) {
        done = false;
    }
    call.args.rval().setBoolean(done);
    return true;
}

bool getUCFPackageListing(ScriptCall& call)
{
    CString packageURI;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", packageURI))
        return false;
    CString packagePath;
    if (!ConvertURIs(call, packageURI, true, packagePath, nullptr, false, nullptr))
        return false;
    std::vector<CString> names;
    bool listed = false;
    try {
        listed = UCFPackagingUtils::GetPackageListing(packagePath, names);
    } catch (const std::exception&) {
        listed = false;
    }
    if (!listed)
        return true;
    JSObject* array = JSUtility::StringArrayToJSObject(call.cx, names);
    if (!array)
        return false;
    call.args.rval().setObject(*array);
    return true;
}

}  // namespace JSObjKesto
