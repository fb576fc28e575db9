// Process entry: diagnostics switches first, else the application.
#include <cstdio>

int main(int, char**)
{
    std::fprintf(stderr, "tavrine: the application window is not built yet\n");
    return 1;
}
