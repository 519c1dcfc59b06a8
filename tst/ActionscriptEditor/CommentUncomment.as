function f(x)
{
    trace(x);
}
