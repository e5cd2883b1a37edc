// A stand-in for ffmpeg.exe: notes the arguments it was given in args.txt beside itself,
// writes a short converter log to its standard error, a few bytes to its output (the last
// argument) when it succeeds, and ends with the status found in status.txt beside itself
// (0 when there is none).
#include <windows.h>
// shellapi.h needs the types windows.h declares.
#include <shellapi.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring dir = self;
    dir.resize(dir.rfind(L'\\') + 1);

    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::ofstream args(std::filesystem::path(dir + L"args.txt"), std::ios::binary);
    for (int i = 1; i < argc; ++i) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<std::size_t>(n), '\0');
        WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, utf8.data(), n, nullptr, nullptr);
        utf8.resize(static_cast<std::size_t>(n) - 1);
        args << utf8 << '\n';
    }
    args.close();

    std::fputs("ffmpeg version stand-in\n  Duration: 00:00:02.00, start: 0.000000\n", stderr);
    for (int t = 1; t <= 2; ++t) {
        Sleep(300);
        std::fprintf(stderr, "frame=%d time=00:00:0%d.00 bitrate=1\n", t, t);
        std::fflush(stderr);
    }
    int status = 0;
    std::ifstream in(std::filesystem::path(dir + L"status.txt"));
    in >> status;
    if (status == 0 && argc > 1) {
        std::ofstream output(std::filesystem::path(argv[argc - 1]), std::ios::binary);
        output << "ts";
    }
    return status;
}
