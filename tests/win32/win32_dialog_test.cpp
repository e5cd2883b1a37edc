// The Windows dialog made from the real resource script, under the system's own dialog
// manager (wine's null display driver in CI): its controls against the template, the keys,
// the log pane, the file choosers, and whole runs with a stand-in ffmpeg.exe.
#include "frontends/win32/win32_api.h"
// Above the rest: the dialog's headers use the system's types.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/convert/bit_rates.h"
#include "core/dialog/dialog_template.h"
#include "core/monitor/progress.h"
#include "frontends/win32/resource.h"
#include "support/named_case.h"
#include "win32/dialog_harness.h"

namespace vexlo {
namespace {

using namespace test;  // NOLINT(google-build-using-namespace): the harness's helpers

TEST_F(Win32DialogTest, TheResourceMakesTheTemplatesWindow) {
    Win32Dialog dialog(Native(), dir.wide());
    RunModal(dialog, [&](HWND h) {
        // The frame: a sizing border, caption, system menu, its own taskbar button, centred.
        const LONG_PTR style = StyleOf(h);
        EXPECT_EQ(style & (WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_THICKFRAME),
                  WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_THICKFRAME);
        EXPECT_EQ(style & WS_MINIMIZEBOX, 0);
        EXPECT_TRUE(GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_APPWINDOW);
        EXPECT_EQ(TextOf(h), DialogCaption());
        RECT size{0, 0, kDialogWidthDu, kDialogHeightDu}, client{};
        MapDialogRect(h, &size);
        GetClientRect(h, &client);
        EXPECT_EQ(client.right, size.right);
        EXPECT_EQ(client.bottom, size.bottom);
        RECT frame{}, area{};
        GetWindowRect(h, &frame);
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        EXPECT_NEAR(frame.left + frame.right, area.left + area.right, 2);
        EXPECT_NEAR(frame.top + frame.bottom, area.top + area.bottom, 2);
        EXPECT_NE(SendMessageW(h, WM_GETICON, ICON_BIG, 0), 0);
        // The dialog font: 8 points.
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)), sizeof font, &font);
        const HDC screen = GetDC(nullptr);
        EXPECT_EQ(font.lfHeight, -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72));
        ReleaseDC(nullptr, screen);

