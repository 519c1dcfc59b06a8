package corvane.asc.authoring;

import java.io.IOException;
import java.util.List;

import plyx2.compiler.swc.AuthSwcCache;

/**
 * A linked live preview: the movie that shows a component on the stage and
 * its description, which the program reads into its compiled clip:
 * {@code <component className= name= modified=>} (modified in milliseconds,
 * when the package tells), {@code <library><movieBounds xmin= xmax= ymin=
 * ymax=/></library>} (the movie's frame rectangle in twips) and one
 * {@code <classDef id=/>} per class the movie defines.
 */
public final class LivePreview {
    public final byte[] movie;
    public final String xml;

    private LivePreview(byte[] movie, String xml) {
        this.movie = movie;
        this.xml = xml;
    }

    /** The preview of a class of the SWC the document's cache keeps under the key. */
    public static LivePreview forClassFromSwc(String swcKey, String className) throws IOException {
        if (swcKey == null || swcKey.isEmpty() || className == null || className.isEmpty())
            throw new IOException("no package or class");
        byte[] bytes = AuthSwcCache.getBytesForHash(swcKey);
        if (bytes == null)
            throw new IOException("the document keeps no package " + swcKey);
        SwcLibrary.Package swc = SwcLibrary.read(bytes);
        String symbolName = null;
        for (String[] component : swc.components())
            if (component[0].equals(className))
                symbolName = component[1];
        List<String> definitions = swc.definitions();
        if (symbolName == null && !definitions.contains(className))
            throw new IOException("the package defines no " + className);
        SwfTags movie = SwfTags.read(swc.library);
        for (String name : movie.definedClasses())
            if (!definitions.contains(name))
                definitions.add(name);
        return new LivePreview(movie.bytes, describe(className, symbolName, swc.modified(className), movie,
                                                     definitions));
    }

    /** The preview of a component movie given whole. */
    public static LivePreview fromSwf(byte[] swf) throws IOException {
        SwfTags movie = SwfTags.read(swf);
        return new LivePreview(movie.bytes, describe(null, null, -1, movie, movie.definedClasses()));
    }

    private static String describe(String className, String symbolName, long modified, SwfTags movie,
                                   List<String> definitions) {
        StringBuilder xml = new StringBuilder("<component");
        if (className != null)
            xml.append(" className=\"").append(SwcLibrary.attribute(className)).append('"');
        if (symbolName != null)
            xml.append(" name=\"").append(SwcLibrary.attribute(symbolName)).append('"');
        if (modified >= 0)
            xml.append(" modified=\"").append(modified).append('"');
        xml.append(">\n  <library>\n    <movieBounds xmin=\"").append(movie.xmin).append("\" xmax=\"")
            .append(movie.xmax).append("\" ymin=\"").append(movie.ymin).append("\" ymax=\"").append(movie.ymax)
            .append("\"/>\n  </library>\n");
        for (String definition : definitions)
            xml.append("  <classDef id=\"").append(SwcLibrary.attribute(definition)).append("\"/>\n");
        xml.append("</component>\n");
        return xml.toString();
    }
}
