// The script text document the case "scriptWithTextDocOnTop" keeps on top.
trace("on top");
