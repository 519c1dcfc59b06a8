package com.corvane.authoring.debug;

import java.io.File;
import java.io.IOException;
import java.lang.reflect.Field;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.util.ArrayList;
import java.util.Enumeration;
import java.util.List;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;

/**
 * The session API of the installed debugger archive ("fdb.jar" on the class
 * path), reached by reflection. The API's package is not written here: it
 * is the package of the archive's "tools/debugger/Bootstrap" class, read from
 * the archive's own entries when the service first needs it.
 */
final class DebuggerApi {
    private static final String ARCHIVE = "fdb.jar";
    private static final String BOOTSTRAP = "/tools/debugger/Bootstrap.class";
    private static String apiPackage;

    private DebuggerApi() {}

    /** The API's package ("a.b.tools.debugger"); an exception when no archive on the class path has it. */
    static synchronized String apiPackage() throws ClassNotFoundException {
        if (apiPackage != null)
            return apiPackage;
        List<File> candidates = new ArrayList<>();
        for (String entry : System.getProperty("java.class.path", "").split(File.pathSeparator))
            candidates.add(new File(entry));
        // Our archive names the debugger archive beside it in its manifest.
        try {
            File own = new File(DebuggerApi.class.getProtectionDomain().getCodeSource().getLocation().toURI());
            candidates.add(new File(own.getParentFile(), ARCHIVE));
        } catch (Exception e) {
            // Loaded from no file.
        }
        for (File file : candidates) {
            if (!file.isFile() || !file.getName().equals(ARCHIVE))
                continue;
            try (ZipFile zip = new ZipFile(file)) {
                for (Enumeration<? extends ZipEntry> e = zip.entries(); e.hasMoreElements();) {
                    String name = e.nextElement().getName();
                    if (name.endsWith(BOOTSTRAP) && name.length() > BOOTSTRAP.length()) {
                        String folder = name.substring(0, name.length() - "/Bootstrap.class".length());
                        if (zip.getEntry(folder + "/SessionManager.class") == null)
                            continue;
                        apiPackage = folder.replace('/', '.');
                        return apiPackage;
                    }
                }
            } catch (IOException e) {
                // Not a readable archive: look further.
            }
        }
        throw new ClassNotFoundException("The debugger archive " + ARCHIVE + " is not on the class path");
    }

    /** The API class of the simple name ("Session", "events.TraceEvent"). */
    static Class<?> type(String simpleName) throws ClassNotFoundException {
        return Class.forName(apiPackage() + "." + simpleName, true, DebuggerApi.class.getClassLoader());
    }

    /** Whether the object is of the API class of the simple name. */
    static boolean is(Object object, String simpleName) {
        try {
            return object != null && type(simpleName).isInstance(object);
        } catch (ClassNotFoundException e) {
            return false;
        }
    }

    /**
     * Calls the method of the API interface or class `owner` on `target`
     * (null for a static method). An exception the method throws comes out
     * as it is; a missing method as a NoSuchMethodException.
     */
    static Object call(String owner, Object target, String name, Class<?>[] types, Object... args) throws Exception {
        Method method = type(owner).getMethod(name, types);
        try {
            return method.invoke(target, args);
        } catch (InvocationTargetException e) {
            Throwable cause = e.getCause();
            if (cause instanceof Exception)
                throw (Exception) cause;
            if (cause instanceof Error)
                throw (Error) cause;
            throw e;
        }
    }

    static Object call(String owner, Object target, String name) throws Exception {
        return call(owner, target, name, new Class<?>[0]);
    }

    /** A static text or number constant of an API class. */
    static Object constant(String owner, String name) throws Exception {
        Field field = type(owner).getField(name);
        return field.get(null);
    }

    /** The exception's simple class name when it is one of the API's, else null. */
    static String apiExceptionName(Throwable error) {
        try {
            String pkg = apiPackage();
            String name = error.getClass().getName();
            return name.startsWith(pkg + ".") ? name.substring(pkg.length() + 1) : null;
        } catch (ClassNotFoundException e) {
            return null;
        }
    }
}
