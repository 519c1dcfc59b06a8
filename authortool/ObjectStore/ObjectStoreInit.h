// Registers the object tree's run-time classes with the class library, so
// that archives can create them by name, and (the first time) installs the
// media hooks of shape bitmap fills. Every drawing document calls it when
// it is made, and test set-up may call it; calling it again does nothing.
#pragma once

#include <span>

struct CRuntimeClass;

// Every class of the object tree that archives name (each one that
// serialises itself through the class library), as ObjectStoreClassInit
// registers them. A class that is written by name and missing here cannot be
// read back.
std::span<const CRuntimeClass* const> ObjectStoreArchiveClasses();

void ObjectStoreClassInit();
