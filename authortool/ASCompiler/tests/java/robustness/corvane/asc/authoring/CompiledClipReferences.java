package corvane.asc.authoring;

import static corvane.asc.authoring.PackageRobustness.bytes;
import static corvane.asc.authoring.PackageRobustness.check;
import static corvane.asc.authoring.PackageRobustness.concat;
import static corvane.asc.authoring.PackageRobustness.tag;
import static corvane.asc.authoring.PackageRobustness.text;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * The character references of a compiled clip's library that the movie
 * takes renumbered: a library with buttons of both versions (records,
 * colour transforms, state sounds, filters and blend modes), morph shapes
 * of both versions with bitmap fills (a gradient and a bitmap line fill
 * between them), an embedded video whose frames a sprite shows, a stream
 * sound's head and a started sound in that sprite, and a scaling grid;
 * every reference must name the new id of what it named, every other byte
 * must stay. Then damaged copies of the library may only fail with an
 * IOException. Usage: CompiledClipReferences [ROUNDS]; the exit status is
 * 1 on the first wrong answer.
 */
public final class CompiledClipReferences {
    private CompiledClipReferences() {}

    static byte[] sprite(int id, int frames, ByteArrayOutputStream inner) throws IOException {
        ByteArrayOutputStream body = new ByteArrayOutputStream();
        body.write(id);
        body.write(0);
        body.write(frames);
        body.write(0);
        inner.writeTo(body);
        body.write(0);
        body.write(0);
        return body.toByteArray();
    }

    static byte[] filler(int count, int value) {
        byte[] b = new byte[count];
        Arrays.fill(b, (byte) value);
        return b;
    }

    // Sounds 1 and 2, bitmap 4, shape 3 filled with it, first-version
    // button 5 (its colour transforms and sounds), button 6, morph shapes 7
    // and 8, video 9 shown by sprite 10 (with a scaling grid), sprite 11
    // placing them all, bound to ui.Kinds.
    static byte[] library() throws IOException {
        ByteArrayOutputStream tags = new ByteArrayOutputStream();
        tag(tags, 69, bytes(8, 0, 0, 0));
        tag(tags, 14, bytes(1, 0, 0x32, 0x10, 0, 0, 0, 0x00));
        tag(tags, 14, bytes(2, 0, 0x32, 0x10, 0, 0, 0, 0x00));
        tag(tags, 20, bytes(4, 0, 5, 1, 0, 1, 0, 0xAA));
        tag(tags, 32, bytes(3, 0, 0x00, 1, 0x41, 4, 0, 0x00, 0, 0x10, 0x00));
        // Records: all states of shape 3, the hit state of it again.
        tag(tags, 7, bytes(5, 0, 0x0F, 3, 0, 1, 0, 0x00, 0x08, 3, 0, 2, 0, 0x00, 0x00, 0x00));
        tag(tags, 23, bytes(5, 0, 0x00));
        // No up sound, sound 1 with every sound information, sound 2, none.
        tag(tags, 17, concat(bytes(5, 0, 0, 0, 1, 0, 0x0F), filler(10, 0x41), bytes(1), filler(8, 0x02),
                             bytes(2, 0, 0x00, 0, 0)));
        // A record of shape 3 with a colour transform of both terms, a blur
        // and a gradient glow of two colours and a blend mode; then button 5.
        tag(tags, 34, concat(bytes(6, 0, 0x00, 0, 0, 0x3F, 3, 0, 1, 0, 0x00, 0xC4, 0x00, 2, 1), filler(9, 0x07),
                             bytes(4, 2), filler(29, 0x03), bytes(5, 0x08, 5, 0, 2, 0, 0x00, 0x00, 0x00)));
        // A bitmap fill, a focal gradient of one pair, one line.
        tag(tags, 46, concat(bytes(7, 0, 0x00, 0x00, 30, 0, 0, 0, 2, 0x41, 4, 0, 0x00, 0x00, 0x13, 0x00, 0x00, 1),
                             filler(10, 0x40), filler(4, 0x41), bytes(1), filler(12, 0x40), bytes(0x00, 0x00)));
        // A bitmap fill, a line of a mitred join filled with the bitmap.
        tag(tags, 84, concat(bytes(8, 0, 0x00, 0x00, 0x00, 0x00, 0x00, 16, 0, 0, 0, 1, 0x40, 4, 0, 0x00, 0x00, 1),
                             filler(4, 0x41), bytes(0x28, 0x00, 0x41, 0x41, 0x42, 4, 0, 0x00, 0x00, 0x00, 0x00)));
        tag(tags, 60, bytes(9, 0, 2, 0, 16, 0, 16, 0, 0, 2));
        ByteArrayOutputStream video = new ByteArrayOutputStream();
        tag(video, 61, bytes(9, 0, 0, 0, 0xAB));
        tag(video, 26, bytes(0x02, 1, 0, 9, 0));
        tag(video, 1, new byte[0]);
        tag(video, 61, bytes(9, 0, 1, 0, 0xCD));
        tag(video, 45, bytes(0x02, 0x02, 0x00, 0x00));
        tag(video, 15, bytes(1, 0, 0x00));
        tag(video, 1, new byte[0]);
        tag(tags, 39, sprite(10, 2, video));
        tag(tags, 78, bytes(10, 0, 0x00));
        ByteArrayOutputStream all = new ByteArrayOutputStream();
        int depth = 1;
        for (int placed : new int[] {6, 5, 7, 8, 10})
            tag(all, 26, bytes(0x02, depth++, 0, placed, 0));
        tag(all, 1, new byte[0]);
        tag(tags, 39, sprite(11, 1, all));
        tag(tags, 82, concat(bytes(1, 0, 0, 0), text("ui.Kinds"), bytes(0x10, 0, 0x2E, 0)));
        tag(tags, 76, concat(bytes(1, 0, 11, 0), text("ui.Kinds")));
        tag(tags, 26, bytes(0x02, 1, 0, 11, 0));
        tag(tags, 1, new byte[0]);
        tags.write(0);
        tags.write(0);
        return SwfTags.movie(bytes('F', 'W', 'S', 19, 0, 0, 0, 0, 0x00, 0, 24, 1, 0), tags);
    }

