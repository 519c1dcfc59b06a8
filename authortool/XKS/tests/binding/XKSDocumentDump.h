// A canonical text of a drawing document: its settings, scenes, layers,
// keyframes, the objects on them with their edges and styles, and its
// library (folders and symbols with their timelines) and persistent data.
// Two documents with equal texts hold the same content; tests compare a
// document with the one read back from its saved form.
#pragma once

#include <string>

class CSketchDoc;

std::string XKSDocumentDump(CSketchDoc* doc);
