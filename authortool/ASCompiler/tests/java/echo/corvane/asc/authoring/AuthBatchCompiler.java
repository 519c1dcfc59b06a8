package corvane.asc.authoring;

import java.lang.reflect.Field;
import java.nio.charset.StandardCharsets;

import verdallion.asc.util.ObjectList;

/**
 * A compiler for the program's tests, put before the real one on the class
 * path: it tells back, as messages of the key "echo", the objects it was
 * given, and runs the commands in the `script` of each unit (one a line,
 * fields split by tabs) through the program's callbacks. It has no
 * redirectStdErrAndOutToDevNull and no dumpSwf.
 */
public final class AuthBatchCompiler {
    private AuthBatchCompiler() {}

    private static void tell(String text) {
        AuthCompilerHandler.nativeError("echo", "", true, -1, -1, text, "", 0, true);
    }

    static String describe(Object object) {
        if (object == null)
            return "null";
        if (object instanceof String)
            return "'" + object + "'";
        if (object instanceof byte[])
            return "bytes'" + new String((byte[]) object, StandardCharsets.UTF_8) + "'";
        if (object instanceof ObjectList) {
            StringBuilder text = new StringBuilder("[");
            for (Object element : (ObjectList) object)
                text.append(text.length() > 1 ? ", " : "").append(describe(element));
            return text.append("]").toString();
        }
        if (!(object instanceof CompilerPlug || object instanceof AuthIncludeInfo || object instanceof ParameterInfo))
            return String.valueOf(object);
        StringBuilder text = new StringBuilder(object.getClass().getSimpleName()).append("{");
        if (object instanceof CompilerPlug)
            text.append("key=").append(describe(((CompilerPlug) object).getHandlerKey()));
        Class<?> type = object.getClass();
        java.util.List<Field> fields = new java.util.ArrayList<>();
        for (Class<?> c = type; c != null && c != Object.class; c = c.getSuperclass())
            fields.addAll(0, java.util.Arrays.asList(c.getDeclaredFields()));
        for (Field field : fields) {
            if (java.lang.reflect.Modifier.isStatic(field.getModifiers()) || field.getName().equals("handlerKey"))
                continue;
            try {
                field.setAccessible(true);
                Object value = field.get(object);
                if (value instanceof AuthCompilerPlug && object instanceof MainCompilerPlug)
                    value = "plug " + ((AuthCompilerPlug) value).classname;
                text.append(" ").append(field.getName()).append("=").append(describe(value));
            } catch (IllegalAccessException e) {
                text.append(" ").append(field.getName()).append("=?");
            }
        }
        return text.append("}").toString();
    }

    private static byte[] hex(String text) {
        byte[] bytes = new byte[text.length() / 2];
        for (int i = 0; i < bytes.length; ++i)
            bytes[i] = (byte) Integer.parseInt(text.substring(2 * i, 2 * i + 2), 16);
        return bytes;
    }

    private static void run(String script) {
        if (script == null)
            return;
        for (String line : script.split("\n")) {
            String[] f = line.split("\t", -1);
            switch (f[0]) {
            case "auth":
                AuthCompilerHandler.nativeAuthError(f[1], Integer.parseInt(f[2]), f[3].isEmpty() ? null : f[3], f[4]);
                break;
            case "error":
                AuthCompilerHandler.nativeError(f[1], f[2], f[3].equals("1"), Integer.parseInt(f[4]),
                                                Integer.parseInt(f[5]), f[6], "", 0, f.length > 7 && f[7].equals("1"));
                break;
            case "bytes":
                AuthCompilerHandler.nativeWriteBytes(f[1], f[2], f[3].equals("null") ? null : hex(f[3]),
                                                     f[4].equals("1"), f[5].equals("1"));
                break;
            case "find":
                AuthCompilerHandler.nativeFindDefinition(f[1]);
                break;
            case "has":
                tell("has " + f[1] + " " + AuthCompilerHandler.nativeHasPackage(f[1]) + " "
                     + AuthCompilerHandler.nativeHasDefinition(f[1]));
                break;
            case "tags":
                AuthCompilerHandler.writeTags(Integer.parseInt(f[1]), f[2], hex(f[3]));
                break;
            case "size":
                AuthCompilerHandler.addSizeReportEntry(Integer.parseInt(f[1]), f[2], f[3], Integer.parseInt(f[4]));
                break;
            case "cache":
                tell("cache " + AuthSwcCacheProbe.hash(f[1]) + " " + AuthSwcCacheProbe.bytes(f[1]));
                break;
            case "echo":
                tell(f[1]);
                break;
            case "throw":
                throw new IllegalStateException(f[1]);
            default:
                break;
            }
        }
    }

    public static boolean doCompile(MainCompilerPlug main, ObjectList units) {
        tell("compile " + describe(main));
        if (units != null)
            for (Object unit : units) {
                tell("unit " + describe(unit));
                if (unit instanceof AuthCompilerPlug)
                    run(((AuthCompilerPlug) unit).script);
            }
        return main != null && main.swfVersion == 99;
    }

    public static void doParse(MainCompilerPlug main, ObjectList units) {
        tell("parse " + describe(main));
    }

    public static void addCompilerPlug(AuthCompilerPlug unit) {
        tell("added " + describe(unit));
    }

    public static void cleanup() {}

    public static int exportTagsForFrame(int nextCharacterId, boolean firstFrameOnly) {
        if (nextCharacterId == 120)
            throw new IllegalStateException("no tags for 120");
        return nextCharacterId + (firstFrameOnly ? 1 : 3);
    }

    public static int exportTagsForClass(int nextCharacterId, String className) throws java.io.IOException {
        tell("class tags " + describe(className));
        if ("throws".equals(className))
            throw new java.io.IOException("no tags for " + className);
        return nextCharacterId + 2;
    }

    public static void addBaseClassInstanceNames(String className, ObjectList names, ObjectList types) {
        tell("base " + describe(className) + " " + describe(names) + " " + describe(types));
    }

    public static void addComponentForExport(String className, String symbolName, String catalogNamespace,
                                             String toolTip, String iconFile, String livePreviewFile,
                                             String customUiFile, int value) {
        tell("component " + describe(className) + " " + describe(toolTip) + " " + value);
    }

    public static void exportSwc(String swcPath) {
        tell("swc " + describe(swcPath));
    }

    public static String getInfoForClass(MainCompilerPlug main, String className) {
        if ("throws".equals(className))
            throw new IllegalStateException("no information");
        return "<info of='" + className + "' flags='" + main.flags + "'/>";
    }

    public static boolean searchForSwcDefinition(String className) {
        return "in.Swc".equals(className);
    }
}