    /** A tag as read back: its code and body. */
    static final class Read {
        final int code;
        final byte[] body;

        Read(int code, byte[] body) {
            this.code = code;
            this.body = body;
        }

        int u16(int at) {
            return SwfTags.u16(body, at);
        }
    }

    static List<Read> tags(byte[] stream, int from) {
        List<Read> list = new ArrayList<>();
        int at = from;
        while (at + 2 <= stream.length) {
            final int head = SwfTags.u16(stream, at);
            at += 2;
            int length = head & 0x3F;
            if (length == 0x3F) {
                length = SwfTags.u32(stream, at);
                at += 4;
            }
            if (head >>> 6 == 0)
                break;
            list.add(new Read(head >>> 6, Arrays.copyOfRange(stream, at, at + length)));
            at += length;
        }
        return list;
    }

    // The body with the 16-bit values at the offsets replaced.
    static byte[] with(byte[] body, int[][] values) {
        byte[] copy = body.clone();
        for (int[] value : values)
            CompiledClipTags.put16(copy, value[0], value[1]);
        return copy;
    }

    public static void main(String[] args) throws Exception {
        final int rounds = args.length > 0 ? Integer.parseInt(args[0]) : 2000;
        final byte[] library = library();
        final SwfTags movie = SwfTags.read(library);
        final List<Read> original = tags(library, movie.tagsStart);

        // In the order of definition from 20: sounds 1, 2 -> 20, 21; bitmap
        // 4 -> 22; shape 3 -> 23; buttons 5, 6 -> 24, 25; morph shapes 7, 8
        // -> 26, 27; video 9 -> 28; sprites 10, 11 -> 29, 30.
        CompiledClipTags.Result result = CompiledClipTags.export(movie, "ui.Kinds", 20);
        check(result.classId == 30 && result.nextId == 31, "the ids " + result.classId + " " + result.nextId);
        final List<Read> out = tags(result.tags, 0);
        final int[] codes = out.stream().mapToInt(t -> t.code).toArray();
        check(Arrays.equals(codes, new int[] {14, 14, 20, 32, 7, 23, 17, 34, 46, 84, 60, 39, 78, 39, 82}),
              "the tags " + Arrays.toString(codes));
        // Each tag as it came but for its references: {offset, new id}.
        final int[][][] expected = {
            {{0, 20}},
            {{0, 21}},
            {{0, 22}},
            {{0, 23}, {5, 22}},
            {{0, 24}, {3, 23}, {9, 23}},
            {{0, 24}},
            {{0, 24}, {4, 20}, {26, 21}},
            {{0, 25}, {6, 23}, {57, 24}},
            {{0, 26}, {10, 22}},
            {{0, 27}, {13, 22}, {27, 22}},
            {{0, 28}},
            null,  // sprite 10, below
            {{0, 29}},
            null,  // sprite 11, below
            {},
        };
        for (int i = 0; i < expected.length; ++i) {
            if (expected[i] == null)
                continue;
            final Read from = original.get(i + 1);  // after the file attributes
            check(Arrays.equals(out.get(i).body, with(from.body, expected[i])),
                  "tag " + i + " (code " + out.get(i).code + ") renumbered");
        }
        final Read video = out.get(11);
        check(video.u16(0) == 29 && video.u16(2) == 2, "the video's sprite");
        final List<Read> frames = tags(video.body, 4);
        check(frames.size() == 7, "the video sprite's tags");
        check(frames.get(0).u16(0) == 28 && frames.get(0).u16(2) == 0 && frames.get(0).body[4] == (byte) 0xAB,
              "the first video frame names the stream");
        check(frames.get(1).u16(3) == 28, "the stream is placed");
        check(frames.get(3).u16(0) == 28 && frames.get(3).u16(2) == 1, "the second video frame names the stream");
        check(frames.get(4).code == 45 && Arrays.equals(frames.get(4).body, bytes(0x02, 0x02, 0x00, 0x00)),
              "the stream sound's head stays");
        check(frames.get(5).code == 15 && frames.get(5).u16(0) == 20, "the started sound");
        final Read holder = out.get(13);
        check(holder.u16(0) == 30, "the class's sprite");
        final int[] placed = tags(holder.body, 4).stream().filter(t -> t.code == 26).mapToInt(t -> t.u16(3)).toArray();
        check(Arrays.equals(placed, new int[] {25, 24, 26, 27, 29}), "the placements " + Arrays.toString(placed));

        // What cannot be followed fails, saying why.
        final byte[][] refusedBodies = {
            // A DefineButton2 record naming a character not defined.
            bytes(6, 0, 0x00, 0, 0, 0x01, 40, 0, 1, 0, 0x00, 0x00, 0x00),
            // A filter of a kind no player knows.
            bytes(6, 0, 0x00, 0, 0, 0x11, 3, 0, 1, 0, 0x00, 0x00, 1, 9, 0x00),
        };
        for (byte[] body : refusedBodies) {
            ByteArrayOutputStream tags = new ByteArrayOutputStream();
            tag(tags, 32, bytes(3, 0, 0x00, 0, 0, 0x00, 0x00));
            tag(tags, 34, body);
            tag(tags, 39, sprite(11, 1, new ByteArrayOutputStream()));
            tag(tags, 76, concat(bytes(1, 0, 11, 0), text("ui.Kinds")));
            tags.write(0);
            tags.write(0);
            try {
                CompiledClipTags.export(SwfTags.read(SwfTags.movie(Arrays.copyOf(library, 13), tags)), "ui.Kinds", 20);
                check(false, "a button that cannot be followed");
            } catch (IOException refusal) {
                check(refusal.getMessage() != null && !refusal.getMessage().isEmpty(), "the reason");
            }
        }

        final int refused = PackageRobustness.damagedRounds(rounds, 211, (round, random) ->
            CompiledClipTags.export(SwfTags.read(PackageRobustness.damage(library, random)), "ui.Kinds", 20));
        System.out.println(rounds + " damaged libraries, " + refused + " refused");
    }
}
