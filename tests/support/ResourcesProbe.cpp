// Prints the resources folder the program would use, or "none".
#include "Platform/AppResources.h"

#include <cstdio>

int main()
{
    const auto folder = AppResources::folder();
    std::printf("%s\n", folder ? folder->c_str() : "none");
    return 0;
}
