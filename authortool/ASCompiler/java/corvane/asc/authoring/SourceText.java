package corvane.asc.authoring;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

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
        final StringBuilder text = new StringBuilder();  // every piece of the region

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
        if (file != null)
            regions.get(regions.size() - 1).text.append(piece);
        text.append(piece);
        lines += breaks;
    }

    String text() {
        return text.toString();
    }

    int lineCount() {
        return lines;
    }

    /** The text and every region of it with where it came from, as one text (for the tests). */
    String layout() {
        StringBuilder out = new StringBuilder(text).append('\u0000');
        for (Region region : regions)
            out.append(region.firstLine).append('|').append(region.lineCount).append('|').append(region.file)
                .append('|').append(region.originLine).append('|').append(region.columnShift).append('|')
                .append(region.keepLocation).append('|').append(region.text).append('\u0000');
        return out.toString();
    }

    /**
     * Where a script leaves `open` without its `close`: the end of the last
     * line of the first origin (other than `except`) whose pieces open more
     * than they close, strings and comments aside. Null when every origin
     * closes what it opens.
     */
    Origin unclosed(char open, char close, String except) {
        Map<String, Integer> depth = new LinkedHashMap<>();
        Map<String, Region> last = new HashMap<>();
        for (Region region : regions) {
            if (region.file == null || region.file.equals(except))
                continue;
            depth.merge(region.file, balance(region.text, open, close), Integer::sum);
            Region known = last.get(region.file);
            if (known == null || region.originLine + region.lineCount >= known.originLine + known.lineCount)
                last.put(region.file, region);
        }
        for (Map.Entry<String, Integer> entry : depth.entrySet()) {
            if (entry.getValue() <= 0)
                continue;
            Region region = last.get(entry.getKey());
            String[] lines = region.text.toString().split("\n", -1);
            int index = lines.length - 1;
            while (index > 0 && lines[index].trim().isEmpty())
                --index;
            int column = lines[index].replaceAll("\\s+$", "").length();
            if (index == 0)
                column = Math.max(0, column - region.columnShift);
            return new Origin(region.file, region.originLine + index + 1, column + 1, region.keepLocation);
        }
        return null;
    }

    // What the text opens of `open` less what it closes, outside strings
    // and comments.
    static int balance(CharSequence text, char open, char close) {
        int depth = 0;
        for (int i = 0; i < text.length(); ++i) {
            char c = text.charAt(i);
            char next = i + 1 < text.length() ? text.charAt(i + 1) : 0;
            if (c == '/' && next == '/') {
                while (i < text.length() && text.charAt(i) != '\n')
                    ++i;
            } else if (c == '/' && next == '*') {
                i += 2;
                while (i + 1 < text.length() && !(text.charAt(i) == '*' && text.charAt(i + 1) == '/'))
                    ++i;
                ++i;
            } else if (c == '"' || c == '\'') {
                for (++i; i < text.length() && text.charAt(i) != c && text.charAt(i) != '\n'; ++i)
                    if (text.charAt(i) == '\\')
                        ++i;
            } else if (c == open) {
                ++depth;
            } else if (c == close) {
                --depth;
            }
        }
        return depth;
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
