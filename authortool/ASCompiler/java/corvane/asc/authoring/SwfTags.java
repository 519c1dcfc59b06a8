package corvane.asc.authoring;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.zip.DataFormatException;
import java.util.zip.Inflater;

/**
 * A movie's tags as a library needs them: the header (version, frame
 * rectangle in twips, rate and count) and every tag of the main timeline
 * with its code and where its body lies in the uncompressed bytes. Reads
 * uncompressed and zlib-compressed movies; anything damaged, too large or
 * compressed otherwise is an IOException, never a half-read movie.
 */
final class SwfTags {
    /** The largest movie a library or a live preview is made of. */
    static final int MAX_MOVIE_BYTES = 64 << 20;

    static final int DO_ABC = 82;
    static final int SYMBOL_CLASS = 76;
    static final int SHOW_FRAME = 1;
    static final int END = 0;

    static final class Tag {
        final int code;
        final int headerStart;
        final int bodyStart;
        final int length;

        Tag(int code, int headerStart, int bodyStart, int length) {
            this.code = code;
            this.headerStart = headerStart;
            this.bodyStart = bodyStart;
            this.length = length;
        }

        int end() {
            return bodyStart + length;
        }
    }

    /** The whole movie uncompressed, its signature "FWS". */
    final byte[] bytes;
    final int version;
    final int xmin, xmax, ymin, ymax;
    final int frameRate;
    final int frameCount;
    /** Where the first tag begins. */
    final int tagsStart;
    final List<Tag> tags;

    private SwfTags(byte[] bytes, int version, int[] rect, int frameRate, int frameCount, int tagsStart, List<Tag> tags) {
        this.bytes = bytes;
        this.version = version;
        this.xmin = rect[0];
        this.xmax = rect[1];
        this.ymin = rect[2];
        this.ymax = rect[3];
        this.frameRate = frameRate;
        this.frameCount = frameCount;
        this.tagsStart = tagsStart;
        this.tags = Collections.unmodifiableList(tags);
    }

    static SwfTags read(byte[] movie) throws IOException {
        if (movie == null || movie.length < 8)
            throw new IOException("not a movie");
        final char signature = (char) (movie[0] & 0xFF);
        if (movie[1] != 'W' || movie[2] != 'S' || (signature != 'F' && signature != 'C'))
            throw new IOException("not a movie this compiler reads");
        final long declared = Integer.toUnsignedLong(u32(movie, 4));
        if (declared < 8 || declared > MAX_MOVIE_BYTES)
            throw new IOException("a movie of " + declared + " bytes");
        byte[] whole;
        if (signature == 'F') {
            if (declared > movie.length)
                throw new IOException("a cut movie");
            whole = java.util.Arrays.copyOf(movie, (int) declared);
        } else {
            whole = inflate(movie, (int) declared);
        }
        whole[0] = 'F';
        return parse(whole);
    }

    private static byte[] inflate(byte[] movie, int declared) throws IOException {
        Inflater inflater = new Inflater();
        try {
            inflater.setInput(movie, 8, movie.length - 8);
            byte[] whole = new byte[declared];
            System.arraycopy(movie, 0, whole, 0, 8);
            int at = 8;
            while (at < declared) {
                int n = inflater.inflate(whole, at, declared - at);
                if (n == 0) {
                    if (inflater.finished() || inflater.needsInput() || inflater.needsDictionary())
                        throw new IOException("a cut movie");
                }
                at += n;
            }
            return whole;
        } catch (DataFormatException e) {
            throw new IOException("a damaged movie", e);
        } finally {
            inflater.end();
        }
    }

    private static SwfTags parse(byte[] whole) throws IOException {
        final int version = whole[3] & 0xFF;
        if (whole.length < 9)
            throw new IOException("a cut movie");
        // The frame rectangle: five bits of field size, then four signed fields.
        final int bits = (whole[8] & 0xFF) >>> 3;
        final int rectBytes = (5 + 4 * bits + 7) / 8;
        if (8 + rectBytes + 4 > whole.length)
            throw new IOException("a cut movie");
        int[] rect = new int[4];
        int bit = 5;
        for (int i = 0; i < 4; ++i) {
            long value = 0;
            for (int b = 0; b < bits; ++b, ++bit)
                value = (value << 1) | ((whole[8 + bit / 8] >>> (7 - bit % 8)) & 1);
            if (bits > 0 && (value & (1L << (bits - 1))) != 0)
                value -= 1L << bits;
            rect[i] = (int) value;
        }
        int at = 8 + rectBytes;
        final int frameRate = u16(whole, at);
        final int frameCount = u16(whole, at + 2);
        at += 4;
        final int tagsStart = at;
        List<Tag> tags = new ArrayList<>();
        while (at + 2 <= whole.length) {
            final int start = at;
            final int head = u16(whole, at);
            at += 2;
            long length = head & 0x3F;
            if (length == 0x3F) {
                if (at + 4 > whole.length)
                    throw new IOException("a cut tag");
                length = Integer.toUnsignedLong(u32(whole, at));
                at += 4;
            }
            if (length > whole.length - at)
                throw new IOException("a tag longer than its movie");
            final int code = head >>> 6;
            tags.add(new Tag(code, start, at, (int) length));
            at += (int) length;
            if (code == END)
                break;
        }
        return new SwfTags(whole, version, rect, frameRate, frameCount, tagsStart, tags);
    }

