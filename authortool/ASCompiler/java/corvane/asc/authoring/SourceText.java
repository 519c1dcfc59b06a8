package corvane.asc.authoring;

import java.util.ArrayList;
import java.util.List;

/**
 * The text of one compiled source as it is assembled, with where each of
 * its lines came from: a line of a function's body (reported against the
 * function's name and the line in its body), a line of a class file
 * (reported against the file), or a line of the class's own frame
 * (reported against the unit as a whole).
 */
final class SourceText {
    /** Where a message about a line goes. */
    static final class Origin {
        final String file;
        final int line;       // 1-based, or -1 for the unit as a whole
        final int column;     // 1-based, or -1
        final boolean keepLocation;

        Origin(String file, int line, int column, boolean keepLocation) {
            this.file = file;
            this.line = line;
            this.column = column;
            this.keepLocation = keepLocation;
        }
    }

    private static final class Region {
        final int firstLine;     // 0-based line of the assembled text
        final int lineCount;
        final String file;       // null: the class's own frame
        final int originLine;    // 0-based line in the origin of the region's first line
        final int columnShift;   // what the first line's columns lie to the right of the origin's
        final boolean keepLocation;

        Region(int firstLine, int lineCount, String file, int originLine, int columnShift, boolean keepLocation) {
            this.firstLine = firstLine;
            this.lineCount = lineCount;
            this.file = file;
            this.originLine = originLine;
            this.columnShift = columnShift;
            this.keepLocation = keepLocation;
        }
    }

    private final StringBuilder text = new StringBuilder();
    private final List<Region> regions = new ArrayList<>();
    private int lines;

    /** Appends text of the class's own frame. */
    SourceText frame(String piece) {
        append(piece, null, 0, 0, false);
        return this;
    }

    /**
     * Appends text whose first line is line `originLine` (0-based) of the
     * function or file `file`, each further line the next one; the first
     * line's columns stand `columnShift` to the right of the origin's.
     */
    SourceText from(String piece, String file, int originLine, int columnShift, boolean keepLocation) {
        append(piece, file, originLine, columnShift, keepLocation);
        return this;
    }

    private void append(String piece, String file, int originLine, int columnShift, boolean keepLocation) {
        if (piece.isEmpty())
            return;
        int breaks = 0;
        for (int i = 0; i < piece.length(); ++i)
            if (piece.charAt(i) == '\n')
                ++breaks;
        // The region covers the line the piece starts on and every line it
        // begins; text after the last line feed starts a line that the next
        // piece continues, which then owns it.
        if (file != null || !regions.isEmpty() && regions.get(regions.size() - 1).file != null || regions.isEmpty())
            regions.add(new Region(lines, breaks + 1, file, originLine, columnShift, keepLocation));
        text.append(piece);
        lines += breaks;
    }

    String text() {
        return text.toString();
    }

    int lineCount() {
        return lines;
    }

    /**
     * The origin of the 0-based line and column of the assembled text; the
     * region that starts last at or before the line wins.
     */
    Origin locate(int line, int column, String framePath) {
        Region found = null;
        for (Region region : regions) {
            if (region.firstLine > line)
                break;
            if (line < region.firstLine + region.lineCount)
                found = region;
        }
        if (found == null || found.file == null || line < 0)
            return new Origin(framePath, -1, -1, false);
        final int originLine = found.originLine + (line - found.firstLine);
        int originColumn = column;
        if (line == found.firstLine)
            originColumn = Math.max(0, column - found.columnShift);
        return new Origin(found.file, originLine + 1, column < 0 ? -1 : originColumn + 1, found.keepLocation);
    }
}
