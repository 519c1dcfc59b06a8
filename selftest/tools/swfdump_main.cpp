// Command-line front end of the built-in SWF dumper.
#include "selftest/swfdumplib/SwfDump.h"

int main(int argc, char** argv)
{
    return swfdumplib::SwfDump(argc, const_cast<char const**>(argv)) == 0 ? 0 : 1;
}
