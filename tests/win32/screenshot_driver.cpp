// Drives a running Vexlo.exe for the README's picture: fills in the source and the
// destination, clicks CONVERT, waits for "Conversion OK" and prints the window's place on
// the screen as WIDTHxHEIGHT+X+Y into GEOMETRY-FILE for cropping. It runs on the program's
// desktop, so that it can see the window.
//   vexlo_screenshot_driver SOURCE DESTINATION GEOMETRY-FILE
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kConvert = 1;
constexpr int kEditSource = 1000;
constexpr int kEditDest = 1001;
constexpr int kLog = 1010;

std::wstring Text(HWND window) {
    wchar_t buffer[4096] = {};
    SendMessageW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) return 2;
    HWND dialog = nullptr;
    for (int i = 0; i < 300 && !dialog; ++i, Sleep(100)) {
        dialog = FindWindowW(nullptr, L"Vexlo 1.0.0.1");
    }
    if (!dialog) return 1;
    SendMessageW(GetDlgItem(dialog, kEditSource), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[1]));
    SendMessageW(GetDlgItem(dialog, kEditDest), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[2]));
    const HWND convert = GetDlgItem(dialog, kConvert);
    for (int i = 0; i < 100 && !IsWindowEnabled(convert); ++i) Sleep(100);
    PostMessageW(convert, BM_CLICK, 0, 0);
    // Up to two minutes: a real ffmpeg.exe under wine on a busy machine is slow.
    for (int i = 0; i < 1200; ++i, Sleep(100)) {
        if (Text(GetDlgItem(dialog, kLog)).find(L"Conversion OK") != std::wstring::npos) break;
    }
    Sleep(1000);  // the input watch gives the buttons back
    RECT frame{};
    GetWindowRect(dialog, &frame);
    if (FILE* out = _wfopen(argv[3], L"w")) {
        std::fprintf(out, "%ldx%ld+%ld+%ld\n", frame.right - frame.left, frame.bottom - frame.top,
                     frame.left, frame.top);
        std::fclose(out);
    }
    return Text(GetDlgItem(dialog, kLog)).find(L"Conversion OK") != std::wstring::npos ? 0 : 1;
}
