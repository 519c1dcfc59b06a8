// Reads the input as a class object file: its header and, when that reads,
// the rest (symbol table, imported names, class node, module id, debug
// scripts). A file that reads whole becomes a loaded class, whose tables
// and tree are released again; a file that does not must leave nothing
// behind. Every read is bounded by the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsObjectFile.h"
#include "ASCompilerShared/AsPackageManager.h"
#include "ASCompilerShared/AscArchive.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(fuzz_aso)(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    AscArchive archive(AscArchive::load);
    archive.Input().Assign(data, static_cast<int>(size));
    AsObjectFileHeader header;
    if (!ReadObjectFileHeader(archive, header))
        return 0;
    if (header.version > kAsObjectFileVersion)
        std::abort();
    AsObjectFileBody body;
    if (!ReadObjectFileBody(archive, header, body)) {
        if (body.classNode || body.symbols || body.imports)
            std::abort();
        return 0;
    }
    if (!body.classNode || !body.symbols || !body.imports)
        std::abort();
    AsPackageNode* node = body.classNode;
    AsPackage package(std::move(body.symbols), std::move(body.imports), node, header.relativeSourcePath,
                      CString(u"fuzz.aso"), header.sourcePath);
    body.classNode = nullptr;
    node->Release();
    FArray<CString> names;
    package.GetImportTable()->GetNames(names);
    return 0;
}
