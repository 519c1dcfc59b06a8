// Registers the object tree's run-time classes with the class library, so
// that archives can create them by name. Called once at start-up (and from
// test set-up); calling it again does nothing.
#pragma once

void ObjectStoreClassInit();
