// Names the library gives to the parts of a document.
//
// A document folder holds the document file "<Folder>.xks", the main XML
// file, the library items folder, the binary data folder, "META-INF" and the
// reserved files; a package is the same tree zipped, opening with a stored
// "mimetype" entry.
#pragma once

namespace wadrel::names {

constexpr const char* kMainXML = "DOMDocument.xml";
constexpr const char* kLibraryRoot = "LIBRARY/";
constexpr const char* kBinRoot = "bin/";
constexpr const char* kScriptsRoot = "scripts/";
constexpr const char* kMetaInf = "META-INF/";
// The library's own list of the entries it wrote, one path per line, so that
// a container can be listed on reopening whatever its storage can walk.
constexpr const char* kContentsList = "META-INF/contents.txt";
constexpr const char* kReservedMetadata = "metadata.xml";
constexpr const char* kReservedMobile = "MobileSettings.xml";
constexpr const char* kReservedPublish = "PublishSettings.xml";
constexpr const char* kPackageMimeType = "application/vnd.corvane.xks";
// The stored entry a package opens with (no part of the document).
constexpr const char* kMimeTypeEntry = "mimetype";
// Text of the document file written into new containers.
constexpr const char* kDocumentFileText = "PROXY-KSPRO-XKS";

// Attributes of the main XML file's root element read by the version
// pre-parse, in the order of its outputs.
constexpr const char* kAttrFormatVersion = "xksVersion";
constexpr const char* kAttrApplication = "creatorName";
constexpr const char* kAttrPlatform = "platform";
constexpr const char* kAttrCreator = "creatorInfo";
constexpr const char* kAttrMajor = "versionMajor";
constexpr const char* kAttrMinor = "versionMinor";
constexpr const char* kAttrBuild = "buildNumber";

}  // namespace wadrel::names
