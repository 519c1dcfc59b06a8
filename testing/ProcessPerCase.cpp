// Linked into a test program, its cases each run in a process of their own
// when the program is run for more than one (see TestMain.cpp).
extern "C" bool kesto_test_process_per_case()
{
    return true;
}
