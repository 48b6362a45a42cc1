// vesk-maps: place search and travel times, printed as JSON. Built out in its own work.
#include <cstdio>

int main()
{
    std::fprintf(stderr, "vesk-maps: not built yet\n");
    return 64;
}
