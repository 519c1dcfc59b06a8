// The library part of a drawing document: its functions live with the object
// tree (ObjectStore/LibraryDocument.h), its state with the library model
// (Library/LibraryDocumentState.h); code above the tree may keep including
// this name.
#pragma once

#include "Library/LibraryDocumentState.h"
