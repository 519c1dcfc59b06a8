package corvane.asc.authoring;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * The tags a compiled clip brings into a movie: the definitions of a
 * component library's movie with their character ids renumbered from the
 * movie's next free id, the character of the class (its sprite, or the
 * library's main timeline made a sprite), and the code of the library's
 * classes. Tags whose character references this reader cannot follow make
 * the export fail rather than reach the movie with wrong ids.
 */
final class CompiledClipTags {
    private CompiledClipTags() {}

    /** What the export made. */
    static final class Result {
        /** The encoded tags, in movie order. */
        final byte[] tags;
        /** The character of the class. */
        final int classId;
        /** The next free id after the tags. */
        final int nextId;
        /** Further classes the library binds: new character id, class name. */
        final List<Object[]> bindings;

        Result(byte[] tags, int classId, int nextId, List<Object[]> bindings) {
            this.tags = tags;
            this.classId = classId;
            this.nextId = nextId;
            this.bindings = bindings;
        }
    }

    private static final int MAX_ID = 0xFFFF;

    // Tags that define a character whose id is the first field and that
    // refer to no other character.
    private static boolean plainDefinition(int code) {
        switch (code) {
            case 6: case 21: case 35: case 90:  // bitmaps
            case 20: case 36:  // lossless bitmaps
            case 10: case 48: case 75: case 91:  // fonts
            case 14:  // sounds
            case 87:  // binary data
            case 60:  // video streams (their frames name them)
                return true;
            default:
                return false;
        }
    }

    // What the library's header says, which the movie says for itself.
    private static boolean headerTag(int code) {
        switch (code) {
            case 9: case 24: case 41: case 63: case 64: case 65: case 69: case 77: case 86:
                return true;
            default:
                return false;
        }
    }

    // Tags of a timeline: kept in the class's sprite when the class is the
    // library's main timeline.
    private static boolean controlTag(int code) {
        switch (code) {
            case 1: case 4: case 5: case 26: case 28: case 43: case 70:  // frames and placements
            case 15: case 89:  // sounds started
            case 18: case 19: case 45:  // the stream sound's head and blocks
            case 61:  // video frames
                return true;
            default:
                return false;
        }
    }

    // Tags about a character defined before them: its id comes first.
    private static boolean characterNote(int code) {
        switch (code) {
            case 13: case 62: case 73: case 88:  // font information, zones and name
            case 74:  // a text's anti-aliasing settings
            case 23:  // a first-version button's colour transforms
            case 78:  // the scaling grid of a sprite or button
                return true;
            default:
                return false;
        }
    }

    private static boolean button(int code) {
        return code == 7 || code == 34;
    }

    static Result export(SwfTags movie, String className, int nextId) throws IOException {
        // The class's character, and the other bindings.
        int classOld = -1;
        List<Object[]> bound = new ArrayList<>();
        for (SwfTags.Tag tag : movie.tags)
            for (Object[] binding : movie.symbolClasses(tag)) {
                if (binding[1].equals(className) && classOld < 0)
                    classOld = (Integer) binding[0];
                else
                    bound.add(binding);
            }
        if (classOld < 0)
            throw new IOException("the library binds no character to " + className);

        Map<Integer, Integer> ids = new HashMap<>();
        int next = nextId;
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        ByteArrayOutputStream root = new ByteArrayOutputStream();
        for (SwfTags.Tag tag : movie.tags) {
            final int code = tag.code;
            final byte[] body = java.util.Arrays.copyOfRange(movie.bytes, tag.bodyStart, tag.end());
            if (code == SwfTags.END || headerTag(code) || code == SwfTags.SYMBOL_CLASS)
                continue;
            if (code == SwfTags.DO_ABC) {
                write(out, code, body);
                continue;
            }
            if (controlTag(code)) {
                if (classOld == 0)
                    write(root, code, renumberControl(code, body, ids));
                continue;
            }
            if (code == 8) {  // JPEG tables: no character
                write(out, code, body);
                continue;
            }
            if (characterNote(code)) {
                if (body.length < 2)
                    throw new IOException("a cut tag");
                byte[] copy = body.clone();
                put16(copy, 0, mapped(ids, SwfTags.u16(copy, 0)));
                write(out, code, copy);
                continue;
            }
            if (code == 17) {  // a button's sounds: the button and the sounds are defined before
                write(out, code, ButtonReferences.renumber(code, body, ids));
                continue;
            }
            final boolean text = code == 11 || code == 33 || code == 37;
            final boolean shape = ShapeReferences.shape(code) || ShapeReferences.morphShape(code);
            if (!plainDefinition(code) && !shape && !text && !button(code) && code != 39)
                throw new IOException("a library tag of code " + code + " cannot be renumbered");
            if (body.length < 2)
                throw new IOException("a cut definition");
            final int old = SwfTags.u16(body, 0);
            if (ids.containsKey(old))
                throw new IOException("character " + old + " is defined twice");
            if (next > MAX_ID)
                throw new IOException("no character id is left");
            ids.put(old, next++);
            byte[] renumbered = body;
            if (shape)
                renumbered = ShapeReferences.renumber(code, body, ids);
            else if (button(code))
                renumbered = ButtonReferences.renumber(code, body, ids);
            else if (text)
                renumbered = TextReferences.renumber(code, body, ids);
            else if (code == 39)
                renumbered = renumberSprite(body, ids);
            put16(renumbered, 0, ids.get(old));
            write(out, code, renumbered);
        }
        int classId;
        if (classOld == 0) {
            if (next > MAX_ID)
                throw new IOException("no character id is left");
            classId = next++;
            ByteArrayOutputStream sprite = new ByteArrayOutputStream();
            sprite.write(classId & 0xFF);
            sprite.write(classId >>> 8);
            sprite.write(movie.frameCount & 0xFF);
            sprite.write(movie.frameCount >>> 8);
            root.writeTo(sprite);
            sprite.write(0);
            sprite.write(0);  // End
            write(out, 39, sprite.toByteArray());
        } else {
            Integer mapped = ids.get(classOld);
            if (mapped == null)
                throw new IOException("the class's character is not defined");
            classId = mapped;
        }
        List<Object[]> bindings = new ArrayList<>();
        for (Object[] binding : bound) {
            Integer mapped = ids.get((Integer) binding[0]);
            if (mapped != null)
                bindings.add(new Object[] {mapped, binding[1]});
        }
        return new Result(out.toByteArray(), classId, next, bindings);
    }

