#include "XmlCodeView/UCFPkgBase.h"

#include <cstring>

namespace pkg {

namespace {

struct ErrorRow {
    int32_t code;
    bool io;
    const char* text;
};

#define UCF_MSG(x) "TORMEL SAMPLE ERROR MESSAGE: " x
constexpr ErrorRow kPackageErrorRows[] = {
    {1, false, UCF_MSG("Out of Memory")},
    {2, true, UCF_MSG("Couldn't read all bytes of CDH")},
    {3, true, UCF_MSG("Bad CDH signature")},
    {4, true, UCF_MSG("Could not read file name")},
    {5, true, UCF_MSG("Could not read extra field")},
    {6, true, UCF_MSG("Could not read file comment")},
    {7, false, UCF_MSG("file size too big")},
    {8, true, UCF_MSG("Bad LFH signature")},
    {9, true, UCF_MSG("Too many CD entries")},
    {10, true, UCF_MSG("Could not read ECD")},
    {11, false, UCF_MSG("Could not find ECD")},
    {12, true, UCF_MSG("Could not read Zip64 ECDL")},
    {13, true, UCF_MSG("Bad Zip64 ECDL signature")},
    {14, true, UCF_MSG("Could not read Zip64 ECD")},
    {15, true, UCF_MSG("Bad Zip64 ECD signature")},
    {16, false, UCF_MSG("Detected a Split Zip file")},
    {17, false, UCF_MSG("Package already open")},
    {18, false, UCF_MSG("Bad LFH size value")},
    {19, false, UCF_MSG("NOT Implemented")},
    {20, false, UCF_MSG("Not a Valid Package file")},
    {21, false, UCF_MSG("Package Entry not found")},
    {22, false, UCF_MSG("Client Error Bad Argument")},
    {23, false, UCF_MSG("Client Error Unsupported Operation")},
    {24, false, UCF_MSG("Package in Illegal State")},
    {25, false, UCF_MSG("Directory Already Exists")},
    {26, false, UCF_MSG("Package Open Write-Only")},
    {27, false, UCF_MSG("Write DEFLATE Operation FAILED")},
    {28, false, UCF_MSG("Package not in update")},
    {29, true, UCF_MSG("Error Writing File")},
    {30, false, UCF_MSG("Error Closing Package File")},
    {31, false, UCF_MSG("Error Decompressing File")},
    {32, false, UCF_MSG("Error Compressing File")},
    {35, false, UCF_MSG("Update already in progress")},
    {36, false, UCF_MSG("Update requires write")},
    {37, false, UCF_MSG("Update not in progress")},
    {45, false, UCF_MSG("Conformance Violation")},
    {46, false, UCF_MSG("Invalid mimetype file")},
    {47, false, UCF_MSG("Missing mimetype file")},
    {48, true, UCF_MSG("Error Creating Temp File")},
};
#undef UCF_MSG

const ErrorRow* FindErrorRow(int32_t code)
{
    for (const ErrorRow& row : kPackageErrorRows) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

}  // namespace

const char* PackageErrorText(int32_t code)
{
    const ErrorRow* row = FindErrorRow(code);
    return row ? row->text : nullptr;
}

void ThrowPackageException(int32_t code)
{
    const ErrorRow* row = FindErrorRow(code);
    if (!row)
        throw PackageException(code, std::string("package error ") + std::to_string(code));
    if (row->io)
        throw PackageIOException(code, row->text);
    throw PackageException(code, row->text);
}

void ThrowPackageIOException(int32_t code)
{
    const ErrorRow* row = FindErrorRow(code);
    if (!row)
        throw PackageIOException(code, std::string("package error ") + std::to_string(code));
    throw PackageIOException(code, row->text);
}

void ThrowPackageSystemError(int errorNumber)
{
    throw PackageIOException(kErrSystem, std::string(std::strerror(errorNumber)));
}

}  // namespace pkg
