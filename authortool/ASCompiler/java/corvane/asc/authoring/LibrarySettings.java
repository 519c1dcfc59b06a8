package corvane.asc.authoring;

import java.io.File;
import java.util.Collection;
import java.util.Collections;
import java.util.List;
import java.util.Map;

import org.apache.royale.compiler.config.RSLSettings;
import org.apache.royale.compiler.internal.config.FrameInfo;
import org.apache.royale.compiler.targets.ITargetSettings;

/**
 * The settings of a library target that packages declaration sources: no
 * debugging information, no optimisation, every source included, only the
 * libraries given as external linked from outside, none of the framework's style sheets, themes or
 * resource bundles.
 */
final class LibrarySettings implements ITargetSettings {
    private final File output;
    private final Collection<File> sources;
    private final int swfVersion;
    private final Collection<File> externals;

    LibrarySettings(File output, Collection<File> sources, int swfVersion) {
        this(output, sources, swfVersion, Collections.emptyList());
    }

    /** With libraries whose classes the sources use and the library leaves out. */
    LibrarySettings(File output, Collection<File> sources, int swfVersion, Collection<File> externals) {
        this.output = output;
        this.sources = sources;
        this.swfVersion = swfVersion;
        this.externals = externals;
    }

    @Override public boolean isAccessible() { return false; }
    @Override public boolean isDebugEnabled() { return false; }
    @Override public boolean isTelemetryEnabled() { return false; }
    @Override public boolean isOptimized() { return false; }
    @Override public boolean useCompression() { return true; }
    @Override public boolean areVerboseStacktracesEnabled() { return false; }
    @Override public Collection<String> getASMetadataNames() { return Collections.emptyList(); }
    @Override public File getDefaultCSS() { return null; }
    @Override public List<String> getDefaultsCSSFiles() { return Collections.emptyList(); }
    @Override public List<String> getExcludeDefaultsCSSFiles() { return Collections.emptyList(); }
    @Override public int getDefaultBackgroundColor() { return 0xFFFFFF; }
    @Override public int getDefaultFrameRate() { return 24; }
    @Override public boolean areDefaultScriptLimitsSet() { return false; }
    @Override public int getDefaultScriptTimeLimit() { return 15; }
    @Override public int getDefaultScriptRecursionLimit() { return 1000; }
    @Override public int getDefaultWidth() { return 550; }
    @Override public int getDefaultHeight() { return 400; }
    @Override public Collection<String> getExterns() { return Collections.emptyList(); }
    @Override public Collection<String> getIncludes() { return Collections.emptyList(); }
    @Override public List<FrameInfo> getFrameLabels() { return Collections.emptyList(); }
    @Override public String getSWFMetadata() { return null; }
    @Override public int getSWFVersion() { return swfVersion; }
    @Override public String getPreloaderClassName() { return null; }
    @Override public String getRootSourceFileName() { return null; }
    @Override public String getRootClassName() { return null; }
    @Override public boolean keepAllTypeSelectors() { return false; }
    @Override public boolean useNetwork() { return true; }
    @Override public boolean allowSubclassOverrides() { return false; }
    @Override public List<File> getThemes() { return Collections.emptyList(); }
    @Override public boolean removeUnusedRuntimeSharedLibraryPaths() { return false; }
    @Override public boolean verifyDigests() { return false; }
    @Override public Collection<File> getExternalLibraryPath() { return externals; }
    @Override public Collection<File> getIncludeLibraries() { return Collections.emptyList(); }
    @Override public List<String> getRuntimeSharedLibraries() { return Collections.emptyList(); }
    @Override public List<RSLSettings> getRuntimeSharedLibraryPath() { return Collections.emptyList(); }
    @Override public boolean useResourceBundleMetadata() { return false; }
    @Override public File getOutput() { return output; }
    @Override public File getLinkReport() { return null; }
    @Override public File getSizeReport() { return null; }
    @Override public Collection<String> getIncludeClasses() { return Collections.emptyList(); }
    @Override public Collection<File> getIncludeSources() { return sources; }
    @Override public Map<String, File> getIncludeFiles() { return Collections.emptyMap(); }
    @Override public Collection<String> getIncludeNamespaces() { return Collections.emptyList(); }
    @Override public Collection<String> getIncludeResourceBundles() { return Collections.emptyList(); }
    @Override public Map<String, File> getIncludeStyleSheets() { return Collections.emptyMap(); }
    @Override public boolean isIncludeLookupOnlyEnabled() { return false; }
    @Override public boolean isLinkageExternal(String path) {
        for (File external : externals)
            if (external.getPath().equals(path))
                return true;
        return false;
    }
    @Override public boolean useDirectBlit() { return false; }
    @Override public boolean useGPU() { return false; }
    @Override public String getRoyaleMinimumSupportedVersion() { return null; }
    @Override public boolean getMxmlChildrenAsData() { return false; }
    @Override public boolean getInfoFlex() { return false; }
    @Override public boolean getAllowSubclassOverrides() { return false; }
    @Override public boolean getRemoveDeadCode() { return false; }
    @Override public String[] getMxmlImplicitImports() { return new String[0]; }
    @Override public String getSWFMetadataDate() { return null; }
    @Override public String getSWFMetadataDateFormat() { return null; }
}
