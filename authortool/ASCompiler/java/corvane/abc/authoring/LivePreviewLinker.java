package corvane.abc.authoring;

import java.io.IOException;

import corvane.asc.authoring.LivePreview;

/**
 * Links the live-preview movies of components: the movie of a component
 * class from a SWC of the document's cache, or a component movie given
 * whole. The description of the last link is kept for getLivePreviewXml.
 */
public final class LivePreviewLinker {
    private LivePreviewLinker() {}

    private static String lastXml;

    /** The description of the last successful link; throws when there is none. */
    public static String getLivePreviewXml() {
        if (lastXml == null)
            throw new IllegalStateException("no live preview was linked");
        return lastXml;
    }

    /** The live-preview movie of the class from the SWC the document's cache keeps under the key. */
    public static byte[] linkForClassFromSwc(String swcKey, String className) throws IOException {
        lastXml = null;
        LivePreview preview = LivePreview.forClassFromSwc(swcKey, className);
        lastXml = preview.xml;
        return preview.movie;
    }

    /** The live-preview movie of a component movie. */
    public static byte[] linkFromSwf(byte[] swf) throws IOException {
        lastXml = null;
        LivePreview preview = LivePreview.fromSwf(swf);
        lastXml = preview.xml;
        return preview.movie;
    }
}
