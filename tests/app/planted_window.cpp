// Stands in for the window's library where a test puts one: when loaded, it leaves a mark
// in the current folder, and its entry ends the program with a status of its own. So a
// test sees both whether the program loaded it and whether its status came through.
#include <cstdio>

namespace {

void Mark(const char* name) {
    if (std::FILE* file = std::fopen(name, "w")) std::fclose(file);
}

__attribute__((constructor)) void Loaded() { Mark("planted-loaded"); }

}  // namespace

extern "C" __attribute__((visibility("default"))) int vexlo_window_main(int argc, char** argv) {
    if (std::FILE* file = std::fopen("planted-ran", "w")) {
        for (int i = 1; i < argc; ++i) std::fprintf(file, "%s\n", argv[i]);
        std::fclose(file);
    }
    return 42;
}
