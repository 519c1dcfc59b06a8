// Saving for versions before 9 turns rectangle and oval primitives into
// drawing objects, in the open tree as well as in the record, since older
// readers know no primitives. The conversion records no undo.
#pragma once

// How many primitives saving has turned into drawing objects in this
// process; a save that sees it grow has changed the open document.
int ConvertedPrimitiveCount();
