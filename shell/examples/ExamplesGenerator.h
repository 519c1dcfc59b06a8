// The example documents under examples/: small documents built through the
// document model and saved as document folders, each showing a few things a
// movie is made of (layers, keyframes, filled and stroked shapes with
// straight and curved edges, gradients, a mask, a classic tween of a
// graphic symbol, a bitmap, and clips, a button, sounds and video). The generator writes them; a test regenerates them and
// compares with the committed ones.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

class CPicShape;
struct PATH;
struct SHAPE_FILL;
struct SHAPE_LINE;

namespace kestoexamples {

// Merges a closed path with its fill and stroke (either may be null) into
// the shape's drawing, and frees the path.
void AddPath(CPicShape* shape, PATH* path, const SHAPE_FILL* fill, const SHAPE_LINE* line);

// The examples' names; each is saved as <root>/<name>/<name>.xks.
std::vector<std::string> ExampleNames();

// Writes every example below `root`; false (with the reason on `err`) when
// one cannot be saved.
bool WriteExamples(const std::string& root, std::ostream& err);

// The shipped templates, as <category>/<name>.ksa below their root (the
// project's resources/templates/): a stage of the template's size with a
// band of colour across its top quarter, a description, previewed at its
// first frame.
std::vector<std::string> TemplatePaths();
bool WriteTemplates(const std::string& root, std::ostream& err);

} // namespace kestoexamples