        // The controls, in template order, which is the tab order.
        HWND child = GetWindow(h, GW_CHILD);
        for (const ControlTemplate& c : kDialogControls) {
            SCOPED_TRACE(testing::Message() << "control " << c.id);
            ASSERT_NE(child, nullptr);
            EXPECT_EQ(GetDlgCtrlID(child), c.id);
            // The dialog manager converts place and size each on its own.
            RECT expected{c.x, c.y, c.width, c.height};
            MapDialogRect(h, &expected);
            RECT actual{};
            GetWindowRect(child, &actual);
            MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&actual), 2);
            EXPECT_EQ(actual.left, expected.left);
            EXPECT_EQ(actual.top, expected.top);
            EXPECT_EQ(actual.right - actual.left, expected.right);
            // A closed drop-down is as tall as its field; the template's height is the list's.
            if (c.kind != ControlKind::ComboBox && c.kind != ControlKind::DropList) {
                EXPECT_EQ(actual.bottom - actual.top, expected.bottom);
            }
            const LONG_PTR s = StyleOf(child);
            // The dialog manager and the controls draw a border as an edge of the frame.
            const bool border = (s & WS_BORDER) || (GetWindowLongPtrW(child, GWL_EXSTYLE) &
                                                    (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
            EXPECT_EQ((s & WS_TABSTOP) != 0, c.tabStop);
            EXPECT_EQ((s & WS_DISABLED) != 0, c.startsDisabled);
            switch (c.kind) {
                case ControlKind::PushButton:
                case ControlKind::DefaultButton:
                    EXPECT_EQ(ClassOf(child), L"Button");
                    EXPECT_EQ(s & BS_TYPEMASK, c.kind == ControlKind::DefaultButton
                                                   ? BS_DEFPUSHBUTTON
                                                   : BS_PUSHBUTTON);
                    EXPECT_EQ(TextOf(child), c.text);
                    break;
                case ControlKind::Label:
                    EXPECT_EQ(ClassOf(child), L"Static");
                    EXPECT_EQ(s & SS_TYPEMASK, SS_LEFT);
                    EXPECT_TRUE(s & WS_GROUP);
                    EXPECT_EQ(TextOf(child), c.text);
                    break;
                case ControlKind::Edit:
                    EXPECT_EQ(ClassOf(child), L"Edit");
                    EXPECT_EQ(s & (ES_AUTOHSCROLL | ES_MULTILINE), ES_AUTOHSCROLL);
                    EXPECT_TRUE(border);
                    break;
                case ControlKind::LogPane:
                    EXPECT_EQ(ClassOf(child), L"RichEdit20W");
                    EXPECT_EQ(s & (ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_READONLY |
                                   ES_WANTRETURN | WS_VSCROLL | WS_HSCROLL),
                              ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL);
                    EXPECT_TRUE(border);
                    break;
                case ControlKind::Progress: {
                    EXPECT_EQ(ClassOf(child), L"msctls_progress32");
                    // Horizontal; the themed bar draws its own frame in place of the border.
                    EXPECT_EQ(s & PBS_VERTICAL, 0);
                    PBRANGE range{};
                    SendMessageW(child, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
                    EXPECT_EQ(range.iLow, 0);
                    EXPECT_EQ(range.iHigh, kProgressSteps);
                    EXPECT_EQ(SendMessageW(child, PBM_GETPOS, 0, 0), 0);
                    break;
                }
                case ControlKind::ComboBox:
                    EXPECT_EQ(ClassOf(child), L"ComboBox");
                    EXPECT_EQ(s & (CBS_DROPDOWNLIST | CBS_SORT), CBS_DROPDOWN | CBS_SORT);
                    {
                        // The combo box hands its scroll bar on to its list.
                        COMBOBOXINFO parts{};
                        parts.cbSize = sizeof parts;
                        ASSERT_TRUE(GetComboBoxInfo(child, &parts));
                        EXPECT_TRUE(StyleOf(parts.hwndList) & WS_VSCROLL);
                    }
                    ASSERT_EQ(SendMessageW(child, CB_GETCOUNT, 0, 0), 2);
                    for (int i = 0; i < 2; ++i) {
                        wchar_t entry[32] = {};
                        SendMessageW(child, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry));
                        EXPECT_STREQ(entry, BITRATE_KBPS[static_cast<std::size_t>(i)].label);
                    }
                    EXPECT_EQ(SendMessageW(child, CB_GETCURSEL, 0, 0), 0);
                    break;
                case ControlKind::DropList:
                    EXPECT_EQ(ClassOf(child), L"ComboBox");
                    EXPECT_EQ(s & CBS_DROPDOWNLIST, CBS_DROPDOWNLIST);
                    EXPECT_EQ(SendMessageW(child, CB_GETCOUNT, 0, 0), 0);
                    break;
            }
            child = GetWindow(child, GW_HWNDNEXT);
        }
        EXPECT_EQ(child, nullptr);
        // The first enabled tab stop has the focus: QUIT, while CONVERT is disabled.
        EXPECT_EQ(GetFocus(), GetDlgItem(h, IDCANCEL));
    });
}

