// What a screen reader hears of the Windows dialog, read back through the system's
// accessibility interface (oleacc) as a screen reader reads it.
#include "win32/dialog_harness.h"
// After the system's types:
#include <oleacc.h>

#include <cstdio>

#include "core/common/messages.h"
#include "core/dialog/dialog_template.h"
#include "frontends/win32/resource.h"

namespace vexlo {
namespace {

using namespace test;  // NOLINT(google-build-using-namespace): the harness's helpers

struct Read {
    HRESULT found = E_FAIL;
    std::wstring name, value;
};

Read AccessibleOf(HWND window) {
    Read read;
    IAccessible* object = nullptr;
    read.found =
        AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&object));
    if (FAILED(read.found) || object == nullptr) return read;
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    if (object->get_accName(self, &text) == S_OK && text) read.name = text;
    SysFreeString(text);
    text = nullptr;
    if (object->get_accValue(self, &text) == S_OK && text) read.value = text;
    SysFreeString(text);
    object->Release();
    return read;
}

// Whether the system applies names given through IAccPropServices: tried on a window of
// the test's own, so that the answer says nothing about the dialog. Empty when it does;
// otherwise what it did instead.
std::string AnnotationsUnsupported() {
    const HWND probe = CreateWindowExW(0, L"Button", L"probe", WS_POPUP, 0, 0, 10, 10, nullptr,
                                       nullptr, GetModuleHandleW(nullptr), nullptr);
    IAccPropServices* services = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IAccPropServices, reinterpret_cast<void**>(&services));
    std::string problem;
    if (FAILED(hr)) {
        problem = "creating CLSID_AccPropServices failed";
    } else {
        hr = services->SetHwndPropStr(probe, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                      PROPID_ACC_NAME, L"annotated");
        const std::wstring name = AccessibleOf(probe).name;
        if (FAILED(hr)) {
            problem = "SetHwndPropStr failed";
        } else if (name != L"annotated") {
            problem =
                "SetHwndPropStr succeeded, but the name read back is \"" + Narrow(name) + "\"";
        }
        MSAAPROPID prop = PROPID_ACC_NAME;
        services->ClearHwndProps(probe, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &prop, 1);
        services->Release();
    }
    DestroyWindow(probe);
    if (!problem.empty()) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(hr));
        problem += std::string(" (") + code + ")";
    }
    return problem;
}

TEST_F(Win32DialogTest, EveryControlHasANameAScreenReaderAnnounces) {
    Win32Dialog dialog(Native(), dir.wide());
    std::string unsupported;
    RunModal(dialog, [&](HWND h) {
        // What the system gives by itself: a button's text, an edit box's label before it.
        struct Case {
            int id;
            std::wstring name;
        };
        for (const Case& c : {Case{IDOK, L"CONVERT"}, Case{IDCANCEL, L"QUIT"},
                              Case{IDC_EDIT_SOURCE, L"Source (*.avi; *.mp4...) :"},
                              Case{IDC_EDIT_DEST, L"Destination (*.ts) :"}}) {
            SCOPED_TRACE(c.id);
            const Read read = AccessibleOf(GetDlgItem(h, c.id));
            ASSERT_TRUE(SUCCEEDED(read.found)) << std::hex << read.found;
            EXPECT_EQ(read.name, c.name);
        }
        unsupported = AnnotationsUnsupported();
        if (!unsupported.empty()) return;
        // What the dialog gives: the "..." buttons, the pane, the bar, and the bit-rate
        // list, whose label follows it.
        for (const Case& c : {Case{IDC_BROWSE_SOURCE, messages::kAccessibleBrowseSource},
                              Case{IDC_BROWSE_DEST, messages::kAccessibleBrowseDest},
                              Case{IDC_BROWSE_FOLDER, messages::kAccessibleBrowseFolder},
                              Case{IDC_LOG, messages::kAccessibleLog},
                              Case{IDC_PROGRESS, messages::kAccessibleProgress},
                              Case{IDC_BITRATE, L"Bit rate :"}}) {
            SCOPED_TRACE(c.id);
            EXPECT_EQ(AccessibleOf(GetDlgItem(h, c.id)).name, c.name);
        }
        EXPECT_EQ(AccessibleOf(GetDlgItem(h, IDC_PROGRESS)).value, L"0%");
        dialog.Logic().Engine().InterpretLogLine(L"  Duration: 00:00:08.00, start: 0");
        dialog.Logic().Engine().InterpretLogLine(L"frame=1 time=00:00:03.00 bitrate=1");
        EXPECT_EQ(AccessibleOf(GetDlgItem(h, IDC_PROGRESS)).value, L"37%");
    });
    if (!unsupported.empty()) {
        GTEST_SKIP() << "The names and the value the dialog gives through IAccPropServices "
                        "cannot be read back here: "
                     << unsupported;
    }
}

}  // namespace
}  // namespace vexlo
