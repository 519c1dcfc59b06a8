package corvane.asc.authoring;

import java.io.IOException;
import java.util.Map;

/**
 * The bitmaps a shape's fill styles refer to, renumbered: walks the style
 * arrays of a DefineShape tag, and the new style arrays of its records,
 * and rewrites every bitmap id in a copy of the body.
 */
final class ShapeReferences {
    private final byte[] body;
    private final int version;  // 1 to 4
    private final Map<Integer, Integer> ids;
    private int at;  // byte position
    private int bit;  // bits used of the byte at `at`

    private ShapeReferences(byte[] body, int version, Map<Integer, Integer> ids) {
        this.body = body;
        this.version = version;
        this.ids = ids;
    }

    static byte[] renumber(int code, byte[] original, Map<Integer, Integer> ids) throws IOException {
        final int version = code == 2 ? 1 : code == 22 ? 2 : code == 32 ? 3 : 4;
        ShapeReferences walk = new ShapeReferences(original.clone(), version, ids);
        try {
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

    private void colour() throws IOException {
        skip(version >= 3 ? 4 : 3);
    }

    private void gradient(boolean focal) throws IOException {
        final int count = u8() & 0x0F;
        for (int i = 0; i < count; ++i) {
            skip(1);
            colour();
        }
        if (focal)
            skip(2);
    }

    private void fillStyle() throws IOException {
        final int type = u8();
        if (type == 0x00) {
            colour();
        } else if (type == 0x10 || type == 0x12 || type == 0x13) {
            matrix();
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
            matrix();
        } else {
            throw new IOException("an unknown fill style " + type);
        }
    }

    private int count() throws IOException {
        int count = u8();
        if (count == 0xFF && version >= 2)
            count = u16();
        return count;
    }

    private void styles() throws IOException {
        for (int i = count(); i > 0; --i)
            fillStyle();
        for (int i = count(); i > 0; --i) {
            skip(2);  // width
            if (version < 4) {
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
                skip(4);
        }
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