// Enter in a text field is a click on the default button, QUIT: it closes the dialog
// while QUIT is enabled, does nothing while it is disabled, and never converts.
// The window can be resized: the pane takes the room, the buttons keep to the corner, and
// the least size the system allows leaves every control inside the window.
TEST_F(Win32DialogTest, TheWindowResizesWithThePaneTakingTheRoom) {
    Win32Dialog dialog(Native(), dir.wide());
    RunModal(dialog, [&](HWND h) {
        const auto place = [&](int id) {
            RECT r{};
            GetWindowRect(GetDlgItem(h, id), &r);
            MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&r), 2);
            return r;
        };
        RECT frame{};
        GetWindowRect(h, &frame);
        const RECT pane = place(IDC_LOG);
        const RECT quit = place(IDCANCEL);
        const RECT status = place(IDC_STATUS);
        SetWindowPos(h, nullptr, 0, 0, frame.right - frame.left + 120,
                     frame.bottom - frame.top + 90, SWP_NOMOVE | SWP_NOZORDER);
        EXPECT_EQ(place(IDC_LOG).right, pane.right + 120);
        EXPECT_EQ(place(IDC_LOG).bottom, pane.bottom + 90);
        EXPECT_EQ(place(IDCANCEL).left, quit.left + 120);
        EXPECT_EQ(place(IDCANCEL).top, quit.top + 90);
        EXPECT_EQ(place(IDC_STATUS).top, status.top + 90);
        EXPECT_EQ(place(IDC_STATUS).right, status.right + 120);

        MINMAXINFO limits{};
        SendMessageW(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        EXPECT_LT(limits.ptMinTrackSize.x, frame.right - frame.left);
        EXPECT_LT(limits.ptMinTrackSize.y, frame.bottom - frame.top);
        SetWindowPos(h, nullptr, 0, 0, limits.ptMinTrackSize.x, limits.ptMinTrackSize.y,
                     SWP_NOMOVE | SWP_NOZORDER);
        RECT client{};
        GetClientRect(h, &client);
        for (const int id : {IDOK, IDCANCEL, IDC_BITRATE, IDC_BROWSE_DEST, IDC_STATUS, IDC_LOG}) {
            const RECT r = place(id);
            EXPECT_GE(r.left, 0) << id;
            EXPECT_LE(r.right, client.right) << id;
            EXPECT_LE(r.bottom, client.bottom) << id;
        }
        EXPECT_GT(place(IDC_LOG).bottom, place(IDC_LOG).top);
        EXPECT_LT(place(IDC_EDIT_SOURCE).right, place(IDC_BROWSE_SOURCE).left);
    });
}

TEST_F(Win32DialogTest, EnterInATextFieldClicksQuitOnlyWhileItIsEnabled) {
    for (int field : {IDC_EDIT_SOURCE, IDC_LOG, IDC_BITRATE}) {
        for (bool quitEnabled : {false, true}) {
            SCOPED_TRACE(testing::Message() << "field " << field << " quit " << quitEnabled);
            Win32Dialog dialog(Native(), dir.wide());
            const INT_PTR result = RunModal(dialog, [&](HWND h) {
                ASSERT_TRUE(FillInTheRequest(h));
                HWND target = GetDlgItem(h, field);
                if (field == IDC_BITRATE) target = FindWindowExW(target, nullptr, L"Edit", nullptr);
                ASSERT_NE(target, nullptr);
                // The posted key comes before the next input watch could enable QUIT again.
                EnableWindow(GetDlgItem(h, IDCANCEL), quitEnabled);
                Press(h, target, VK_RETURN);
            });
            EXPECT_EQ(result, quitEnabled ? IDCANCEL : kStillOpen);
            EXPECT_FALSE(dialog.Logic().IsRunInProgress());
            EXPECT_FALSE(dialog.Logic().LastOutcome().has_value());
            EXPECT_FALSE(std::filesystem::exists(dir / "vexloCmd.bat"));
        }
    }
}

// As in the Qt window, Escape and the close button close the dialog even while QUIT is
// disabled; a conversion in progress goes on.
TEST_F(Win32DialogTest, EscapeAndTheCloseButtonCloseEvenWhileQuitIsDisabled) {
    for (int field : {IDC_EDIT_SOURCE, IDC_LOG, -1}) {
        SCOPED_TRACE(testing::Message() << "field " << field);
        Win32Dialog dialog(Native(), dir.wide());
        const INT_PTR result = RunModal(dialog, [&](HWND h) {
            EnableWindow(GetDlgItem(h, IDCANCEL), FALSE);
            if (field < 0) {
                PostMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0);
                Settle(h);
            } else {
                Press(h, GetDlgItem(h, field), VK_ESCAPE);
            }
        });
        EXPECT_EQ(result, IDCANCEL);
    }
}

