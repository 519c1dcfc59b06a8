// The leak checker's suppression for the fuzz targets that lay out text or
// start the toolkit: the system's font configuration library keeps memory
// of its own (read on the font manager's worker thread) until the process
// ends, which is not the program's leak. LeakSanitizer asks this hook for
// its default suppressions before it reports. A program of its own only:
// the replaying program runs without the leak check.
#if !defined(KESTO_FUZZ_REPLAY)
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif
