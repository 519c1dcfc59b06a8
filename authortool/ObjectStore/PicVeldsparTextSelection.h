// Where the selection of an edited rich text container shows. A flow runs
// through its chain of linked containers: each container's laid-out text
// begins with what the containers before it could not hold, then its own
// text, and passes on what it cannot hold. The selection is kept in the
// edited container's own text; this finds the containers whose laid-out
// text holds it, and the range in each.
#pragma once

#include <vector>

class CPicText;
class CPicVeldsparText;

namespace veldspar2classic {

struct ShownSelection
{
    CPicVeldsparText* container = nullptr;
    CPicText* text = nullptr;  // the container's laid-out text
    int from = 0, to = 0;      // in that text; equal for a caret
};

// The pieces of `edited`'s selection in the laid-out texts of its chain, in
// chain order: one piece for a caret, one for each container a range meets.
// Empty when the chain is not laid out or the selection lies outside what
// it shows.
std::vector<ShownSelection> SelectionInChain(CPicVeldsparText* edited);

// The laid-out text that shows the caret of `edited`, its selection set to
// the caret and its matrix placing it as the stage places it; null while a
// range is selected or nothing is laid out.
CPicText* CaretTextInChain(CPicVeldsparText* edited);

} // namespace veldspar2classic
