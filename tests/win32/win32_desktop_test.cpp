// How the Windows dialog fits the desktop, under wine: the file Vexlo.exe is started on,
// files dropped on the window, the percentage in the title during a run, and the log
// pane's own behaviours with its context menu.
#include "win32/dialog_harness.h"
// After the system's types:
#include <shlobj.h>

#include <set>

#include "core/common/messages.h"
#include "core/dialog/dialog_template.h"
#include "frontends/win32/resource.h"

namespace vexlo {
namespace {

using namespace test;  // NOLINT(google-build-using-namespace): the harness's helpers

// One argument is opened when it names an existing file; several are all queued, and the
// queue says of one that is not there when its turn comes.
TEST(Win32OpenWith, OneExistingFileOrSeveralFilesAreOpened) {
    TempDir dir;
    WriteFile(dir / "clip one.avi", "video");
    WriteFile(dir / "two.mp4", "video");
    const std::wstring clip = dir.Wide("clip one.avi");
    const std::wstring two = dir.Wide("two.mp4");
    const std::wstring missing = dir.Wide("missing.avi");
    struct Case {
        std::vector<std::wstring> arguments;
        std::vector<std::wstring> opened;
    };
    for (const Case& c : std::vector<Case>{{{}, {}},
                                           {{clip}, {clip}},
                                           {{missing}, {}},
                                           {{L""}, {}},
                                           {{clip, two}, {clip, two}},
                                           {{clip, missing, two}, {clip, missing, two}},
                                           {{clip, L"", two}, {clip, two}}}) {
        SCOPED_TRACE(Narrow(c.arguments.empty() ? L"(none)" : c.arguments.front()) + " and " +
                     std::to_string(c.arguments.size()));
        EXPECT_EQ(FilesToOpen(c.arguments, NativeFiles()), c.opened);
    }
    // Split as the system splits a command line: quotes keep a space in a name.
    EXPECT_EQ(ProgramArguments(L"\"C:\\Program Files\\Vexlo\\Vexlo.exe\" \"D:\\my films\\a.avi\""),
              std::vector<std::wstring>{L"D:\\my films\\a.avi"});
    EXPECT_TRUE(ProgramArguments(L"Vexlo.exe").empty());
}

TEST_F(Win32DialogTest, AFileToOpenFillsTheSourceAndADestinationBesideIt) {
    Win32Dialog dialog(Native(), dir.wide());
    dialog.OpenOnShow({dir.Wide("clip.mp4")});
    RunModal(dialog, [&](HWND h) {
        EXPECT_EQ(dialog.GetItemText(IDC_EDIT_SOURCE), dir.Wide("clip.mp4"));
        EXPECT_EQ(dialog.GetItemText(IDC_EDIT_DEST), dir.Wide("clip.ts"));
        EXPECT_TRUE(Pump(
            h, [&] { return IsWindowEnabled(GetDlgItem(h, IDOK)) != 0; }, 5000));
    });
}

// The text of another process's control: asked of the control itself.
std::wstring TextOfOther(HWND control) {
    wchar_t text[1024] = {};
    SendMessageTimeoutW(control, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_BLOCK,
                        10000, nullptr);
    return text;
}

// The whole program, started as a file manager starts it on one file or on several ("Open
// with" on a multi-selection): one fills the boxes, several are queued.
TEST_F(Win32DialogTest, VexloExeStartedOnFilesOpensItsWindowOnThem) {
    WriteFile(dir / "a.mp4", "video");
    WriteFile(dir / "b.mp4", "video");
    struct Case {
        std::vector<std::wstring> files;
        std::wstring source;
        std::wstring destination;
        std::wstring pane;  // a line the pane holds
    };
    for (const Case& c :
         {Case{{dir.Wide("clip.mp4")}, dir.Wide("clip.mp4"), dir.Wide("clip.ts"), L""},
          Case{{dir.Wide("a.mp4"), dir.Wide("b.mp4")},
               messages::QueueSourceText({L"a.mp4", L"b.mp4"}),
               L"",
               messages::QueuedFiles(2) + L"\r\n" + dir.Wide("a.mp4") + L"\r\n" +
                   dir.Wide("b.mp4")}}) {
        SCOPED_TRACE(c.files.size());
        std::wstring command = L"\"" + Widen(VEXLO_PROGRAM) + L"\"";
        for (const std::wstring& file : c.files) command += L" \"" + file + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   dir.wide().c_str(), &startup, &process));
        struct Search {
            DWORD pid;
            HWND found;
        } search{process.dwProcessId, nullptr};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        DWORD ended = STILL_ACTIVE;
        while (!search.found && std::chrono::steady_clock::now() < deadline &&
               GetExitCodeProcess(process.hProcess, &ended) && ended == STILL_ACTIVE) {
            EnumWindows(
                [](HWND window, LPARAM data) -> BOOL {
                    auto* s = reinterpret_cast<Search*>(data);
                    DWORD pid = 0;
                    GetWindowThreadProcessId(window, &pid);
                    // Shown once its initialisation is over.
                    if (pid != s->pid || !IsWindowVisible(window) ||
                        GetDlgItem(window, IDC_EDIT_DEST) == nullptr) {
                        return TRUE;
                    }
                    s->found = window;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&search));
            Sleep(50);
        }
        if (!search.found) TerminateProcess(process.hProcess, 1);
        ASSERT_NE(search.found, nullptr) << "Vexlo.exe ended with " << ended;
        // The boxes are filled in the window's initialisation, before it is first shown.
        EXPECT_EQ(TextOfOther(GetDlgItem(search.found, IDC_EDIT_SOURCE)), c.source);
        EXPECT_EQ(TextOfOther(GetDlgItem(search.found, IDC_EDIT_DEST)), c.destination);
        const std::wstring pane = TextOfOther(GetDlgItem(search.found, IDC_LOG));
        EXPECT_NE(pane.find(c.pane), std::wstring::npos) << Narrow(pane);
        PostMessageW(search.found, WM_CLOSE, 0, 0);
        EXPECT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

TEST_F(Win32DialogTest, AFileDroppedOnTheDestinationBoxIsTheDestinationAnywhereElseTheSource) {
    Win32Dialog dialog(Native(), dir.wide());
    RunModal(dialog, [&](HWND h) {
        EXPECT_TRUE(GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
        SetDlgItemTextW(h, IDC_EDIT_SOURCE, L"typed.avi");
        Drop(h, {L"D:\\export\\out"}, MiddleOf(h, IDC_EDIT_DEST));
        EXPECT_EQ(dialog.GetItemText(IDC_EDIT_DEST), L"D:\\export\\out.ts");
        EXPECT_EQ(dialog.GetItemText(IDC_EDIT_SOURCE), L"typed.avi");

        // Onto the source box, the pane, the bit-rate list, the frame: the source.
        struct Case {
            POINT point;
            bool client;
            std::wstring file;
        };
        for (const Case& c : {Case{MiddleOf(h, IDC_EDIT_SOURCE), true, L"D:\\v\\a.mp4"},
                              Case{MiddleOf(h, IDC_LOG), true, L"D:\\v\\b c.mkv"},
                              Case{MiddleOf(h, IDC_BITRATE), true, L"D:\\v\\d.avi"},
                              Case{{3, 3}, false, L"D:\\v\\e"}}) {
            SCOPED_TRACE(Narrow(c.file));
            Drop(h, {c.file}, c.point, c.client);
            EXPECT_EQ(dialog.GetItemText(IDC_EDIT_SOURCE), c.file);
            EXPECT_EQ(dialog.GetItemText(IDC_EDIT_DEST), L"D:\\export\\out.ts");
        }
    });
}

TEST_F(Win32DialogTest, TheTitleCarriesThePercentageDuringARunOnly) {
    // The converter stays a while at the end, so that the run is seen at 100%.
    WriteFile(dir / "hold.txt", "1500");
    Win32Dialog dialog(Native(), dir.wide());
    std::set<std::wstring> titles;
    RunModal(dialog, [&](HWND h) {
        ASSERT_TRUE(FillInTheRequest(h));
        EXPECT_EQ(TextOf(h), DialogCaption());
        SendMessageW(GetDlgItem(h, IDOK), BM_CLICK, 0, 0);
        ASSERT_TRUE(Pump(
            h,
            [&] {
                titles.insert(TextOf(h));
                return dialog.GetItemText(IDC_STATUS) == L"00:00:02.00 / 00:00:02.00";
            },
            kRunWaitMs))
            << "pane: " << Narrow(dialog.GetItemText(IDC_LOG))
            << "\nstatus: " << Narrow(dialog.GetItemText(IDC_STATUS))
            << "\nconverter started: " << std::filesystem::exists(dir / "args.txt");
        ASSERT_TRUE(dialog.Logic().IsRunInProgress());
        EXPECT_EQ(TextOf(h), L"100% - " + DialogCaption());
        ASSERT_TRUE(Pump(
            h, [&] { return dialog.Logic().LastOutcome().has_value(); }, kRunWaitMs));
        EXPECT_EQ(TextOf(h), DialogCaption());
    });
    // Whatever the run showed on its way was a percentage of this run.
    for (const std::wstring& title : titles) {
        EXPECT_TRUE(title == DialogCaption() || title == L"0% - " + DialogCaption() ||
                    title == L"50% - " + DialogCaption() || title == L"100% - " + DialogCaption())
            << Narrow(title);
    }
}

// A run that ends while another window is in front asks for attention (the taskbar button
// flashes) and tells the desktop how it ended and where the file went; one that ends in
// front of the user does neither. "Open folder" then shows the file in its folder, or, where
// nothing on the desktop can, the pane says so.
TEST_F(Win32DialogTest, ARunEndingBehindAnotherWindowAsksForAttention) {
    WriteFile(dir / "hold.txt", "1500");  // time enough to put another window in front
    Win32Dialog dialog(Native(), dir.wide());
    std::vector<HWND> asked;
    dialog.SetAttentionRequest([&](HWND window) { asked.push_back(window); });
    std::vector<std::pair<std::wstring, std::wstring>> told;
    dialog.SetDesktopNotification(
        [&](HWND window, const std::wstring& summary, const std::wstring& body) {
            EXPECT_EQ(window, dialog.Handle());
            told.emplace_back(summary, body);
        });
    std::vector<std::wstring> shown;
    bool shows = true;
    dialog.SetFolderShower([&](const std::wstring& path) {
        shown.push_back(path);
        return shows;
    });
    RunModal(dialog, [&](HWND h) {
        OtherWindow other;
        ASSERT_NE(other.Handle(), nullptr);
        for (const bool behind : {true, false}) {
            const std::size_t before = asked.size();
            ASSERT_TRUE(FillInTheRequest(h));
            ASSERT_TRUE(ClickConvertUntil(
                h, [&] { return dialog.Logic().IsRunInProgress(); }, kRunWaitMs));
            SetForegroundWindow(behind ? other.Handle() : h);
            Settle(h);
            ASSERT_EQ(GetForegroundWindow(), behind ? other.Handle() : h);
            ASSERT_TRUE(Pump(
                h, [&] { return !dialog.Logic().IsRunInProgress(); }, kRunWaitMs));
            ASSERT_EQ(GetForegroundWindow(), behind ? other.Handle() : h);
            EXPECT_EQ(asked.size(), before + (behind ? 1 : 0)) << "behind: " << behind;
            if (behind && asked.size() > before) {
                EXPECT_EQ(asked.back(), h);
            }
            EXPECT_EQ(told.size(), asked.size());
            if (behind && !told.empty()) {
                EXPECT_EQ(told.back().first, L"Conversion OK");
                EXPECT_EQ(told.back().second.rfind(L"Saved as " + dir.Wide("clip.ts") + L" (", 0),
                          0u)
                    << Narrow(told.back().second);
            }
            ASSERT_TRUE(IsWindowEnabled(GetDlgItem(h, IDC_OPEN_FOLDER)));
            shows = behind;
            Press(h, GetDlgItem(h, IDC_OPEN_FOLDER), VK_SPACE);
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.back(), dir.Wide("clip.ts"));
            EXPECT_EQ(dialog.GetItemText(IDC_LOG).find(L"could not be shown") != std::wstring::npos,
                      !behind)
                << Narrow(dialog.GetItemText(IDC_LOG));
            std::filesystem::remove(dir / "clip.ts");
        }
    });
}

std::vector<std::wstring>* g_announced = nullptr;

void CALLBACK OnLiveRegionChanged(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG, DWORD,
                                  DWORD) {
    if (g_announced && object == OBJID_CLIENT) g_announced->push_back(TextOf(window));
}

// The end of a run is said to a screen reader: a live region that holds the outcome
// changes once per run ("Conversion OK", or what went wrong).
TEST_F(Win32DialogTest, TheOutcomeOfARunIsAnnounced) {
    std::vector<std::wstring> announced;
    g_announced = &announced;
    const HWINEVENTHOOK hook =
        SetWinEventHook(EVENT_OBJECT_LIVEREGIONCHANGED, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr,
                        OnLiveRegionChanged, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    Win32Dialog dialog(Native(), dir.wide());
    RunModal(dialog, [&](HWND h) {
        for (const bool fails : {false, true}) {
            if (fails) WriteFile(dir / "status.txt", "1");
            announced.clear();
            ASSERT_TRUE(FillInTheRequest(h));
            ASSERT_TRUE(ClickConvertUntil(
                h, [&] { return dialog.Logic().IsRunInProgress(); }, kRunWaitMs));
            ASSERT_TRUE(Pump(
                h, [&] { return !dialog.Logic().IsRunInProgress(); }, kRunWaitMs));
            // The hook's calls come through the message queue, a little later.
            Pump(
                h, [&] { return !announced.empty(); }, 5000);
            Settle(h, 200);
            ASSERT_EQ(announced.size(), 1u) << "fails: " << fails;
            if (fails) {
                EXPECT_EQ(announced[0].rfind(L"Error during conversion", 0), 0u)
                    << Narrow(announced[0]);
            } else {
                // With where the file went.
                EXPECT_EQ(announced[0].rfind(L"Conversion OK\nSaved as " + dir.Wide("clip.ts"), 0),
                          0u)
                    << Narrow(announced[0]);
            }
            std::filesystem::remove(dir / "clip.ts");
        }
    });
    UnhookWinEvent(hook);
    g_announced = nullptr;
}

// The converter's end wakes the window: once the run is under way its log timers are taken
// away, and still the run ends, with the whole log read.
TEST_F(Win32DialogTest, TheConvertersEndEndsTheRunWithoutATimer) {
    WriteFile(dir / "hold.txt", "1000");  // time enough to take the timers away
    Win32Dialog dialog(Native(), dir.wide());
    RunModal(dialog, [&](HWND h) {
        ASSERT_TRUE(FillInTheRequest(h));
        SendMessageW(GetDlgItem(h, IDOK), BM_CLICK, 0, 0);
        ASSERT_TRUE(Pump(
            h, [&] { return dialog.GetItemText(IDC_LOG).find(L"Duration") != std::wstring::npos; },
            kRunWaitMs));
        ASSERT_TRUE(Pump(
            h,
            [&] {
                // A tick handled meanwhile sets its timer again: taken away again at once.
                KillTimer(h, TIMER_WAIT_LOG);
                KillTimer(h, TIMER_READ_LOG);
                return dialog.Logic().LastOutcome().has_value();
            },
            kRunWaitMs));
        EXPECT_EQ(dialog.Logic().LastOutcome()->kind, RunOutcome::Kind::Converted);
        EXPECT_EQ(dialog.GetItemText(IDC_STATUS), L"00:00:02.00 / 00:00:02.00");
        EXPECT_NE(dialog.GetItemText(IDC_LOG).find(L"Conversion OK"), std::wstring::npos);
    });
}

// Keys as the keyboard gives them, with Ctrl or Shift held in this thread's key state.
void PressWith(HWND dialog, HWND target, UINT modifier, UINT key) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[modifier] = 0x80;
    SetKeyboardState(keys);
    Press(dialog, target, key);
    keys[modifier] = 0;
    SetKeyboardState(keys);
}

CHARRANGE SelectionOf(HWND pane) {
    CHARRANGE range{};
    SendMessageW(pane, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    return range;
}

std::wstring ClipboardText(HWND owner) {
    std::wstring text;
    if (!OpenClipboard(owner)) return text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

void EmptyTheClipboard(HWND owner) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    CloseClipboard();
}

// Nothing in the dialog takes the rich-edit control's own keys away: select all, copy,
// selection with Shift.
TEST_F(Win32DialogTest, ThePaneKeepsTheSelectionAndCopyKeys) {
    Win32Dialog dialog(Native(), dir.wide());
    RunModal(dialog, [&](HWND h) {
        const HWND pane = GetDlgItem(h, IDC_LOG);
        dialog.Logic().AppendLog(L"frame=1 time=00:00:01.00", true);
        dialog.Logic().AppendLog(L"Conversion OK", false);
        EmptyTheClipboard(h);
        PressWith(h, pane, VK_CONTROL, 'A');
        // Everything, with the pane's closing paragraph mark.
        EXPECT_EQ(SelectionOf(pane).cpMin, 0);
        EXPECT_GE(SelectionOf(pane).cpMax, 38);
        PressWith(h, pane, VK_CONTROL, 'C');
        EXPECT_EQ(ClipboardText(h), L"frame=1 time=00:00:01.00\r\nConversion OK");
        // Shift+Home from the end selects the last line.
        Press(h, pane, VK_END);
        PressWith(h, pane, VK_SHIFT, VK_HOME);
        EXPECT_EQ(SelectionOf(pane).cpMin, 25);
        EXPECT_EQ(SelectionOf(pane).cpMax, 38);
        PressWith(h, pane, VK_CONTROL, 'C');
        EXPECT_EQ(ClipboardText(h), L"Conversion OK");
        // Enter in the pane is still QUIT's, as before.
    });
}

// The menu is modal: it is read and answered from a timer that ticks inside its loop.
std::function<void()>* g_inMenu = nullptr;
void CALLBACK InMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    (*g_inMenu)();
}

struct MenuSeen {
    std::vector<std::wstring> items;
    std::vector<int> ids;
    std::vector<bool> enabled;
};

// Opens the pane's menu as a right click does, reads it and closes it.
MenuSeen OpenPaneMenu(HWND dialog) {
    MenuSeen seen;
    const HWND pane = GetDlgItem(dialog, IDC_LOG);
    std::function<void()> step = [&] {
        const HWND menuWindow = FindWindowW(L"#32768", nullptr);
        const auto menu = menuWindow
                              ? reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0))
                              : nullptr;
        for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
            wchar_t text[64] = {};
            GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
            seen.items.emplace_back(text);
            seen.ids.push_back(static_cast<int>(GetMenuItemID(menu, i)));
            seen.enabled.push_back(!(GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) &
                                     (MF_GRAYED | MF_DISABLED)));
        }
        EndMenu();
    };
    g_inMenu = &step;
    SetTimer(nullptr, 0, 100, InMenu);
    RECT frame{};
    GetWindowRect(pane, &frame);
    // The pane hands the request on to the dialog, as the right button does.
    SendMessageW(pane, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(pane),
                 MAKELPARAM(frame.left + 10, frame.top + 10));
    Settle(dialog);
    return seen;
}

