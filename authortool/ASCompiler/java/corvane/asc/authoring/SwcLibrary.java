package corvane.asc.authoring;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import java.util.zip.ZipEntry;
import java.util.zip.ZipInputStream;
import java.util.zip.ZipOutputStream;

import javax.xml.XMLConstants;
import javax.xml.parsers.DocumentBuilder;
import javax.xml.parsers.DocumentBuilderFactory;
import javax.xml.transform.Transformer;
import javax.xml.transform.TransformerException;
import javax.xml.transform.TransformerFactory;
import javax.xml.transform.dom.DOMSource;
import javax.xml.transform.stream.StreamResult;

import org.w3c.dom.Document;
import org.w3c.dom.Element;
import org.w3c.dom.NodeList;

/**
 * The library target of a component export: the components the program adds
 * after a compile and the SWC they are written into, a zip package of
 * "catalog.xml" (the package's version, the components, the library's
 * scripts with the classes each defines) and "library.swf" (the component
 * movie: a DoABC per class and the components' symbols). Also reads such
 * packages back for live previews and compiled clips, with size limits.
 */
public final class SwcLibrary {
    private SwcLibrary() {}

    /** The largest catalog read from a package. */
    static final int MAX_CATALOG_BYTES = 4 << 20;
    /** The largest package read. */
    static final int MAX_PACKAGE_BYTES = 128 << 20;

    static final class Component {
        final String className, symbolName, catalogNamespace, toolTip, iconFile, livePreviewFile, customUiFile;
        final int value;

        Component(String className, String symbolName, String catalogNamespace, String toolTip, String iconFile,
                  String livePreviewFile, String customUiFile, int value) {
            this.className = CompilerPlug.text(className);
            this.symbolName = CompilerPlug.text(symbolName);
            this.catalogNamespace = CompilerPlug.text(catalogNamespace);
            this.toolTip = CompilerPlug.text(toolTip);
            this.iconFile = CompilerPlug.text(iconFile);
            this.livePreviewFile = CompilerPlug.text(livePreviewFile);
            this.customUiFile = CompilerPlug.text(customUiFile);
            this.value = value;
        }
    }

    private static final List<Component> components = new ArrayList<>();
    /** The SWC the last compile produces (its main unit's swcFileName); empty after a SWF compile. */
    private static String swcFileName = "";

    static void compiled(MainCompilerPlug main) {
        swcFileName = CompilerPlug.text(main.swcFileName);
        components.clear();
    }

    static void add(Component component) {
        if (component.className.isEmpty())
            throw new IllegalArgumentException("a component without a class");
        components.add(component);
    }

    static int pending() {
        return components.size();
    }

    /**
     * Writes the SWC of the components added since the compile (none makes
     * a library of the movie's classes alone) from the movie at
     * `moviePath`, beside the target first and moved into place when whole;
     * the components are forgotten either way. A component whose
     * class the movie does not define, a damaged movie or a compile that
     * made no SWC fails, leaving any file at the target as it was.
     */
    static void export(String moviePath) throws IOException {
        List<Component> added = new ArrayList<>(components);
        components.clear();
        if (swcFileName.isEmpty())
            throw new IOException("the last compile made no SWC");
        Path movieFile = Path.of(moviePath);
        if (Files.size(movieFile) > SwfTags.MAX_MOVIE_BYTES)
            throw new IOException("the component movie is too large");
        SwfTags movie = SwfTags.read(Files.readAllBytes(movieFile));
        List<String> defined = movie.definedClasses();
        for (Component component : added)
            if (!defined.contains(component.className))
                throw new IOException("the component movie does not define " + component.className);
        final long modified = Files.getLastModifiedTime(movieFile).toMillis();
        byte[] catalog = catalog(added, movie, modified).getBytes(StandardCharsets.UTF_8);
        write(Path.of(swcFileName), catalog, movie.bytes);
    }

