#include <cstdio>

int main() {
    std::puts("kerbstone");
    return 0;
}
