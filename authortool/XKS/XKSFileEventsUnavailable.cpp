// Without the XML event reader and writer the open document can neither
// parse nor make writers: these operations answer the record of an
// unavailable writer interface.
#include "XKS/WadrelClient.h"

namespace wadr {

using xqelt::QELTError;

namespace {
QELTError* Unavailable()
{
    CXKSFile::sQELTError.reset();
    CXKSFile::sQELTError.set(xqelt::kQELTErrorUnclassified, 3, xqelt::kQELTSeverityError);
    return &CXKSFile::sQELTError;
}
}  // namespace

QELTError* CXKSFile::parseXMLFile(IXKSHandler*, const char*)
{
    return Unavailable();
}
QELTError* CXKSFile::createWriterXML(IXKSHandler*&, bool, const char*, CXKS_CompressionMethod)
{
    return Unavailable();
}
QELTError* CXKSFile::createWriterXML(IJSXHandler*&, bool, const char*, CXKS_CompressionMethod)
{
    return Unavailable();
}
QELTError* CXKSFile::deleteXMLWriter(IJSXHandler*&)
{
    return Unavailable();
}
QELTError* CXKSFile::deleteXMLWriter(IXKSHandler*&)
{
    return Unavailable();
}
QELTError* CXKSFile::parseXKSWithVeldspar(IXKSHandler*, IVeldsparHandler*, const char*)
{
    return Unavailable();
}
QELTError* CXKSFile::createXKSWriterWithVeldspar(IXKSHandler*&, IVeldsparHandler*&, bool, const char*,
                                                 CXKS_CompressionMethod)
{
    return Unavailable();
}
QELTError* CXKSFile::parseVeldsparStream(IVeldsparHandler*, xqelt::IQELTInputStream*)
{
    return Unavailable();
}
QELTError* CXKSFile::createVeldsparStreamWriter(xqelt::IQELTOutputStream*, IVeldsparHandler*&, bool)
{
    return Unavailable();
}
QELTError* CXKSFile::deleteXMLWriter(IVeldsparHandler*&)
{
    return Unavailable();
}

}  // namespace wadr
