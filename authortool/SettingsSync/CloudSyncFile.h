// The sync client's records of the files it keeps in cloud storage: one
// text per file name, meaningful to the client alone, kept in memory and
// saved as "cloudsync.xml" in the folder "CloudPreferences" of the user's
// preference folder (the property-list form of the preference files).
#pragma once

#include "revozodod/PropList.h"

#include <string>

class CloudSyncFile {
public:
    CloudSyncFile() = delete;

    // Loads the saved list when its file exists; a missing, damaged or
    // hostile file leaves the list empty.
    static void ReadXMLSync();
    // Saves the list (the folder is made when missing); a failure leaves
    // the file as it was and the list untouched.
    static void CreateXMLSync();
    // The record of a file name; false when there is none.
    static bool CheckSyncEntry(const std::string& key, std::string& value);
    // Sets a file name's record (memory only).
    static void WriteSyncEntry(const std::string& key, const std::string& value);

    // Reads a list from the XML text of a saved file: records whose key or
    // value is no text are dropped; false (and `out` empty) for text that is
    // no property list or larger than kMaxFileSize.
    static bool ParseList(std::string_view xml, revozodod::proplist::PropList& out);

    static revozodod::proplist::PropList& Entries();

    // The largest file read back: far above what a handful of records needs.
    static constexpr std::size_t kMaxFileSize = 1u << 20;
};