    static void put16(byte[] b, int at, int value) {
        b[at] = (byte) value;
        b[at + 1] = (byte) (value >>> 8);
    }

    static void write(ByteArrayOutputStream out, int code, byte[] body) {
        final int head = code << 6 | 0x3F;
        out.write(head & 0xFF);
        out.write(head >>> 8);
        final int length = body.length;
        out.write(length & 0xFF);
        out.write((length >>> 8) & 0xFF);
        out.write((length >>> 16) & 0xFF);
        out.write((length >>> 24) & 0xFF);
        out.write(body, 0, body.length);
    }

    static int mapped(Map<Integer, Integer> ids, int old) throws IOException {
        Integer id = ids.get(old);
        if (id == null)
            throw new IOException("a reference to character " + old + " before its definition");
        return id;
    }

    // The character a placement or removal names, renumbered.
    private static byte[] renumberControl(int code, byte[] body, Map<Integer, Integer> ids) throws IOException {
        byte[] copy = body.clone();
        switch (code) {
            case 4:  // PlaceObject: id, depth
            case 5:  // RemoveObject: id, depth
            case 15:  // StartSound: the sound's id
            case 61:  // VideoFrame: the stream's id
                if (copy.length < 2)
                    throw new IOException("a cut placement");
                put16(copy, 0, mapped(ids, SwfTags.u16(copy, 0)));
                break;
            case 26:
            case 70: {
                final int flags = copy.length > 0 ? copy[0] & 0xFF : 0;
                final boolean hasCharacter = (flags & 0x02) != 0;
                if (!hasCharacter)
                    break;
                int at = code == 26 ? 3 : 4;  // flags, [flags2], depth
                if (code == 70 && copy.length > 1 && (copy[1] & 0x08) != 0) {
                    // A class name instead of a character.
                    while (at < copy.length && copy[at] != 0)
                        ++at;
                    ++at;
                }
                if (at + 2 > copy.length)
                    throw new IOException("a cut placement");
                put16(copy, at, mapped(ids, SwfTags.u16(copy, at)));
                break;
            }
            default:
                break;
        }
        return copy;
    }

    private static byte[] renumberSprite(byte[] body, Map<Integer, Integer> ids) throws IOException {
        if (body.length < 4)
            throw new IOException("a cut sprite");
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        out.write(body, 0, 4);
        int at = 4;
        while (at + 2 <= body.length) {
            final int head = SwfTags.u16(body, at);
            at += 2;
            long length = head & 0x3F;
            if (length == 0x3F) {
                if (at + 4 > body.length)
                    throw new IOException("a cut tag");
                length = Integer.toUnsignedLong(SwfTags.u32(body, at));
                at += 4;
            }
            if (length > body.length - at)
                throw new IOException("a tag longer than its sprite");
            final int code = head >>> 6;
            byte[] inner = java.util.Arrays.copyOfRange(body, at, at + (int) length);
            at += (int) length;
            if (code == SwfTags.END)
                break;
            if (!controlTag(code))
                throw new IOException("a sprite tag of code " + code + " cannot be renumbered");
            write(out, code, renumberControl(code, inner, ids));
        }
        out.write(0);
        out.write(0);
        return out.toByteArray();
    }
}
