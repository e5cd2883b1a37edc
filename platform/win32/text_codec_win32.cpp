/*
 * Turns UTF-16 into the forms the system and the converter script use, and back. Error codes
 * become the system's message text. UTF-8 and WTF-8 come from the core UTF-8 helpers. Script text
 * uses ScriptCodePage(): ScriptCodec encodes with Encode and keeps the bytes only when Decode
 * gives back exactly the same text.
 */
#include <windows.h>

#include <cstdint>
#include <string>

#include "core/common/utf8.h"
#include "platform/win32/win32_text.h"

namespace vexlo::win32 {
namespace {

// Wine is recognised by the function its ntdll exports; ScriptCodePage relies on this test.
bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

}  // namespace

std::wstring ErrorText(unsigned long error) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = n ? std::wstring(buffer, n) : L"error " + std::to_wstring(error);
    if (buffer) LocalFree(buffer);
    // The system's messages end in a full stop and a line break, which are trimmed so the text can
    // be set inside a sentence.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.')) {
        text.pop_back();
    }
    return text;
}

std::string ToUtf8(std::wstring_view text) { return *EncodeUtf8(text, Unencodable::Replace); }

std::string ToWtf8(std::wstring_view text) { return *EncodeUtf8(text, Unencodable::Keep); }

// A byte that starts no valid sequence stands for itself, as in the code page Latin-1.
std::wstring FromWtf8(std::string_view bytes) {
    return DecodeUtf8(bytes, InvalidByte::Keep, Surrogates::Allowed);
}

unsigned ScriptCodePage() {
    // Worked out once, on the first call; later calls return the stored value.
    static const unsigned codePage = UnderWine() ? GetOEMCP() : GetACP();
    return codePage;
}

namespace {

std::optional<std::string> Encode(UINT codePage, std::wstring_view text) {
    const int length = static_cast<int>(text.size());
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr, 0,
                                nullptr, &usedDefault);
    DWORD flags = WC_NO_BEST_FIT_CHARS;
    BOOL* used = &usedDefault;
    // A code page that rejects WC_NO_BEST_FIT_CHARS fails with ERROR_INVALID_PARAMETER. The retry
    // then makes a character that cannot be encoded fail with zero rather than a default
    // character.
    if (n == 0 && GetLastError() == ERROR_INVALID_PARAMETER) {
        // A UTF-8 code page takes neither flag nor default character.
        flags = WC_ERR_INVALID_CHARS;
        used = nullptr;
        n = WideCharToMultiByte(codePage, flags, text.data(), length, nullptr, 0, nullptr, nullptr);
    }
    if (n == 0 || usedDefault) return std::nullopt;
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(codePage, flags, text.data(), length, out.data(), n, nullptr, used);
    // The writing call may report a substitution that the measuring call did not.
    if (usedDefault) return std::nullopt;
    return out;
}

std::wstring Decode(UINT codePage, std::string_view bytes) {
    // Empty input returns early, because the conversion calls fail on a length of zero.
    if (bytes.empty()) return {};
    const int length = static_cast<int>(bytes.size());
    const int n = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), length, out.data(), n);
    return out;
}

}  // namespace

// A name is passed only when the script's code page holds it exactly: a substitute
// character would name another file.
std::optional<std::string> ScriptCodec::ToEightBit(std::wstring_view text) const {
    // Empty text is handled here because Encode measures zero bytes and would refuse it.
    if (text.empty()) return std::string();
    const UINT codePage = ScriptCodePage();
    const auto bytes = Encode(codePage, text);
    if (!bytes || Decode(codePage, *bytes) != text) return std::nullopt;
    return bytes;
}

std::wstring ScriptCodec::FromEightBit(std::string_view bytes) const {
    return Decode(ScriptCodePage(), bytes);
}

}  // namespace vexlo::win32
