// The document a fuzz input stands for, written where File > Open finds it.
// The first byte chooses the form, the rest is the document:
//   0  a binary document: the rest is the compound file "input.ksa";
//   1  a package: the rest is the zip file "input.xks";
//   2  a document folder: the rest lists its files, each as a name length
//      (one byte), the name (a relative path of letters, digits, '.', '_',
//      '-', '/' and spaces), a content length (two bytes, little-endian) and the
//      content; opened through its "input/input.xks".
// Any other first byte counts as its remainder by 3.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/FuzzScratch.h"

namespace fuzzdocument {

namespace fs = std::filesystem;

// A folder of this process's own, removed at exit; HOME and the XDG
// folders point into it, so no preference of the user's is read or written.
inline const fs::path& ScratchFolder()
{
    return kesto::fuzz::ScratchFolder("document-fuzz");
}

inline bool SafeName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.back() == '/' || name.size() > 96)
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '-' || c == '/' || c == ' '))
            return false;
    for (const auto& part : fs::path(name))
        if (part == "." || part == ".." || part.empty())
            return false;
    return true;
}

inline void WriteFile(const fs::path& path, const uint8_t* data, size_t size)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Writes the document of the input into `folder` (emptied first) and
// answers the path to open.
inline fs::path WriteDocument(const uint8_t* data, size_t size, const fs::path& folder)
{
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    const int form = size > 0 ? data[0] % 3 : 0;
    if (size > 0) {
        ++data;
        --size;
    }
    if (form == 0 || form == 1) {
        const fs::path path = folder / (form == 0 ? "input.ksa" : "input.xks");
        WriteFile(path, data, size);
        return path;
    }
    const fs::path root = folder / "input";
    fs::create_directories(root, ec);
    size_t at = 0;
    for (int files = 0; at < size && files < 64; ++files) {
        const size_t nameLength = data[at++];
        if (at + nameLength + 2 > size)
            break;
        const std::string name(reinterpret_cast<const char*>(data + at), nameLength);
        at += nameLength;
        const size_t length = std::min<size_t>(data[at] | (size_t{data[at + 1]} << 8), size - at - 2);
        at += 2;
        if (SafeName(name))
            WriteFile(root / name, data + at, length);
        at += length;
    }
    const fs::path main = root / "input.xks";
    if (!fs::exists(main, ec))
        WriteFile(main, reinterpret_cast<const uint8_t*>("PROXY-KSPRO-XKS"), 15);
    return main;
}

} // namespace fuzzdocument
