// nconvert: reduces the palette of one image file (placeholder until the codec lands).
#include <cstdio>

int main() {
    std::fputs("nconvert: not built yet\n", stderr);
    return 2;
}
