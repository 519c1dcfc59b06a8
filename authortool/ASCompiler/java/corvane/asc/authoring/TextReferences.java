package corvane.asc.authoring;

import java.io.IOException;
import java.util.Map;

/**
 * The fonts a text refers to, renumbered: the font of each text record of
 * a DefineText or DefineText2 tag, and the font of a DefineEditText tag,
 * rewritten in a copy of the body (the text's own id is the caller's).
 */
final class TextReferences {
    private TextReferences() {}

    static byte[] renumber(int code, byte[] original, Map<Integer, Integer> ids) throws IOException {
        byte[] body = original.clone();
        try {
            if (code == 37)
                editText(body, ids);
            else
                staticText(body, code == 33, ids);
        } catch (ArrayIndexOutOfBoundsException e) {
            throw new IOException("a cut text", e);
        }
        return body;
    }

    private static void staticText(byte[] b, boolean alpha, Map<Integer, Integer> ids) throws IOException {
        int at = SwfTags.afterRect(b, 2);
        at = SwfTags.afterMatrix(b, at);
        final int glyphBits = b[at++] & 0xFF;
        final int advanceBits = b[at++] & 0xFF;
        if (glyphBits > 32 || advanceBits > 32)
            throw new IOException("a text of wrong glyph sizes");
        while (true) {
            final int flags = b[at++] & 0xFF;
            if (flags == 0)
                return;
            if ((flags & 0x08) != 0) {  // the font
                CompiledClipTags.put16(b, at, CompiledClipTags.mapped(ids, SwfTags.u16(b, at)));
                at += 2;
            }
            if ((flags & 0x04) != 0)
                at += alpha ? 4 : 3;
            if ((flags & 0x01) != 0)
                at += 2;
            if ((flags & 0x02) != 0)
                at += 2;
            if ((flags & 0x08) != 0)
                at += 2;  // the height
            final int glyphs = b[at++] & 0xFF;
            final long bits = (long) glyphs * (glyphBits + advanceBits);
            at += (int) ((bits + 7) / 8);
            if (at > b.length)
                throw new IOException("a cut text");
        }
    }

    private static void editText(byte[] b, Map<Integer, Integer> ids) throws IOException {
        int at = SwfTags.afterRect(b, 2);
        final int first = b[at] & 0xFF;
        at += 2;
        if ((first & 0x01) != 0)  // the font
            CompiledClipTags.put16(b, at, CompiledClipTags.mapped(ids, SwfTags.u16(b, at)));
    }
}
