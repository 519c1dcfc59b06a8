package corvane.asc.authoring;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.List;

import plyx2.compiler.swc.AuthSwcCache;

/**
 * The compiled clips of a movie: the SWC files of the document that its
 * compiled clips come from (the main unit's keys), which a compile links
 * against as external libraries, and whose tags the movie takes for each
 * compiled clip class, renumbered from the movie's next free id.
 */
final class CompiledClips {
    private CompiledClips() {}

    /** The keys of the last compile. */
    private static List<String> keys = new ArrayList<>();
    /** The library files written for the compile running now. */
    private static final List<File> written = new ArrayList<>();
    /** Whether the folder may be there (it is made only for a file written). */
    private static boolean folderMade;

    static List<String> keys(String text) {
        List<String> list = new ArrayList<>();
        if (text != null)
            for (String key : text.split(","))
                if (!key.isEmpty() && !list.contains(key))
                    list.add(key);
        return list;
    }

    static void compiled(MainCompilerPlug main) {
        keys = keys(main.swcHashKeys);
    }

    private static File folder() {
        return new File(System.getProperty("java.io.tmpdir"), "kesto-compiled-clips-" + ProcessHandle.current().pid());
    }

    // A key as a file name.
    private static String fileName(String key) {
        StringBuilder name = new StringBuilder();
        for (char c : key.toCharArray())
            name.append(Character.isLetterOrDigit(c) && c < 128 ? c : '_');
        return name.append('-').append(Integer.toHexString(key.hashCode())).append(".swc").toString();
    }

    /**
     * The SWC files of the keys as files a project reads: the cached bytes
     * written once into a folder of this process. A key the document does
     * not keep, or a package that is damaged, is left out.
     */
    static List<String> libraryFiles(String swcHashKeys) {
        List<String> files = new ArrayList<>();
        for (String key : keys(swcHashKeys)) {
            try {
                File file = new File(folder(), fileName(key));
                if (!file.isFile()) {
                    byte[] bytes = AuthSwcCache.getBytesForHash(key);
                    if (bytes == null)
                        continue;
                    bytes = SwcLibrary.linkable(bytes);  // a damaged package is no library
                    folderMade = true;
                    Files.createDirectories(folder().toPath());
                    File partial = new File(file.getPath() + ".partial");
                    Files.write(partial.toPath(), bytes);
                    Files.move(partial.toPath(), file.toPath(), StandardCopyOption.REPLACE_EXISTING,
                               StandardCopyOption.ATOMIC_MOVE);
                    written.add(file);
                }
                files.add(file.getPath());
            } catch (IOException | RuntimeException | UnsatisfiedLinkError e) {
                AuthBatchCompiler.log.println("ActionScript 3 compiled clip library " + key + " left out: " + e);
            }
        }
        return files;
    }

    /** Deletes the library files written for the compile that ended, and their folder when it is empty. */
    static void forgetLibraryFiles() {
        if (!folderMade)
            return;
        for (File file : written)
            if (!file.delete() && file.exists())
                AuthBatchCompiler.log.println("ActionScript 3 compiled clip library left at " + file);
        written.clear();
        folderMade = !folder().delete() && folder().exists();  // deleted only when empty
    }

    /**
     * Writes the tags of the class from the first SWC of the last compile
     * that defines it; the next free id after them. A class that no SWC
     * defines, or whose tags cannot be taken, is an IOException that says
     * why: the movie cannot hold the compiled clip.
     */
    static int exportTagsForClass(int nextId, String className) throws IOException {
        if (className == null || className.isEmpty())
            return nextId;
        for (String key : keys) {
            try {
                byte[] bytes = AuthSwcCache.getBytesForHash(key);
                if (bytes == null)
                    continue;
                SwcLibrary.Package swc = SwcLibrary.read(bytes);
                SwfTags movie = SwfTags.read(swc.library);
                if (!swc.definitions().contains(className) && !movie.definedClasses().contains(className))
                    continue;
                CompiledClipTags.Result result = CompiledClipTags.export(movie, className, nextId);
                AuthCompilerHandler.writeTags(result.classId, className, result.tags);
                for (Object[] binding : result.bindings)
                    AuthCompilerHandler.writeTags((Integer) binding[0], (String) binding[1], new byte[0]);
                return result.nextId;
            } catch (RuntimeException e) {
                throw new IOException(e.toString(), e);
            }
        }
        throw new IOException("no compiled clip package of the document defines " + className);
    }
}
