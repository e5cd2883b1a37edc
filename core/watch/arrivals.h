// What a watched folder's names come to: which ones are left alone, when a file that is
// arriving has arrived, and whether it is to be converted. Without any system's calls: the
// watch hands in what it saw of each name, and the clock (a test's moves by hand).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/monitor/timer_queue.h"
#include "platform/files.h"

namespace vexlo {

// Why a name in the folder is not taken.
enum class PassOver {
    Hidden,      // a leading dot (also rsync's `.NAME.XXXXXX` while it copies), or the
                 // system's hidden mark
    Unfinished,  // a download or a copy still under way: *.part, *.crdownload, *.!qB
    Temporary,   // *.tmp
    OfficeLock,  // ~$NAME, an open document's lock
    NotVideo,    // not a video file
};

// Whether `name` (a plain name in the folder) is left alone, and why; none for a video
// file to take. `hiddenMark`: the system marks the file hidden (Windows).
std::optional<PassOver> PassedOver(std::wstring_view name, bool hiddenMark = false);

// What a look at a file found: when either changed, it is still being written.
struct Sighting {
    std::uintmax_t size = 0;
    std::int64_t modified = 0;
    bool operator==(const Sighting&) const = default;
};

inline Sighting SightingOf(const FileStamp& stamp) { return {stamp.size, stamp.modified}; }

// Whether a source that has arrived is converted: its .ts is missing (or empty, or no
// file), or older than the source, as after a delivery of new content under the same name.
bool NeedsConverting(const FileStamp& source, const std::optional<FileStamp>& destination);

// The names that are arriving, in hand, or failed. A name is taken once its size and time
// of change stood still for the settle time, at once when it was renamed into the folder
// whole. A file that failed is not taken again until it changes. Only those names are
// kept: a name is forgotten once converted, or gone, so that the memory stays the same
// over any number of files.
class Arrivals {
public:
    Arrivals(const Clock& clock, std::chrono::milliseconds settle)
        : clock_(clock), settle_(settle) {}

    // A look at `name` found it so; `whole` when it was renamed into the folder in one step.
    void Saw(const std::wstring& name, const Sighting& now, bool whole = false);
    // Nothing of that name is there any more.
    void Gone(const std::wstring& name);
    // After a look at the whole folder: every name not in `present` is gone.
    void KeepOnly(const std::set<std::wstring>& present);

    // The names still settling, to be looked at again when NextCheck comes.
    std::vector<std::wstring> Settling() const;
    // When the first of them may have settled; none while none settles.
    std::optional<Clock::TimePoint> NextCheck() const;
    // The names that have arrived, now in hand: each is given once, until it is let go.
    std::vector<std::wstring> TakeReady();

    // Of a name in hand: its run converted it; it failed (not taken again until it
    // changes); it is not to be converted after all; its writer still holds it open.
    void Converted(const std::wstring& name);
    void Failed(const std::wstring& name);
    void NotTaken(const std::wstring& name);
    void StillHeld(const std::wstring& name);

    // Whether the name is arriving, in hand or failed.
    bool Tracks(const std::wstring& name) const { return names_.count(name) != 0; }

    // True the first time a name is passed over, until it is gone: said once.
    bool FirstPassOver(const std::wstring& name);

    // The names kept, of all kinds.
    std::size_t Kept() const { return names_.size() + passedOver_.size(); }

private:
    enum class State { Settling, InHand, Failed };
    struct Entry {
        State state = State::Settling;
        Sighting sighting;
        Clock::TimePoint since{};     // when the sighting was last different
        Clock::TimePoint lastLook{};  // the last look, which found the sighting unchanged
        bool whole = false;
        bool changedInHand = false;  // changed while its run went on: looked at again after
    };
    bool Settled(const Entry& entry) const;

    const Clock& clock_;
    std::chrono::milliseconds settle_;
    std::unordered_map<std::wstring, Entry> names_;
    std::set<std::wstring> passedOver_;
};

}  // namespace vexlo
