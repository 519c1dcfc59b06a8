package corvane.asc.authoring;

import plyx2.compiler.swc.AuthSwcCache;

/** What the program's SWC cache answers, for the echo compiler. */
final class AuthSwcCacheProbe {
    private AuthSwcCacheProbe() {}

    static String hash(String path) {
        return String.valueOf(AuthSwcCache.getHashForPath(path));
    }

    static String bytes(String hash) {
        byte[] bytes = AuthSwcCache.getBytesForHash(hash);
        return bytes == null ? "null" : Integer.toString(bytes.length);
    }
}
