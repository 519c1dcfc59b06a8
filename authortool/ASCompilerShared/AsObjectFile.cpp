/*
 * Reads and writes compiled class object files and works out source paths relative to a class path
 * root. A reader calls ReadObjectFileHeader first and may stop there; ReadObjectFileBody goes on
 * in the same archive, at the position the header left, and uses the header's version to know
 * which fields follow. Both take their fields in the order in which WriteObjectFile puts them, so
 * a change on one side needs the same change on the other.
 */
#include "ASCompilerShared/AsObjectFile.h"

#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsNode.h"
#include "ASCompilerShared/AscArchive.h"

namespace {

// The fewest bytes one text takes (its count and its closing word) and one
// debug script record (byte, two dwords, two texts).
constexpr int kMinTextBytes = 6;
// Comes to 21, so with 100 bytes left a count of 4 scripts passes and 5 is refused.
constexpr int kMinScriptBytes = 1 + 4 + 2 * kMinTextBytes + 4;

// A count the rest of the data can hold, each entry taking at least
// `entryBytes`; false otherwise (the archive then fails).
bool ReadCount(AscArchive& archive, int entryBytes, int& count)
{
    unsigned value = 0;
    if (!archive.Input().GetDWord(value))
        return false;
    // Dividing the remaining bytes instead of multiplying the count keeps a huge count from
    // overflowing the test. With 20 bytes left and 6 per entry, 3 passes and 4 fails.
    if (value > static_cast<unsigned>(archive.Input().Remaining() / entryBytes)) {
        archive.Fail();
        return false;
    }
    count = static_cast<int>(value);
    return true;
}

bool ReadFlag(AscArchive& archive, bool& flag)
{
    unsigned value = 0;
    const bool read = archive.Input().GetDWord(value);
    flag = value != 0;
    return read;
}

} // namespace

bool GetRelativePackagePath(const CString& sourcePath, const CString& root, CString& relative)
{
    CString lowerSource(sourcePath);
    CString lowerRoot(root);
    lowerSource.MakeLower();
    lowerRoot.MakeLower();
    const int at = lowerSource.Find(lowerRoot.GetString());
    // The offset is found in the lowered copy but applied to the original, so a source path whose
    // length changes in lowering is refused.
    if (at < 0 || lowerSource.GetLength() != sourcePath.GetLength())
        return false;
    const CString rest = sourcePath.Mid(at + root.GetLength());
    relative = rest.IsEmpty() ? sourcePath : rest;
    return true;
}

AsObjectFileBody::~AsObjectFileBody()
{
    if (classNode) {
        // FreeDefinitions needs a live node, so it comes before Release, which may destroy it.
        classNode->FreeDefinitions();
        classNode->Release();
    }
}

bool ReadObjectFileHeader(AscArchive& archive, AsObjectFileHeader& header)
{
    AscMemInputStream& in = archive.Input();
    unsigned short version = 0;
    unsigned char player = 0;
    unsigned char language = 0;
    if (!in.GetWord(version) || version > kAsObjectFileVersion)
        return false;
    // Clears what an earlier use left, so that fields an older file lacks keep their defaults. A
    // refused version returns before this and leaves `header` untouched.
    header = AsObjectFileHeader();
    header.version = version;
    archive >> header.relativeSourcePath >> header.sourcePath;
    if (archive.Failed() || !in.GetByte(player) || !in.GetByte(language))
        return false;
    header.playerVersion = player;
    header.asVersion = language;
    if (version >= 2 && !ReadFlag(archive, header.intrinsic))
        return false;
    // Tested before version 5 because the checks follow file order, not version order: in a
    // version 5 file the included file count comes directly after the intrinsic flag.
    if (version >= 6 && !ReadFlag(archive, header.componentSource))
        return false;
    if (version >= 5) {
        int count = 0;
        if (!ReadCount(archive, kMinTextBytes, count))
            return false;
        header.includedFiles.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count && !archive.Failed(); ++i) {
            CString path;
            archive >> path;
            header.includedFiles.push_back(path);
        }
    }
    return !archive.Failed();
}

