// Drives a running Vexlo.exe for the pictures in docs/: fills in the source and the
// destination, clicks CONVERT, waits for "Conversion OK" and prints the window's place on
// the screen as WIDTHxHEIGHT+X+Y into GEOMETRY-FILE for cropping. With --queue the window
// was started on three files: it clicks CONVERT and waits until the second file is halfway
// (the stand-in converter holds it there). With --run-queue it clicks CONVERT on the files
// the window was started on, waits for the queue's summary and writes the pane's text in
// UTF-8 into PANE-FILE. It runs on the program's desktop, so that it can see the window.
//   vexlo_screenshot_driver SOURCE DESTINATION GEOMETRY-FILE
//   vexlo_screenshot_driver --queue GEOMETRY-FILE
//   vexlo_screenshot_driver --run-queue PANE-FILE
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kConvert = 1;
constexpr int kEditSource = 1000;
constexpr int kEditDest = 1001;
constexpr int kLog = 1010;
constexpr int kStatus = 1012;

std::wstring Text(HWND window) {
    const auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

// The window, once shown; with `queued`, one whose source box holds a queue ("3 files: ..."),
// should an earlier window still be there.
HWND FindDialog(bool queued) {
    for (int i = 0; i < 300; ++i, Sleep(100)) {
        HWND dialog = nullptr;
        while ((dialog = FindWindowExW(nullptr, dialog, nullptr, L"Vexlo 1.0.0.1")) != nullptr) {
            if (!queued ||
                Text(GetDlgItem(dialog, kEditSource)).find(L" files: ") != std::wstring::npos) {
                return dialog;
            }
        }
    }
    return nullptr;
}

bool WriteGeometry(HWND dialog, const wchar_t* file) {
    RECT frame{};
    GetWindowRect(dialog, &frame);
    FILE* out = _wfopen(file, L"w");
    if (!out) return false;
    std::fprintf(out, "%ldx%ld+%ld+%ld\n", frame.right - frame.left, frame.bottom - frame.top,
                 frame.left, frame.top);
    std::fclose(out);
    return true;
}

// CONVERT on the queue, then the second file halfway, the title saying so.
int ShowQueue(HWND dialog, const wchar_t* geometry) {
    for (int i = 0; i < 1200; ++i, Sleep(100)) {
        if (Text(dialog).find(L"File 2 of 3") != std::wstring::npos &&
            Text(GetDlgItem(dialog, kStatus)) == L"00:00:01.00 / 00:00:02.00") {
            Sleep(500);  // painted
            return WriteGeometry(dialog, geometry) ? 0 : 1;
        }
    }
    return 1;
}

// The queue run to its summary, up to four minutes (a real ffmpeg.exe under wine on a busy
// machine is slow); the pane's text for the caller to check.
int RunQueue(HWND dialog, const wchar_t* paneFile) {
    std::wstring pane;
    for (int i = 0; i < 2400; ++i, Sleep(100)) {
        pane = Text(GetDlgItem(dialog, kLog));
        if (pane.find(L" files converted") != std::wstring::npos) break;
    }
    const int n = WideCharToMultiByte(CP_UTF8, 0, pane.data(), static_cast<int>(pane.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, pane.data(), static_cast<int>(pane.size()), utf8.data(), n,
                        nullptr, nullptr);
    FILE* out = _wfopen(paneFile, L"wb");
    if (!out) return 1;
    std::fwrite(utf8.data(), 1, utf8.size(), out);
    std::fclose(out);
    return pane.find(L" files converted") != std::wstring::npos ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const bool queue = argc == 3 && (std::wstring(argv[1]) == L"--queue" ||
                                     std::wstring(argv[1]) == L"--run-queue");
    if (argc != 4 && !queue) return 2;
    const HWND dialog = FindDialog(queue);
    if (!dialog) return 1;
    if (!queue) {
        SendMessageW(GetDlgItem(dialog, kEditSource), WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>(argv[1]));
        SendMessageW(GetDlgItem(dialog, kEditDest), WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>(argv[2]));
    }
    const HWND convert = GetDlgItem(dialog, kConvert);
    for (int i = 0; i < 100 && !IsWindowEnabled(convert); ++i) Sleep(100);
    PostMessageW(convert, BM_CLICK, 0, 0);
    if (queue) {
        return std::wstring(argv[1]) == L"--queue" ? ShowQueue(dialog, argv[2])
                                                   : RunQueue(dialog, argv[2]);
    }
    // Up to two minutes: a real ffmpeg.exe under wine on a busy machine is slow.
    for (int i = 0; i < 1200; ++i, Sleep(100)) {
        if (Text(GetDlgItem(dialog, kLog)).find(L"Conversion OK") != std::wstring::npos) break;
    }
    Sleep(1000);  // the input watch gives the buttons back
    WriteGeometry(dialog, argv[3]);
    return Text(GetDlgItem(dialog, kLog)).find(L"Conversion OK") != std::wstring::npos ? 0 : 1;
}
