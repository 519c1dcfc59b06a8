#include "SettingsSync/CloudSyncFile.h"

#include "revozodod/FileSupport.h"
#include "revozodod/UTF.h"

#include <fstream>
#include <iterator>

namespace {

using revozodod::filesupport::Dir;
using revozodod::filesupport::File;
using revozodod::proplist::PropList;

PropList g_cloudEntries;

Dir CloudFolder() { return Dir(Dir::PrefDir(), u"CloudPreferences"); }
File CloudFile() { return File(CloudFolder(), u"cloudsync.xml"); }

} // namespace

PropList& CloudSyncFile::Entries() { return g_cloudEntries; }

bool CloudSyncFile::ParseList(std::string_view xml, PropList& out)
{
    out.Clear();
    if (xml.size() > kMaxFileSize)
        return false;
    PropList read;
    try {
        revozodod::proplist::ReadPropList(xml, read);
    } catch (...) {
        return false;
    }
    for (const std::string& key : read.Keys()) {
        std::string value;
        if (!key.empty() && read.GetValue(key, value))
            out.SetValue(key, value);
    }
    return true;
}

void CloudSyncFile::ReadXMLSync()
{
    const File file = CloudFile();
    if (!file.Exists() || file.Size() > kMaxFileSize)
        return;
    std::ifstream in(revozodod::utility::UTF16to8(file.FullPath()), std::ios::binary);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PropList read;
    if (in.bad() || !ParseList(xml, read))
        return;
    g_cloudEntries = std::move(read);
}

void CloudSyncFile::CreateXMLSync()
{
    try {
        const Dir folder = CloudFolder();
        if (!folder.Exists())
            folder.Create();
        // Written beside the file and renamed over it, so a failure keeps it.
        revozodod::proplist::SavePropList(CloudFile().FullPath(), g_cloudEntries);
    } catch (...) {
    }
}

bool CloudSyncFile::CheckSyncEntry(const std::string& key, std::string& value)
{
    return g_cloudEntries.GetValue(key, value);
}

void CloudSyncFile::WriteSyncEntry(const std::string& key, const std::string& value)
{
    g_cloudEntries.SetValue(key, value);
}
