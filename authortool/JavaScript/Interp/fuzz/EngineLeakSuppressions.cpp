// The leak checker's suppressions for the targets that start the script
// engine. The engine's library keeps allocations of its own until the
// process ends (its runtime's tables and helper threads' arenas), which
// LeakSanitizer would report after every run; it asks this hook for its
// default suppressions before it reports, so that every run of these
// targets, by CTest or by hand, checks the program's own allocations only.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libmozjs-102\n";
}
