/*
 * Sorts a folder's names for conversion and orders them for showing. JudgeName tries the verdicts
 * in a fixed order (hidden, Office lock, unfinished, temporary, then video by extension), so a
 * name that fits two gets the earlier one. NameOrderLess walks both names at once, comparing runs
 * of digits by value and other characters with ASCII case folded.
 */
#include "core/convert/video_names.h"

#include <array>
#include <cstddef>

namespace vexlo {
namespace {

// Only A to Z are folded; other letters compare as they are.
wchar_t FoldAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; }

bool EndsWithFolded(std::wstring_view name, std::wstring_view suffix) {
    if (name.size() < suffix.size()) return false;
    const std::wstring_view tail = name.substr(name.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (FoldAscii(tail[i]) != FoldAscii(suffix[i])) return false;
    }
    return true;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

const std::vector<std::wstring>& VideoExtensions() {
    static const std::vector<std::wstring> kExtensions = {
        L"avi", L"mp4", L"mkv", L"mov", L"m4v", L"mpg",  L"mpeg", L"mpe",
        L"m2v", L"wmv", L"asf", L"flv", L"f4v", L"webm", L"m2ts", L"mts",
        L"3gp", L"3g2", L"ogv", L"vob", L"dv",  L"mxf",  L"divx", L"rmvb"};
    return kExtensions;
}

NameVerdict JudgeName(std::wstring_view name, bool markedHidden) {
    if (markedHidden || name.empty() || name.front() == L'.') return NameVerdict::Hidden;
    // Office's and others' lock files, and the names browsers, torrent clients and copying
    // tools give a file until it is whole.
    static constexpr std::array<std::wstring_view, 3> kUnfinished = {L".part", L".crdownload",
                                                                     L".!qb"};
    if (name.starts_with(L"~$")) return NameVerdict::OfficeLock;
    for (const std::wstring_view suffix : kUnfinished) {
        if (EndsWithFolded(name, suffix)) return NameVerdict::Unfinished;
    }
    if (EndsWithFolded(name, L".tmp")) return NameVerdict::Temporary;
    for (const std::wstring& extension : VideoExtensions()) {
        // The character before the extension must be a point with something before it: "a.mp4" is
        // a video, "amp4" is not.
        if (name.size() > extension.size() + 1 && EndsWithFolded(name, extension) &&
            name[name.size() - extension.size() - 1] == L'.') {
            return NameVerdict::Video;
        }
    }
    return NameVerdict::NotVideo;
}

bool NameOrderLess(std::wstring_view a, std::wstring_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            // Runs of digits by value: leading zeros aside, the longer run is the larger.
            std::size_t ai = i;
            std::size_t bj = j;
            while (ai < a.size() && a[ai] == L'0') ++ai;
            while (bj < b.size() && b[bj] == L'0') ++bj;
            std::size_t aEnd = ai;
            std::size_t bEnd = bj;
            while (aEnd < a.size() && IsDigit(a[aEnd])) ++aEnd;
            while (bEnd < b.size() && IsDigit(b[bEnd])) ++bEnd;
            // "clip 2" and "clip 10": runs of 1 and 2 digits, so "clip 2" comes first.
            if (aEnd - ai != bEnd - bj) return aEnd - ai < bEnd - bj;
            const int compared = a.substr(ai, aEnd - ai).compare(b.substr(bj, bEnd - bj));
            if (compared != 0) return compared < 0;
            // Equal values such as "007" and "7" go on past both runs.
            i = aEnd;
            j = bEnd;
            continue;
        }
        const wchar_t ca = FoldAscii(a[i]);
        const wchar_t cb = FoldAscii(b[j]);
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    // One name runs out first under folding: it is the lesser, so "clip" precedes "clip 2".
    if (i < a.size() || j < b.size()) return j < b.size();
    // Equal after folding and by value: the raw characters decide, so "Clip" precedes "clip" and
    // "clip 07" precedes "clip 7".
    return a < b;
}

}  // namespace vexlo
