// A stand-in for ffmpeg.exe: notes the arguments it was given in args.txt and its process
// id in pid.txt beside itself, starts its output (the last argument), writes a short
// converter log to its standard error, works on for the milliseconds found in hold.txt
// (none when there is none) and for as long as a file named hold-on is there, and ends with
// the status found in status.txt (0 when none), or 1 when its source's name holds "broken".
// Halfway through its log it waits while a file named as its source with ".hold" added is
// there. As ffmpeg loads optional libraries by name (nvcuda.dll, amfrt64.dll) wherever the
// system's search finds them, it loads vexlo-planted.dll.
#include <windows.h>
// shellapi.h needs the types windows.h declares.
#include <shellapi.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

int NumberIn(const std::wstring& file) {
    int number = 0;
    std::ifstream in{std::filesystem::path(file)};
    in >> number;
    return number;
}

}  // namespace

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
    std::ofstream(std::filesystem::path(dir + L"pid.txt")) << GetCurrentProcessId();
    if (HMODULE planted = LoadLibraryW(L"vexlo-planted.dll")) FreeLibrary(planted);
    if (argc > 1) std::ofstream(std::filesystem::path(argv[argc - 1]), std::ios::binary) << "ts";

    std::wstring source;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::wstring(argv[i]) == L"-i") source = argv[i + 1];
    }
    std::fputs("ffmpeg version stand-in\n  Duration: 00:00:02.00, start: 0.000000\n", stderr);
    for (int t = 1; t <= 2; ++t) {
        Sleep(300);
        std::fprintf(stderr, "frame=%d time=00:00:0%d.00 bitrate=1\n", t, t);
        std::fflush(stderr);
        const std::wstring hold = source + L".hold";
        while (t == 1 && GetFileAttributesW(hold.c_str()) != INVALID_FILE_ATTRIBUTES) Sleep(20);
    }
    Sleep(static_cast<DWORD>(NumberIn(dir + L"hold.txt")));
    while (GetFileAttributesW((dir + L"hold-on").c_str()) != INVALID_FILE_ATTRIBUTES) Sleep(20);
    const std::wstring name = source.substr(source.find_last_of(L"\\/") + 1);
    if (name.find(L"broken") != std::wstring::npos) return 1;
    return NumberIn(dir + L"status.txt");
}
