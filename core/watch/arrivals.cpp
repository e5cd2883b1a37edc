#include "core/watch/arrivals.h"

#include <algorithm>

#include "core/convert/video_names.h"

namespace vexlo {

std::optional<PassOver> PassedOver(std::wstring_view name, bool hiddenMark) {
    // A leading dot also covers rsync's temporary `.NAME.XXXXXX`, and the hidden partial
    // files of other copying tools.
    switch (JudgeName(name, hiddenMark)) {
        case NameVerdict::Video:
            return std::nullopt;
        case NameVerdict::Hidden:
            return PassOver::Hidden;
        case NameVerdict::Unfinished:
            return PassOver::Unfinished;
        case NameVerdict::Temporary:
            return PassOver::Temporary;
        case NameVerdict::OfficeLock:
            return PassOver::OfficeLock;
        case NameVerdict::NotVideo:
            break;
    }
    return PassOver::NotVideo;
}

bool NeedsConverting(const FileStamp& source, const std::optional<FileStamp>& destination) {
    if (!destination || !destination->regular || destination->size == 0) return true;
    return destination->modified < source.modified;
}

void Arrivals::Saw(const std::wstring& name, const Sighting& now, bool whole) {
    const Clock::TimePoint at = clock_.Now();
    auto found = names_.find(name);
    if (found == names_.end()) {
        names_.emplace(name, Entry{State::Settling, now, at, at, whole, false});
        return;
    }
    Entry& entry = found->second;
    switch (entry.state) {
        case State::InHand:
            if (now != entry.sighting) entry.changedInHand = true;
            return;
        case State::Failed:
            // Tried once as it is: only new content is tried again.
            if (now == entry.sighting) return;
            entry = Entry{State::Settling, now, at, at, whole, false};
            return;
        case State::Settling:
            if (now != entry.sighting) {
                entry.sighting = now;
                entry.since = at;
                // A change after the rename is a writer at work again.
                entry.whole = whole;
            } else {
                entry.whole = entry.whole || whole;
            }
            entry.lastLook = at;
            return;
    }
}

void Arrivals::Gone(const std::wstring& name) {
    passedOver_.erase(name);
    const auto found = names_.find(name);
    // A name in hand stays until its run ends: the run says what became of it.
    if (found != names_.end() && found->second.state != State::InHand) names_.erase(found);
}

void Arrivals::KeepOnly(const std::set<std::wstring>& present) {
    std::erase_if(passedOver_, [&](const std::wstring& name) { return present.count(name) == 0; });
    std::erase_if(names_, [&](const auto& item) {
        return item.second.state != State::InHand && present.count(item.first) == 0;
    });
}

bool Arrivals::Settled(const Entry& entry) const {
    return entry.state == State::Settling &&
           (entry.whole || entry.lastLook - entry.since >= settle_);
}

std::vector<std::wstring> Arrivals::Settling() const {
    std::vector<std::wstring> settling;
    for (const auto& [name, entry] : names_) {
        if (entry.state == State::Settling) settling.push_back(name);
    }
    return settling;
}

std::optional<Clock::TimePoint> Arrivals::NextCheck() const {
    std::optional<Clock::TimePoint> next;
    for (const auto& [name, entry] : names_) {
        if (entry.state != State::Settling) continue;
        // A settled one is taken at the next look, which is due at once.
        const Clock::TimePoint due = Settled(entry) ? clock_.Now() : entry.since + settle_;
        if (!next || due < *next) next = due;
    }
    return next;
}

std::vector<std::wstring> Arrivals::TakeReady() {
    std::vector<std::wstring> ready;
    for (auto& [name, entry] : names_) {
        if (!Settled(entry)) continue;
        entry.state = State::InHand;
        entry.changedInHand = false;
        ready.push_back(name);
    }
    // In the order of their names, as the first look at the folder gives them.
    std::sort(ready.begin(), ready.end());
    return ready;
}

void Arrivals::Converted(const std::wstring& name) {
    const auto found = names_.find(name);
    if (found == names_.end()) return;
    Entry& entry = found->second;
    if (entry.state == State::InHand && entry.changedInHand) {
        // New content came while the old was converted: it settles and goes again.
        const Clock::TimePoint at = clock_.Now();
        entry = Entry{State::Settling, entry.sighting, at, at, false, false};
        entry.sighting = {};  // the next look differs, and starts the settle time
        return;
    }
    names_.erase(found);
}

void Arrivals::Failed(const std::wstring& name) {
    const auto found = names_.find(name);
    if (found == names_.end()) return;
    if (found->second.changedInHand) return Converted(name);
    found->second.state = State::Failed;
}

void Arrivals::NotTaken(const std::wstring& name) { names_.erase(name); }

void Arrivals::StillHeld(const std::wstring& name) {
    const auto found = names_.find(name);
    if (found == names_.end()) return;
    const Clock::TimePoint at = clock_.Now();
    found->second = Entry{State::Settling, found->second.sighting, at, at, false, false};
}

bool Arrivals::FirstPassOver(const std::wstring& name) { return passedOver_.insert(name).second; }

}  // namespace vexlo
