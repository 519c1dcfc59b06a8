// Registers the object tree's run-time classes with the class library, so
// that archives can create them by name, and (the first time) installs the
// media hooks of shape bitmap fills. Every drawing document calls it when
// it is made, and test set-up may call it; calling it again does nothing.
#pragma once

void ObjectStoreClassInit();
