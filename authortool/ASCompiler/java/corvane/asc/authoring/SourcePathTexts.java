package corvane.asc.authoring;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Collection;
import java.util.Deque;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.function.Consumer;

import org.apache.royale.compiler.internal.filespecs.StringFileSpecification;
import org.apache.royale.utils.FilenameNormalization;

/**
 * The class files of a compile's source path that write the player's
 * packages in the program's spelling, as texts in the runtime's: the
 * compiler finds them by itself, so each is given to the workspace under
 * its own path for the compile. The walk keeps a visited set (a folder
 * link that leads back is walked once) and stops after a budget of files;
 * what a file needs is remembered by its size and time, so an unchanged
 * file is read once.
 */
public final class SourcePathTexts {
    static final int MAX_FILES = 20000;
    private static final int MAX_REMEMBERED = 50000;

    private SourcePathTexts() {}

    private static final class Remembered {
        final long length;
        final long modified;
        final String root;
        final String text;  // null: the file needs no rewrite

        Remembered(long length, long modified, String root, String text) {
            this.length = length;
            this.modified = modified;
            this.root = root;
            this.text = text;
        }
    }

    private static final Map<String, Remembered> remembered = new HashMap<>();

    /** The rewritten texts of the folders' class files, by path, but for the paths given. */
    public static synchronized List<StringFileSpecification> specifications(Collection<File> folders,
                                                                            String playerRoot, Set<String> skipped) {
        List<StringFileSpecification> made = new ArrayList<>();
        if (playerRoot == null || folders.isEmpty())
            return made;
        forEachClassFile(folders, MAX_FILES, entry -> {
            String path = FilenameNormalization.normalize(entry).getPath();
            if (skipped.contains(path))
                return;
            String text = rewritten(entry, path, playerRoot);
            if (text != null)
                made.add(new StringFileSpecification(path, text, entry.lastModified()));
        });
        return made;
    }

    /** The class files (".as") in the folders and below, counted up to one past the limit. */
    public static int countClassFiles(Collection<File> folders, int limit) {
        int[] files = {0};
        forEachClassFile(folders, limit + 1, entry -> files[0]++);
        return files[0];
    }

    /**
     * Hands each class file (".as") in the folders and below to the action,
     * at most the given number, each folder once (links followed).
     */
    private static void forEachClassFile(Collection<File> folders, int most, Consumer<File> action) {
        Deque<File> pending = new ArrayDeque<>(folders);
        Set<String> visited = new HashSet<>();
        int files = 0;
        while (!pending.isEmpty() && files < most) {
            File folder = pending.pop();
            try {
                if (!visited.add(folder.getCanonicalPath()))
                    continue;
            } catch (IOException e) {
                continue;
            }
            File[] entries = folder.listFiles();
            if (entries == null)
                continue;
            for (File entry : entries) {
                if (entry.isDirectory()) {
                    pending.push(entry);
                } else if (entry.getName().endsWith(".as") && entry.isFile() && files++ < most) {
                    action.accept(entry);
                }
            }
        }
    }

    /**
     * The text without the byte order mark a file may begin with, which the
     * compiler takes for a character of the source.
     */
    static String withoutMark(String text) {
        return text.startsWith("\uFEFF") ? text.substring(1) : text;
    }

    // The file's text in the runtime's spelling, or null when it is the same.
    private static String rewritten(File file, String path, String playerRoot) {
        long length = file.length();
        long modified = file.lastModified();
        Remembered known = remembered.get(path);
        if (known != null && known.length == length && known.modified == modified && known.root.equals(playerRoot))
            return known.text;
        String text = null;
        try {
            String own = new String(Files.readAllBytes(file.toPath()), StandardCharsets.UTF_8);
            String runtime = PlayerNames.toRuntime(withoutMark(own), playerRoot);
            text = runtime.equals(own) ? null : runtime;
        } catch (IOException | OutOfMemoryError e) {
            return null;  // the compiler reads it and reports what it finds
        }
        if (remembered.size() >= MAX_REMEMBERED)
            remembered.clear();
        remembered.put(path, new Remembered(length, modified, playerRoot, text));
        return text;
    }
}