    static int u16(byte[] b, int at) {
        return (b[at] & 0xFF) | (b[at + 1] & 0xFF) << 8;
    }

    static int u32(byte[] b, int at) {
        return (b[at] & 0xFF) | (b[at + 1] & 0xFF) << 8 | (b[at + 2] & 0xFF) << 16 | (b[at + 3] & 0xFF) << 24;
    }

    // Bit-packed records read in place: the byte after each. A record cut
    // short reads past the array (the callers turn that into an IOException).

    /** The byte after the rectangle at `at`. */
    static int afterRect(byte[] b, int at) {
        final int n = (b[at] & 0xFF) >>> 3;
        return at + (5 + 4 * n + 7) / 8;
    }

    /** The byte after the matrix at `at`. */
    static int afterMatrix(byte[] b, int at) {
        int bit = at * 8;
        for (int part = 0; part < 2; ++part) {
            final boolean present = bitAt(b, bit) == 1;
            ++bit;
            if (present)
                bit += 5 + 2 * fieldSize(b, bit);
        }
        bit += 5 + 2 * fieldSize(b, bit);
        return (bit + 7) / 8;
    }

    /** The byte after the colour transform at `at`, with or without its alpha terms. */
    static int afterColourTransform(byte[] b, int at, boolean alpha) {
        int bit = at * 8;
        final boolean add = bitAt(b, bit) == 1;
        final boolean multiply = bitAt(b, bit + 1) == 1;
        bit += 2;
        int n = 0;
        for (int i = 0; i < 4; ++i, ++bit)
            n = n << 1 | bitAt(b, bit);
        final int terms = (add ? 1 : 0) + (multiply ? 1 : 0);
        bit += terms * (alpha ? 4 : 3) * n;
        return (bit + 7) / 8;
    }

    private static int bitAt(byte[] b, int bit) {
        return (b[bit / 8] >>> (7 - bit % 8)) & 1;
    }

    // The five-bit field size at bit `bit`.
    private static int fieldSize(byte[] b, int bit) {
        int n = 0;
        for (int i = 0; i < 5; ++i, ++bit)
            n = n << 1 | bitAt(b, bit);
        return n;
    }

    /** The name of a DoABC tag (after its flags), or null when it has none. */
    String abcName(Tag tag) {
        if (tag.code != DO_ABC || tag.length < 5)
            return null;
        int end = tag.bodyStart + 4;
        while (end < tag.end() && bytes[end] != 0)
            ++end;
        if (end >= tag.end())
            return null;
        return new String(bytes, tag.bodyStart + 4, end - tag.bodyStart - 4, StandardCharsets.UTF_8);
    }

    /** The character ids and class names a SymbolClass tag binds, in order. */
    List<Object[]> symbolClasses(Tag tag) {
        List<Object[]> list = new ArrayList<>();
        if (tag.code != SYMBOL_CLASS || tag.length < 2)
            return list;
        final int count = u16(bytes, tag.bodyStart);
        int at = tag.bodyStart + 2;
        for (int i = 0; i < count && at + 2 < tag.end(); ++i) {
            final int id = u16(bytes, at);
            at += 2;
            int end = at;
            while (end < tag.end() && bytes[end] != 0)
                ++end;
            if (end >= tag.end())
                break;
            list.add(new Object[] {id, new String(bytes, at, end - at, StandardCharsets.UTF_8)});
            at = end + 1;
        }
        return list;
    }

    /** Every class the movie defines: the names of its DoABC tags and of its SymbolClass bindings. */
    List<String> definedClasses() {
        List<String> names = new ArrayList<>();
        for (Tag tag : tags) {
            String name = abcName(tag);
            if (name != null && !name.isEmpty() && !names.contains(name))
                names.add(name);
            for (Object[] binding : symbolClasses(tag)) {
                String bound = (String) binding[1];
                if (!bound.isEmpty() && !names.contains(bound))
                    names.add(bound);
            }
        }
        return names;
    }

    /** The bytes of a movie made of the header and the tags, its length field set. */
    static byte[] movie(byte[] header, ByteArrayOutputStream tags) {
        byte[] body = tags.toByteArray();
        byte[] out = new byte[header.length + body.length];
        System.arraycopy(header, 0, out, 0, header.length);
        System.arraycopy(body, 0, out, header.length, body.length);
        final int length = out.length;
        out[4] = (byte) length;
        out[5] = (byte) (length >>> 8);
        out[6] = (byte) (length >>> 16);
        out[7] = (byte) (length >>> 24);
        return out;
    }
}
