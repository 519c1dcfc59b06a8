#include "SWFExport/standin/MovieObjects.h"

namespace {
MovieObjects g_defaults;
MovieObjects* g_installed = nullptr;
}  // namespace

MovieObjects& GetMovieObjects() { return g_installed ? *g_installed : g_defaults; }

MovieObjects* InstallMovieObjects(MovieObjects* objects) {
  MovieObjects* previous = g_installed;
  g_installed = objects;
  return previous;
}
