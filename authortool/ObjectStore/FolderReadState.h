// What the object tree knows of the document folder's reader and writer at
// work. The folder binding's reading handler sets these flags and names
// them as its own (CKestoXKSHandler::m_processingXKSFile and
// CKestoXKSHandler::m_xksParsingError refer to them).
#pragma once

// A document folder is being read or written: objects leave for later what
// the read finishes at its end (symbol updates, instance checks, sounds).
inline bool g_processingXKSFile = false;
// A part of the folder could not be read (a symbol file left unread).
inline bool g_xksParsingError = false;