bool ReadObjectFileBody(AscArchive& archive, const AsObjectFileHeader& header, AsObjectFileBody& body)
{
    AscMemInputStream& in = archive.Input();
    // Everything is read into locals first, so a failure at a later field leaves `body` as it was.
    auto symbols = std::make_unique<AsSymbolTable>();
    int typeId = 0;
    symbols->Serialize(archive, typeId);
    if (archive.Failed())
        return false;
    auto imports = std::make_unique<AsImportTable>();
    if (header.version >= 3) {
        int count = 0;
        if (!ReadCount(archive, kMinTextBytes, count))
            return false;
        for (int i = 0; i < count && !archive.Failed(); ++i) {
            CString name;
            archive >> name;
            if (!archive.Failed())
                imports->RegisterFullName(name);
        }
    }
    unsigned kind = 0;
    if (archive.Failed() || !in.GetDWord(kind) || kind > static_cast<unsigned>(kAsNodeFSCommand2))
        return false;
    AsNode* node = GetNewNode(static_cast<int>(kind));
    auto* classNode = dynamic_cast<AsPackageNode*>(node);
    if (!classNode) {
        if (node) {
            // A new node has no counted reference yet, so taking one and dropping it is what
            // disposes of it.
            node->AddRef();
            node->Release();
        }
        return false;
    }
    classNode->AddRef();
    // From here the body owns the node, whatever the rest holds.
    AsObjectFileBody read;
    read.classNode = classNode;
    if (archive.EnterNesting()) {
        classNode->Serialize(archive);
        archive.LeaveNesting();
    }
    if (archive.Failed())
        return false;
    if (header.version >= 1) {
        unsigned moduleId = 0;
        if (!in.GetDWord(moduleId))
            return false;
        read.moduleId = static_cast<int>(moduleId);
    }
    if (header.version >= 4) {
        int count = 0;
        if (!ReadCount(archive, kMinScriptBytes, count))
            return false;
        for (int i = 0; i < count && !archive.Failed(); ++i) {
            auto script = std::make_unique<AscAsScript>(0, u"", u"", 0);
            script->Serialize(archive);
            read.scripts.push_back(std::move(script));
        }
    }
    if (archive.Failed())
        return false;
    body.symbols = std::move(symbols);
    body.imports = std::move(imports);
    // A plain copy of the pointer would leave two owners of one reference. The swap also hands a
    // node that `body` already held to `read`, whose destructor releases it.
    std::swap(body.classNode, read.classNode);
    body.moduleId = read.moduleId;
    body.scripts = std::move(read.scripts);
    return true;
}

void WriteObjectFile(AscArchive& archive, const AsObjectFileHeader& header, AsSymbolTable* symbols, int typeId,
                     const FArray<CString>& importedNames, AsPackageNode* classNode, int moduleId,
                     const std::map<int, std::unique_ptr<AscAsScript>>& scripts)
{
    AscMemOutputStream& out = archive.Output();
    // The current version is written whatever header.version holds, since the fields of that
    // version all follow.
    out.PutWord(static_cast<unsigned short>(kAsObjectFileVersion));
    archive << header.relativeSourcePath << header.sourcePath;
    out.PutByte(static_cast<unsigned char>(header.playerVersion));
    out.PutByte(static_cast<unsigned char>(header.asVersion));
    out.PutDWord(header.intrinsic ? 1U : 0U);
    out.PutDWord(header.componentSource ? 1U : 0U);
    out.PutDWord(static_cast<unsigned>(header.includedFiles.size()));
    for (const CString& path : header.includedFiles)
        archive << path;
    symbols->Serialize(archive, typeId);
    out.PutDWord(static_cast<unsigned>(importedNames.GetCount()));
    for (int i = 0; i < importedNames.GetCount(); ++i)
        archive << importedNames[i];
    out.PutDWord(static_cast<unsigned>(classNode->GetType()));
    if (archive.EnterNesting()) {
        classNode->Serialize(archive);
        archive.LeaveNesting();
    }
    out.PutDWord(static_cast<unsigned>(moduleId));
    out.PutDWord(static_cast<unsigned>(scripts.size()));
    // The map's keys are not written separately; the records go out in ascending key order and
    // come back as a plain vector.
    for (const auto& [id, script] : scripts)
        script->Serialize(archive);
}
