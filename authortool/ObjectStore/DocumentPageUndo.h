// Installs the page's side of the undo code (History/UndoPage.h); the page
// constructor calls it, so that the procedures are in place before any
// transaction can name a page. Later calls change nothing.
#pragma once

void InstallUndoPageProcs();
