package plyx2.compiler.swc;

/** The document's SWC cache, kept by the program. */
public final class AuthSwcCache {
    private AuthSwcCache() {}

    /** The key of the SWC at the path, or null. */
    public static native String getHashForPath(String swcPath);
    /** The bytes of the SWC of the key, or null. */
    public static native byte[] getBytesForHash(String hash);
}