TEST_F(Win32DialogTest, ThePaneAppendsWhiteTextOnBlackAndHoldsALongLog) {
    Win32Dialog dialog(Native(), dir.wide());
    RunModal(dialog, [&](HWND h) {
        const HWND pane = GetDlgItem(h, IDC_LOG);
        CVexloDlg& dlg = dialog.Logic();
        SetFocus(GetDlgItem(h, IDCANCEL));
        dlg.AppendLog(L"ab", false);
        dlg.AppendLog(L"cd", true);
        dlg.AppendLog(L"ef", false);
        EXPECT_EQ(dialog.GetItemText(IDC_LOG), L"abcd\r\nef");
        EXPECT_EQ(GetFocus(), GetDlgItem(h, IDCANCEL));
        // The caret at the end; the pane counts a line break as one character.
        GETTEXTLENGTHEX count{GTL_DEFAULT, 1200};
        const auto length =
            SendMessageW(pane, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&count), 0);
        EXPECT_EQ(length, 7);
        CHARRANGE caret{};
        SendMessageW(pane, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&caret));
        EXPECT_EQ(caret.cpMin, length);
        EXPECT_EQ(caret.cpMax, length);
        // A selection the user made is left whole: the text goes at the end.
        CHARRANGE user{1, 3};
        SendMessageW(pane, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&user));
        dlg.AppendLog(L"X", false);
        dlg.AppendLog(L"Y", false);
        EXPECT_EQ(dialog.GetItemText(IDC_LOG), L"abcd\r\nefXY");
        CHARRANGE kept{};
        SendMessageW(pane, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&kept));
        EXPECT_EQ(kept.cpMin, 1);
        EXPECT_EQ(kept.cpMax, 3);

        // White text: every character of the pane, an explicit colour.
        CHARRANGE all{0, static_cast<LONG>(SendMessageW(pane, EM_GETTEXTLENGTHEX,
                                                        reinterpret_cast<WPARAM>(&count), 0))};
        SendMessageW(pane, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
        CHARFORMAT2W format{};
        format.cbSize = sizeof format;
        SendMessageW(pane, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
        EXPECT_TRUE(format.dwMask & CFM_COLOR);
        EXPECT_FALSE(format.dwEffects & CFE_AUTOCOLOR);
        EXPECT_EQ(format.crTextColor, RGB(255, 255, 255));
        // On black: setting the background again answers the colour it had.
        EXPECT_EQ(SendMessageW(pane, EM_SETBKGNDCOLOR, 0, RGB(0, 0, 0)), RGB(0, 0, 0));

        // Past the control's default of 32,767 characters nothing is cut.
        EXPECT_GE(SendMessageW(pane, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
        CHARRANGE end{-1, -1};
        SendMessageW(pane, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
        const std::wstring line(199, L'x');
        for (int i = 0; i < 400; ++i) dlg.AppendLog(line, i % 2 == 0);
        EXPECT_GE(GetWindowTextLengthW(pane), 400 * 200);
        // Lines wider than the pane: the end is in view with the lines' starts, and the
        // reader has a sideways scroll bar for the rest.
        POINT view{};
        SendMessageW(pane, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&view));
        EXPECT_EQ(view.x, 0);
        EXPECT_GT(SendMessageW(pane, EM_GETFIRSTVISIBLELINE, 0, 0), 150);
        EXPECT_TRUE(GetWindowLongW(pane, GWL_STYLE) & WS_HSCROLL);
    });
}

TEST_F(Win32DialogTest, TheButtonsAskTheChooserAndFillTheirBox) {
    Win32Dialog dialog(Native(), dir.wide(), FakeChooser());
    answers = {L"C:\\films\\movie", L"", L"D:\\in\\clip.avi"};
    RunModal(dialog, [&](HWND h) {
        SetDlgItemTextW(h, IDC_EDIT_SOURCE, L"typed by the user");
        SendMessageW(GetDlgItem(h, IDC_BROWSE_DEST), BM_CLICK, 0, 0);
        EXPECT_EQ(dialog.GetItemText(IDC_EDIT_DEST), L"C:\\films\\movie.ts");
        SendMessageW(GetDlgItem(h, IDC_BROWSE_SOURCE), BM_CLICK, 0, 0);
        EXPECT_EQ(dialog.GetItemText(IDC_EDIT_SOURCE), L"typed by the user");
        SendMessageW(GetDlgItem(h, IDC_BROWSE_SOURCE), BM_CLICK, 0, 0);
        EXPECT_EQ(dialog.GetItemText(IDC_EDIT_SOURCE), L"D:\\in\\clip.avi");
        EXPECT_EQ(dialog.GetItemText(IDC_EDIT_DEST), L"C:\\films\\movie.ts");
        for (HWND owner : owners) EXPECT_EQ(owner, h);
    });
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].title, L"Destination");
    ASSERT_EQ(requests[0].filters.size(), 1u);
    EXPECT_EQ(ClassicFilter(requests[0]), std::wstring(L"destination\0*.ts\0\0", 18));
    EXPECT_TRUE(requests[0].confirmOverwrite);
    EXPECT_FALSE(requests[0].multiple);
    EXPECT_FALSE(requests[1].save);
    // The source chooser takes several files at once (a queue); one is as it always was.
    EXPECT_TRUE(requests[1].multiple);
    EXPECT_EQ(requests[1].title, L"Source");
    // Video files first, then every file: each name and its patterns as the classic
    // chooser takes them.
    const std::wstring filter = ClassicFilter(requests[1]);
    EXPECT_EQ(filter.rfind(L"Video files\0*.avi;*.mp4;*.mkv;", 0), 0u);
    EXPECT_EQ(filter.find(L";*.ts;"), std::wstring::npos);
    const std::wstring all(L"\0All files\0*.*\0\0", 16);
    ASSERT_GT(filter.size(), all.size());
    EXPECT_EQ(filter.substr(filter.size() - all.size()), all);
}

