package corvane.asc.authoring;

import java.io.IOException;
import java.util.Map;

/**
 * The bitmaps a shape's fill styles refer to, renumbered: walks the style
 * arrays of a DefineShape tag, and the new style arrays of its records, or
 * the paired style arrays of a DefineMorphShape tag (whose edges hold no
 * new styles), and rewrites every bitmap id in a copy of the body.
 */
final class ShapeReferences {
    private final byte[] body;
    private final int version;  // 1 to 4; a morph shape 1 or 2
    private final boolean morph;
    private final Map<Integer, Integer> ids;
    private int at;  // byte position
    private int bit;  // bits used of the byte at `at`

    private ShapeReferences(byte[] body, int version, boolean morph, Map<Integer, Integer> ids) {
        this.body = body;
        this.version = version;
        this.morph = morph;
        this.ids = ids;
    }

    static boolean shape(int code) {
        return code == 2 || code == 22 || code == 32 || code == 83;
    }

    static boolean morphShape(int code) {
        return code == 46 || code == 84;
    }

    static byte[] renumber(int code, byte[] original, Map<Integer, Integer> ids) throws IOException {
        final boolean morph = morphShape(code);
        final int version = morph ? (code == 46 ? 1 : 2) : code == 2 ? 1 : code == 22 ? 2 : code == 32 ? 3 : 4;
        ShapeReferences walk = new ShapeReferences(original.clone(), version, morph, ids);
        try {
            if (morph)
                walk.morphShape();
            else
                walk.shape();
        } catch (ArrayIndexOutOfBoundsException e) {
            throw new IOException("a cut shape", e);
        }
        return walk.body;
    }

    private void need(int bytes) throws IOException {
        if (at + bytes > body.length)
            throw new IOException("a cut shape");
    }

    private int u8() throws IOException {
        align();
        need(1);
        return body[at++] & 0xFF;
    }

    private int u16() throws IOException {
        align();
        need(2);
        final int value = SwfTags.u16(body, at);
        at += 2;
        return value;
    }

    private void skip(int bytes) throws IOException {
        align();
        need(bytes);
        at += bytes;
    }

    private void align() {
        if (bit != 0) {
            bit = 0;
            ++at;
        }
    }

    private int bits(int count) throws IOException {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            need(1);
            value = value << 1 | ((body[at] >>> (7 - bit)) & 1);
            if (++bit == 8) {
                bit = 0;
                ++at;
            }
        }
        return value;
    }

    private void rect() throws IOException {
        align();
        final int n = bits(5);
        bits(n);
        bits(n);
        bits(n);
        bits(n);
        align();
    }

    private void matrix() throws IOException {
        align();
        if (bits(1) == 1) {
            final int n = bits(5);
            bits(n);
            bits(n);
        }
        if (bits(1) == 1) {
            final int n = bits(5);
            bits(n);
            bits(n);
        }
        final int n = bits(5);
        bits(n);
        bits(n);
        align();
    }

    // A colour; in a morph shape the start and end colours.
    private void colour() throws IOException {
        skip(morph ? 8 : version >= 3 ? 4 : 3);
    }

    // The gradient's records (a morph shape's pair each ratio and colour),
    // and a focal gradient's focal point (a morph shape's two).
    private void gradient(boolean focal) throws IOException {
        final int count = u8() & 0x0F;
        for (int i = 0; i < count; ++i) {
            skip(morph ? 10 : 1);
            if (!morph)
                colour();
        }
        if (focal)
            skip(morph ? 4 : 2);
    }

    // A matrix; in a morph shape the start and end matrices.
    private void matrices() throws IOException {
        matrix();
        if (morph)
            matrix();
    }

    private void fillStyle() throws IOException {
        final int type = u8();
        if (type == 0x00) {
            colour();
        } else if (type == 0x10 || type == 0x12 || type == 0x13) {
            matrices();
            gradient(type == 0x13);
        } else if (type >= 0x40 && type <= 0x43) {
            align();
            need(2);
            final int old = SwfTags.u16(body, at);
            // 0xFFFF is no bitmap (a placeholder fill).
            if (old != 0xFFFF) {
                Integer mapped = ids.get(old);
                if (mapped == null)
                    throw new IOException("a fill of bitmap " + old + " before its definition");
                CompiledClipTags.put16(body, at, mapped);
            }
            at += 2;
            matrices();
        } else {
            throw new IOException("an unknown fill style " + type);
        }
    }

    private int count() throws IOException {
        int count = u8();
        if (count == 0xFF && (version >= 2 || morph))
            count = u16();
        return count;
    }

    private void styles() throws IOException {
        for (int i = count(); i > 0; --i)
            fillStyle();
        final boolean enhanced = morph ? version == 2 : version == 4;
        for (int i = count(); i > 0; --i) {
            skip(morph ? 4 : 2);  // width, or the start and end widths
            if (!enhanced) {
                colour();
                continue;
            }
            final int first = u8();
            skip(1);  // the further flags
            if (((first >>> 4) & 3) == 2)
                skip(2);  // miter limit
            if ((first & 0x08) != 0)
                fillStyle();
            else
                colour();
        }
    }

    private void morphShape() throws IOException {
        skip(2);  // id
        rect();
        rect();
        if (version == 2) {
            rect();
            rect();
            skip(1);
        }
        skip(4);  // the end edges' offset
        styles();
    }

    private void shape() throws IOException {
        skip(2);  // id
        rect();
        if (version == 4) {
            rect();
            skip(1);
        }
        styles();
        int fillBits = u8();
        int lineBits = fillBits & 0x0F;
        fillBits >>>= 4;
        while (true) {
            if (bits(1) == 0) {
                final int flags = bits(5);
                if (flags == 0)
                    return;
                if ((flags & 0x01) != 0) {  // move
                    final int n = bits(5);
                    bits(n);
                    bits(n);
                }
                if ((flags & 0x02) != 0)
                    bits(fillBits);
                if ((flags & 0x04) != 0)
                    bits(fillBits);
                if ((flags & 0x08) != 0)
                    bits(lineBits);
                if ((flags & 0x10) != 0) {
                    if (version < 2)
                        throw new IOException("new styles in a first-version shape");
                    styles();
                    final int counts = u8();
                    fillBits = counts >>> 4;
                    lineBits = counts & 0x0F;
                }
            } else if (bits(1) == 1) {  // straight
                final int n = bits(4) + 2;
                if (bits(1) == 1) {
                    bits(n);
                    bits(n);
                } else {
                    bits(1);
                    bits(n);
                }
            } else {  // curve
                final int n = bits(4) + 2;
                bits(n);
                bits(n);
                bits(n);
                bits(n);
            }
        }
    }
}