    private static void write(Path target, byte[] catalog, byte[] library) throws IOException {
        Path partial = target.resolveSibling(target.getFileName() + ".partial");
        try {
            try (OutputStream file = Files.newOutputStream(partial); ZipOutputStream zip = new ZipOutputStream(file)) {
                entry(zip, "catalog.xml", catalog);
                entry(zip, "library.swf", library);
            }
            Files.move(partial, target, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
        } catch (IOException | RuntimeException e) {
            Files.deleteIfExists(partial);
            throw e;
        }
    }

    private static byte[] zipped(byte[] catalog, byte[] library) throws IOException {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        try (ZipOutputStream zip = new ZipOutputStream(out)) {
            entry(zip, "catalog.xml", catalog);
            entry(zip, "library.swf", library);
        }
        return out.toByteArray();
    }

    /**
     * The package as a compile links against it: a script named otherwise
     * than the DoABC tag that holds its code, but for '/' where the tag has
     * '.' (as packages were written before their scripts took the tags'
     * names), takes the tag's name. The bytes as they came when every
     * script is named right; a damaged package is an IOException.
     */
    static byte[] linkable(byte[] swc) throws IOException {
        Package read = read(swc);
        SwfTags movie = SwfTags.read(read.library);
        Set<String> blocks = new HashSet<>();
        for (SwfTags.Tag tag : movie.tags) {
            String name = movie.abcName(tag);
            if (name != null)
                blocks.add(name);
        }
        boolean renamed = false;
        NodeList scripts = read.catalog.getElementsByTagName("script");
        for (int i = 0; i < scripts.getLength(); ++i) {
            Element script = (Element) scripts.item(i);
            String name = script.getAttribute("name");
            String dotted = name.replace('/', '.');
            if (!blocks.contains(name) && blocks.contains(dotted)) {
                script.setAttribute("name", dotted);
                renamed = true;
            }
        }
        if (!renamed)
            return swc;
        ByteArrayOutputStream catalog = new ByteArrayOutputStream();
        try {
            TransformerFactory factory = TransformerFactory.newInstance();
            factory.setFeature(XMLConstants.FEATURE_SECURE_PROCESSING, true);
            Transformer transformer = factory.newTransformer();
            transformer.transform(new DOMSource(read.catalog), new StreamResult(catalog));
        } catch (TransformerException e) {
            throw new IOException("the catalog cannot be written again", e);
        }
        return zipped(catalog.toByteArray(), read.library);
    }

    private static void entry(ZipOutputStream zip, String name, byte[] bytes) throws IOException {
        ZipEntry entry = new ZipEntry(name);
        zip.putNextEntry(entry);
        zip.write(bytes);
        zip.closeEntry();
    }

    /** A class name as a catalog writes it: the package separated by ':'. */
    static String catalogName(String className) {
        int dot = className.lastIndexOf('.');
        return dot < 0 ? className : className.substring(0, dot) + ":" + className.substring(dot + 1);
    }

    /** A catalog name as the class name it stands for. */
    static String className(String catalogName) {
        return catalogName.replace(':', '.');
    }

    static String attribute(String text) {
        StringBuilder out = new StringBuilder(text.length());
        for (int i = 0; i < text.length(); ++i) {
            char c = text.charAt(i);
            switch (c) {
                case '&': out.append("&amp;"); break;
                case '<': out.append("&lt;"); break;
                case '>': out.append("&gt;"); break;
                case '"': out.append("&quot;"); break;
                case '\t': out.append("&#9;"); break;
                case '\n': out.append("&#10;"); break;
                case '\r': out.append("&#13;"); break;
                default:
                    // Other control characters are never valid in XML 1.0.
                    if (c >= 0x20 && c != 0xFFFE && c != 0xFFFF)
                        out.append(c);
            }
        }
        return out.toString();
    }

    static String catalog(List<Component> added, SwfTags movie, long modified) {
        StringBuilder xml = new StringBuilder();
        xml.append("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<swc>\n  <versions>\n    <swc version=\"1.2\"/>\n")
            .append("    <compiler name=\"ActionScript 3 authoring compiler\"/>\n  </versions>\n")
            .append("  <features>\n    <feature-script-deps/>\n    <feature-components/>\n  </features>\n")
            .append("  <components>\n");
        for (Component c : added) {
            xml.append("    <component className=\"").append(attribute(catalogName(c.className)))
                .append("\" name=\"").append(attribute(c.symbolName)).append('"');
            String[][] optional = {{"uri", c.catalogNamespace}, {"tooltip", c.toolTip}, {"icon", c.iconFile},
                                   {"preview", c.livePreviewFile}, {"customUI", c.customUiFile}};
            for (String[] pair : optional)
                if (!pair[1].isEmpty())
                    xml.append(' ').append(pair[0]).append("=\"").append(attribute(pair[1])).append('"');
            xml.append(" minimumPlayerVersion=\"").append(movie.version).append("\"/>\n");
        }
        xml.append("  </components>\n  <libraries>\n    <library path=\"library.swf\">\n");
        // A script is named as the movie's DoABC tag of its class: a
        // compile that links against the package finds the script's code
        // by that name, and a class of a package would otherwise be left out.
        for (String name : movie.definedClasses())
            xml.append("      <script name=\"").append(attribute(name)).append("\" mod=\"")
                .append(modified).append("\">\n        <def id=\"").append(attribute(catalogName(name)))
                .append("\"/>\n      </script>\n");
        xml.append("    </library>\n  </libraries>\n  <files>\n  </files>\n</swc>\n");
        return xml.toString();
    }

    /** A package read back: its catalog and its movie. */
    static final class Package {
        final Document catalog;
        final byte[] library;

        Package(Document catalog, byte[] library) {
            this.catalog = catalog;
            this.library = library;
        }

        /** The component entries, class names with '.' throughout. */
        List<String[]> components() {
            List<String[]> list = new ArrayList<>();
            NodeList nodes = catalog.getElementsByTagName("component");
            for (int i = 0; i < nodes.getLength(); ++i) {
                Element e = (Element) nodes.item(i);
                list.add(new String[] {className(e.getAttribute("className")), e.getAttribute("name")});
            }
            return list;
        }

        /** The classes the library defines (its scripts' definitions). */
        List<String> definitions() {
            List<String> list = new ArrayList<>();
            NodeList nodes = catalog.getElementsByTagName("def");
            for (int i = 0; i < nodes.getLength(); ++i) {
                String id = className(((Element) nodes.item(i)).getAttribute("id"));
                if (!id.isEmpty() && !list.contains(id))
                    list.add(id);
            }
            return list;
        }

        /** The latest modification time of a script defining the class, in milliseconds; -1 when none says. */
        long modified(String className) {
            long latest = -1;
            NodeList scripts = catalog.getElementsByTagName("script");
            for (int i = 0; i < scripts.getLength(); ++i) {
                Element script = (Element) scripts.item(i);
                NodeList defs = script.getElementsByTagName("def");
                for (int d = 0; d < defs.getLength(); ++d)
                    if (className(((Element) defs.item(d)).getAttribute("id")).equals(className)) {
                        try {
                            latest = Math.max(latest, Long.parseLong(script.getAttribute("mod").trim()));
                        } catch (NumberFormatException e) {
                            // no time
                        }
                    }
            }
            return latest;
        }
    }

    private static byte[] readEntry(InputStream in, int limit) throws IOException {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        byte[] buffer = new byte[8192];
        for (int n; (n = in.read(buffer)) > 0;) {
            if (out.size() + n > limit)
                throw new IOException("a package entry over " + limit + " bytes");
            out.write(buffer, 0, n);
        }
        return out.toByteArray();
    }

    static Document parseCatalog(byte[] bytes) throws IOException {
        try {
            DocumentBuilderFactory factory = DocumentBuilderFactory.newInstance();
            factory.setFeature("http://apache.org/xml/features/disallow-doctype-decl", true);
            factory.setFeature(XMLConstants.FEATURE_SECURE_PROCESSING, true);
            factory.setXIncludeAware(false);
            factory.setExpandEntityReferences(false);
            DocumentBuilder builder = factory.newDocumentBuilder();
            builder.setErrorHandler(null);
            return builder.parse(new ByteArrayInputStream(bytes));
        } catch (Exception e) {
            throw new IOException("a damaged catalog", e);
        }
    }

    /** Reads a package from its bytes; a damaged or oversized one is an IOException. */
    static Package read(byte[] swc) throws IOException {
        if (swc == null || swc.length == 0)
            throw new IOException("no package");
        if (swc.length > MAX_PACKAGE_BYTES)
            throw new IOException("a package over " + MAX_PACKAGE_BYTES + " bytes");
        byte[] catalog = null;
        byte[] library = null;
        try (ZipInputStream zip = new ZipInputStream(new ByteArrayInputStream(swc))) {
            for (ZipEntry entry; (entry = zip.getNextEntry()) != null;) {
                if (entry.getName().equals("catalog.xml") && catalog == null)
                    catalog = readEntry(zip, MAX_CATALOG_BYTES);
                else if (entry.getName().equals("library.swf") && library == null)
                    library = readEntry(zip, SwfTags.MAX_MOVIE_BYTES);
            }
        } catch (IllegalArgumentException e) {
            throw new IOException("a damaged package", e);
        }
        if (catalog == null || library == null)
            throw new IOException("a package without its catalog or movie");
        return new Package(parseCatalog(catalog), library);
    }
}