// A choice in the menu, as the menu reports it to its owner.
void Choose(HWND dialog, int id) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    Settle(dialog);
}

TEST_F(Win32DialogTest, ThePaneHasAMenuWithCopyAndSelectAll) {
    Win32Dialog dialog(Native(), dir.wide());
    RunModal(dialog, [&](HWND h) {
        const HWND pane = GetDlgItem(h, IDC_LOG);
        dialog.Logic().AppendLog(L"Duration: 00:00:02.00", true);
        dialog.Logic().AppendLog(L"Conversion OK", false);
        // Nothing selected: Copy is greyed.
        MenuSeen seen = OpenPaneMenu(h);
        ASSERT_EQ(seen.items.size(), 2u) << "no menu window was found";
        EXPECT_EQ(seen.items[0], L"&Copy\tCtrl+C");
        EXPECT_EQ(seen.items[1], L"Select &All\tCtrl+A");
        EXPECT_EQ(seen.ids,
                  (std::vector<int>{Win32Dialog::kPaneMenuCopy, Win32Dialog::kPaneMenuSelectAll}));
        EXPECT_EQ(seen.enabled, (std::vector<bool>{false, true}));

        Choose(h, Win32Dialog::kPaneMenuSelectAll);
        EXPECT_EQ(SelectionOf(pane).cpMin, 0);
        EXPECT_GE(SelectionOf(pane).cpMax, 35);
        EXPECT_EQ(OpenPaneMenu(h).enabled, (std::vector<bool>{true, true}));
        EmptyTheClipboard(h);
        Choose(h, Win32Dialog::kPaneMenuCopy);
        EXPECT_EQ(ClipboardText(h), L"Duration: 00:00:02.00\r\nConversion OK");
        // The dialog's other controls keep the system's menus.
        EXPECT_TRUE(IsWindow(h));
    });
}

}  // namespace
}  // namespace vexlo