TEST_F(Win32DialogTest, TypingIntoTheBitRateFieldLeavesNoEntrySelected) {
    Win32Dialog dialog(Native(), dir.wide());
    RunModal(dialog, [&](HWND h) {
        const HWND field = FindWindowExW(GetDlgItem(h, IDC_BITRATE), nullptr, L"Edit", nullptr);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(dialog.GetCurSel(IDC_BITRATE), 0);
        for (wchar_t c : std::wstring(L"3000")) SendMessageW(field, WM_CHAR, c, 1);
        EXPECT_EQ(dialog.GetCurSel(IDC_BITRATE), -1);
    });
}

// A whole run through the dialog: the texts typed, CONVERT clicked, the stand-in's log
// followed to its end.
struct RunCase {
    const char* name;
    int status;
    std::wstring ending;  // what the pane says last
    bool figuresStay;     // the bar and the status line keep the run's last report
};
VEXLO_PRINT_CASE_AS_NAME(RunCase)

class Win32DialogRun : public Win32DialogTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(Win32DialogRun, ConvertsThroughTheWindow) {
    if (GetParam().status != 0) {
        test::WriteFile(dir / "status.txt", std::to_string(GetParam().status));
    }
    // The stand-in works on after its log until the test has seen the run under way: a
    // run that ended first would have cleared its log from the pane.
    test::WriteFile(dir / "hold-on", "");
    Win32Dialog dialog(Native(), dir.wide());
    RunModal(dialog, [&](HWND h) {
        SendMessageW(GetDlgItem(h, IDC_BITRATE), CB_SETCURSEL, 1, 0);
        ASSERT_TRUE(FillInTheRequest(h));
        SendMessageW(GetDlgItem(h, IDOK), BM_CLICK, 0, 0);
        ASSERT_TRUE(Pump(
            h, [&] { return dialog.GetItemText(IDC_LOG).find(L"Duration") != std::wstring::npos; },
            kRunWaitMs))
            << "pane: " << Narrow(dialog.GetItemText(IDC_LOG))
            << "\nstatus: " << Narrow(dialog.GetItemText(IDC_STATUS)) << "\nended: "
            << (dialog.Logic().LastOutcome() ? static_cast<int>(dialog.Logic().LastOutcome()->kind)
                                             : -1);
        // While the run is followed CONVERT is STOP and QUIT is disabled.
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, IDOK)));
        EXPECT_EQ(dialog.GetItemText(IDOK), L"STOP");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDCANCEL)));
        std::filesystem::remove(dir / "hold-on");
        ASSERT_TRUE(Pump(
            h, [&] { return dialog.Logic().LastOutcome().has_value(); }, kRunWaitMs));
        PBRANGE range{};
        SendMessageW(GetDlgItem(h, IDC_PROGRESS), PBM_GETRANGE, FALSE,
                     reinterpret_cast<LPARAM>(&range));
        EXPECT_EQ(range.iHigh, kProgressSteps);
        const LRESULT position = SendMessageW(GetDlgItem(h, IDC_PROGRESS), PBM_GETPOS, 0, 0);
        if (GetParam().figuresStay) {
            // 00:00:02.00 of 00:00:02.00: a full bar.
            EXPECT_EQ(dialog.GetItemText(IDC_STATUS), L"00:00:02.00 / 00:00:02.00");
            EXPECT_EQ(position, kProgressSteps);
        } else {
            // A run that made nothing shows no figures beside its message.
            EXPECT_EQ(dialog.GetItemText(IDC_STATUS), L"");
            EXPECT_EQ(position, 0);
        }
        EXPECT_EQ(TextOf(h), DialogCaption());
        const std::wstring pane = dialog.GetItemText(IDC_LOG);
        EXPECT_NE(pane.find(GetParam().ending), std::wstring::npos) << test::Narrow(pane);
        // The input watch gives the buttons back.
        EXPECT_TRUE(Pump(
            h, [&] { return IsWindowEnabled(GetDlgItem(h, IDCANCEL)) != 0; }, 5000));
    });
    ASSERT_TRUE(dialog.Logic().LastOutcome().has_value());
    EXPECT_EQ(dialog.Logic().LastOutcome()->exit.code, GetParam().status);
    EXPECT_FALSE(std::filesystem::exists(dir / "log.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "vexloCmd.bat"));
    EXPECT_TRUE(std::filesystem::exists(dir / "args.txt"));
}

INSTANTIATE_TEST_SUITE_P(Outcomes, Win32DialogRun,
                         ::testing::Values(RunCase{"ConversionOk", 0, L"Conversion OK\r\n", true},
                                           RunCase{"Failure", 1,
                                                   L"ffmpeg ended with status 1 !\r\nThe "
                                                   L"unfinished output ",
                                                   false}),
                         [](const auto& p) { return std::string(p.param.name); });

// The program file: its version record, its icon sizes and its manifest.
TEST(Win32Program, CarriesItsVersionIconAndManifest) {
    const std::wstring program = test::Widen(VEXLO_PROGRAM);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
    for (const auto& [name, value] :
         std::vector<std::pair<std::wstring, std::wstring>>{{L"FileVersion", L"1.0.0.1"},
                                                            {L"ProductVersion", L"1.0.0.1"},
                                                            {L"FileDescription", L"Vexlo"},
                                                            {L"InternalName", L"Vexlo.exe"},
                                                            {L"OriginalFilename", L"Vexlo.exe"}}) {
        wchar_t* text = nullptr;
        const std::wstring key = L"\\StringFileInfo\\040904b0\\" + name;
        ASSERT_TRUE(
            VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&text), &length))
            << test::Narrow(name);
        EXPECT_EQ(std::wstring(text), value);
    }

    const HMODULE file = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(FindResourceW(file, MAKEINTRESOURCEW(IDD_VEXLO_DIALOG), MAKEINTRESOURCEW(5)),
              nullptr);
    const HRSRC group = FindResourceW(file, MAKEINTRESOURCEW(IDR_MAINFRAME), MAKEINTRESOURCEW(14));
    ASSERT_NE(group, nullptr);
    const auto* header = static_cast<const WORD*>(LockResource(LoadResource(file, group)));
    // The icon directory: reserved, type, count, then 14-byte entries starting with the width.
    std::vector<int> widths;
    const auto* entries = reinterpret_cast<const BYTE*>(header + 3);
    for (WORD i = 0; i < header[2]; ++i) widths.push_back(entries[i * 14]);
    std::sort(widths.begin(), widths.end());
    EXPECT_EQ(widths, (std::vector<int>{16, 32, 48}));
    const HRSRC manifest = FindResourceW(file, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(manifest, nullptr);
    const std::string text(static_cast<const char*>(LockResource(LoadResource(file, manifest))),
                           SizeofResource(file, manifest));
    for (const char* part : {"Microsoft.Windows.Common-Controls", "version=\"6.0.0.0\"",
                             "level=\"asInvoker\"", "PerMonitorV2"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
    FreeLibrary(file);
}

}  // namespace
}  // namespace vexlo
