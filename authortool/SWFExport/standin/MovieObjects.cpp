/*
 * Routes questions about document objects to one process-wide set of answers, falling back to a
 * default object while none is installed.
 */
#include "SWFExport/standin/MovieObjects.h"

#include "ObjectStore/PicSymbol.h"

namespace {
MovieObjects g_defaults;
MovieObjects* g_installed = nullptr;
}  // namespace

MovieObjects& GetMovieObjects() { return g_installed ? *g_installed : g_defaults; }

MovieObjects* InstallMovieObjects(MovieObjects* objects) {
  MovieObjects* previous = g_installed;
  // Passing the returned pointer back in later restores the earlier state, so installations can
  // nest.
  g_installed = objects;
  return previous;
}

CDocumentPage* MovieObjects::LibraryPage(CPicObj* instance) {
  CPicSymbol* symbol = instance ? instance->GetCPicSymbolPtr() : nullptr;
  return symbol ? symbol->GetLibraryPage() : nullptr;
}

void MovieObjects::AddScriptExporters(CPicObj* object, IMovieBuilder* builder) {
  if (object)
    object->AddScriptExporters(builder);
}
